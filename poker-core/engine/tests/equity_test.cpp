/*
 * Checks the equity routines and the betting advice against values obtained independently. Where
 * the remaining cards can be listed, share_by_evaluation scores each run-out, the mean and
 * variance are taken over the full list, and expect_within_four_se compares a Monte Carlo estimate
 * with them. Other tests start a second generator from the same seed and compare the next word,
 * which shows how many draws a routine made and in what order. The seeds are fixed, so the
 * statistical checks give the same outcome on every run. The advice tests at the end compare
 * thresholds, sizes and recommendations with worked-out numbers.
 */
#include "poker/engine/equity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "equity_internal.hpp"
#include "poker/engine/eval.hpp"
#include "testutil/cards.hpp"
#include "testutil/case_names.hpp"

using namespace poker;
using testutil::parse_cards;
using testutil::parse_hole;

namespace {

// The exact equity of `hole` against known holes over every completion of the board, the
// missing cards taken in deck order; also the variance of one run-out's share.
struct Exact {
    // The variance is that of a single run-out, so the error of an estimate follows by dividing it
    // by the number of trials.
    double mean = 0, variance = 0;
    // Tests assert this count first, so a mistake in the enumeration is not taken for a wrong
    // equity.
    std::size_t runouts = 0;
};

// Scores one finished board the plain way: it finds the best opposing value and how many opponents
// hold it, then compares the hero with that. The board must be complete for the result to be a
// showdown.
double share_by_evaluation(const HoleCards& hole, const std::vector<HoleCards>& opponents,
                           const std::vector<Card>& board) {
    auto value = [&](const HoleCards& h) {
        std::vector<Card> cards = board;
        cards.insert(cards.end(), h.begin(), h.end());
        return evaluate_cards(cards).value;
    };
    const HandValue hero = value(hole);
    // A new best value restarts the tie count at 1. Opposing values 3, 5, 5 end with best 5 and
    // ties 2, so a hero who also has 5 splits three ways and gets 1/3.
    HandValue best = 0;
    int ties = 0;
    for (const HoleCards& o : opponents) {
        const HandValue v = value(o);
        if (v > best)
            best = v, ties = 1;
        else if (v == best)
            ++ties;
    }
    // Without opponents the pot is the hero's. Otherwise the hero counts as one more sharer, hence
    // ties + 1.
    if (opponents.empty() || hero > best) return 1;
    return hero == best ? 1.0 / (ties + 1) : 0;
}

// Walks a fresh deck and drops the dead cards, so the result keeps deck order and a card listed
// twice in `dead` does no harm.
std::vector<Card> live_cards(const std::vector<Card>& dead) {
    std::vector<Card> live;
    for (Card c : new_deck())
        if (std::find(dead.begin(), dead.end(), c) == dead.end()) live.push_back(c);
    return live;
}

// Handles boards of three or four cards. Any other size lists no run-out, and the mean would then
// be 0/0, so callers must stay on the flop or the turn.
Exact exact_vs_known(const HoleCards& hole, const std::vector<HoleCards>& opponents,
                     const std::vector<Card>& board) {
    // The opponents' cards are dead too, because they are known: on the turn with one opponent
    // this leaves 52 - 4 - 2 - 2 = 44 rivers.
    std::vector<Card> dead = board;
    dead.insert(dead.end(), hole.begin(), hole.end());
    for (const auto& o : opponents) dead.insert(dead.end(), o.begin(), o.end());
    const std::vector<Card> live = live_cards(dead);
    std::vector<double> shares;
    const std::size_t missing = 5 - board.size();
    if (missing == 1) {
        for (Card c : live) {
            auto full = board;
            full.push_back(c);
            shares.push_back(share_by_evaluation(hole, opponents, full));
        }
    } else if (missing == 2) {
        // Starting j after i counts each unordered pair once; the order in which turn and river
        // fall does not change the showdown.
        for (std::size_t i = 0; i < live.size(); ++i)
            for (std::size_t j = i + 1; j < live.size(); ++j) {
                auto full = board;
                full.push_back(live[i]);
                full.push_back(live[j]);
                shares.push_back(share_by_evaluation(hole, opponents, full));
            }
    }
    Exact e;
    e.runouts = shares.size();
    double sum = 0;
    for (double s : shares) sum += s;
    e.mean = sum / static_cast<double>(shares.size());
    // Needs the finished mean, hence a second pass. The sum is divided by the full count and not
    // by one less, because the list is the whole population and not a sample.
    for (double s : shares) e.variance += (s - e.mean) * (s - e.mean);
    e.variance /= static_cast<double>(shares.size());
    return e;
}

// Monte Carlo estimate within four standard errors of the exact value.
void expect_within_four_se(double estimate, double exact, double variance, std::uint32_t trials) {
    // For a variance of 2/9 and 30000 trials this is about 0.0027, so the estimate may be off by
    // about 0.011.
    const double se = std::sqrt(variance / trials);
    // The small constant leaves room for rounding when the variance is zero and the four standard
    // errors vanish.
    EXPECT_NEAR(estimate, exact, 4 * se + 1e-12);
}

ClassRange range_of(std::initializer_list<const char*> names, double weight = 1.0) {
    ClassRange range;
    for (const char* name : names) range.emplace_back(hand_class_from_name(name), weight);
    return range;
}

} // namespace

