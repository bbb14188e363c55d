/*
 * Checks the model that turns a seat's preflop tag and recorded bets into a weighted list of hand
 * classes. A range starts from the preflop weights, which sum to one; each bet or call then sorts
 * it by strength, keeps the top share of its weight, scales down the rest and normalises again.
 * seat_range chains these steps over the samples of one seat, and villain_range adds a bet that is
 * not recorded yet. Many expected values are rebuilt by a separate loop inside the test. The order
 * of the entries is part of the result, so ranges are often compared index by index.
 */
#include "poker/cash/ranges.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "poker/engine/board.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"
#include "testutil/cards.hpp"
#include "testutil/golden.hpp"

using namespace poker;
using testutil::parse_cards;

namespace {

double sum_of(const ClassRange& range) {
    double s = 0.0;
    for (const auto& e : range) s += e.second;
    return s;
}

// A class missing from the range gives -1, which can't be mistaken for a class that is present
// with weight 0. The trim test relies on this to skip missing classes.
double weight_of(const ClassRange& range, const char* name) {
    const HandClass c = hand_class_from_name(name);
    for (const auto& e : range)
        if (e.first == c) return e.second;
    return -1.0;
}

// A hand read by the range model only: seats, tags, board and samples set by hand.
Game spot(std::size_t seats, std::size_t button, Chips big_blind) {
    Game g;
    g.config.big_blind = big_blind;
    g.config.small_blind = big_blind / 2;
    g.button = button;
    for (std::size_t i = 0; i < seats; ++i) {
        Seat s;
        s.seat = i;
        // Depth follows from the big blind, so a table made with a big blind of 0 also has empty
        // stacks. The range tests pass the depth or unit they need as an argument.
        s.stack = 100 * big_blind;
        g.seats.push_back(s);
    }
    g.preflop_tags.assign(seats, preflop_tag::None);
    return g;
}

// The ratio is what the keep shares are computed from. Checks and folds carry one too, but it has
// no effect on the range.
BetSample sample(std::size_t seat, Street street, BetSampleKind kind, double ratio) {
    BetSample b;
    b.seat = seat;
    b.street = street;
    b.kind = kind;
    b.ratio = ratio;
    return b;
}

TEST(PreflopRangeWeights, NoActionGivesFullWeightBelowHalfAndAQuarterAbove) {
    const ClassRange range = preflop_range_weights(preflop_tag::None, 3, 9, 2.5, 100, false);
    const std::vector<HandClass> classes = all_hand_classes();
    ASSERT_EQ(range.size(), classes.size());
    double total = 0.0;
    // Each class counts its card combinations times its factor, and the total normalises the sum
    // to one. An offsuit class of 12 combinations at or past 0.55 counts as 3, one below it as 12.
    for (HandClass c : classes) total += class_combos(c) * (hand_score_pct(c) < 0.55 ? 1.0 : 0.25);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(range[i].first, classes[i]);
        const double f = hand_score_pct(classes[i]) < 0.55 ? 1.0 : 0.25;
        EXPECT_NEAR(range[i].second, class_combos(classes[i]) * f / total, 1e-15);
    }
    EXPECT_NEAR(sum_of(range), 1.0, 1e-12);
}

