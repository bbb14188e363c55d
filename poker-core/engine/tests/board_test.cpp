#include "poker/engine/board.hpp"
#include "poker/engine/eval.hpp"

#include <gtest/gtest.h>

#include "testutil/cards.hpp"
#include "testutil/case_names.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace poker;
using testutil::parse_cards;
using testutil::parse_hole;

struct TextureCase {
    const char* board;
    BoardTexture texture;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const TextureCase& c, std::ostream* os) {
    *os << (*c.board ? c.board : "no board");
}

class BoardTextureCases : public ::testing::TestWithParam<TextureCase> {};

TEST_P(BoardTextureCases, Classifies) {
    EXPECT_EQ(board_texture(parse_cards(GetParam().board)), GetParam().texture) << GetParam().board;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardTextureCases,
    ::testing::Values(TextureCase{"KsKh", BoardTexture::Dry}, // fewer than three cards
                      TextureCase{"", BoardTexture::Dry},
                      TextureCase{"KsKh7s", BoardTexture::Paired}, // paired before two-tone
                      TextureCase{"AsKsQs", BoardTexture::Monotone},
                      TextureCase{"As2h5d", BoardTexture::Wet}, // span 4 with the ace low
                      TextureCase{"As2h6d", BoardTexture::Dry},
                      TextureCase{"9s8h5d", BoardTexture::Wet},
                      TextureCase{"9s8h4d", BoardTexture::Dry},
                      TextureCase{"9s8s4d", BoardTexture::Wet}, // two of a suit
                      TextureCase{"AsKhQd", BoardTexture::Wet}, // span 2 with the ace high
                      TextureCase{"2s7h9dJcKs",
                                  BoardTexture::Wet}, // five cards always hold two of a suit
                      TextureCase{"2s7h9sJcKs", BoardTexture::Monotone}, // three spades anywhere
                      TextureCase{"2s7h9dJc2d", BoardTexture::Paired}),
    testutil::CaseName{});

struct DrawCase {
    const char* hole;
    const char* board;
    bool strong;
    Outs outs;
    std::uint32_t tainted;
    const char* phrase;
    const char* description;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.hole << " on " << c.board;
}