// ---- card-set helpers -------------------------------------------------------------------------

TEST(CardSets, NthSetBitAndDrawsMatchTheListForm) {
    using namespace poker::equity_detail;
    // This generator builds the sets alone; the draws under test come from a and b, seeded per
    // trial.
    Rng sets = Rng::from_u64(1090);
    for (int trial = 0; trial < 3000; ++trial) {
        // Random subsets of the deck of about a quarter, half and three quarters of it.
        const CardBits x = sets.next_u64(), y = sets.next_u64();
        // The mask removes the bits of the random words that stand for no card.
        const CardBits free = kAllCardBits & (trial % 3 == 0 ? x & y : trial % 3 == 1 ? x : x | y);
        const CardList list(free);
        // Indices count from zero, so the valid ones run up to size - 1.
        for (std::uint32_t i = 0; i < list.size; ++i) ASSERT_EQ(nth_set_bit(free, i), list.pos[i]);
        // Draw sizes cycle through 1 to 5. A set with fewer members than that cannot supply the
        // draw and is skipped.
        const std::uint32_t k = 1 + static_cast<std::uint32_t>(trial % 5);
        if (list.size < k) continue;
        // Two generators with the same seed: one drives the shuffle of the list, the other the
        // draw from the bit set, so both the cards and the words used can be compared.
        Rng a = Rng::from_u64(trial), b = Rng::from_u64(trial);
        // The shuffle works in place and leaves its picks at the end, so it gets a copy and the
        // picks are read with last(k).
        CardList shuffled = list;
        partial_shuffle(a, shuffled.items(), k);
        ASSERT_EQ(draw_cards(free, k, b), shuffled.last(k)) << trial;
        ASSERT_EQ(a.next_u64(), b.next_u64()) << trial; // the same words drawn
    }
}

// ---- showdown_share and the known-hand routine ----------------------------------------------

TEST(ShowdownShare, TiesWinsAndLosses) {
    const auto board = parse_cards("AsKsQsJsTs"); // a royal flush on board: everybody ties
    EXPECT_DOUBLE_EQ(showdown_share(parse_hole("2c3d"),
                                    std::vector{parse_hole("4c5d"), parse_hole("6c7d")}, board),
                     1.0 / 3);
    // No straight or flush is possible with these holes, so the pairs decide: aces beat kings and
    // queens, and 3c4d makes just a pair of threes with the 3s.
    const auto dry = parse_cards("2c7d9hJs3s");
    EXPECT_EQ(showdown_share(parse_hole("AhAd"),
                             std::vector{parse_hole("KhKd"), parse_hole("3c4d")}, dry),
              1.0);
    EXPECT_EQ(showdown_share(parse_hole("KhKd"),
                             std::vector{parse_hole("AhAd"), parse_hole("3c4d")}, dry),
              0.0);
    // The order of the losing opponents' hands must not matter either: the queens are second best
    // here and the hero still takes the whole pot.
    EXPECT_EQ(showdown_share(parse_hole("AhAd"),
                             std::vector{parse_hole("QhQd"), parse_hole("3c4d")}, dry),
              1.0);
    // An empty opponent list is valid input and gives the hero the full share.
    EXPECT_EQ(showdown_share(parse_hole("AhAd"), {}, dry), 1.0);
}

