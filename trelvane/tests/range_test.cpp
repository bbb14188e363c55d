/*
 * Checks how range text becomes a weight for each two-card combination, and how those weights
 * become a player's list of hands. parse_range reads comma-separated pieces into a table indexed
 * by pair_index, and hand_spec_combos yields the same indices for a single hand or class, so the
 * tests use it to look up expected weights. build_private_hands then drops pairs that have no
 * weight or touch a dead card. Refused texts are compared by their full message.
 */
#include "trelvane/range.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

using namespace trelvane;

namespace {

// Length picks the parser: four characters such as "AhKd" name exact cards, while shorter text
// such as "AKs" names a class. The result is not checked, so elements must be valid.
std::vector<std::size_t> combos_of(std::string_view element) {
    const Result<HandSpec> spec =
        element.size() == 4 ? parse_specific_hand(element) : parse_hand_spec(element);
    return hand_spec_combos(*spec);
}

struct Expect {
    const char* element; // every combination of it has `weight`
    float weight;
};

// The weights list need not name each pair in the range. The count of non-zero pairs catches extra
// or missing ones that it leaves out.
struct RangeCase {
    std::string text;
    std::size_t combos; // pairs with a non-zero weight
    std::vector<Expect> weights;
};

TEST(ParseRange, AcceptedTexts) {
    // A pair has 6 combinations, a suited hand 4 and an offsuit hand 12. Where pieces overlap, the
    // leftmost wins: "QQ+,AA:0.5" leaves aces at 1, and "AK:0.75,AKs:0.25" leaves AKs at 0.75. A
    // plus on neighbouring ranks moves both cards up, so "T9s+" runs to AKs and gives 5 × 4 = 20,
    // while "K9s+" keeps the king and raises the kicker to the queen, giving 4 × 4 = 16.
    const RangeCase cases[] = {
        {"", 0, {}},
        {" \t\n", 0, {}},
        {"\u3000\u00a0", 0, {}}, // Unicode white space trims too
        {"AKs,", 4, {{"AKs", 1}}},
        {"AA:0.5,QQ+", 18, {{"AA", 0.5f}, {"KK", 1}, {"QQ", 1}}},
        {"QQ+,AA:0.5", 18, {{"AA", 1}, {"KK", 1}, {"QQ", 1}}},
        {"AKs , QQ", 10, {{"AKs", 1}, {"QQ", 1}}},
        {" AKs,QQ, ", 10, {{"AKs", 1}, {"QQ", 1}}},
        {"AKs\u2003,\u00a0QQ : 0.5", 10, {{"AKs", 1}, {"QQ", 0.5f}}},
        {"QQ - TT", 18, {{"QQ", 1}, {"JJ", 1}, {"TT", 1}}},
        {"AK", 16, {{"AK", 1}}},
        {"ak", 16, {{"AK", 1}}},
        {"AKs", 4, {{"AKs", 1}}},
        {"AKo", 12, {{"AKo", 1}}},
        {"QQ", 6, {{"QQ", 1}}},
        {"AhKd", 1, {{"AhKd", 1}}},
        {"AsAh", 1, {{"AhAs", 1}}},
        {"72o:.25", 12, {{"72o", 0.25f}}},
        {"AKs:1.", 4, {{"AKs", 1}}},
        {"AKs:0.", 0, {}},
        {"AKs:1.000", 4, {{"AKs", 1}}},
        {"AKs:0,AK", 12, {{"AKs", 0}, {"AKo", 1}}},
        {"AK:0.75,AKs:0.25", 16, {{"AKs", 0.75f}, {"AKo", 0.75f}}},
        {"K9s+", 16, {{"K9s", 1}, {"KTs", 1}, {"KJs", 1}, {"KQs", 1}}},
        {"T9s+", 20, {{"T9s", 1}, {"JTs", 1}, {"QJs", 1}, {"KQs", 1}, {"AKs", 1}}},
        {"A2+", 12 * 16, {{"A2", 1}, {"A7", 1}, {"AK", 1}}},
        {"22+", 13 * 6, {{"22", 1}, {"77", 1}, {"AA", 1}}},
        {"AKo+", 12, {{"AKo", 1}}},
        {"AhQd+", 2, {{"AhQd", 1}, {"AhKd", 1}}},
        {"QhQd+", 3, {{"QhQd", 1}, {"KhKd", 1}, {"AhAd", 1}}},
        {"A5s-A2s", 16, {{"A5s", 1}, {"A4s", 1}, {"A3s", 1}, {"A2s", 1}}},
        {"KQs-87s", 24, {{"KQs", 1}, {"T9s", 1}, {"87s", 1}}},
        {"AhKd-AhTd", 4, {{"AhKd", 1}, {"AhQd", 1}, {"AhJd", 1}, {"AhTd", 1}}},
        {"KK-22:0.3", 72, {{"KK", 0.3f}, {"22", 0.3f}}},
        // Weights too small for a float read as 0, like any other float text.
        {"AKs:0." + std::string(50, '0') + "1,AK", 12, {{"AKs", 0}, {"AKo", 1}}},
        {"AKs:." + std::string(50, '0') + "1", 0, {}},
        {"AKs:0.0000000000000000000000000000000000000000000014", 4, {{"AKs", 1.4e-45f}}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<RangeWeights> range = parse_range(c.text);
        // Stops at the first refused text, because the range is dereferenced just below.
        ASSERT_TRUE(range.ok()) << range.error();
        // An explicit zero does not count as part of the range, so "AKs:0,AK" has 12 combinations
        // and not 16.
        EXPECT_EQ(static_cast<std::size_t>(
                      std::count_if(range->begin(), range->end(), [](float w) { return w != 0; })),
                  c.combos);
        for (const Expect& e : c.weights)
            for (const std::size_t index : combos_of(e.element))
                EXPECT_EQ((*range)[index], e.weight) << e.element;
    }
}

// An empty error means the text must be accepted, which lets a near miss sit beside the weights
// that are refused.
struct ErrorCase {
    std::string text;
    std::string error;
};

TEST(ParseRange, RefusedTexts) {
    // The form is checked before the value: "AKs:2" does not fit the pattern at all, while
    // "AKs:1.5" fits and is then refused as a weight. The weight message shows the number after
    // conversion to float, so 1.9999999999 reads as 2. Messages about the hand leave out a
    // trailing plus or weight, as in "QQo+" reported as QQo and "AK-QT:0.5" as AK-QT.
    const ErrorCase cases[] = {
        {"AKs,,QQ", "Failed to parse range: "},
        {",", "Failed to parse range: "},
        {"akS", "Failed to parse range: akS"},
        {"AKS", "Failed to parse range: AKS"},
        {"A K", "Failed to parse range: A K"},
        {"AKs:", "Failed to parse range: AKs:"},
        {"AKs:2", "Failed to parse range: AKs:2"},
        {"AKs:-0.5", "Failed to parse range: AKs:-0.5"},
        {"AKs:0.5:0.5", "Failed to parse range: AKs:0.5:0.5"},
        {"AKs:\u0661", "Failed to parse range: AKs:\u0661"}, // non-ASCII digits
        {"AKs:1.5", "Invalid weight: 1.5"},
        {"AKs:1.1", "Invalid weight: 1.1"},
        {"AKs:1.9999999999", "Invalid weight: 2"},
        {"AKs:1.00000001", ""}, // rounds to 1 as a 32-bit float
        {"AKs+-QQ", "Failed to parse range: AKs+-QQ"},
        {"AhK", "Failed to parse range: AhK"},
        {"AhKdQc", "Failed to parse range: AhKdQc"},
        {"KAs", "The first rank must be equal or higher than the second rank: KAs"},
        {"KdAh", "The first rank must be equal or higher than the second rank: KdAh"},
        {"QQs", "A pair with suitedness is not allowed: QQs"},
        {"QQo+", "A pair with suitedness is not allowed: QQo"},
        {"AhAh", "Duplicate cards are not allowed: AhAh"},
        {"22-AA", "Range must be in descending order: 22-AA"},
        {"AKs-AKs", "Range must be in descending order: AKs-AKs"},
        {"A2s-A5s", "Range must be in descending order: A2s-A5s"},
        {"AKs-AKo", "Suitedness does not match: AKs-AKo"},
        {"AhKd-AhQc", "Suitedness does not match: AhKd-AhQc"},
        {"AhKd-AQ", "Suitedness does not match: AhKd-AQ"},
        {"AK-QT", "Invalid range: AK-QT"},
        {"AK-QT:0.5", "Invalid range: AK-QT"},
        {"KAs-QQ", "The first rank must be equal or higher than the second rank: KAs"},
        // The last failing piece is reported, since pieces are read from the end.
        {"KAs,QQs", "A pair with suitedness is not allowed: QQs"},
        {"xx,QQs,AA", "A pair with suitedness is not allowed: QQs"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<RangeWeights> range = parse_range(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(range.ok());
            continue;
        }
        ASSERT_FALSE(range.ok());
        EXPECT_EQ(range.error(), c.error);
    }
}

TEST(ParseRange, ParsesOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread adds only to its own slot, so the counters need no lock, and they are read after
    // the joins.
    std::vector<int> good(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                good[t] += parse_range("QQ+:0.5, AKs, T9s-76s:0.25").ok() ? 1 : 0;
        });
    for (std::thread& thread : threads) thread.join();
    for (const int g : good) EXPECT_EQ(g, 200);
}

// Ranks count from 0 for a deuce to 12 for an ace, and suits run clubs, diamonds, hearts, spades
// from 0, so AhKd is 12, 11 with suits 2 and 1. A class has no suits of its own and keeps both at
// 0. Rank letters may be lower case.
TEST(HandSpec, ParsesClassesAndSpecificHands) {
    EXPECT_EQ(*parse_hand_spec("AKs"), (HandSpec{12, 11, Suitedness::Suited, 0, 0}));
    EXPECT_EQ(*parse_hand_spec("t9o"), (HandSpec{8, 7, Suitedness::Offsuit, 0, 0}));
    EXPECT_EQ(*parse_hand_spec("22"), (HandSpec{0, 0, Suitedness::Any, 0, 0}));
    EXPECT_EQ(*parse_specific_hand("AhKd"), (HandSpec{12, 11, Suitedness::Specific, 2, 1}));
    EXPECT_EQ(parse_hand_spec("A").error(), "Unexpected end");
    EXPECT_EQ(parse_hand_spec("AX").error(), "Expected rank character: X");
    EXPECT_EQ(parse_hand_spec("X").error(), "Unexpected end"); // length is checked first
    EXPECT_EQ(parse_hand_spec("AKx").error(), "Invalid suitedness: AKx");
    EXPECT_EQ(parse_hand_spec("AKso").error(), "Invalid suitedness: AKso");
    EXPECT_EQ(parse_specific_hand("AhKx").error(), "Expected suit character: x");
    EXPECT_EQ(parse_specific_hand("Ah").error(), "Unexpected end");
}

// Fixes the order of the indices as well as their set, so code that pairs combinations by position
// can rely on it.
TEST(HandSpec, CombinationOrder) {
    const auto index = [](const char* a, const char* b) {
        return pair_index(*card_from_text(a), *card_from_text(b));
    };
    EXPECT_EQ(hand_spec_combos(*parse_hand_spec("QQ")),
              (std::vector<std::size_t>{index("Qc", "Qd"), index("Qc", "Qh"), index("Qc", "Qs"),
                                        index("Qd", "Qh"), index("Qd", "Qs"), index("Qh", "Qs")}));
    EXPECT_EQ(hand_spec_combos(*parse_hand_spec("AKs")),
              (std::vector<std::size_t>{index("Ac", "Kc"), index("Ad", "Kd"), index("Ah", "Kh"),
                                        index("As", "Ks")}));
    // The first card's suit changes slowest, and equal suits are skipped. The ace of clubs takes
    // entries 0 to 2, so entry 3 is the ace of diamonds with the king of clubs, and the last is
    // the ace of spades with the king of hearts.
    const auto offsuit = hand_spec_combos(*parse_hand_spec("AKo"));
    ASSERT_EQ(offsuit.size(), 12u);
    EXPECT_EQ(offsuit[0], index("Ac", "Kd"));
    EXPECT_EQ(offsuit[3], index("Ad", "Kc"));
    EXPECT_EQ(offsuit[11], index("As", "Kh"));
    // Here equal suits are kept: entry 0 is AcKc, which moves AcKd to entry 1 and brings the total
    // to 4 × 4 = 16.
    const auto any = hand_spec_combos(*parse_hand_spec("AK"));
    ASSERT_EQ(any.size(), 16u);
    EXPECT_EQ(any[1], index("Ac", "Kd"));
    // A suited pair cannot exist, so a hand-built spec like this one throws instead of returning
    // an empty list.
    EXPECT_THROW((void)hand_spec_combos(HandSpec{5, 5, Suitedness::Suited, 0, 0}),
                 std::logic_error);
}

TEST(PrivateHands, KeepsLivePositivePairsInOrder) {
    RangeWeights weights = *parse_range("AA:0.5,KK,72o:0");
    const CardSet dead = card_bit(*card_from_text("Ah")) | card_bit(*card_from_text("2c"));
    const PrivateHands hands = build_private_hands(weights, dead);
    // The dead ace of hearts leaves 3 of the 6 ace pairs, and the 6 king pairs are untouched. The
    // 72o hands have weight zero and are left out whether or not they use the dead deuce.
    ASSERT_EQ(hands.hands.size(), 3u + 6u);
    EXPECT_TRUE(std::is_sorted(hands.hands.begin(), hands.hands.end()));
    // Weights stay parallel to the sorted hands. Kings come before aces, so the first weight
    // belongs to a king pair and the last to an ace pair.
    EXPECT_EQ(hands.weights.front(), 1.0f); // KcKd
    EXPECT_EQ(hands.weights.back(), 0.5f);  // AdAs
    for (const HolePair& pair : hands.hands) EXPECT_EQ(card_set(pair) & dead, 0u);

    // The range's only combination holds the dead king, and the result is two empty lists rather
    // than an error.
    const PrivateHands blocked =
        build_private_hands(*parse_range("AhKh"), card_bit(*card_from_text("Kh")));
    EXPECT_TRUE(blocked.hands.empty());
    EXPECT_TRUE(blocked.weights.empty());
}

} // namespace
