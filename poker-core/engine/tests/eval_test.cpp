/*
 * Checks the hand evaluator in three ways: against fixed values, against a plain reference on
 * random sets, and against known totals over complete enumerations. A value holds the category
 * from bit 20 up and below it five ranks of four bits, the most important first, so comparing two
 * numbers compares two hands. The random tests send the same cards through the card form, the bit
 * form and the baseline variants, and all must agree with plain_evaluate. The exhaustive tests
 * build their sets with for_each_set, except that the seven-card one samples in sanitized builds.
 */
#include "poker/engine/eval.hpp"

#include <gtest/gtest.h>

#include "eval_internal.hpp"
#include "poker/engine/rng.hpp"
#include "testutil/cards.hpp"
#include "testutil/case_names.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace poker;

namespace {

std::vector<Card> cards(std::string_view text) {
    return testutil::parse_cards(text);
}

HandValue eval(std::string_view text) {
    return evaluate_cards(cards(text)).value;
}

// The evaluator written out step by step, plainly, as the reference the fast one must match.
int plain_straight_top(RankBits mask) {
    // Tries the highest run first, so the first hit is the best straight. Bit r stands for rank r:
    // top 14 asks for bits 10 to 14. The lowest run is 2 to 6.
    for (int top = 14; top >= 6; --top) {
        const int run = 0x1F << (top - 4);
        if ((mask & run) == run) return top;
    }
    // The ace has no bit below the deuce, so ace to five needs its own mask. It is tried last,
    // since a six-high straight beats it, and counts as five-high.
    const int wheel = 1 << 14 | 1 << 2 | 1 << 3 | 1 << 4 | 1 << 5;
    return (mask & wheel) == wheel ? 5 : 0;
}

// Ranks left out of the braces are zero. Category 7 with 9 and 13 gives 0x79D000.
HandValue plain_value(int category, const std::array<int, 5>& r) {
    return category_value(category) | pack_ranks(r);
}

// Tests the categories from best to worst and returns at the first that fits, so the order of the
// blocks is part of the rules. It takes any number of cards, repeated ones included.
HandValue plain_evaluate(std::span<const Card> hand) {
    std::array<int, 15> rank_count{};
    std::array<int, 4> suit_count{};
    std::array<RankBits, 4> suit_mask{};
    RankBits all = 0;
    for (Card c : hand) {
        ++rank_count[rank_value(c.rank)];
        ++suit_count[suit_value(c.suit)];
        // A repeated card raises the counts again but sets the same bit, so counts and masks can
        // differ for such sets.
        suit_mask[suit_value(c.suit)] |= static_cast<RankBits>(1 << rank_value(c.rank));
        all |= static_cast<RankBits>(1 << rank_value(c.rank));
    }
    int flush = -1;
    // Takes the lowest-numbered suit with five cards. Among seven cards there can be no second
    // one.
    for (int s = 0; s < 4 && flush < 0; ++s)
        if (suit_count[s] >= 5) flush = s;
    if (flush >= 0 && plain_straight_top(suit_mask[flush]))
        return plain_value(8, {plain_straight_top(suit_mask[flush])});
    std::vector<int> quads, trips, pairs;
    // Going down from the ace puts the highest rank first in each list, which is why index 0 is
    // used below.
    for (int r = 14; r >= 2; --r) {
        if (rank_count[r] == 4) quads.push_back(r);
        if (rank_count[r] == 3) trips.push_back(r);
        if (rank_count[r] == 2) pairs.push_back(r);
    }
    // The kicker is looked up in the mask of all ranks, so it may come from a pair: 9999KK2 has a
    // king kicker.
    if (!quads.empty()) return plain_value(7, {quads[0], top_ranks(all, quads[0], 0, 1)[0]});
    if (!trips.empty()) {
        // A second three of a kind serves as the pair, as in 777555, but a higher real pair takes
        // precedence in larger sets.
        int second = trips.size() > 1 ? trips[1] : 0;
        if (!pairs.empty()) second = std::max(second, pairs[0]);
        if (second) return plain_value(6, {trips[0], second});
    }
    if (flush >= 0) return plain_value(5, top_ranks(suit_mask[flush], 0, 0, 5));
    if (plain_straight_top(all)) return plain_value(4, {plain_straight_top(all)});
    if (!trips.empty()) {
        const auto k = top_ranks(all, trips[0], 0, 2);
        return plain_value(3, {trips[0], k[0], k[1]});
    }
    if (pairs.size() >= 2) {
        // Only the two best pairs are left out of the search, so a third pair can give the kicker:
        // AAKKQQJ has the queen.
        return plain_value(2, {pairs[0], pairs[1], top_ranks(all, pairs[0], pairs[1], 1)[0]});
    }
    if (pairs.size() == 1) {
        const auto k = top_ranks(all, pairs[0], 0, 3);
        return plain_value(1, {pairs[0], k[0], k[1], k[2]});
    }
    // With fewer than five ranks the rest stay zero: AK alone is 0x0ED000.
    return plain_value(0, top_ranks(all, 0, 0, 5));
}

} // namespace