// With one card to come the routine must list the rivers instead of sampling them. The result
// therefore equals the enumerated mean exactly, whatever the seed or the trial count.
TEST(EquityVsKnownHands, TurnIsExactAndIgnoresTheGenerator) {
    const HoleCards hero = parse_hole("AhKh");
    const std::vector<HoleCards> villains = {parse_hole("QcQd")};
    const auto board = parse_cards("Qh7h2c5s");
    const Exact exact = exact_vs_known(hero, villains, board);
    ASSERT_EQ(exact.runouts, 44u);
    Rng a = Rng::from_u64(1), b = Rng::from_u64(2);
    const double first = equity_vs_known_hands(hero, villains, board, 3000, a);
    EXPECT_EQ(first, exact.mean);
    // Zero trials and another seed, yet the same value: neither argument takes part once the
    // answer is exact.
    EXPECT_EQ(equity_vs_known_hands(hero, villains, board, 0, b), first);
    EXPECT_EQ(a.next_u64(), Rng::from_u64(1).next_u64()); // nothing drawn
}

// With two cards to come the routine samples, so its result is compared within the error that
// 20000 trials allow.
TEST(EquityVsKnownHands, FlopEstimateNearTheExactValue) {
    const HoleCards hero = parse_hole("9h8h");
    const std::vector<HoleCards> villains = {parse_hole("AcTd"), parse_hole("7s7d")};
    const auto board = parse_cards("Th7c2h");
    const Exact exact = exact_vs_known(hero, villains, board);
    ASSERT_EQ(exact.runouts, 903u); // C(43, 2)
    Rng rng = Rng::from_u64(108);
    constexpr std::uint32_t kTrials = 20000;
    expect_within_four_se(equity_vs_known_hands(hero, villains, board, kTrials, rng), exact.mean,
                          exact.variance, kTrials);
}

// The cases show which rule wins. No opponents gives 1.0 even on a two-card board, a complete
// board is evaluated even with zero trials (three kings beat the aces), and zero trials on a flop
// fall back to 0.5.
TEST(EquityVsKnownHands, SpecialCases) {
    Rng rng = Rng::from_u64(3);
    const HoleCards hero = parse_hole("AhAd");
    EXPECT_EQ(equity_vs_known_hands(hero, {}, parse_cards("2c3c"), 0, rng), 1.0);
    const std::vector<HoleCards> villain = {parse_hole("KcKd")};
    EXPECT_EQ(equity_vs_known_hands(hero, villain, parse_cards("2c7d9hJsKs"), 0, rng), 0.0);
    EXPECT_EQ(equity_vs_known_hands(hero, villain, parse_cards("2c7d9h"), 0, rng), 0.5);
    // One generator went through the three calls above, so this single check shows that none of
    // them drew from it.
    EXPECT_EQ(rng.next_u64(), Rng::from_u64(3).next_u64());
}

// ---- equity_vs_random_hands ------------------------------------------------------------------

TEST(EquityVsRandomHands, RiverEstimateNearTheExactValue) {
    // On a complete board the exact equity is the average over every opponent hole.
    const HoleCards hero = parse_hole("AhJc");
    const auto board = parse_cards("Js8d4c3h2s");
    std::vector<Card> dead = board;
    dead.insert(dead.end(), hero.begin(), hero.end());
    // Seven cards are dead, so 45 remain and the loops below list 45 * 44 / 2 = 990 opponent
    // holes.
    const auto live = live_cards(dead);
    std::vector<double> shares;
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = i + 1; j < live.size(); ++j)
            shares.push_back(share_by_evaluation(hero, {HoleCards{live[i], live[j]}}, board));
    double mean = 0, variance = 0;
    for (double s : shares) mean += s;
    mean /= static_cast<double>(shares.size());
    for (double s : shares) variance += (s - mean) * (s - mean);
    variance /= static_cast<double>(shares.size());
    Rng rng = Rng::from_u64(11);
    constexpr std::uint32_t kTrials = 20000;
    expect_within_four_se(equity_vs_random_hands(hero, board, 1, kTrials, rng), mean, variance,
                          kTrials);
}