TEST(PreflopRangeWeights, ShortStackTrimKeepsTheStrongestUpToTheDepthShare) {
    // Depth 8 keeps 40% of the weight; 4 bb clamps to 30%; 25 bb trims nothing.
    struct Case {
        double depth;
        double share;
    };
    // The shares fit depth / 20 with a floor of 0.3: 19 / 20 is 0.95, 8 / 20 is 0.4, and 4 / 20
    // would be 0.2 but is raised to 0.3. From a depth of 20 on, the share would cover the whole
    // range.
    for (const Case k : {Case{8.0, 0.4}, Case{4.0, 0.3}, Case{19.0, 0.95}}) {
        SCOPED_TRACE(k.depth);
        const ClassRange full =
            preflop_range_weights(preflop_tag::Raise1, 4, 9, 2.5, k.depth, false);
        const ClassRange trimmed =
            preflop_range_weights(preflop_tag::Raise1, 4, 9, 2.5, k.depth, true);
        // Oracle: walk the untrimmed range in hand-score order.
        double running = 0.0, kept = 0.0;
        std::vector<HandClass> expected;
        for (HandClass c : hand_score_order()) {
            const double w = weight_of(full, hand_class_name(c).c_str());
            if (w < 0) continue;
            // The check comes before the class is added, so the class that crosses the share is
            // still kept in full. The kept weight is therefore at least the share, and a range
            // with weight never trims to nothing.
            if (running >= k.share) break;
            running += w;
            kept += w;
            expected.push_back(c);
        }
        ASSERT_EQ(trimmed.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Trimming leaves the range in hand-score order, not in the order of the untrimmed
            // range, so the position is checked as well as the weight.
            EXPECT_EQ(trimmed[i].first, expected[i]);
            EXPECT_NEAR(trimmed[i].second,
                        weight_of(full, hand_class_name(expected[i]).c_str()) / kept, 1e-12);
        }
        EXPECT_NEAR(sum_of(trimmed), 1.0, 1e-12);
    }
    // Equality here covers order too: a stack deep enough to skip the trim must not have its range
    // sorted either.
    EXPECT_EQ(preflop_range_weights(preflop_tag::Raise1, 4, 9, 2.5, 25, true),
              preflop_range_weights(preflop_tag::Raise1, 4, 9, 2.5, 25, false));
}

TEST(PreflopRangeWeights, TagsPickTheirFrequencies) {
    // A 4-bet range holds exactly the eleven listed classes.
    const ClassRange four = preflop_range_weights(preflop_tag::Raise3, 0, 6, 2.5, 100, false);
    ASSERT_EQ(four.size(), 11u);
    const double aa = weight_of(four, "AA");
    // Dividing by the weight of AA cancels the normalising total. AKs and AA have the same
    // frequency, so only the 4 and 6 combinations remain. For AKo the ratio is 12 * 0.55 / (6 *
    // 0.92), about 1.2, so it outweighs AA despite its lower frequency.
    EXPECT_NEAR(weight_of(four, "AKs") / aa, 4.0 / 6.0, 1e-12);
    EXPECT_NEAR(weight_of(four, "AKo") / aa, 12 * 0.55 / (6 * 0.92), 1e-12);
    EXPECT_NEAR(weight_of(four, "ATs") / aa, 4 * 0.1 / (6 * 0.92), 1e-12);
    // A limp keeps 0.12 <= S < 0.52; a check down-weights the top 10%.
    for (const auto& [c, w] : preflop_range_weights(preflop_tag::Limp, 5, 9, 2.5, 100, false)) {
        EXPECT_GE(hand_score_pct(c), 0.12);
        EXPECT_LT(hand_score_pct(c), 0.52);
    }
    const ClassRange check = preflop_range_weights(preflop_tag::Check, 2, 9, 2.5, 100, false);
    EXPECT_EQ(check.size(), kNumHandClasses);
    // AA and 22 both have six combinations, so their ratio is the bare factor for the strongest
    // hands, 0.25.
    EXPECT_NEAR(weight_of(check, "AA") / weight_of(check, "22"), 0.25, 1e-12);
    // Heads-up the button (pos 0) opens with one player behind.
    const ClassRange hu = preflop_range_weights(preflop_tag::Raise1, 0, 2, 2.5, 100, false);
    double total = 0.0;
    for (HandClass c : all_hand_classes()) total += class_combos(c) * open_chart_freq(c, 1);
    // Multiplying by the total undoes the normalisation. The check then reads as combinations
    // times chart frequency, with one player left to act.
    EXPECT_NEAR(weight_of(hu, "22") * total,
                class_combos(hand_class_from_name("22")) *
                    open_chart_freq(hand_class_from_name("22"), 1),
                1e-9);
}

