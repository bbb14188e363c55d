/*
 * Pins how cards, flops and hole pairs convert between text, ids and indices. Tables pair an input
 * text with the value or the exact error message it must give, and a loop picks the check from the
 * row; the other tests call the conversions directly, in both directions where two exist. The
 * expected numbers fix one card order throughout: ids rise rank by rank from deuce to ace, and
 * within a rank by suit c, d, h, s.
 */
#include "trelvane/card.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace trelvane;

namespace {

struct CardCase {
    std::string text;
    int card;          // -1: refused
    std::string error; // the refusal
};

TEST(CardText, CardFromText) {
    // An id is 4 × rank + suit, so Td is 4 × 8 + 1 = 33. The rank letter may have either case, the
    // suit only lower case.
    const CardCase cases[] = {
        {"ah", 50, ""},
        {"Ah", 50, ""},
        {"2c", 0, ""},
        {"As", 51, ""},
        {"tD", -1, "Expected suit character: D"},
        {"Td", 33, ""},
        {"9h", 30, ""},
        {"kc", 44, ""},
        {"AH", -1, "Expected suit character: H"},
        {"1c", -1, "Expected rank character: 1"},
        {"1X", -1, "Expected rank character: 1"}, // the rank is checked first
        {"A", -1, "Unexpected end"},
        {"", -1, "Unexpected end"},
        {"Ahh", -1, "Expected exactly two characters"},
        {"Ah ", -1, "Expected exactly two characters"},
        {" Ah", -1, "Expected rank character:  "},
        {"éc", -1, "Expected rank character: é"}, // characters, not bytes
        {"Aé", -1, "Expected suit character: é"},
        {"é", -1, "Unexpected end"},
        {"\xff"
         "c",
         -1, "Expected rank character: \xff"},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<CardId> card = card_from_text(c.text);
        if (c.card < 0) {
            // A failed ASSERT leaves the test, so error() is read only from a refused result.
            ASSERT_FALSE(card.ok());
            EXPECT_EQ(card.error(), c.error);
        } else {
            ASSERT_TRUE(card.ok()) << card.error();
            EXPECT_EQ(*card, c.card);
        }
    }
}

TEST(CardText, ParseCardAdvancesTheCursor) {
    // The parser moves this view past the two characters it reads, so consecutive calls walk
    // through the text.
    std::string_view cursor = "AhKd";
    EXPECT_EQ(*parse_card(cursor), 50);
    EXPECT_EQ(cursor, "Kd");
    EXPECT_EQ(*parse_card(cursor), 45);
    EXPECT_TRUE(cursor.empty());
}

TEST(CardText, RoundTripsEveryCard) {
    for (int c = 0; c < kNumCards; ++c) {
        const std::string text = card_to_text(static_cast<CardId>(c));
        EXPECT_EQ(*card_from_text(text), c) << text;
    }
    EXPECT_EQ(card_to_text(0), "2c");
    EXPECT_EQ(card_to_text(51), "As");
    EXPECT_THROW((void)card_to_text(kNoCard), std::invalid_argument);
}

struct FlopCase {
    std::string text;
    // Ids in ascending order, whatever the order in the text: Td9d6h reads as 33, 29, 18 and is
    // expected as 18, 29, 33.
    std::array<CardId, 3> flop;
    // Empty marks a row that must parse; otherwise the flop above is not compared.
    std::string error;
};

TEST(CardText, ParseFlop) {
    const FlopCase cases[] = {
        {"Td9d6h", {18, 29, 33}, ""},
        {"2c3c4c", {0, 4, 8}, ""},
        {"AsKsQs", {43, 47, 51}, ""},
        {"TdTd6h", {}, "Cards must be unique"},
        {"6hTdTd", {}, "Cards must be unique"},
        {"Td9d6h7", {}, "Expected exactly three cards"},
        {"Td9d6", {}, "Unexpected end"},
        {"Td9x6h", {}, "Expected suit character: x"},
        {"Td 9d6h", {}, "Expected rank character:  "},
    };
    for (const FlopCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto flop = parse_flop(c.text);
        if (!c.error.empty()) {
            ASSERT_FALSE(flop.ok());
            EXPECT_EQ(flop.error(), c.error);
        } else {
            ASSERT_TRUE(flop.ok()) << flop.error();
            EXPECT_EQ(*flop, c.flop);
        }
    }
}

TEST(PairIndex, NumbersPairsInLexicographicOrder) {
    EXPECT_EQ(pair_index(0, 1), 0u);
    EXPECT_EQ(pair_index(0, 2), 1u);
    EXPECT_EQ(pair_index(0, 51), 50u);
    // Pairs with lower card 0 fill indices 0 to 50, so those with lower card 1 start at 51.
    EXPECT_EQ(pair_index(1, 2), 51u);
    EXPECT_EQ(pair_index(50, 51), 1325u);
    // The order of the arguments does not matter.
    EXPECT_EQ(pair_index(51, 50), 1325u);
    // Counts the pairs in loop order, 51 + 50 + … + 1 = 1326 in total, which makes 1325 the last
    // index.
    std::size_t expected = 0;
    for (int a = 0; a < kNumCards; ++a)
        for (int b = a + 1; b < kNumCards; ++b) {
            const auto ca = static_cast<CardId>(a), cb = static_cast<CardId>(b);
            ASSERT_EQ(pair_index(ca, cb), expected);
            ASSERT_EQ(pair_from_index(expected), (HolePair{ca, cb}));
            ++expected;
        }
    EXPECT_EQ(expected, kNumPairs);
}

TEST(PairIndex, RefusesWhatIsNotAPair) {
    EXPECT_THROW((void)pair_index(3, 3), std::invalid_argument);
    EXPECT_THROW((void)pair_index(0, 52), std::invalid_argument);
    EXPECT_THROW((void)pair_index(0, kNoCard), std::invalid_argument);
    // One past the last valid index.
    EXPECT_THROW((void)pair_from_index(kNumPairs), std::invalid_argument);
}

} // namespace