struct NamedCase {
    const char* hand;
    // Reads digit by digit in hexadecimal, ten to ace being A to E: 0x2EDC00 is two pair, aces and
    // kings, with a queen.
    HandValue value;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const NamedCase& c, std::ostream* os) {
    *os << (*c.hand ? c.hand : "no cards");
}

class EvaluateNamed : public ::testing::TestWithParam<NamedCase> {};

TEST_P(EvaluateNamed, GivesTheValue) {
    const auto& c = GetParam();
    const Evaluation e = evaluate_cards(cards(c.hand));
    EXPECT_EQ(e.value, c.value) << c.hand;
    EXPECT_EQ(e.category, e.value >> 20) << c.hand;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateNamed,
    ::testing::Values(NamedCase{"AsKsQsJsTs2c3d", 0x8E0000}, // royal flush
                      NamedCase{"Ah2h3h4h5hKcKd", 0x850000}, // ace-to-five straight flush
                      NamedCase{"Ah2c3d4s5hJcKd", 0x450000}, // wheel
                      NamedCase{"Ah2c3d4s5h6cKd", 0x460000}, // six-high beats the wheel
                      NamedCase{"7c7d7h5c5d5h2s", 0x675000}, // two trips: full house 7s over 5s
                      NamedCase{"9c9d9h9sKcKd2s", 0x79D000}, // quads, king kicker
                      NamedCase{"AcAdKcKdQcQdJh", 0x2EDC00}, // third pair's queen is the kicker
                      NamedCase{"2h5h7h9hJh8cTd", 0x5B9752}, // flush beats the straight
                      NamedCase{"2h5h7h9hJh9c9dJc",
                                0x69B000}, // full house beats the flush (needs eight cards)
                      NamedCase{"2h5h7h9hJhKhAh", 0x5EDB97}, // six-card flush: top five count
                      NamedCase{"AsKd", 0x0ED000},           // two cards
                      NamedCase{"AsAd", 0x1E0000},           // pair alone
                      NamedCase{"", 0x000000},               // no cards
                      NamedCase{"AsAdAhKdQc", 0x3EDC00},     // trips
                      NamedCase{"AsAd8h8d3c2c", 0x2E8300},   // two pair
                      NamedCase{"AsAd8h7d3c2c", 0x1E8730},   // one pair
                      NamedCase{"AsJd8h7d3c2c", 0x0EB873}),
    testutil::CaseName{}); // high card

TEST(Evaluate, EqualStrengthInOtherSuitsSplits) {
    // Suits must leave no trace in the value, neither for plain high cards nor for straight
    // flushes in spades and hearts.
    EXPECT_EQ(eval("AsKd9h7c5c3d2h"), eval("AhKc9s7d5d3h2s"));
    EXPECT_EQ(eval("Ts9s8s7s6s2c3d"), eval("Th9h8h7h6h2d3c"));
}

TEST(Evaluate, NamedCasesMatchThePlainForm) {
    for (const char* hand :
         {"AsKsQsJsTs2c3d", "7c7d7h5c5d5h2s", "AcAdKcKdQcQdJh", "2h5h7h9hJhKhAh"})
        EXPECT_EQ(eval(hand), plain_evaluate(cards(hand))) << hand;
}

// Random distinct sets of every size up to seven, and random sets with repeated cards and of
// more than seven cards, agree with the plain form.
TEST(Evaluate, MatchesThePlainFormOnRandomSets) {
    Rng rng = Rng::from_u64(105);
    // The deck is not reset between trials; each partial shuffle goes on from the order the last
    // one left.
    Deck deck = new_deck();
    std::vector<Card> hand;
    for (int trial = 0; trial < 400000; ++trial) {
        // Sizes cycle through 0 to 7, which gives 50000 sets of each.
        const auto k = static_cast<std::size_t>(trial % 8);
        partial_shuffle(rng, std::span<Card>(deck), k);
        hand.assign(deck.end() - static_cast<std::ptrdiff_t>(k), deck.end());
        const Evaluation e = evaluate_cards(hand);
        ASSERT_EQ(e.value, plain_evaluate(hand)) << trial;
        ASSERT_EQ(e.category, e.value >> 20);
        // The cards are distinct here, so the bit set loses nothing and must give the same value.
        CardBits bits = 0;
        for (Card c : hand) bits |= card_bits(c);
        ASSERT_EQ(evaluate_bits(bits).value, e.value) << trial;
        // The form for processors without BMI2 as well, whichever one evaluate_cards uses.
        ASSERT_EQ(detail::evaluate_cards_baseline(hand).value, e.value) << trial;
        ASSERT_EQ(detail::evaluate_cards_baseline(hand).category, e.category) << trial;
        ASSERT_EQ(detail::evaluate_bits_baseline(bits).value, e.value) << trial;
    }
    for (int trial = 0; trial < 20000; ++trial) {
        hand.clear();
        // Up to 19 cards come from a pool of 5 to 52, so small pools force many repeats. The bit
        // form is left out of this loop, because a set of bits cannot hold a card twice.
        const std::uint32_t size = uniform_below(rng, 20), pool = 5 + uniform_below(rng, 48);
        for (std::uint32_t i = 0; i < size; ++i)
            hand.push_back(card_from_index(int(uniform_below(rng, pool))));
        ASSERT_EQ(evaluate_cards(hand).value, plain_evaluate(hand)) << trial;
        ASSERT_EQ(detail::evaluate_cards_baseline(hand).value, plain_evaluate(hand)) << trial;
    }
    // More than seven distinct cards through the bit form as well.
    for (int trial = 0; trial < 20000; ++trial) {
        // Sizes run from 8 up to the full deck of 52.
        const auto k = 8 + static_cast<std::size_t>(uniform_below(rng, 45));
        partial_shuffle(rng, std::span<Card>(deck), k);
        hand.assign(deck.end() - static_cast<std::ptrdiff_t>(k), deck.end());
        CardBits bits = 0;
        for (Card c : hand) bits |= card_bits(c);
        ASSERT_EQ(evaluate_bits(bits).value, plain_evaluate(hand)) << trial;
        ASSERT_EQ(detail::evaluate_bits_baseline(bits).value, plain_evaluate(hand)) << trial;
        ASSERT_EQ(evaluate_cards(hand).value, plain_evaluate(hand)) << trial;
    }
}