TEST(PreflopRangeWeights, HeadsUpThreeBetsFromTheButtonsColumnOnTheButtonOnly) {
    // The 3-bet frequencies of the chart facing a single open, out of position and in position;
    // every class not listed 3-bets at 0 in both. Heads-up only the button (pos 0) is in
    // position.
    struct Row {
        std::vector<const char*> classes;
        double oop, ip;
    };
    // clang-format off
    const Row chart[] = {
        {{"QQ", "KK", "AA", "AKs", "AKo", "AQs"}, 0.92, 0.92},
        {{"TT", "JJ"}, 0.40, 0.55},
        {{"KQs", "AJs", "ATs"}, 0.18, 0.30},
        {{"AQo"}, 0.15, 0.30},
        {{"22", "33", "44", "55", "66", "77", "88", "99"}, 0.08, 0.10},
        {{"A5s", "A4s", "A3s", "A2s"}, 0.30, 0.45},
        {{"JTs", "QJs", "KJs"}, 0.06, 0.12},
        {{"A6s", "A7s", "A8s", "A9s"}, 0.05, 0.10},
        {{"54s", "65s", "76s", "87s", "98s", "T9s"}, 0.0, 0.10},
        {{"53s", "64s", "75s", "86s", "97s", "T8s", "J9s", "QTs"}, 0.0, 0.04},
        {{"Q9s", "K9s", "KTs"}, 0.0, 0.06},
        {{"KQo"}, 0.0, 0.06},
    };
    // clang-format on
    for (const std::uint32_t pos : {0u, 1u}) {
        SCOPED_TRACE(pos == 0 ? "button" : "big blind");
        std::map<std::string, double> expected;
        double total = 0.0;
        for (const Row& r : chart)
            for (const char* name : r.classes) {
                const double f = pos == 0 ? r.ip : r.oop;
                // A class with frequency 0 is absent from the range, not listed with weight 0. 54s
                // is skipped out of position, while in position it counts 4 * 0.10 = 0.4 before
                // normalising.
                if (f <= 0.0) continue;
                expected[name] = class_combos(hand_class_from_name(name)) * f;
                total += expected[name];
            }
        const ClassRange range =
            preflop_range_weights(preflop_tag::Raise2, pos, 2, 2.5, 100, false);
        // The size check finds missing classes, and the lookup below finds ones that don't belong.
        // Neither is enough alone.
        EXPECT_EQ(range.size(), expected.size());
        for (const auto& [c, w] : range) {
            const auto it = expected.find(hand_class_name(c));
            ASSERT_NE(it, expected.end()) << hand_class_name(c);
            EXPECT_NEAR(w, it->second / total, 1e-12) << it->first;
        }
    }
}

TEST(PreflopRangeWeights, EveryTagAndPositionSumsToOne) {
    for (PreflopTag tag = 0; tag <= 9; ++tag) {
        for (std::uint32_t pos = 0; pos < 6; ++pos) {
            // A depth of 3 with trimming on is the harshest setting, at the 30% floor. Even then
            // every tag and position must keep at least one class, or the sum could not be one.
            const ClassRange r = preflop_range_weights(tag, pos, 6, 2.5, 3.0, true);
            ASSERT_FALSE(r.empty());
            EXPECT_NEAR(sum_of(r), 1.0, 1e-12);
        }
    }
}

TEST(RangeNarrowing, PreflopOnlyKeepWalk) {
    // Four classes of equal weight; a bet of ratio 1 keeps 43%: the first two in hand-score
    // order stay (0 < 0.43, 0.25 < 0.43), the next two (sum 0.5) are scaled by 0.12.
    ClassRange r = {{hand_class_from_name("72o"), 0.25},
                    {hand_class_from_name("AA"), 0.25},
                    {hand_class_from_name("KK"), 0.25},
                    {hand_class_from_name("QQ"), 0.25}};
    // The range goes in with 72o first and comes out strongest first, so narrowing sorts as well
    // as scales. With equal weights, that order alone decides which classes keep their full
    // weight.
    range_after_bet(r, 1.0);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(hand_class_name(r[0].first), "AA");
    EXPECT_EQ(hand_class_name(r[1].first), "KK");
    EXPECT_EQ(hand_class_name(r[2].first), "QQ");
    EXPECT_EQ(hand_class_name(r[3].first), "72o");
    // The scaled weights add up to 0.56. AA ends at 0.25 / 0.56, about 0.446, and QQ at 0.03 /
    // 0.56, about 0.054.
    const double t = 0.5 + 0.5 * 0.12;
    EXPECT_DOUBLE_EQ(r[0].second, 0.25 / t);
    EXPECT_DOUBLE_EQ(r[2].second, 0.25 * 0.12 / t);
    // A call of ratio 2 keeps 35%, factor 0.3.
    ClassRange c = {{hand_class_from_name("AA"), 0.5}, {hand_class_from_name("KK"), 0.5}};
    range_after_call(c, 2.0);
    // AA starts at 0 and is kept. The sum is then 0.5, past 0.35, so KK drops to 0.5 * 0.3 = 0.15
    // and the new total is 0.65.
    EXPECT_DOUBLE_EQ(c[1].second, 0.15 / 0.65);
    // All-zero and empty ranges are left alone.
    ClassRange zero = {{hand_class_from_name("72o"), 0.0}, {hand_class_from_name("AA"), 0.0}};
    // A total of 0 can't be divided by, so the range must come back as it was. 72o stands before
    // AA on purpose: a sort without scaling would also fail the comparison.
    const ClassRange before = zero;
    range_after_bet(zero, 1.0);
    apply_bet_sample(zero, 0.5, 0.1, 0.5, parse_cards("2c3d4h"));
    EXPECT_EQ(zero, before);
    ClassRange empty;
    range_after_call(empty, 1.0);
    EXPECT_TRUE(empty.empty());
}