TEST(EquityVsRandomHands, SeedsOpponentsAndShortDecks) {
    const HoleCards hero = parse_hole("AsKd");
    const auto flop = parse_cards("Qs7h2c");
    // Builds a new generator per call, so a result depends on the three arguments alone and equal
    // calls can be compared exactly.
    auto run = [&](std::uint64_t seed, std::uint64_t opponents, std::uint32_t trials) {
        Rng rng = Rng::from_u64(seed);
        return equity_vs_random_hands(hero, flop, opponents, trials, rng);
    };
    EXPECT_EQ(run(5, 0, 500), run(5, 1, 500)); // 0 opponents counts as 1
    EXPECT_EQ(run(5, 3, 500), run(5, 3, 500)); // bit-identical
    EXPECT_NE(run(5, 3, 500), run(6, 3, 500));
    // With no trials there is nothing to average, and the result is the neutral 0.5 instead of
    // 0/0.
    EXPECT_EQ(run(5, 3, 0), 0.5);

    // Here the two calls share one generator, unlike in `run` above.
    Rng rng = Rng::from_u64(9);
    const double first = equity_vs_random_hands(hero, flop, 2, 300, rng);
    EXPECT_NE(equity_vs_random_hands(hero, flop, 2, 300, rng), first); // the stream continues

    // 23 opponents preflop need 51 cards of 50: 0.5 and nothing drawn.
    Rng untouched = Rng::from_u64(4);
    // 23 opponents take 46 cards and the board 5, while the hero's two leave 50 in the deck. One
    // opponent fewer would fit, with 49.
    EXPECT_EQ(equity_vs_random_hands(hero, {}, 23, 100, untouched), 0.5);
    EXPECT_EQ(untouched.next_u64(), Rng::from_u64(4).next_u64());
    // Twice 2^63 wraps to 0 in 64 bits, so a card count computed carelessly would look as if it
    // fitted. The answer must still be 0.5.
    EXPECT_EQ(equity_vs_random_hands(hero, {}, std::uint64_t{1} << 63, 100, untouched), 0.5);
}

// ---- equity_vs_ranges ------------------------------------------------------------------------

TEST(EquityVsRanges, TrivialCalls) {
    // The two early exits are an empty list of ranges, which leaves the hero unopposed, and zero
    // trials. Both must return before anything is drawn.
    Rng rng = Rng::from_u64(1);
    const HoleCards hero = parse_hole("AsKd");
    EXPECT_EQ(equity_vs_ranges(hero, {}, {}, 100, rng), 1.0);
    const std::vector<ClassRange> one = {range_of({"QQ"})};
    EXPECT_EQ(equity_vs_ranges(hero, {}, one, 0, rng), 0.5);
    EXPECT_EQ(rng.next_u64(), Rng::from_u64(1).next_u64());
}

// Of the four classes two survive: QQ has weight 0 and JTs has NaN. The order of the survivors
// matters because a draw is mapped to a class through the running sums.
TEST(EquityVsRanges, SamplersKeepPositiveWeightsInOrder) {
    ClassRange range = range_of({"AKs", "QQ", "72o"});
    range[1].second = 0;
    range[2].second = 0.25;
    // A NaN let into the sums would turn every later sum and the total into NaN.
    range.emplace_back(hand_class_from_name("JTs"), std::nan(""));
    const auto samplers = build_class_samplers(std::vector<ClassRange>{range, ClassRange{}});
    // The empty range still gets a sampler, so that sampler i belongs to range i.
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].classes,
              (std::vector{hand_class_from_name("AKs"), hand_class_from_name("72o")}));
    // Sums of the kept weights: 1 for AKs, then 1 + 0.25 for 72o. These are exact in binary, so
    // equality is a fair test.
    EXPECT_EQ(samplers[0].cumulative, (std::vector{1.0, 1.25}));
    EXPECT_EQ(samplers[0].total, 1.25);
    EXPECT_EQ(samplers[1].total, 0.0);
    // Rank 15 lies one above the ace, which is 14, and must be refused with an exception instead
    // of being sampled.
    EXPECT_THROW(build_class_samplers(std::vector<ClassRange>{{{HandClass{false, 15, 2}, 1.0}}}),
                 std::invalid_argument);
}

