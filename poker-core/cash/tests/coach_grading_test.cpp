// The coach's verdict table, its pot arithmetic and seeds, and the preflop grade's costs.
#include "poker/cash/coach.hpp"
#include "poker/engine/board.hpp"

#include "coach_internal.hpp"

#include "testutil/cards.hpp"
#include "testutil/case_tables.hpp"
#include "testutil/ranges.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

// Facing 100 into 200 before the bet: pot odds exactly 100 / (200 + 200) = 0.25, no rake.
CoachSpot facing_bet() {
    CoachSpot s;
    s.position = "BTN";
    s.board = parse_cards("Kd 8s 3c");
    s.hand_number = 1;
    s.call_amount = 100;
    s.pot = 300;
    s.big_blind = 10;
    s.opponents = 1;
    s.hero_hole = parse_hole("Qh Jh");
    s.street = Street::Flop;
    s.bet_fraction = 0.5;
    return s;
}

TEST(CoachGrade, VerdictTableAtPotOddsOneQuarter) {
    struct Case {
        Action action;
        double equity;
        std::string_view situation;
        Verdict verdict;
        double lost;
        std::string note;
    };
    const Case cases[] = {
        {Action::call(), 0.30, "call vs bet", Verdict::InRange, 0,
         "Call with 30% equity (needed 25%)"},
        {Action::call(), 0.31, "call vs bet", Verdict::Optimal, 0,
         "Call with 31% equity (needed 25%)"},
        {Action::call(), 0.20, "call vs bet", Verdict::Mistake, 400 * 0.05 / 10,
         "Loose call: 20% equity < 25% needed to call"},
        {Action::fold(), 0.30, "fold vs bet", Verdict::Optimal, 0,
         "Disciplined fold: 30% equity < 25% needed"},
        {Action::fold(), 0.32, "fold vs bet", Verdict::Mistake, 400 * 0.07 / 10,
         "Fold gives up +EV: 32% equity vs 25% needed"},
        // Within the fold margin of 0.06 (a margin of 0.05 would make it a mistake).
        {Action::fold(), 0.308, "fold vs bet", Verdict::Optimal, 0,
         "Disciplined fold: 31% equity < 25% needed"},
        {Action::check(), 0.90, "check", Verdict::InRange, 0, "Check"},
        {Action::check(), 0.01, "check", Verdict::InRange, 0, "Check"},
    };
    const CoachSpot spot = facing_bet();
    ASSERT_EQ(pot_odds_after_rake(spot.pot, spot.call_amount, 0, 0), 0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const auto g = grade_postflop_decision(spot, c.action, c.equity);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->situation, c.situation);
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_NEAR(g->ev_lost_bb, c.lost, 1e-9);
        EXPECT_EQ(g->note, c.note);
    }
}

TEST(CoachGrade, ReadPotOddsReplaceTheRakedOdds) {
    CoachSpot spot = facing_bet();
    spot.read_pot_odds = 0.40;
    const auto g = grade_postflop_decision(spot, Action::call(), 0.30);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->verdict, Verdict::Mistake);
    EXPECT_EQ(g->note, "Loose call: 30% equity < 40% needed to call");
}