TEST(RangeNarrowing, KeepSharesClampTheRatio) {
    // Between the limits both shares fall in a straight line: 0.85 - 0.42 * ratio for a bet and
    // 0.95 - 0.30 * ratio for a call. A negative ratio counts as 0. At ratio 2 the bet line would
    // give 0.01, so the floor of 0.12 applies.
    struct Case {
        double ratio, bet, call;
    };
    // clang-format off
    const Case cases[] = {
        {-1.0, 0.85, 0.95}, {0.0, 0.85, 0.95}, {0.5, 0.64, 0.80}, {1.0, 0.43, 0.65},
        {2.0, 0.12, 0.35},  {4.0, 0.12, 0.35},
    };
    // clang-format on
    for (const Case& k : cases) {
        EXPECT_NEAR(bet_keep_share(k.ratio), k.bet, 1e-12) << k.ratio;
        EXPECT_NEAR(call_keep_share(k.ratio), k.call, 1e-12) << k.ratio;
    }
}

TEST(BotDrawStrength, BestOfTheFirstTwoClearHoldings) {
    // Three aces are still free here, so the result is empty because two cards are too few for a
    // board, not because the class is blocked.
    EXPECT_FALSE(bot_draw_strength(hand_class_from_name("AA"), parse_cards("AsKd")));
    // AA on As Ah Ad: only Ac is left, no holding is clear.
    EXPECT_FALSE(bot_draw_strength(hand_class_from_name("AA"), parse_cards("AsAhAd")));
    // AKs on Kc Qc 2d: the clubs holding is blocked, diamonds and hearts are the two taken.
    const auto s = bot_draw_strength(hand_class_from_name("AKs"), parse_cards("KcQc2d"));
    ASSERT_TRUE(s);
    std::uint32_t outs = 0;
    HandValue best = 0;
    for (const char* hole : {"AdKd", "AhKh"}) {
        std::vector<Card> cards = parse_cards(hole);
        for (Card b : parse_cards("KcQc2d")) cards.push_back(b);
        // Value and outs are each the maximum over the two holdings, so they may come from
        // different ones. The spade holding is clear as well but comes third and is not looked at.
        best = std::max(best, evaluate_cards(cards).value);
        outs = std::max(outs, count_outs(cards).total());
    }
    EXPECT_EQ(s->value, best);
    // The hand category sits in the bits of the value above the low twenty, so comparing values
    // compares categories first.
    EXPECT_EQ(s->category, best >> 20);
    EXPECT_EQ(s->outs, outs);
    // The flush draw of JTs on a club flop comes from the clubs holding: 9 flush outs.
    const auto d = bot_draw_strength(hand_class_from_name("JTs"), parse_cards("2c7c9c"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->category, 5); // the first holding, clubs, makes the flush
    const auto f = bot_draw_strength(hand_class_from_name("JTs"), parse_cards("2c7cKs"));
    ASSERT_TRUE(f);
    // The clubs holding has four clubs in sight, which leaves 13 - 4 = 9 for the flush. The bound
    // is a minimum because the total may include other outs.
    EXPECT_GE(f->outs, 9u);
}

TEST(ApplyBetSample, PotBetKeepsTheTopShareAndScalesTheRestByOuts) {
    Game g = spot(6, 0, 10);
    g.board = parse_cards("Ts9s2d");
    g.street = Street::Flop;
    g.preflop_tags[3] = preflop_tag::Raise1;
    // Read before the sample is added, this is the plain preflop range, and the loop below applies
    // the bet to it by hand.
    const ClassRange before = seat_range(g, 3, 6, 10, 2.5, false);
    g.bet_samples.push_back(sample(3, Street::Flop, BetSampleKind::Bet, 1.0));
    const ClassRange after = seat_range(g, 3, 6, 10, 2.5, false);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(sum_of(after), 1.0, 1e-12);

    // Oracle: strongest made value first; walk to 43%.
    struct Row {
        HandClass c;
        HandValue v;
        std::uint32_t outs;
        double w;
    };
    std::vector<Row> rows;
    for (const auto& [c, w] : before) {
        const auto s = bot_draw_strength(c, g.board);
        ASSERT_TRUE(s);
        rows.push_back({c, s->value, s->outs, w});
    }
    // Classes with equal value must stay in the order they had in the range. An unstable sort
    // could swap two of them at the 43% line, and a different one would keep its full weight.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.v > b.v; });
    double running = 0.0, total = 0.0;
    std::vector<double> expected;
    bool saw_draw = false, saw_base = false;
    for (const Row& r : rows) {
        double w = r.w;
        if (running < 0.43) {
            running += w;
        } else {
            // Past the kept share a class with eight outs or more loses less: a weight of 0.02
            // becomes 0.011, while one with fewer outs drops to 0.0024. The class that crosses 43%
            // is still kept whole.
            w *= r.outs >= 8 ? 0.55 : 0.12;
            (r.outs >= 8 ? saw_draw : saw_base) = true;
        }
        expected.push_back(w);
        total += w;
    }
    // These two make sure that the board really reaches both factors; otherwise the comparison
    // below could pass without testing one of them.
    EXPECT_TRUE(saw_draw);
    EXPECT_TRUE(saw_base);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(after[i].first, rows[i].c) << i;
        EXPECT_NEAR(after[i].second, expected[i] / total, 1e-12) << i;
    }
}