namespace {

// Calls `visit` with every k-card set of the deck (cards in deck order), built incrementally.
template <class Visit>
void for_each_set(int k, Visit&& visit) {
    // Holds the current prefix between steps, so moving on rewrites just the changed tail. The
    // size 7 is the largest k allowed.
    std::array<Card, 7> hand{};
    std::array<int, 7> index{};
    int depth = 0;
    index[0] = -1;
    while (depth >= 0) {
        // Leaves room for the deeper positions: with k = 5 the first index stops at 47, since 48
        // to 51 are needed for the other four. Past the limit the search backs up, and the loop
        // ends when the first position runs out.
        if (++index[depth] > 52 - (k - depth)) {
            --depth;
            continue;
        }
        hand[depth] = card_from_index(index[depth]);
        if (depth + 1 == k) {
            // The span points into the working buffer, which the next step overwrites, so a
            // visitor must copy what it wants to keep.
            visit(std::span<const Card>(hand.data(), k));
        } else {
            // The increment at the top of the loop makes the next index strictly larger, so no
            // card repeats and each set comes up once.
            index[depth + 1] = index[depth];
            ++depth;
        }
    }
}

} // namespace

// There are C(52, 5) = 2598960 five-card sets, and they fall into 7462 classes of equal strength.
TEST(EvaluateExhaustive, FiveCardSetsGive7462Values) {
    std::vector<HandValue> values;
    values.reserve(2598960);
    std::size_t baseline_differs = 0;
    for_each_set(5, [&](std::span<const Card> hand) {
        values.push_back(evaluate_cards(hand).value);
        // Mismatches are counted and checked once at the end, which avoids an assertion for each
        // of the millions of sets.
        baseline_differs += detail::evaluate_cards_baseline(hand).value != values.back();
    });
    ASSERT_EQ(values.size(), 2598960u);
    EXPECT_EQ(baseline_differs, 0u);
    // Sorting brings equal values together, which std::unique needs to drop all repeats.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(std::unique(values.begin(), values.end()) - values.begin(), 7462);
}

TEST(EvaluateExhaustive, SevenCardCategoryCounts) {
    std::array<std::uint64_t, 9> counts{};
#ifdef VELDRIN_SANITIZED
    // Sampled: the counts scaled to the sample must land near the exact ones.
    constexpr int kSample = 2000000;
    Rng rng = Rng::from_u64(7);
    Deck deck = new_deck();
    for (int i = 0; i < kSample; ++i) {
        partial_shuffle(rng, std::span<Card>(deck), 7);
        ++counts[evaluate_cards(std::span<const Card>(deck).last(7)).category];
    }
    const double total = kSample;
#else
    // Every set through the form without BMI2 too: both must give the same value.
    std::size_t baseline_differs = 0;
    for_each_set(7, [&](std::span<const Card> hand) {
        const Evaluation e = evaluate_cards(hand);
        ++counts[e.category];
        baseline_differs += detail::evaluate_cards_baseline(hand).value != e.value;
    });
    EXPECT_EQ(baseline_differs, 0u);
    const double total = 133784560;
#endif
    // Indexed by category, from high card to straight flush with the royal flush included. The
    // nine counts add up to C(52, 7) = 133784560.
    const std::array<std::uint64_t, 9> exact = {23294460, 58627800, 31433400, 6461620, 6180020,
                                                4047644,  3473184,  224848,   41584};
#ifdef VELDRIN_SANITIZED
    for (int c = 0; c < 9; ++c) {
        const double p = static_cast<double>(exact[c]) / 133784560.0;
        // Binomial spread of a count. For straight flushes about 622 are expected in the sample
        // with a deviation of about 25, so the tolerance is near 126.
        const double sd = std::sqrt(total * p * (1 - p));
        EXPECT_NEAR(static_cast<double>(counts[c]), total * p, 5 * sd + 1) << c;
    }
#else
    EXPECT_EQ(counts, exact);
    (void)total;
#endif
}