TEST(CoachGrade, TheTablesAdviceDecidesAFoldOrCallMistake) {
    // Pot odds 0.25; the advice the table view gave, noted with the spot, vetoes a Mistake for
    // the action it asked for (its estimate differs from the grade's with rake).
    struct Case {
        Action action;
        double equity;
        std::optional<bool> advised_continue;
        Verdict verdict;
        double lost;
        std::string note;
    };
    const Case cases[] = {
        {Action::fold(), 0.32, false, Verdict::InRange, 0,
         "Fold as advised: 32% equity vs 25% needed"},
        {Action::fold(), 0.32, true, Verdict::Mistake, 400 * 0.07 / 10,
         "Fold gives up +EV: 32% equity vs 25% needed"},
        {Action::fold(), 0.30, true, Verdict::Optimal, 0,
         "Disciplined fold: 30% equity < 25% needed"},
        {Action::call(), 0.20, true, Verdict::InRange, 0,
         "Call as advised: 20% equity vs 25% needed"},
        {Action::call(), 0.20, false, Verdict::Mistake, 400 * 0.05 / 10,
         "Loose call: 20% equity < 25% needed to call"},
        {Action::call(), 0.31, false, Verdict::Optimal, 0, "Call with 31% equity (needed 25%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CoachSpot spot = facing_bet();
        spot.advised_continue = c.advised_continue;
        const auto g = grade_postflop_decision(spot, c.action, c.equity);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_NEAR(g->ev_lost_bb, c.lost, 1e-9);
        EXPECT_EQ(g->note, c.note);
    }
}

TEST(CoachGrade, CallFoldMistakeOnlyPastTheMarginAndAgainstTheAdvice) {
    // The rule the cash coach and the tournament share; "-" is no advice.
    struct Case {
        ActionKind kind;
        bool past_margin;
        std::optional<bool> advised_continue;
        bool mistake;
    };
    const std::optional<bool> none;
    const Case cases[] = {
        {ActionKind::Fold, true, none, true},   {ActionKind::Fold, true, true, true},
        {ActionKind::Fold, true, false, false}, {ActionKind::Fold, false, none, false},
        {ActionKind::Fold, false, true, false}, {ActionKind::Call, true, none, true},
        {ActionKind::Call, true, false, true},  {ActionKind::Call, true, true, false},
        {ActionKind::Call, false, none, false}, {ActionKind::Call, false, false, false},
        {ActionKind::Check, true, none, false}, {ActionKind::Raise, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(action_kind_category(c.kind)) + (c.past_margin ? " past " : " ") +
                     (c.advised_continue ? (*c.advised_continue ? "continue" : "fold") : "-"));
        EXPECT_EQ(call_fold_mistake(c.kind, c.past_margin, c.advised_continue), c.mistake);
    }
    // 400 at stake, 10 a big blind: 0.07 of equity over the price is 2.8 bb, short of it nothing.
    EXPECT_NEAR(call_fold_lost_bb(ActionKind::Fold, 0.32, 0.25, 400, 10), 2.8, 1e-9);
    EXPECT_EQ(call_fold_lost_bb(ActionKind::Fold, 0.20, 0.25, 400, 10), 0.0);
    EXPECT_NEAR(call_fold_lost_bb(ActionKind::Call, 0.20, 0.25, 400, 10), 2.0, 1e-9);
    EXPECT_EQ(call_fold_lost_bb(ActionKind::Call, 0.32, 0.25, 400, 10), 0.0);
    EXPECT_EQ(call_fold_lost_bb(ActionKind::Check, 0.0, 0.25, 400, 10), 0.0);
}

TEST(CoachGrade, FoldWithNothingToCallIsNotGraded) {
    CoachSpot spot = facing_bet();
    spot.call_amount = 0;
    EXPECT_FALSE(grade_postflop_decision(spot, Action::fold(), 0.5));
}

TEST(CoachGrade, BetsByValueDrawProtectionOrBluff) {
    CoachSpot spot = facing_bet();
    spot.call_amount = 0;
    struct Case {
        std::string_view hole, board;
        std::uint64_t opponents;
        double equity;
        Verdict verdict;
        std::string note;
    };
    const Case cases[] = {
        // value_threshold(1) is 0.55.
        {"Ah Kd", "Kc 8s 3d", 1, 0.55, Verdict::Optimal, "Value bet / raise — 55% equity"},
        {"Ah 5h", "Kh 8h 3d", 1, 0.30, Verdict::Optimal,
         "Semi-bluff — 9 outs (fold equity + your draw)"},
        {"Ah 5h", "Kh 8h 3d", 3, 0.30, Verdict::InRange, "Bluff / aggression"},
        {"Ad Jd", "Jh Ts 9h", 2, 0.40, Verdict::Optimal,
         "Protection bet — 40% equity, deny the field's free cards"},
        {"Ad Jd", "Jh Ts 9h", 3, 0.36, Verdict::Optimal,
         "Protection bet — 36% equity, deny the field's free cards"},
        {"Ad Jd", "Jh Ts 9h", 3, 0.35, Verdict::InRange, "Bluff / aggression"},
        {"Ad Jd", "Jh Ts 9h 2c 3d", 2, 0.45, Verdict::InRange, "Bluff / aggression"},
        {"Qd Jc", "Kc 8s 3d", 1, 0.20, Verdict::InRange, "Bluff / aggression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note + " / " + std::string(c.board));
        spot.hero_hole = parse_hole(c.hole);
        spot.board = parse_cards(c.board);
        spot.opponents = c.opponents;
        if (c.note.starts_with("Protection")) {
            ASSERT_EQ(board_texture(spot.board), BoardTexture::Wet);
        }
        const auto g = grade_postflop_decision(spot, Action::bet(150), c.equity);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->situation, "bet / raise");
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_EQ(g->ev_lost_bb, 0.0);
        EXPECT_EQ(g->note, c.note);
    }
    // A read threshold replaces the table's.
    spot.hero_hole = parse_hole("Ah Kd");
    spot.board = parse_cards("Kc 8s 3d");
    spot.opponents = 1;
    spot.read_value_threshold = 0.50;
    EXPECT_EQ(grade_postflop_decision(spot, Action::raise(400), 0.52)->verdict, Verdict::Optimal);
}

TEST(CoachGrade, AirNeverValueBets) {
    CoachSpot spot = facing_bet();
    spot.call_amount = 0;
    spot.hero_hole = parse_hole("Qd Jc");
    spot.board = parse_cards("8c 8s 8d");
    ASSERT_TRUE(holds_air(spot.hero_hole, spot.board));
    EXPECT_EQ(grade_postflop_decision(spot, Action::bet(100), 0.9)->note, "Bluff / aggression");
}

TEST(CoachGrade, PotArithmetic) {
    // 5% of the 1000 before the call, without a cap; a cap limits it; no rake leaves the cap idle.
    EXPECT_DOUBLE_EQ(raked_rest(1100, 100, 500, 0), 950);
    EXPECT_DOUBLE_EQ(raked_rest(1100, 100, 500, 20), 980);
    EXPECT_DOUBLE_EQ(raked_rest(1100, 100, 0, 20), 1000);
    EXPECT_DOUBLE_EQ(raked_rest(100, 100, 500, 0), 1) << "never below one chip";
    EXPECT_DOUBLE_EQ(pot_odds_after_rake(1100, 100, 500, 0), 100.0 / 1150);
    EXPECT_DOUBLE_EQ(pot_odds_after_rake(0, 0, 0, 0), 0);
}

TEST(CoachGrade, MultiwayEstimate) {
    // s = 0.64, q = 0.375, factor 0.45, 0.6 × 0.45.
    EXPECT_NEAR(multiway_estimate(0.6, 2, 0.5), 0.27, 1e-12);
    // Three pots: s is 0.12, q = (0.9 − 0.88) / 0.12.
    EXPECT_NEAR(multiway_estimate(0.9, 1, 3.0), 0.12 + 0.88 * (0.02 / 0.12), 1e-12);
    EXPECT_NEAR(multiway_estimate(0.6, 0, 0.5), 0.45, 1e-12) << "power 0 without opponents";
    EXPECT_EQ(multiway_estimate(0.1, 3, 0.5), 0.12 * 0.1 * 0.1);
}

TEST(CoachGrade, MdfBuckets) {
    // A value either side of each edge: 0.34, 0.67 and 1.01 of the pot still count low.
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {1.0 / 3.0, "vs ≤⅓-pot bet"}, {0.34, "vs ≤⅓-pot bet"},   {0.3401, "vs ⅓–⅔-pot bet"},
        {0.5, "vs ⅓–⅔-pot bet"},      {0.67, "vs ⅓–⅔-pot bet"},  {0.6701, "vs ⅔–1×-pot bet"},
        {1.0, "vs ⅔–1×-pot bet"},     {1.01, "vs ⅔–1×-pot bet"}, {1.0101, "vs >1×-pot bet"},
        {1.02, "vs >1×-pot bet"},     {0.0, "vs ≤⅓-pot bet"},    {4.0, "vs >1×-pot bet"},
    };
    // clang-format on
    for (const auto& [fraction, bucket] : cases)
        EXPECT_EQ(mdf_bucket(fraction), bucket) << fraction;
}