TEST(ApplyBetSample, BlockedClassesSortLastInHandScoreOrder) {
    // Four aces on the board block AA and every ace-high class.
    ClassRange r;
    // KK and 54o share the four aces on the board, so the kicker ranks KK first. AA, AKs and A2o
    // have no possible holding left and follow by hand score, although A2o was put in before the
    // other two.
    for (const char* name : {"KK", "A2o", "AA", "AKs", "54o"})
        r.emplace_back(hand_class_from_name(name), 0.2);
    apply_bet_sample(r, 0.5, 0.1, 0.5, parse_cards("AsAhAdAc2c"));
    std::vector<std::string> order;
    for (const auto& e : r) order.push_back(hand_class_name(e.first));
    EXPECT_EQ(order, (std::vector<std::string>{"KK", "54o", "AA", "AKs", "A2o"}));
    EXPECT_NEAR(sum_of(r), 1.0, 1e-12);
}

TEST(SeatRange, ChecksAndFoldsChangeNothingAndSamplesSeeTheirStreetsBoard) {
    Game g = spot(6, 0, 10);
    g.board = parse_cards("Ts9s2d4h");
    g.street = Street::Turn;
    g.preflop_tags[4] = preflop_tag::CallRaise;
    g.open_size = 30;
    const ClassRange base = seat_range(g, 4, 6, 10, 3, false);
    g.bet_samples.push_back(sample(4, Street::Flop, BetSampleKind::Check, 0.0));
    g.bet_samples.push_back(sample(4, Street::Turn, BetSampleKind::Fold, 1.0));
    g.bet_samples.push_back(sample(2, Street::Flop, BetSampleKind::Bet, 1.0));
    // The fold and the check belong to seat 4 and the bet to seat 2, so none of the three may move
    // this range, neither its weights nor its order.
    EXPECT_EQ(seat_range(g, 4, 6, 10, 3, false), base);

    // A flop call sees the flop only, though the turn is out.
    g.bet_samples.push_back(sample(4, Street::Flop, BetSampleKind::Call, 0.5));
    ClassRange expected = base;
    // The call is replayed on the first three board cards. Using all four would rank hands by a
    // turn the seat had not seen when it called. A call scales the rest by 0.3, or 0.65 for draws,
    // which is milder than the bet factors.
    apply_bet_sample(expected, call_keep_share(0.5), 0.3, 0.65, parse_cards("Ts9s2d"));
    EXPECT_EQ(seat_range(g, 4, 6, 10, 3, false), expected);
}