TEST(EquityVsRanges, BlockedPairCombosAreNeverDealt) {
    // Hero As Kh: the live aces are AcAd (loses to the hero's flush), AcAh, AdAh (beat it).
    const HoleCards hero = parse_hole("AsKh");
    const auto board = parse_cards("2h5h9hJh3c");
    Rng rng = Rng::from_u64(77);
    constexpr std::uint32_t kTrials = 30000;
    const double e =
        equity_vs_ranges(hero, board, std::vector<ClassRange>{range_of({"AA"})}, kTrials, rng);
    // The hero wins against one of three equally likely combos, so the variance is 1/3 * 2/3 =
    // 2/9. If the combos with the dead As were dealt as well, the hero would win against three of
    // six and the mean would move to 1/2.
    expect_within_four_se(e, 1.0 / 3, 2.0 / 9, kTrials);
}

TEST(EquityVsRanges, TheOnlyLiveComboGoesToTheFirstRange) {
    // Hero As and board Ah leave only AcAd; it makes aces full and beats the hero in every
    // trial, while the second range is dealt random hands.
    const HoleCards hero = parse_hole("AsKd");
    const auto board = parse_cards("Ah7c7d2s3h");
    Rng rng = Rng::from_u64(5);
    const std::vector<ClassRange> ranges = {range_of({"AA"}), range_of({"AA"})};
    // One better opponent is enough to take the whole pot, so the result is exactly 0 whatever the
    // second range receives.
    EXPECT_EQ(equity_vs_ranges(hero, board, ranges, 500, rng), 0.0);
}

TEST(EquityVsRanges, GeneratorUseFollowsTheDealingOrder) {
    // A suited class with no blocked combo: per trial one 64-bit word for the class, one combo
    // draw (64-bit words), then the flop's two-card run-out from the 45 free cards.
    const HoleCards hero = parse_hole("AsKd");
    const auto flop = parse_cards("Qs7h2c");
    // Neither class shares a card with the hero or the flop, so all four suits stay open and the
    // combo draw has the bound 4.
    const std::vector<ClassRange> ranges = {range_of({"T9s", "65s"}, 0.5)};
    Rng rng = Rng::from_u64(21), replica = Rng::from_u64(21);
    equity_vs_ranges(hero, flop, ranges, 50, rng);
    // The replica repeats the draws and throws the values away; only its position counts. Kinds
    // and bounds must match the routine's in this order, or the two streams part.
    for (int t = 0; t < 50; ++t) {
        uniform_f64(replica);
        uniform_below_u64(replica, 4);
        // The hero, the flop and the opponent take seven cards, which leaves 45 for the first
        // run-out card and 44 for the second.
        uniform_below(replica, 45);
        uniform_below(replica, 44);
    }
    EXPECT_EQ(rng.next_u64(), replica.next_u64());

    // A complete board draws nothing for the board.
    Rng river = Rng::from_u64(22), river_replica = Rng::from_u64(22);
    // The two added diamonds block no T9s or 65s combo, so the draws per trial stay the same up to
    // the board.
    equity_vs_ranges(hero, parse_cards("Qs7h2c3d4d"), ranges, 50, river);
    for (int t = 0; t < 50; ++t) {
        uniform_f64(river_replica);
        uniform_below_u64(river_replica, 4);
    }
    EXPECT_EQ(river.next_u64(), river_replica.next_u64());
}

TEST(EquityVsRanges, EmptyOrBlockedRangesDealRandomHands) {
    const HoleCards hero = parse_hole("AsKd");
    const auto flop = parse_cards("AhAd7c");
    constexpr std::uint32_t kTrials = 20000;
    Rng base = Rng::from_u64(31);
    // The reference is itself an estimate, so it gets five times as many trials to keep its own
    // error small beside the tolerance below.
    const double random = equity_vs_random_hands(hero, flop, 1, 100000, base);
    // Zero weights, and a class all of whose combos are blocked (one ace is left for AA).
    for (const ClassRange& range : {range_of({"KK", "QQ"}, 0.0), range_of({"AA"})}) {
        Rng rng = Rng::from_u64(32);
        const double e = equity_vs_ranges(hero, flop, std::vector<ClassRange>{range}, kTrials, rng);
        // A share between 0 and 1 has a variance of at most 0.25, which serves as a bound here
        // because the exact one is not computed. The tolerance comes to about 0.014.
        EXPECT_NEAR(e, random, 4 * std::sqrt(0.25 / kTrials));
    }
}