TEST(CoachGrade, SeedsOfHandOneOnTheFlop) {
    const std::uint64_t base = 2654435761u + 3;
    const SpotSeeds s = coach_spot_seeds(1, 3, 100, 5);
    EXPECT_EQ(s.call, base + 100);
    EXPECT_EQ(s.bet, base + 5 * std::uint64_t{2246822519});
    // Wrapping, not saturating.
    const SpotSeeds big = coach_spot_seeds(~std::uint64_t{0}, 0, 0, 0);
    EXPECT_EQ(big.call, std::uint64_t{0} - 2654435761u);
}

TEST(CoachGrade, EquityRepeatsAndFollowsTheRightGenerator) {
    CoachSpot spot = facing_bet();
    spot.opponents = 3;
    const SpotSeeds seeds = coach_spot_seeds(1, 3, 100, 7);
    // Without ranges: a call by the multiway estimate, a bet against all three at once.
    Rng call_rng = Rng::from_u64(seeds.call);
    const double e1 = equity_vs_random_hands(spot.hero_hole, spot.board, 1, 2000, call_rng);
    EXPECT_EQ(postflop_equity(spot, ActionKind::Call, 7), multiway_estimate(e1, 3, 0.5));
    EXPECT_EQ(postflop_equity(spot, ActionKind::Fold, 7), multiway_estimate(e1, 3, 0.5));
    Rng bet_rng = Rng::from_u64(seeds.bet);
    EXPECT_EQ(postflop_equity(spot, ActionKind::Bet, 7),
              equity_vs_random_hands(spot.hero_hole, spot.board, 3, 2000, bet_rng));
    // With ranges: equity_vs_ranges, the same number every time.
    spot.villain_ranges = {testutil::score_range(30, 20), testutil::score_range(60, 20)};
    Rng ranged = Rng::from_u64(seeds.call);
    const double e =
        equity_vs_ranges(spot.hero_hole, spot.board, spot.villain_ranges, 2000, ranged);
    EXPECT_EQ(postflop_equity(spot, ActionKind::Call, 7), e);
    EXPECT_EQ(postflop_equity(spot, ActionKind::Call, 7), e);
    EXPECT_NE(postflop_equity(spot, ActionKind::Raise, 7),
              postflop_equity(spot, ActionKind::Raise, 8));
}