TEST(VillainRange, PendingBetAppliedOnceAndNotAfterABetThisStreet) {
    Game g = spot(6, 0, 10);
    g.board = parse_cards("Ts9s2d4h");
    g.street = Street::Turn;
    g.preflop_tags[2] = preflop_tag::Raise1;
    g.preflop_tags[5] = preflop_tag::CallRaise;
    g.open_size = 25;
    g.bet_samples.push_back(sample(2, Street::Flop, BetSampleKind::Bet, 0.5));
    // This range already includes the flop bet but not the pending turn bet, so it is the base on
    // which the pending one must be applied.
    const ClassRange core = seat_range(g, 2, 6, 10, 2.5, false);

    RangeContext ctx = range_context(g, 0, PendingBet{2, 0.75});
    EXPECT_DOUBLE_EQ(ctx.unit, 10.0);
    // The open size is converted from chips into units: 25 / 10 = 2.5.
    EXPECT_DOUBLE_EQ(ctx.open_units, 2.5);
    ClassRange once = core;
    apply_bet_sample(once, bet_keep_share(0.75), 0.12, 0.55, g.board);
    EXPECT_EQ(villain_range(2, ctx), once);
    // Another seat's range ignores the pending bet.
    EXPECT_EQ(villain_range(5, ctx), seat_range(g, 5, 6, 10, 2.5, false));
    // The bet already recorded on this street: no second narrowing.
    g.bet_samples.push_back(sample(2, Street::Turn, BetSampleKind::Bet, 0.75));
    // The same bet is now both recorded and pending. The recorded sample is counted by seat_range,
    // so applying the pending one too would narrow the range twice for a single bet.
    const RangeContext after = range_context(g, 0, PendingBet{2, 0.75});
    EXPECT_EQ(villain_range(2, after), seat_range(g, 2, 6, 10, 2.5, false));
    // Hero, folded and sitting-out seats have none.
    g.seats[1].status = SeatStatus::Folded;
    g.seats[3].status = SeatStatus::SittingOut;
    g.seats[4].status = SeatStatus::AllIn;
    const RangeContext plain = range_context(g, 0);
    EXPECT_FALSE(villain_range(0, plain));
    EXPECT_FALSE(villain_range(1, plain));
    EXPECT_FALSE(villain_range(3, plain));
    // An all-in seat can't act any more but still holds cards that can win, so it keeps a range,
    // unlike the folded and sitting-out seats.
    EXPECT_TRUE(villain_range(4, plain));
}

TEST(VillainRange, PreflopPendingBetNarrowsByPreflopStrength) {
    Game g = spot(3, 0, 10);
    g.preflop_tags[1] = preflop_tag::Posted;
    g.straddle_posted = true;
    g.open_size = 0;
    const RangeContext ctx = range_context(g, 0, PendingBet{1, 1.0});
    // With a straddle posted the unit is twice the big blind, 2 * 10. The expected range has to be
    // read with this unit, not with 10.
    EXPECT_DOUBLE_EQ(ctx.unit, 20.0);
    ClassRange expected = seat_range(g, 1, 3, 20, 2.5, false);
    // There is no board yet, so the pending bet sorts by hand score and has no separate factor for
    // draws, in contrast to apply_bet_sample.
    range_after_bet(expected, 1.0);
    EXPECT_EQ(villain_range(1, ctx), expected);
}