class DrawCases : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawCases, OutsAndTexts) {
    const auto& c = GetParam();
    const auto hole = parse_hole(c.hole);
    const auto board = parse_cards(c.board);
    auto cards = parse_cards(std::string(c.hole) + c.board);
    EXPECT_EQ(has_strong_draw(cards), c.strong);
    EXPECT_EQ(count_outs(cards), c.outs);
    EXPECT_EQ(count_draw_outs(hole, board), c.tainted);
    EXPECT_EQ(draw_phrase(cards), c.phrase);
    EXPECT_EQ(describe_draw(hole, board), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCases,
    ::testing::Values(
        DrawCase{"9h8h",
                 "Th7c2h",
                 true,
                 {9, 6},
                 1,
                 "combo draw — 15 outs (9 to the flush, 6 to the straight)",
                 "combo draw — 15 outs (9 to the flush, 6 to the straight) — ~1 pairs the board "
                 "(count as ~14 clean)"},
        DrawCase{"9h8h",
                 "ThTc2h7s",
                 true,
                 {9, 6},
                 15,
                 "combo draw — 15 outs (9 to the flush, 6 to the straight)",
                 "combo draw — 15 outs (9 to the flush, 6 to the straight) — paired board, outs "
                 "discounted (a boat beats you)"},
        DrawCase{"AhKh",
                 "Qh7h4c2d",
                 true,
                 {9, 0},
                 2,
                 "flush draw — 9 outs",
                 "flush draw — 9 outs — ~2 pair the board (count as ~7 clean)"},
        // Only fives complete a straight: one rank, no strong draw.
        DrawCase{"4c3d", "As2h9s", false, {0, 0}, 0, "", "High card"},
        // Gut-shot: only nines complete.
        DrawCase{"JcTd", "8s7h2c", false, {0, 0}, 0, "", "High card"},
        DrawCase{"JcTd",
                 "9sQh2c",
                 true,
                 {0, 8},
                 0,
                 "open-ended straight draw — 8 outs",
                 "open-ended straight draw — 8 outs"},
        // Ten to king: the aces complete above the window as well as the nines below.
        DrawCase{"KcQd",
                 "JhTs2c",
                 true,
                 {0, 8},
                 0,
                 "open-ended straight draw — 8 outs",
                 "open-ended straight draw — 8 outs"},
        // A double gut-shot on the turn reads as open-ended too.
        DrawCase{"9c7d",
                 "6h5s3cKd",
                 true,
                 {0, 8},
                 0,
                 "open-ended straight draw — 8 outs",
                 "open-ended straight draw — 8 outs"},
        // Full-house cards are outs (and pair the board); two pair shows the made hand only.
        DrawCase{"9h8h",
                 "9c8c2h5h",
                 true,
                 {9, 4},
                 4,
                 "combo draw — 13 outs (9 to the flush, 4 to the straight)",
                 "Two pair"},
        // Top pair with an open-ended draw: the pair text, then the draw.
        DrawCase{"9c8d",
                 "7s6h9h",
                 true,
                 {0, 8},
                 0,
                 "open-ended straight draw — 8 outs",
                 "Top pair + open-ended straight draw — 8 outs"},
        // Wheel combo draw: A-2-3-4 with four hearts.
        DrawCase{"Ah2h",
                 "3h4c9h",
                 true,
                 {9, 3},
                 1,
                 "combo draw — 12 outs (9 to the flush, 3 to the wheel)",
                 "combo draw — 12 outs (9 to the flush, 3 to the wheel) — ~1 pairs the board "
                 "(count as ~11 clean)"},
        // River and preflop: no draws.
        DrawCase{"9h8h", "Th7c2h3s4d", false, {0, 0}, 0, "", "High card"},
        DrawCase{"9h8h", "", false, {0, 0}, 0, "", ""},
        // Fewer than 8 outs: the made hand alone.
        DrawCase{"Ah5c", "4d3s9c", false, {0, 0}, 0, "", "High card"},
        DrawCase{"8c8d", "Ks5h2c", false, {0, 0}, 0, "", "Middle pair"},
        DrawCase{"3c3d", "Ks5h2c", false, {0, 0}, 0, "", "Pair"},
        DrawCase{"AcAd", "Ks5h2c", false, {0, 0}, 0, "", "Overpair"},
        DrawCase{"Kc5d", "Ks5h2c", false, {0, 0}, 0, "", "Two pair"},
        DrawCase{"5c5d", "Ks5h2c", false, {0, 0}, 0, "", "Set"},
        DrawCase{"Kc2d", "KsKh2c", false, {0, 0}, 0, "", "Full house"},
        DrawCase{"Kc3d", "KsKh2c", false, {0, 0}, 0, "", "Trips"}),
    testutil::CaseName{});

// A pair (or two) that the board makes alone is not the hero's: he is labelled by what his own
// cards earn, the draw texts keep their rules, and a hole card that pairs keeps its label.
TEST(Board, PairsOnTheBoardAloneAreNotTheHerosHand) {
    struct Case {
        const char* hole;
        const char* board;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"Jh8s", "TdTs6h",   "High card"},
        {"Jc9c", "6h6d3h",   "High card"},
        {"AsKd", "7c7d2h",   "High card"},
        {"Qc9d", "8s8h4c4d", "High card"},
        {"JcTd", "9s9h8c",   "open-ended straight draw — 8 outs — paired board, outs discounted (a boat beats you)"},
        {"Jh6c", "TdTs6h",   "Two pair"},
        {"3c3d", "TdTs6h",   "Two pair"},
        {"JhTc", "TdTs6h",   "Trips"},
        {"Jh9c", "Td9s6h",   "Middle pair"},
        {"Th9c", "Td6s6h",   "Two pair"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(describe_draw(parse_hole(c.hole), parse_cards(c.board)), c.text)
            << c.hole << " on " << c.board;
}

// Any hand the board makes alone is everybody's: the hero is credited with a category only when
// his cards better what makes it (a kicker does not), and "Board plays" when none of them plays.
TEST(Board, HandsTheBoardMakesAloneAreNotTheHeros) {
    struct Case {
        const char* hole;
        const char* board;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        // Two pair on the board.
        {"3s3d", "KcKd7h7s",   "High card"},  // the pocket pair does not play
        {"9s9d", "KcKd7h7s",   "Two pair"},   // above the board's second pair
        {"AcQd", "KcKd7h7s",   "High card"},
        {"7c2d", "KcKd7h7s",   "Full house"},
        {"4c4d", "KcKd7h7s2c", "High card"},  // a four kicks, the pair does not play
        {"2c5d", "KcKd7h7s2h", "High card"},  // a third pair does not play
        {"2c3d", "KcKd7h7s4c", "Board plays"},
        // Trips on the board.
        {"AcKd", "7c7d7h",     "High card"},
        {"Ac3d", "7c7d7h9sTs", "High card"},  // the ace kicks
        {"2c3d", "7c7d7h9sTs", "Board plays"},
        {"9c9d", "7c7d7hKs",   "Full house"},
        {"Kc2d", "7c7d7hKs",   "Full house"},
        {"7s2d", "7c7d7hKs",   "Quads"},
        {"9c8d", "7c7d7h6s",   "open-ended straight draw — 18 outs — paired board, outs discounted (a boat beats you)"},
        // Quads on the board.
        {"AcKd", "7c7d7h7s",   "High card"},
        {"Ac2d", "7c7d7h7sKs", "High card"},  // the ace kicks
        {"Qc2d", "7c7d7h7sKs", "Board plays"},
        // A full house on the board.
        {"AcQd", "KcKdKh2s2c", "Board plays"},
        {"AcAd", "KcKdKh2s2c", "Full house"}, // a higher full house
        {"3c3d", "KcKdKh2s2c", "Full house"},
        {"QcQd", "2c2d2hKsKc", "Board plays"},
        {"AcAd", "2c2d2hKsKc", "Full house"},
        {"Ks2d", "KcKdKh2s2c", "Quads"},
        // A flush, a straight, a straight flush on the board.
        {"AcKd", "2h5h8hJhQh", "Board plays"},
        {"AcAd", "2h5h8hJhQh", "Board plays"},
        {"Ah3c", "2h5h8hJhQh", "Flush"},
        {"3h4c", "2h5h8hJhQh", "Flush"},      // the three betters the board's deuce
        {"AcKd", "5c6d7h8s9c", "Board plays"},
        {"4c2d", "5c6d7h8s9c", "Board plays"},
        {"9h9d", "5c6d7h8s9c", "Board plays"}, // trips below the board's straight
        {"Tc2d", "5c6d7h8s9c", "Straight"},
        {"AcKd", "5h6h7h8h9h", "Board plays"},
        {"Th2c", "5h6h7h8h9h", "Straight flush"},
        // Nothing made on the board: high card, whoever's cards play.
        {"4c3d", "AsKh9d7c5h", "High card"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(describe_draw(parse_hole(c.hole), parse_cards(c.board)), c.text)
            << c.hole << " on " << c.board;
}

// An oracle over the five-card hands: the cards that make a five-card hand's category (a
// straight's or a flush's five, else those whose rank it holds twice or more). The board makes the
// hero's hand alone when one of his best five-card hands has them all on the board; "Board plays"
// when one of them is the board.
TEST(Board, NoLabelCreditsTheHeroWithWhatTheBoardMakes) {
    const auto making_cards = [](const std::array<Card, 5>& five) {
        const int category = evaluate_cards(five).category;
        std::vector<Card> making;
        for (Card c : five) {
            const auto same =
                std::count_if(five.begin(), five.end(), [&](Card o) { return o.rank == c.rank; });
            if (category == 4 || category == 5 || category == 8 || (category > 0 && same >= 2))
                making.push_back(c);
        }
        return making;
    };
    // The category a label credits the hero with; -1 for none.
    const auto credited = [](const std::string& text) {
        const std::pair<const char*, int> kTexts[] = {
            {"Straight flush", 8}, {"Quads", 7},    {"Full house", 6},  {"Flush", 5},
            {"Straight", 4},       {"Set", 3},      {"Trips", 3},       {"Two pair", 2},
            {"Overpair", 1},       {"Top pair", 1}, {"Middle pair", 1}, {"Pair", 1}};
        for (const auto& [label, category] : kTexts)
            if (text.starts_with(label)) return category;
        return -1;
    };
    std::mt19937 rng(57);
    int board_made = 0, board_plays = 0;
    for (int deal = 0; deal < 20000; ++deal) {
        // Half the deals from few ranks and two suits, where the board makes hands often.
        const bool narrow = deal % 2 == 0;
        std::vector<Card> deck;
        for (int r = 2; r <= 14; ++r)
            for (int su = 0; su < 4; ++su)
                if (!narrow || (r % 3 == 0 && su < 3) || su < 2)
                    deck.push_back(Card{static_cast<Rank>(r), static_cast<Suit>(su)});
        std::shuffle(deck.begin(), deck.end(), rng);
        const std::size_t board_size = 3 + static_cast<std::size_t>(deal % 3);
        const std::array<Card, 2> hole = {deck[0], deck[1]};
        const std::vector<Card> board(deck.begin() + 2,
                                      deck.begin() + 2 + static_cast<std::ptrdiff_t>(board_size));
        std::vector<Card> cards = {hole[0], hole[1]};
        cards.insert(cards.end(), board.begin(), board.end());

        HandValue best = 0;
        std::vector<std::array<Card, 5>> best_hands;
        const int n = static_cast<int>(cards.size());
        for (int mask = 0; mask < 1 << n; ++mask) {
            if (__builtin_popcount(static_cast<unsigned>(mask)) != 5) continue;
            std::array<Card, 5> five{};
            for (int i = 0, k = 0; i < n; ++i)
                if (mask >> i & 1)
                    five[static_cast<std::size_t>(k++)] = cards[static_cast<std::size_t>(i)];
            const HandValue v = evaluate_cards(five).value;
            if (v > best) best_hands.clear();
            if (v >= best) {
                best = v;
                best_hands.push_back(five);
            }
        }
        const auto on_board = [&](Card c) {
            return std::find(board.begin(), board.end(), c) != board.end();
        };
        bool plays = false, alone = false;
        for (const auto& five : best_hands) {
            plays |= std::all_of(five.begin(), five.end(), on_board);
            const auto making = making_cards(five);
            alone |= !making.empty() && std::all_of(making.begin(), making.end(), on_board);
        }
        const int category = static_cast<int>(best >> 20);
        const std::string text = describe_draw(hole, board);
        std::string deal_text = card_chars(hole[0]) + card_chars(hole[1]) + " on ";
        for (Card c : board) deal_text += card_chars(c);
        if (category > 0 && plays) {
            EXPECT_EQ(text, "Board plays") << deal_text;
            ++board_plays;
        } else if (category == 0 || alone) {
            EXPECT_EQ(credited(text), -1) << deal_text << ": " << text;
            board_made += category > 0;
        } else {
            EXPECT_EQ(credited(text), category) << deal_text << ": " << text;
        }
    }
    // The narrow deals reach every kind of case many times.
    EXPECT_GT(board_made, 1000);
    EXPECT_GT(board_plays, 200);
}

TEST(Board, TheStraightDrawIsBroughtToAStraightOrBetterOnly) {
    // Already a straight: no strong draw even with four of a suit.
    EXPECT_FALSE(has_strong_draw(parse_cards("9h8hTh7h6c")));
    // Ten to king without the ace: the ace and the nine both complete.
    EXPECT_TRUE(has_strong_draw(parse_cards("TcJdQhKs2c")));
    // Double gut-shot: 9-7-6-5-3 needs an eight or a four.
    EXPECT_TRUE(has_strong_draw(parse_cards("9c7d6h5s3c")));
    EXPECT_FALSE(has_strong_draw(parse_cards("9h8h7h6h")));       // four cards
    EXPECT_FALSE(has_strong_draw(parse_cards("9h8h7h6h2c3d4s"))); // seven cards
}

TEST(Board, HoldsAir) {
    const auto board = parse_cards("7c7d7hKs2c");
    EXPECT_TRUE(holds_air(parse_hole("QsJd"), board));
    EXPECT_FALSE(holds_air(parse_hole("QsQd"), board));
    EXPECT_FALSE(holds_air(parse_hole("AsJd"), board));
    EXPECT_FALSE(holds_air(parse_hole("KcJd"), board));
    EXPECT_FALSE(holds_air(parse_hole("QsJd"), parse_cards("7c7dKs2c")));
    EXPECT_FALSE(holds_air(parse_hole("QsJd"), {}));
}

TEST(Board, SecondBoardRank) {
    const auto board = parse_cards("Ks5h2cKd");
    EXPECT_EQ(second_board_rank(board, Rank::King), Rank::Five);
    EXPECT_EQ(second_board_rank(board, Rank::Ace), Rank::King);
    EXPECT_EQ(second_board_rank(board, Rank::Two), std::nullopt);
    EXPECT_EQ(board_texture_name(BoardTexture::Monotone), "Monotone");
}