PreflopAdvice advice(std::initializer_list<std::pair<std::string_view, double>> rows) {
    PreflopAdvice a;
    a.hand = "AKo";
    a.position = "CO";
    a.situation = "Unopened (3 behind)";
    a.actions = sorted_action_rows(rows);
    return a;
}

TEST(CoachGrade, PreflopMistakeCosts) {
    LegalActions legal;
    legal.can_call = true;
    legal.call_amount = 10;
    legal.can_raise = true;
    legal.min_raise_to = 20;
    legal.max_raise_to = 1000;
    const PreflopAdvice raise_only = advice({{"Raise 2.5bb", 1.0}});
    const auto fold = grade_preflop_spot(raise_only, ActionKind::Fold, legal, 10);
    EXPECT_EQ(fold.verdict, Verdict::Mistake);
    EXPECT_EQ(fold.ev_lost_bb, 1.2);
    EXPECT_TRUE(fold.tally_frequencies);
    for (ActionKind k : {ActionKind::Check, ActionKind::Call}) {
        const auto g = grade_preflop_spot(raise_only, k, legal, 10);
        EXPECT_EQ(g.verdict, Verdict::Mistake);
        EXPECT_EQ(g.ev_lost_bb, 0.8);
    }
    const PreflopAdvice fold_only = advice({{"Fold", 1.0}});
    EXPECT_EQ(grade_preflop_spot(fold_only, ActionKind::Raise, legal, 10).ev_lost_bb, 0.8);
    const auto best = grade_preflop_spot(raise_only, ActionKind::Raise, legal, 10);
    EXPECT_EQ(best.verdict, Verdict::Optimal);
    EXPECT_EQ(best.ev_lost_bb, 0.0);
    EXPECT_TRUE(best.feedback.ok);
    // A fold the rows leave a tenth to is in range; that tenth counts as folding, so it is
    // tallied.
    const auto thin =
        grade_preflop_spot(advice({{"Raise 2.5bb", 0.9}}), ActionKind::Fold, legal, 10);
    EXPECT_EQ(thin.verdict, Verdict::InRange);
    EXPECT_TRUE(thin.tally_frequencies);
    // A call that stands for a raise the hero cannot make is ok, but its category is not in
    // the mix: nothing is tallied.
    legal.can_raise = false;
    const auto stand_in = grade_preflop_spot(raise_only, ActionKind::Call, legal, 10);
    EXPECT_TRUE(stand_in.feedback.ok);
    EXPECT_FALSE(stand_in.tally_frequencies);
}

TEST(CoachGrade, ActionLabelsAndRecords) {
    EXPECT_EQ(action_label(Action::fold()), "Fold");
    EXPECT_EQ(action_label(Action::check()), "Check");
    EXPECT_EQ(action_label(Action::call()), "Call");
    EXPECT_EQ(action_label(Action::bet(300)), "Bet 300");
    EXPECT_EQ(action_label(Action::raise(900)), "Raise 900");
    const DecisionRecord r = build_decision_record(facing_bet(), "call vs bet", Action::call(),
                                                   Verdict::InRange, 0, "note", "Flop");
    EXPECT_EQ(
        r, (DecisionRecord{1, "Flop", "BTN", "call vs bet", "Call", Verdict::InRange, 0, "note"}));
}

// Raises to min..1000 open; facing a call of `call`, or checked to with none.
LegalActions raises_from(Chips min, Chips call) {
    LegalActions legal;
    legal.can_check = call == 0;
    legal.can_call = call > 0;
    legal.call_amount = call;
    legal.can_raise = true;
    legal.min_raise_to = min;
    legal.max_raise_to = 1000;
    return legal;
}

TEST(CoachSolver, RowLabelsPlayAsTheTablesPlayGto) {
    const LegalActions facing = raises_from(300, 100);
    const LegalActions open = raises_from(100, 0);
    LegalActions no_raise = facing;
    no_raise.can_raise = false;
    struct Case {
        const char* label;
        const LegalActions* legal;
        std::optional<Action> plays;
    };
    const Case cases[] = {
        {"Raise 260", &facing, Action::raise(300)},
        {"All-in 1450", &facing, Action::raise(1000)},
        {"Raise 600", &facing, Action::raise(600)},
        {"Bet 150", &open, Action::bet(150)},
        {"Bet", &open, Action::bet(100)},
        {"Check", &open, Action::check()},
        {"Check", &facing, std::nullopt},
        {"Call", &facing, Action::call()},
        {"Call", &open, std::nullopt},
        {"Fold", &facing, Action::fold()},
        {"Raise 600", &no_raise, std::nullopt},
        {"Jam", &facing, std::nullopt},
        {"Raise 99999999999999999999999", &facing, Action::raise(1000)},
    };
    for (const Case& c : cases) EXPECT_EQ(solver_row_action(c.label, *c.legal), c.plays) << c.label;
}