TEST(EstimateRanges, EveryLiveSeatWithTheHeaviestAtOne) {
    Session s(Rng::from_u64(7));
    s.game = spot(4, 1, 0); // a big blind of 0 counts as a unit of 1
    s.game.board = parse_cards("Ts9s2d");
    s.game.street = Street::Flop;
    // The list has three tags for four seats. Seat 3 has no tag of its own, yet it is still in the
    // hand and must get an entry below.
    s.game.preflop_tags = {preflop_tag::Raise1, preflop_tag::CallRaise, preflop_tag::None};
    s.game.bet_samples.push_back(sample(1, Street::Flop, BetSampleKind::Bet, 0.66));
    s.game.seats[2].status = SeatStatus::Folded;
    s.game.seats[3].status = SeatStatus::AllIn;
    s.hero_seat = 0;
    const std::vector<RangeEntry> entries = estimate_ranges(s);
    // Only the folded seat is left out. The hero gets an entry here, whereas villain_range returns
    // none for that seat.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].seat, 0u);
    EXPECT_TRUE(entries[0].is_hero);
    EXPECT_EQ(entries[1].seat, 1u);
    EXPECT_FALSE(entries[1].is_hero);
    EXPECT_EQ(entries[2].seat, 3u);
    for (const RangeEntry& e : entries) {
        double heaviest = 0.0;
        for (const auto& [name, w] : e.range) heaviest = std::max(heaviest, w);
        // Exact equality holds because the heaviest weight is divided by itself. The weights in an
        // entry are therefore relative to its strongest class and don't sum to one.
        EXPECT_EQ(heaviest, 1.0);
    }
    // Same order and proportions as the seat range.
    const ClassRange r1 = seat_range(s.game, 1, 4, 1, 2.5, false);
    ASSERT_EQ(entries[1].range.size(), r1.size());
    for (std::size_t i = 0; i < r1.size(); ++i)
        EXPECT_EQ(entries[1].range[i].first, hand_class_name(r1[i].first));
    // A seat count of 0 is refused with an exception rather than giving an empty range.
    EXPECT_THROW(seat_range(s.game, 0, 0, 1, 2.5, false), std::invalid_argument);
}

// Class order and weights of a fixed multi-street spot, recorded from the first
// implementation: sampling order depends on them.
std::string golden_text() {
    Game g = spot(6, 5, 10);
    g.board = parse_cards("Kh8h3c7hJd");
    g.street = Street::River;
    g.open_size = 25;
    g.preflop_tags = {preflop_tag::CallRaise, preflop_tag::BlindCall, preflop_tag::None,
                      preflop_tag::Raise1,    preflop_tag::None,      preflop_tag::None};
    // The samples of three seats are interleaved, and each range must pick out its own. Seat 0 is
    // the hero, so its call appears in the list but its range is never printed.
    g.bet_samples = {sample(3, Street::Flop, BetSampleKind::Bet, 0.33),
                     sample(0, Street::Flop, BetSampleKind::Call, 0.33),
                     sample(1, Street::Flop, BetSampleKind::Raise, 1.2),
                     sample(3, Street::Flop, BetSampleKind::Call, 0.6),
                     sample(1, Street::Turn, BetSampleKind::Bet, 0.75),
                     sample(3, Street::Turn, BetSampleKind::Call, 0.75)};
    // The pending river bet belongs to seat 3, so it narrows that range only; seat 1 is printed
    // from its recorded samples alone.
    const RangeContext ctx = range_context(g, 0, PendingBet{3, 1.5});
    std::ostringstream out;
    for (std::size_t seat : {1u, 3u}) {
        out << "seat " << seat << "\n";
        const std::optional<ClassRange> range = villain_range(seat, ctx);
        for (const auto& [c, w] : *range) {
            char buf[64];
            // Seventeen significant digits are enough to tell any two doubles apart, so even a
            // change in the last bit, for example from summing in another order, alters the text.
            std::snprintf(buf, sizeof buf, "%s %.17g\n", hand_class_name(c).c_str(), w);
            out << buf;
        }
    }
    return out.str();
}

TEST(VillainRange, GoldenMultiStreetOrder) {
    const std::string text = golden_text();
    // The path is built from __FILE__, so the golden file is looked up next to this source and not
    // in the directory the test is run from.
    EXPECT_EQ(text, testutil::golden(std::filesystem::path(__FILE__).parent_path() / "golden" /
                                         "villain_ranges.txt",
                                     text));
}

} // namespace