TEST(EquityVsRanges, SingleLiveComboMatchesTheKnownHand) {
    // AKs with the hero's spades and the board's clubs and diamonds blocked: only AhKh remains.
    const HoleCards hero = parse_hole("AsKs");
    const auto flop = parse_cards("AcKd7h");
    // With a single combo left, the range is as good as a known hand, so the known-hand
    // enumeration supplies the exact value.
    const Exact exact = exact_vs_known(hero, {parse_hole("AhKh")}, flop);
    Rng rng = Rng::from_u64(41);
    constexpr std::uint32_t kTrials = 20000;
    const std::vector<ClassRange> ranges = {range_of({"AKs"})};
    const double e = equity_vs_ranges(hero, flop, ranges, kTrials, rng);
    expect_within_four_se(e, exact.mean, exact.variance, kTrials);
    Rng again = Rng::from_u64(41);
    // Equal seeds must give the same double, not just a close one.
    EXPECT_EQ(equity_vs_ranges(hero, flop, ranges, kTrials, again), e);
    EXPECT_GE(e, 0.0);
    EXPECT_LE(e, 1.0);
}

// ---- betting advice --------------------------------------------------------------------------

TEST(BettingAdvice, ValueThresholds) {
    // The expected values follow 0.8 - 0.25 * (5/6)^(n - 1) for n opponents, with 0 counted as 1.
    // For n = 2 that is 0.8 - 0.208333 = 0.591667, and for large n it settles at 0.8.
    EXPECT_NEAR(value_threshold(0), 0.55, 1e-12);
    EXPECT_NEAR(value_threshold(1), 0.55, 1e-12);
    EXPECT_NEAR(value_threshold(2), 0.591667, 1e-6);
    EXPECT_NEAR(value_threshold(3), 0.626389, 1e-6);
    EXPECT_NEAR(value_threshold(4), 0.655324, 1e-6);
    EXPECT_NEAR(value_threshold(9), 0.741858, 1e-6);
    EXPECT_NEAR(value_threshold(1000), 0.8, 1e-12);
}

struct AdviceCase {
    std::uint64_t opponents;
    // May lie outside 0 to 1: the row with 1.7 expects the same advice as a strong hand.
    double equity;
    const char* board;
    std::uint32_t outs;
    Recommendation recommend;
    // A fraction of the pot, written in the table as its calculation where there is one: 0.3 +
    // 0.55 * 0.36 = 0.498 for nine outs against two opponents.
    double size;
    // Zero before the river. On five-card boards it is size / (1 + 2 * size), so a bet of 1.01
    // gives 1.01 / 3.02.
    double river_bluff_fraction;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const AdviceCase& c, std::ostream* os) {
    *os << c.opponents << (c.opponents == 1 ? " villain, equity " : " villains, equity ")
        << c.equity << " on " << c.board << ", " << c.outs << " outs";
}

class BettingAdviceCases : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(BettingAdviceCases, RecommendsAndSizes) {
    const auto& c = GetParam();
    const BettingAdvice a =
        betting_advice(c.opponents, c.equity, 0.66, parse_cards(c.board), c.outs);
    // Compares names, not enum values, so a failure reads as words.
    EXPECT_EQ(recommendation_name(a.recommend), recommendation_name(c.recommend));
    EXPECT_NEAR(a.suggested_size_frac, c.size, 1e-9);
    EXPECT_NEAR(a.river_bluff_fraction, c.river_bluff_fraction, 1e-6);
    // The count comes back as it was given: 0 stays 0 here, even though the value threshold treats
    // it as 1.
    EXPECT_EQ(a.opponents, c.opponents);
    EXPECT_EQ(a.draw_outs, c.outs);
    // The call passes a bare number of outs, with nothing said about flush or tainted ones, so
    // both stay zero.
    EXPECT_EQ(a.flush_outs, 0u);
    EXPECT_EQ(a.tainted_outs, 0u);
}