// The estimate's price of an action the answer has no figure for, counting its calls.
struct Estimate {
    double lost = 0.0;
    int asked = 0;
    std::function<double()> fn() {
        return [this] {
            asked += 1;
            return lost;
        };
    }
};

std::optional<DecisionGrade> by_solver(const SolverAnswer& solved, const LegalActions& legal,
                                       Action action, Chips big_blind = 2,
                                       std::optional<Chips> covers = std::nullopt,
                                       Estimate* estimate = nullptr) {
    Estimate none;
    Estimate& e = estimate ? *estimate : none;
    return grade_by_solver(solved, legal, covers, action, "situation", big_blind, e.fn());
}

TEST(CoachSolver, EveryActionIsGradedByTheAnswer) {
    LegalActions legal = raises_from(300, 100);
    SolverAnswer solved;
    // EVs in chips at a big blind of 2; the rows as the solver sends them, most frequent first.
    solved.actions = {{"Call", 0.80, 26.4},
                      {"Raise 600", 0.10, 20.0},
                      {"All-in 1000", 0.0999, 12.0},
                      {"Raise 260", 0.0005, -0.08},
                      {"Fold", 0.0005, 0.0}};
    struct Case {
        Action action;
        Verdict verdict;
        double lost;
        std::string note;
    };
    const Case cases[] = {
        {Action::call(), Verdict::Optimal, 0, "Solver: Call 80% · +13.2bb"},
        {Action::raise(600), Verdict::InRange, 0, "Solver: Raise 600 10% · +10.0bb"},
        // 9.99%, which the card rounds to 10%: (26.4 − 12) / 2 lost.
        {Action::raise(1000), Verdict::Mistake, 7.2,
         "Solver: All-in 1000 10% · −7.2bb — plays Call 80%"},
        // "Raise 260" raises to the minimum.
        {Action::raise(300), Verdict::Mistake, 13.24,
         "Solver: Raise 260 0% · −13.2bb — plays Call 80%"},
        {Action::fold(), Verdict::Mistake, 13.2, "Solver: Fold 0% · −13.2bb — plays Call 80%"},
        // Between rows: the nearest by the chips put in (600 by 100, 1000 by 300).
        {Action::raise(700), Verdict::InRange, 0, "Solver: Raise 600 10% · +10.0bb"},
        {Action::raise(449), Verdict::Mistake, 13.24,
         "Solver: Raise 260 0% · −13.2bb — plays Call 80%"},
        {Action::raise(451), Verdict::InRange, 0, "Solver: Raise 600 10% · +10.0bb"},
        {Action::raise(801), Verdict::Mistake, 7.2,
         "Solver: All-in 1000 10% · −7.2bb — plays Call 80%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(action_label(c.action));
        Estimate estimate;
        const auto g = by_solver(solved, legal, c.action, 2, std::nullopt, &estimate);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_NEAR(g->ev_lost_bb, c.lost, 1e-9);
        EXPECT_EQ(g->note, c.note);
        EXPECT_EQ(g->situation, "situation");
        EXPECT_EQ(estimate.asked, 0); // every figure is the answer's own
    }
    // The card's rounding: shares halves up on the decimal value, an EV that rounds to zero
    // unsigned; two rows clamped to one raise grade as the earlier.
    solved.actions = {{"Raise 260", 0.285, -0.08}, {"Raise 280", 0.6, 5.0}, {"Check", 0.115, 1.0}};
    legal = raises_from(300, 0);
    const auto g = by_solver(solved, legal, Action::bet(300));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->verdict, Verdict::Optimal);
    EXPECT_EQ(g->note, "Solver: Raise 260 29% · 0.0bb");
    const auto check = by_solver(solved, legal, Action::check(), 0);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->note, "Solver: Check 12%"); // the card shows no EV without a big blind
    solved.actions[0].ev = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(by_solver(solved, legal, Action::bet(300))->note, "Solver: Raise 260 29%");
}

// A row played under 10% that loses nothing by the answer's figures is in range; one that loses
// what rounds to 0.1 bb is a mistake.
TEST(CoachSolver, AnUnplayedRowLosingNothingIsInRange) {
    const LegalActions legal = raises_from(20, 0);
    struct Case {
        double freq; // the Bet 30 row's share, beside the Check row's rest
        double ev;   // the Bet 30 row's, against the Check row's 40 chips at a big blind of 2
        Verdict verdict;
        double lost;
        std::string note;
    };
    const Case cases[] = {
        {0.04, 40.0, Verdict::InRange, 0, "Solver: Bet 30 4% · 0.0bb — plays Check 96%"},
        {0.04, 40.6, Verdict::InRange, 0, "Solver: Bet 30 4% · +0.3bb — plays Check 96%"},
        {0.04, 39.92, Verdict::InRange, 0, "Solver: Bet 30 4% · 0.0bb — plays Check 96%"},
        // A row the card shows (1 % or more) within 0.2 bb of the top: the card calls the two
        // nearly indifferent, and so does the grade.
        {0.04, 39.9, Verdict::InRange, 0,
         "Solver: Bet 30 4% · −0.1bb — nearly indifferent to Check 96%"},
        {0.04, 39.6, Verdict::InRange, 0,
         "Solver: Bet 30 4% · −0.2bb — nearly indifferent to Check 96%"},
        {0.005, 39.6, Verdict::InRange, 0,
         "Solver: Bet 30 1% · −0.2bb — nearly indifferent to Check 100%"},
        {0.04, 39.58, Verdict::Mistake, 0.21, "Solver: Bet 30 4% · −0.2bb — plays Check 96%"},
        {0.04, 37.5, Verdict::Mistake, 1.25, "Solver: Bet 30 4% · −1.3bb — plays Check 96%"},
        // A row the card shows at 0 % is no play of the mix: any loss it shows is a mistake.
        {0.004, 39.9, Verdict::Mistake, 0.05, "Solver: Bet 30 0% · −0.1bb — plays Check 100%"},
        {0.004, 39.92, Verdict::InRange, 0, "Solver: Bet 30 0% · 0.0bb — plays Check 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freq) + " " + std::to_string(c.ev));
        SolverAnswer solved;
        solved.actions = {{"Check", 1.0 - c.freq, 40.0}, {"Bet 30", c.freq, c.ev}};
        // 23 and 40 are the ends of what is near Bet 30: a quarter short, a third past.
        for (const Chips to : {Chips{23}, Chips{30}, Chips{40}}) {
            const auto g = by_solver(solved, legal, Action::bet(to));
            ASSERT_TRUE(g);
            EXPECT_EQ(g->verdict, c.verdict);
            EXPECT_NEAR(g->ev_lost_bb, c.lost, 1e-9);
            EXPECT_EQ(g->note, c.note);
        }
    }
}

// An action of a kind the answer has no row for is a row played 0%: a fold by the answer's own
// figures (a fold is worth 0), anything else by the estimate's price, a Mistake even at 0.
TEST(CoachSolver, AKindWithoutARowIsPlayedZeroPercent) {
    const LegalActions facing = raises_from(40, 10);
    const LegalActions open = raises_from(20, 0);
    SolverAnswer calls;
    calls.actions = {{"Call", 1.0, 31.0}};
    SolverAnswer raises;
    raises.actions = {{"Raise 40", 0.7, 12.0}, {"Fold", 0.3, 0.0}};
    SolverAnswer checks;
    checks.actions = {{"Check", 1.0, 9.0}};
    SolverAnswer losing; // every row loses: folding gives up nothing
    losing.actions = {{"Call", 1.0, -3.0}};
    struct Case {
        const SolverAnswer* solved;
        const LegalActions* legal;
        Action action;
        double estimate;
        Verdict verdict;
        double lost;
        int asked;
        std::string note;
    };
    const Case cases[] = {
        {&calls, &facing, Action::fold(), 4.0, Verdict::Mistake, 15.5, 0,
         "Solver: Fold 0% · −15.5bb — plays Call 100%"},
        {&losing, &facing, Action::fold(), 4.0, Verdict::InRange, 0, 0,
         "Solver: Fold 0% · +1.5bb — plays Call 100%"},
        {&calls, &facing, Action::raise(90), 0, Verdict::Mistake, 0, 1,
         "Solver: Raise 90 0% — plays Call 100%"},
        {&raises, &facing, Action::call(), 2.25, Verdict::Mistake, 2.25, 1,
         "Solver: Call 0% · −2.3bb — plays Raise 40 70%"},
        {&raises, &facing, Action::call(), 0.01, Verdict::Mistake, 0.01, 1,
         "Solver: Call 0% — plays Raise 40 70%"},
        {&raises, &facing, Action::fold(), 9.0, Verdict::InRange, 0, 0, "Solver: Fold 30% · 0.0bb"},
        {&checks, &open, Action::bet(20), 0, Verdict::Mistake, 0, 1,
         "Solver: Bet 20 0% — plays Check 100%"},
        {&checks, &open, Action::bet(1000), 0, Verdict::Mistake, 0, 1,
         "Solver: Bet 1000 0% — plays Check 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solved->actions.front().label + ", " + action_label(c.action));
        Estimate estimate{c.estimate};
        const auto g = by_solver(*c.solved, *c.legal, c.action, 2, std::nullopt, &estimate);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_NEAR(g->ev_lost_bb, c.lost, 1e-9);
        EXPECT_EQ(g->note, c.note);
        EXPECT_EQ(estimate.asked, c.asked);
    }
    // An answer none of whose rows is legal here cannot grade: the estimate does.
    SolverAnswer stale;
    stale.actions = {{"Check", 1.0, 9.0}, {"Jam", 0.0, 0.0}};
    EXPECT_FALSE(by_solver(stale, facing, Action::call()));
    EXPECT_FALSE(by_solver(SolverAnswer{}, facing, Action::call()));
}

// Every bet that puts the other seat all in is the all-in row: the hero's largest and the
// smallest that covers the other stack alike, also where that is below the minimum bet.
TEST(CoachSolver, EveryBetCoveringTheOtherSeatIsTheAllInRow) {
    struct Case {
        Chips min_bet;
        Chips covers; // what the other seat has
        Chips hero;   // the hero's stack
    };
    const Case cases[] = {{2, 1, 118}, {5, 4, 200}, {7, 6, 200}, {2, 30, 118}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "min " << c.min_bet << ", covers " << c.covers);
        LegalActions legal = raises_from(c.min_bet, 0);
        legal.max_raise_to = c.hero;
        SolverAnswer solved;
        const std::string all_in = "All-in " + std::to_string(c.covers);
        solved.actions = {{all_in, 0.9, 10.0}, {"Check", 0.1, 8.0}};
        const Chips smallest = std::max(c.covers, c.min_bet);
        EXPECT_EQ(solver_row_action(all_in, legal, c.covers), Action::bet(smallest));
        for (Chips to = smallest; to <= c.hero; ++to) {
            const auto g = by_solver(solved, legal, Action::bet(to), 2, c.covers);
            ASSERT_TRUE(g) << to;
            EXPECT_EQ(g->verdict, Verdict::Optimal) << to;
            EXPECT_EQ(g->note, "Solver: " + all_in + " 90% · +5.0bb") << to;
        }
        // The solver's all-in amount may differ from the table's in a line solve: the row still
        // plays the smallest covering bet.
        EXPECT_EQ(solver_row_action("All-in 3", legal, c.covers), Action::bet(smallest));
        EXPECT_EQ(solver_row_action("All-in 3", legal), Action::bet(std::max<Chips>(3, c.min_bet)));
    }
    // Facing a bet: the raise that covers the other stack and every larger one.
    LegalActions facing = raises_from(60, 20);
    SolverAnswer solved;
    solved.actions = {{"Call", 0.6, 30.0}, {"All-in 150", 0.35, 28.0}, {"Raise 60", 0.05, 24.0}};
    for (const Chips to : {Chips{140}, Chips{141}, Chips{1000}}) {
        const auto g = by_solver(solved, facing, Action::raise(to), 2, Chips{140});
        ASSERT_TRUE(g);
        EXPECT_EQ(g->verdict, Verdict::InRange) << to;
        EXPECT_EQ(g->note, "Solver: All-in 150 35% · +14.0bb") << to;
    }
    // 100 is 40 from a raise to 60 and 40 from the all-in at 140: the earlier, more frequent row.
    EXPECT_EQ(by_solver(solved, facing, Action::raise(100), 2, Chips{140})->verdict,
              Verdict::InRange);
    EXPECT_EQ(by_solver(solved, facing, Action::raise(99), 2, Chips{140})->verdict,
              Verdict::Mistake);
    EXPECT_EQ(by_solver(solved, facing, Action::raise(99), 2, Chips{140})->note,
              "Solver: Raise 60 5% · −3.0bb — plays Call 60%");
}

// A bet far from every row of the answer is one it never weighed: graded as a kind with no row
// (Mistake, what the estimate prices it at), never as the nearest row. The river of a lab hand at
// 1/2: a pot of 12, the other seat 24 behind, the hero 194. The tree's bets of 33 %, 75 % and
// 125 % of the pot are 4, 9 and 15, with no all-in (24 is twice the pot).
TEST(CoachSolver, ABetFarFromEveryRowHasNoRow) {
    LegalActions legal = raises_from(2, 0);
    legal.max_raise_to = 194;
    const Chips covers = 24;
    SolverAnswer solved; // the shown rows, then the tree's unplayed one
    solved.actions = {
        {"Bet 15", 0.38, 18.0}, {"Check", 0.35, 17.0}, {"Bet 9", 0.27, 16.6}, {"Bet 4", 0.0, 14.0}};
    // With an all-in row (the same tree, all in for 24 too) every covering bet is that row.
    SolverAnswer with_all_in = solved;
    with_all_in.actions.push_back({"All-in 24", 0.0, 11.0});
    // Worked by hand. Every bet of 24 and more covers the other seat and counts as 24. Near the
    // rows: from 3 (a quarter short of 4 is 3) to 20 (a third past 15 is 20). Between rows the
    // nearer: 6 is 2 from 4, 3 from 9; 12 is 3 from 9 and from 15, so the more frequent Bet 15.
    // With the all-in row 20 is 5 from 15 and 4 from 24.
    struct Range {
        const SolverAnswer* solved;
        Chips from, to;
        const char* row; // none: far from every row
    };
    // clang-format off
    const Range ranges[] = {
        {&solved, 2, 2, nullptr},        {&solved, 3, 6, "Bet 4"},  {&solved, 7, 11, "Bet 9"},
        {&solved, 12, 20, "Bet 15"},     {&solved, 21, 194, nullptr},
        {&with_all_in, 2, 2, nullptr},   {&with_all_in, 3, 6, "Bet 4"},
        {&with_all_in, 7, 11, "Bet 9"},  {&with_all_in, 12, 19, "Bet 15"},
        {&with_all_in, 20, 194, "All-in 24"},
    };
    // clang-format on
    struct Grade {
        Verdict verdict;
        double lost;
        std::string note;
    };
    const auto row_grade = [](const std::string& row) {
        if (row == "Bet 15") return Grade{Verdict::Optimal, 0, "Solver: Bet 15 38% · +9.0bb"};
        if (row == "Bet 9") return Grade{Verdict::InRange, 0, "Solver: Bet 9 27% · +8.3bb"};
        if (row == "Bet 4") // (18 − 14) / 2 lost
            return Grade{Verdict::Mistake, 2.0, "Solver: Bet 4 0% · −2.0bb — plays Bet 15 38%"};
        // (18 − 11) / 2 lost
        return Grade{Verdict::Mistake, 3.5, "Solver: All-in 24 0% · −3.5bb — plays Bet 15 38%"};
    };
    Chips checked = 0;
    for (const Range& r : ranges) {
        for (Chips to = r.from; to <= r.to; ++to) {
            SCOPED_TRACE(::testing::Message()
                         << "Bet " << to << (r.solved == &solved ? "" : ", all-in row"));
            Estimate estimate{0.4};
            const auto g = by_solver(*r.solved, legal, Action::bet(to), 2, covers, &estimate);
            ASSERT_TRUE(g);
            const Grade want = r.row ? row_grade(r.row)
                                     : Grade{Verdict::Mistake, 0.4,
                                             "Solver: Bet " + std::to_string(to) +
                                                 " 0% · −0.4bb — plays Bet 15 38%"};
            EXPECT_EQ(g->verdict, want.verdict);
            EXPECT_NEAR(g->ev_lost_bb, want.lost, 1e-9);
            EXPECT_EQ(g->note, want.note);
            EXPECT_EQ(estimate.asked, r.row ? 0 : 1);
            checked += 1;
        }
    }
    EXPECT_EQ(checked, 2u * 193u); // every legal bet, with and without the all-in row

    // A cash turn: facing a bet of 20, the answer raises to 48 and nothing larger, and the hero's
    // whole stack is a raise to 187 (the other seat covers it). Near 48: up to 64, a third past.
    LegalActions facing = raises_from(40, 20);
    facing.max_raise_to = 187;
    SolverAnswer raises;
    raises.actions = {{"Raise 48", 1.0, 30.0}, {"Call", 0.0, 22.0}, {"Fold", 0.0, 0.0}};
    struct Case {
        Chips to;
        Verdict verdict;
        std::string note;
    };
    const Case cases[] = {
        {40, Verdict::Optimal, "Solver: Raise 48 100% · +15.0bb"},
        {64, Verdict::Optimal, "Solver: Raise 48 100% · +15.0bb"},
        {65, Verdict::Mistake, "Solver: Raise 65 0% — plays Raise 48 100%"},
        {187, Verdict::Mistake, "Solver: Raise 187 0% — plays Raise 48 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Estimate estimate; // a raise the estimate prices at nothing
        const auto g = by_solver(raises, facing, Action::raise(c.to), 2, Chips{300}, &estimate);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->verdict, c.verdict);
        EXPECT_EQ(g->ev_lost_bb, 0.0);
        EXPECT_EQ(g->note, c.note);
    }
}

// The note repeats the solver card's row: its share and EV texts for every row of the page's own
// table of them.
TEST(CoachSolver, TheNoteReadsAsTheCardsRow) {
    const auto rows =
        testutil::case_table(std::filesystem::path(__FILE__).replace_filename("solver_rows.tsv"));
    EXPECT_GE(rows.size(), 15u);
    const auto number = [](const std::string& text) {
        return text == "null" ? std::numeric_limits<double>::quiet_NaN()
                              : std::strtod(text.c_str(), nullptr);
    };
    const LegalActions legal = raises_from(300, 0);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 5u) << row[0];
        SCOPED_TRACE("share " + row[0] + ", EV " + row[1] + " at a big blind of " + row[2]);
        SolverAnswer solved;
        solved.actions = {{"Check", number(row[0]), number(row[1])}};
        const auto g = by_solver(solved, legal, Action::check(), std::stoull(row[2]));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->note, "Solver: Check " + row[3] + "%" + (row[4] == "-" ? "" : " · " + row[4]));
    }
}

} // namespace
} // namespace poker