// Flops: Dry "Ks8d3c", Wet "9s8h5d", Monotone "AsKsQs"; five-card boards always hold two of a
// suit, so they are Wet unless paired or monotone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BettingAdviceCases,
    ::testing::Values(
        AdviceCase{1, 0.56, "Ks8d3c", 0, Recommendation::ValueBet, 0.33, 0},
        AdviceCase{1, 0.48, "Ks8d3c", 0, Recommendation::ThinValue, 0.33, 0},
        AdviceCase{2, 0.45, "9s8h5d", 3, Recommendation::ProtectionBet, 0.33, 0},
        AdviceCase{2, 0.30, "9s8h5d", 9, Recommendation::SemiBluffBet, 0.3 + 0.55 * 0.36, 0},
        AdviceCase{3, 0.30, "9s8h5d", 9, Recommendation::CheckGiveUp, 0.3 + 0.55 * 0.55 * 0.36, 0},
        AdviceCase{1, 0.9, "2c7d9hJsKd", 0, Recommendation::ValueBet, 1.01, 1.01 / 3.02},
        AdviceCase{1, 0.9, "Ks8d3c", 0, Recommendation::ValueBet, 0.33, 0},
        AdviceCase{1, 0.9, "9s8h5d", 0, Recommendation::ValueBet, 0.91, 0},
        AdviceCase{1, 0.9, "AsKsQs", 0, Recommendation::ValueBet, 0.58, 0},
        AdviceCase{1, 0.42, "Ks8d3c", 0, Recommendation::CheckBack, 0.33, 0},
        AdviceCase{1, 0.2, "Ks8d3c2h7s", 0, Recommendation::CheckGiveUp, 0.76, 0.76 / 2.52},
        AdviceCase{1, 0.5, "Ks8d3c2h7c", 0, Recommendation::ThinValue, 0.66, 0.66 / 2.32}, // Wet
        AdviceCase{0, 0.56, "Ks8d3c", 0, Recommendation::ValueBet, 0.33, 0},
        AdviceCase{1, 1.7, "Ks8d3c", 0, Recommendation::ValueBet, 0.33, 0},
        // Multiway value bets are capped: 0.5 for two opponents, 0.3 from six on.
        AdviceCase{2, 0.95, "9s8h5d", 0, Recommendation::ValueBet, 0.5, 0},
        AdviceCase{6, 0.95, "9s8h5d", 0, Recommendation::ValueBet, 0.3, 0},
        // Three opponents, wet flop, 0.37: a protection bet at the cap of 0.33.
        AdviceCase{3, 0.37, "9s8h5d", 0, Recommendation::ProtectionBet, 0.33, 0}),
    testutil::CaseName{});

// A bluff of size s breaks even when everybody folds with probability s / (1 + s): 0.66 / 1.66 =
// 0.397590. Against two opponents each must fold with the square root of that, 0.630548.
TEST(BettingAdvice, BluffBreakEvenAndClamps) {
    const auto flop = parse_cards("9s8h5d");
    EXPECT_NEAR(betting_advice(1, 0.5, 0.66, flop, 0).bluff_per_player_fold, 0.397590, 1e-6);
    EXPECT_NEAR(betting_advice(2, 0.5, 0.66, flop, 0).bluff_per_player_fold, 0.630548, 1e-6);
    // A size of -1 would make the divisor 1 + s zero, so negative sizes must be brought up to 0
    // first.
    EXPECT_EQ(betting_advice(1, 0.5, -1.0, flop, 0).bluff_per_player_fold, 0.0);
    const BettingAdvice low = betting_advice(1, -0.3, 0.66, flop, 0);
    EXPECT_EQ(low.hero_equity, 0.0);
    EXPECT_EQ(low.texture, BoardTexture::Wet);
    // No row of the table above expects this recommendation, so its name is checked here.
    EXPECT_EQ(recommendation_name(Recommendation::Trap), "Trap");
}
