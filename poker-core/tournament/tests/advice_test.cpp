#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "advice_internal.hpp"
#include "poker/cash/coach.hpp"
#include "poker/engine/format.hpp"
#include "testutil/cards.hpp"
#include "tourney_spots.hpp"

using namespace poker;

namespace {

// ---- defence_math ----------------------------------------------------------------------------

TEST(DefenceMath, PotSizedBetWithoutADraw) {
    // 100 in the pot, a 100 bet: the call needs a third, defend half.
    const DefenceMath d = defence_math(100, 100, 0.34, 3);
    EXPECT_DOUBLE_EQ(d.bet_frac, 1.0);
    EXPECT_DOUBLE_EQ(d.mdf, 0.5);
    EXPECT_DOUBLE_EQ(d.pot_odds, 1.0 / 3);
    EXPECT_DOUBLE_EQ(d.alpha, 1.0 / 3);
    EXPECT_DOUBLE_EQ(d.hero_equity, 0.34);
    EXPECT_DOUBLE_EQ(d.equity_margin, 0.34 - 1.0 / 3);
    EXPECT_FALSE(d.should_continue); // 0.34 < 1/3 + 0.025
    EXPECT_FALSE(d.raise_for_value);
    EXPECT_FALSE(d.semi_bluff_raise);
    EXPECT_DOUBLE_EQ(d.value_raise_to_x_bet, 4.0);
    EXPECT_EQ(d.draw_outs, 3u);
    EXPECT_EQ(d.flush_outs, 0u);
    EXPECT_EQ(d.tainted_outs, 0u);
    EXPECT_DOUBLE_EQ(d.implied_break_even, 0.0);
    EXPECT_TRUE(defence_math(100, 100, 0.36, 3).should_continue);
}

TEST(DefenceMath, DrawPricedOutNeedsImpliedOdds) {
    // Nine outs and 30% against a third: no margin, a semi-bluff, and (0.7 x 100 / 0.3) - 200
    // chips to win later.
    const DefenceMath d = defence_math(100, 100, 0.3, 9);
    EXPECT_TRUE(d.semi_bluff_raise);
    EXPECT_FALSE(d.should_continue);
    EXPECT_FALSE(d.raise_for_value);
    EXPECT_NEAR(d.implied_break_even, 0.7 * 100 / 0.3 - 200, 1e-9);
    // With the price met there is nothing to win later and no margin on top.
    const DefenceMath met = defence_math(100, 100, 1.0 / 3, 8);
    EXPECT_TRUE(met.should_continue);
    EXPECT_DOUBLE_EQ(met.implied_break_even, 0.0);
    // A strong made hand with a draw is a value raise, not a semi-bluff.
    const DefenceMath strong = defence_math(100, 100, 0.8, 12);
    EXPECT_TRUE(strong.raise_for_value);
    EXPECT_FALSE(strong.semi_bluff_raise);
}

TEST(DefenceMath, SizesAndDegenerateInputs) {
    struct Case {
        Chips t, m;
        double frac, raise_x;
    };
    // clang-format off
    const Case cases[] = {
        {300, 100, 1.0 / 3, 6.0}, // 1/b + 3 = 6
        {100, 400, 4.0, 3.25},
        {10, 1000, 100.0, 3.01},
        {1000, 10, 0.01, 6.0},    // b taken as 0.05, then held to 6
        {0, 100, 0.0, 6.0},       // no pot: no fraction
        {100, 0, 0.0, 6.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const DefenceMath d = defence_math(c.t, c.m, 0.5, 0);
        EXPECT_DOUBLE_EQ(d.bet_frac, c.frac) << c.t << " " << c.m;
        EXPECT_DOUBLE_EQ(d.value_raise_to_x_bet, c.raise_x) << c.t << " " << c.m;
        EXPECT_DOUBLE_EQ(d.mdf, 1.0 / (c.frac + 1.0));
    }
    EXPECT_DOUBLE_EQ(defence_math(100, 100, 1.7, 0).hero_equity, 1.0);
    EXPECT_DOUBLE_EQ(defence_math(100, 100, -0.2, 0).hero_equity, 0.0);
}

// ---- call_bubble_factor and icm_pot_odds -----------------------------------------------------

TEST(CallBubbleFactor, CoveringShoveCarriesTheWholeFactor) {
    // Hero 1000 in play, the bettor shoved 3000: nothing stays behind after the call.
    EXPECT_DOUBLE_EQ(call_bubble_factor(2.0, 1000, 3000, 1000, 3300), 2.0);
    // ... so a pot-sized call needs half the pot.
    EXPECT_DOUBLE_EQ(icm_pot_odds(2.0, 1.0), 0.5);
}

TEST(CallBubbleFactor, ShorterBettorCoversLess) {
    // A 500 shove into a 1000 stack: cover 0.5, and the 500 behind lowers it further.
    const double e = call_bubble_factor(2.0, 1000, 500, 500, 1300);
    EXPECT_LE(e, 1.5);
    EXPECT_DOUBLE_EQ(e, 0.5 * 1.0 / (0.0 / 1300 + 1.0) + 1.0); // behind = min(H, V) - m = 0
    EXPECT_DOUBLE_EQ(call_bubble_factor(3.0, 1000, 500, 500, 1300), 2.0);
}

TEST(CallBubbleFactor, ChipsBehindDiluteTheRisk) {
    // Equal 1000 stacks, a call of 100 into 300 after it: 900 behind, k = 1 / (3 + 1).
    EXPECT_DOUBLE_EQ(call_bubble_factor(2.0, 1000, 1000, 100, 300), 1.25);
    EXPECT_DOUBLE_EQ(call_bubble_factor(2.0, 1000, 1000, 100, 0), 1.0 + 1.0 / 901.0);
}

TEST(CallBubbleFactor, NoPressureOrNoStack) {
    EXPECT_DOUBLE_EQ(call_bubble_factor(1.0, 1000, 1000, 1000, 2000), 1.0);
    EXPECT_DOUBLE_EQ(call_bubble_factor(0.5, 1000, 1000, 1000, 2000), 1.0);
    EXPECT_DOUBLE_EQ(call_bubble_factor(2.0, 0, 1000, 0, 2000), 1.0);
    EXPECT_DOUBLE_EQ(call_bubble_factor(2.0, 1000, 0, 0, 2000), 1.0);
}

TEST(IcmPotOdds, ChipEvAtOneAndCapped) {
    EXPECT_DOUBLE_EQ(icm_pot_odds(1.0, 1.0), 1.0 / 3);
    EXPECT_DOUBLE_EQ(icm_pot_odds(1.0, 0.5), 0.25);
    // E' m / (E' m + m + t) for m = 100, t = 200, E' = 1.5
    EXPECT_DOUBLE_EQ(icm_pot_odds(1.5, 0.5), 150.0 / 450.0);
    EXPECT_DOUBLE_EQ(icm_pot_odds(1e9, 1e9), 0.999);
    EXPECT_DOUBLE_EQ(icm_pot_odds(2.0, -1.0), 0.0);
}

// ---- icm_betting_advice ----------------------------------------------------------------------

TEST(IcmBettingAdvice, NothingAtOrBelow102) {
    EXPECT_FALSE(icm_betting_advice(0.6, 0.66, 1.0));
    EXPECT_FALSE(icm_betting_advice(0.6, 0.66, 1.02));
    EXPECT_TRUE(icm_betting_advice(0.6, 0.66, 1.0201));
}

TEST(IcmBettingAdvice, WorkedValuesAtTwo) {
    const std::optional<BettingIcmAdvice> a = icm_betting_advice(0.6, 0.66, 2.0);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->bubble_factor, 2.0);
    EXPECT_NEAR(a->icm_size_frac, 0.4667, 1e-4);
    EXPECT_DOUBLE_EQ(a->icm_size_frac, 0.66 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(a->icm_value_threshold, 0.66);
    EXPECT_NEAR(a->bluff_keep, 0.3536, 1e-4);
    // 46.669…% of the pot, written whole.
    EXPECT_EQ(a->note, "Heavy ICM (bubble factor 2.0): size DOWN to ~47% pot, value-only, kill "
                       "bluffs — survival > chips.");
}

TEST(IcmBettingAdvice, NoteSwitchesAboveOnePointFive) {
    const std::optional<BettingIcmAdvice> normal = icm_betting_advice(0.6, 0.5, 1.5);
    ASSERT_TRUE(normal);
    // 40.82…%.
    EXPECT_EQ(normal->note,
              "ICM (bubble factor 1.5): size down to ~41% pot, lean value, cut bluffs vs chip-EV.");
    const std::optional<BettingIcmAdvice> heavy = icm_betting_advice(0.6, 0.5, 1.51);
    ASSERT_TRUE(heavy);
    EXPECT_EQ(heavy->note.rfind("Heavy ICM (bubble factor 1.5): size DOWN to ~", 0), 0u);
}

TEST(IcmBettingAdvice, NotesWriteWholePercents) {
    struct Case {
        double size, factor;
        const char* pct;
    };
    // clang-format off
    const Case cases[] = {
        {0.66, 1.03, "65"},  // 65.03…
        {0.66, 1.124, "62"}, // 62.25…, the run of digits the table once showed
        {0.75, 1.41, "63"},  // 63.16…
        {0.5, 1.3, "44"},    // 43.85…
        {0.66, 2.5, "42"},   // 41.74…
        {0.33, 3.7, "20"},   // 17.2… held to a fifth of the pot
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::optional<BettingIcmAdvice> a = icm_betting_advice(0.6, c.size, c.factor);
        ASSERT_TRUE(a);
        EXPECT_NE(a->note.find(std::string("~") + c.pct + "% pot,"), std::string::npos) << a->note;
    }
}

TEST(IcmBettingAdvice, Clamps) {
    // A small bet is never shrunk below a fifth of the pot; the bar stops at 0.93.
    const std::optional<BettingIcmAdvice> a = icm_betting_advice(0.9, 0.25, 6.0);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->icm_size_frac, 0.2);
    EXPECT_DOUBLE_EQ(a->icm_value_threshold, 0.93);
    EXPECT_EQ(a->note.find("~20% pot"), a->note.find("~"));
    // A bet already below a fifth keeps a fifth (the advice never gives one, but no UB either).
    EXPECT_DOUBLE_EQ(icm_betting_advice(0.6, 0.1, 2.0)->icm_size_frac, 0.2);
}

// ---- Villain ranges ----------------------------------------------------------------------------

Game flop_spot() {
    // Four seats, 100-chip blinds; seat 2 is short (10 bb), seat 3 deep.
    Game g;
    g.config.big_blind = 100;
    g.config.small_blind = 50;
    g.button = 1;
    const Chips stacks[] = {5000, 5000, 1000, 8000};
    for (std::size_t i = 0; i < 4; ++i) {
        Seat s;
        s.seat = i;
        s.stack = stacks[i];
        s.committed_total = 200;
        s.hole = HoleCards{};
        g.seats.push_back(s);
    }
    g.seats[1].status = SeatStatus::Folded;
    g.preflop_tags = {preflop_tag::CallRaise, preflop_tag::None, preflop_tag::CallRaise,
                      preflop_tag::Raise1};
    g.open_size = 200;
    g.street = Street::Flop;
    g.board = testutil::parse_cards("Ks 7d 2c");
    BetSample b;
    b.seat = 3;
    b.street = Street::Flop;
    b.kind = BetSampleKind::Bet;
    b.ratio = 0.5;
    g.bet_samples.push_back(b);
    return g;
}

TEST(TourneyVillainRanges, LiveVillainsTrimmedInSeatOrder) {
    const Game g = flop_spot();
    const std::vector<ClassRange> ranges = tourney_villain_ranges(g);
    ASSERT_EQ(ranges.size(), 2u); // the hero and the folded seat give none
    EXPECT_EQ(ranges[0], seat_range(g, 2, 4, 100.0, 2.0, true));
    EXPECT_EQ(ranges[1], seat_range(g, 3, 4, 100.0, 2.0, true));
    // The short seat is trimmed; at 82 bb seat 3 is not.
    EXPECT_NE(ranges[0], seat_range(g, 2, 4, 100.0, 2.0, false));
    EXPECT_EQ(ranges[1], seat_range(g, 3, 4, 100.0, 2.0, false));
}

TEST(TourneyVillainRanges, PendingBetNarrowsOnlyAFreshBettor) {
    const Game g = flop_spot();
    const std::vector<ClassRange> plain = tourney_villain_ranges(g);
    // Seat 2 has not bet this street: the pending bet narrows his range alone.
    const std::vector<ClassRange> facing2 = tourney_villain_ranges(g, PendingBet{2, 0.75});
    EXPECT_NE(facing2[0], plain[0]);
    EXPECT_EQ(facing2[1], plain[1]);
    RangeContext ctx = range_context(g, 0, PendingBet{2, 0.75});
    ctx.trim = true;
    EXPECT_EQ(facing2[0], *villain_range(2, ctx));
    // Seat 3's flop bet is already among the samples: not counted twice.
    EXPECT_EQ(tourney_villain_ranges(g, PendingBet{3, 0.75}), plain);
}

// ---- ICM defence at the table --------------------------------------------------------------

// Three-handed, the hero (2000) limps on the button, the big blind (`bb_stack`) checks and
// shoves the flop.
Tourney facing_flop_shove(Chips bb_stack, double bubble_factor) {
    using namespace tourney_spots;
    Tourney t =
        table({2000, 6000, bb_stack}, 0, holes("AhQd", 3), testutil::parse_cards("Qs 7c 2d"), 16);
    EXPECT_FALSE(tourney_hero_action(t, Action::call()));
    act(t, Action::fold());
    act(t, Action::check());
    act(t, Action::bet(bb_stack - 100));
    t.bubble_factor_cache.seats = {bubble_factor};
    return t;
}

TEST(IcmDefence, CoveringShoveTakesTheWholeBubbleFactor) {
    Tourney t = facing_flop_shove(6000, 2.0);
    const std::optional<IcmDefence> d = icm_defence(t);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->base.bet_frac, 1900.0 / (6150.0 - 1900.0));
    EXPECT_DOUBLE_EQ(d->bubble_factor, 2.0);
    EXPECT_DOUBLE_EQ(d->icm_pot_odds, icm_pot_odds(2.0, d->base.bet_frac));
    EXPECT_GT(d->icm_pot_odds, d->base.pot_odds);
    EXPECT_EQ(d->icm_should_continue,
              d->base.hero_equity >= d->icm_pot_odds + (d->base.draw_outs < 8 ? 0.025 : 0.0));
    EXPECT_FALSE(d->exploit);
    // The same spot asked twice: the same seeded estimate.
    EXPECT_EQ(icm_defence(t), d);
}

TEST(IcmDefence, HalfStackShoveCoversHalfTheRisk) {
    Tourney t = facing_flop_shove(1000, 2.0);
    const std::optional<IcmDefence> d = icm_defence(t);
    ASSERT_TRUE(d);
    // Nothing stays behind; the bettor holds 900 of the hero's 1900 in play.
    EXPECT_DOUBLE_EQ(d->icm_pot_odds, icm_pot_odds(1.0 + 900.0 / 1900.0, d->base.bet_frac));
    EXPECT_LE(d->icm_pot_odds, icm_pot_odds(1.5, d->base.bet_frac));
}

TEST(IcmDefence, NoBubbleNoPremium) {
    Tourney t = facing_flop_shove(6000, 1.0);
    const std::optional<IcmDefence> d = icm_defence(t);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->icm_pot_odds, d->base.pot_odds);
    // Heads-up after the flop: the base MDF is the plain one.
    EXPECT_DOUBLE_EQ(d->base.mdf, 1.0 / (d->base.bet_frac + 1.0));
}

TEST(IcmDefence, NoRaiseAdvisedWhenNoneIsOpen) {
    // A flush draw facing a flop bet from the big blind: a semi-bluff raise while the bettor has
    // chips behind, none once his bet is all in and nobody can answer a raise.
    using namespace tourney_spots;
    struct Case {
        Chips bb_stack, bet;
        bool can_raise;
    };
    for (const Case c : {Case{6000, 300, true}, Case{1000, 900, false}}) {
        SCOPED_TRACE(c.bb_stack);
        Tourney t = table({2000, 6000, c.bb_stack}, 0, holes("9h8h", 3),
                          testutil::parse_cards("Kh 7h 2c"), 16);
        EXPECT_FALSE(tourney_hero_action(t, Action::call()));
        act(t, Action::fold());
        act(t, Action::check());
        act(t, Action::bet(c.bet));
        const std::optional<IcmDefence> d = icm_defence(t);
        ASSERT_TRUE(d);
        ASSERT_EQ(legal_actions(t.game)->can_raise, c.can_raise);
        EXPECT_GE(d->base.draw_outs, 8u);
        EXPECT_LT(d->base.hero_equity, 0.75);
        EXPECT_EQ(d->base.semi_bluff_raise, c.can_raise);
        EXPECT_FALSE(d->base.raise_for_value);
        if (!c.can_raise) {
            const TournamentView v = build_tournament_view(t);
            ASSERT_TRUE(v.recommended_action);
            EXPECT_NE(v.recommended_action->kind, ActionKind::Raise);
        }
    }
}

// ---- No raise open: the notes ---------------------------------------------------------------

// What a note keeps where no raise is open: the sentences with no raise, jam, open, bluff or
// size in them, the "incl." of a sentence not its end, and the read-based tail, which scales the
// raise share, gone with it.
TEST(NoRaiseNote, KeepsOnlyWhatAdvisesNoRaise) {
    struct Case {
        const char* note;
        const char* kept;
    };
    // clang-format off
    const Case cases[] = {
        {"3-bet pot: 4-bet your value (QQ+/AK), call the strong tier, fold the rest. Size ~16bb.", ""},
        {"Checked to you in the BB — take the free flop, or raise your strong hands for value.", ""},
        {"BB defense: you close the action with a price — defend WIDE (suited, pairs, aces, offsuit "
         "connectors), 3-bet your value + bluffs; fold only true junk. Size ~9bb. You close with "
         "the BB discount — keep defending wide even this short.",
         "You close with the BB discount — keep defending wide even this short."},
        {"Heavy ICM (bubble factor 1.8) — tighten stack-offs hard. · Read-adjusted (read Nit): "
         "call/raise ×0.85 — play tighter",
         "Heavy ICM (bubble factor 1.8) — tighten stack-offs hard."},
        {"Standard open from CO. · Read-adjusted (read blinds): raise ×1.15 — play wider", ""},
        {"Jam your value (incl. AKo) behind. Fold the rest.", "Fold the rest."},
        {"Fold. · Call ×0.85 — play tighter", "Fold. · Call ×0.85 — play tighter"},
        {"Raise 2.5bb. · Call ×0.85 — play tighter", "Call ×0.85 — play tighter"},
        {"Flat for 9bb. Fold the rest.", "Fold the rest."},
        {"Chip-EV spot — play the Nash range.", ""},
        {"", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(detail::without_raise_advice(c.note), c.kept);
    }
    EXPECT_EQ(detail::no_raise_note("Fold the rest. Size ~16bb.", "fold", false),
              "Fold the rest. No raise is open — fold.");
    EXPECT_EQ(detail::no_raise_note("Raise 2.5bb.", "call", true),
              "No raise is open — call instead.");
}

// Worked spots with no raise open, the chart and its note as the coach shows them.
TEST(NoRaiseNote, WorkedSpotsEndOnTheChartsPlay) {
    using namespace tourney_spots;
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        std::size_t button;
        const char* hand;
        std::vector<Action> before; // the hero's first, when he acts first, then the villains'
        bool hero_first;
        std::vector<std::string> rows;
        const char* note;
    };
    const std::vector<Action> jam_3bet = {Action::raise(250), Action::raise(700), Action::fold()};
    const std::vector<Action> bb_jam = {Action::raise(500), Action::fold()};
    // clang-format off
    const Case cases[] = {
        // The button opens 2.5 bb at 60 bb, the small blind 3-bets all in for 7 bb, the big
        // blind folds: the 4-bet chart with nobody to answer a 4-bet.
        {"K8o facing a 3-bet all in", {6000, 700, 6000}, 0, "Kh8s", jam_3bet, true,
         {"Fold"}, "No raise is open — fold."},
        {"AA facing a 3-bet all in", {6000, 700, 6000}, 0, "AhAs", jam_3bet, true,
         {"Call"}, "No raise is open — call instead."},
        // 20 bb in the big blind, the button all in for 5 bb, the small blind folds.
        {"AA in the BB facing a 5 bb jam", {2000, 500, 6000}, 1, "AhAs", bb_jam, false,
         {"Call", "Fold"},
         "You close with the BB discount — keep defending wide even this short. No raise is "
         "open — call instead."},
        {"72o in the BB facing a 5 bb jam", {2000, 500, 6000}, 1, "7h2s", bb_jam, false,
         {"Fold"},
         "You close with the BB discount — keep defending wide even this short. No raise is "
         "open — fold."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tourney t = table(c.stacks, c.button, holes(c.hand, 3));
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            if (c.hero_first && i == 0)
                ASSERT_FALSE(tourney_hero_action(t, c.before[i]));
            else
                act(t, c.before[i]);
        }
        if (HasFailure()) return;
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal && v.preflop && v.recommended_action);
        ASSERT_FALSE(v.legal->can_raise);
        std::vector<std::string> rows;
        for (const PreflopActionRow& r : v.preflop->actions) rows.push_back(r.label);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(v.preflop->note, c.note);
        // The coach plays a chart of one row as it is.
        if (c.rows.size() == 1) {
            EXPECT_EQ(v.recommended_action->kind,
                      c.rows.front() == "Fold" ? ActionKind::Fold : ActionKind::Call);
        }
    }
}

// ---- Betting advice at the table ------------------------------------------------------------

// Three-handed limped pot, the flop checked to the hero on the button.
Tourney checked_to_button(const char* hero, const char* board) {
    using namespace tourney_spots;
    Tourney t = table({6000, 6000, 6000}, 0, holes(hero, 3), testutil::parse_cards(board));
    EXPECT_FALSE(tourney_hero_action(t, Action::call()));
    act(t, Action::call());
    act(t, Action::check());
    act(t, Action::check());
    act(t, Action::check());
    return t;
}

TEST(TourneyBettingAdvice, ChipEvAdviceAgainstTheSeededRanges) {
    const Tourney t = checked_to_button("AhKh", "Kd 7c 2s");
    ASSERT_EQ(t.game.to_act, std::size_t{0});
    const std::optional<TourneyBetting> b = tourney_betting_advice(t);
    ASSERT_TRUE(b);
    // The oracle: the same estimate made by hand.
    Rng rng = Rng::from_u64(std::uint64_t{t.field.hand_counter} * 2246822519ULL + 3);
    const std::vector<ClassRange> ranges = tourney_villain_ranges(t.game);
    ASSERT_EQ(ranges.size(), 2u);
    const double e = equity_vs_ranges(*t.game.seats[0].hole, t.game.board, ranges, 400, rng);
    const BettingAdvice expected = betting_advice(2, e, 0.66, t.game.board, 0);
    EXPECT_DOUBLE_EQ(b->advice.hero_equity, expected.hero_equity);
    EXPECT_EQ(b->advice.recommend, expected.recommend); // last to act, not air: unchanged
    EXPECT_DOUBLE_EQ(b->advice.suggested_size_frac, expected.suggested_size_frac);
    EXPECT_FALSE(b->exploit); // nobody read
    EXPECT_EQ(tourney_betting_advice(t)->advice.hero_equity, b->advice.hero_equity);
}

TEST(TourneyBettingAdvice, AirNeverBetsForValue) {
    const Tourney t = checked_to_button("Qc Jc", "9d 5s 2h");
    const std::optional<TourneyBetting> b = tourney_betting_advice(t);
    ASSERT_TRUE(b);
    EXPECT_NE(b->advice.recommend, Recommendation::ValueBet);
    EXPECT_NE(b->advice.recommend, Recommendation::ThinValue);
    EXPECT_NE(b->advice.recommend, Recommendation::ProtectionBet);
}

TEST(TourneyBettingAdvice, NothingFacingABetOrOutOfTurn) {
    using namespace tourney_spots;
    Tourney t = table({6000, 6000, 6000}, 0, holes("AhKh", 3), testutil::parse_cards("Kd 7c 2s"));
    EXPECT_FALSE(tourney_betting_advice(t)); // preflop
    EXPECT_FALSE(tourney_hero_action(t, Action::call()));
    act(t, Action::call());
    act(t, Action::check());
    EXPECT_FALSE(tourney_betting_advice(t)); // a villain is to act
    act(t, Action::bet(100));
    EXPECT_FALSE(tourney_betting_advice(t)); // still a villain
    act(t, Action::call());
    EXPECT_FALSE(tourney_betting_advice(t)); // the hero faces a bet
    EXPECT_TRUE(icm_defence(t));
}

TEST(IcmDefence, ReadBettorLeansTheIcmPrice) {
    // Read by family only: a Station is "Loose" with the family's figures (bluffs 0.04,
    // accuracy 0.3, trusted at 0.7).
    Tourney t = facing_flop_shove(6000, 2.0);
    t.profiles[2].style = Style::Station;
    t.read_levels[2] = ReadLevel::Coarse;
    const std::optional<IcmDefence> d = icm_defence(t);
    ASSERT_TRUE(d && d->exploit);
    const DefenceExploit expected = build_defence_exploit("Loose", 0.04, 0.3, 0.7, d->base.pot_odds,
                                                          d->base.hero_equity, 3, false);
    EXPECT_EQ(*d->exploit, expected);
    ASSERT_TRUE(d->read_icm_pot_odds);
    EXPECT_DOUBLE_EQ(
        *d->read_icm_pot_odds,
        std::clamp(expected.adjusted_pot_odds / d->base.pot_odds * d->icm_pot_odds, 0.02, 0.98));
    EXPECT_GT(*d->read_icm_pot_odds, d->icm_pot_odds); // an under-bluffer: fold more
    EXPECT_EQ(d->read_icm_should_continue,
              d->base.hero_equity >= *d->read_icm_pot_odds + (d->base.draw_outs < 8 ? 0.025 : 0));
    // A full read takes the profile's own figures.
    t.read_levels[2] = ReadLevel::Full;
    const std::optional<IcmDefence> full = icm_defence(t);
    ASSERT_TRUE(full && full->exploit);
    EXPECT_EQ(full->exploit->style, "Station");
    EXPECT_EQ(*full->exploit, build_defence_exploit(
                                  "Station", t.profiles[2].bluff_raise_freq, t.profiles[2].accuracy,
                                  1.0, full->base.pot_odds, full->base.hero_equity, 3, false));
}

TEST(TourneyBettingAdvice, ReadVillainGivesTheExploit) {
    Tourney t = checked_to_button("AhKh", "Kd 7c 2s");
    t.read_levels[1] = ReadLevel::Full;
    const std::optional<TourneyBetting> b = tourney_betting_advice(t);
    ASSERT_TRUE(b && b->exploit);
    const std::vector<std::size_t> seats{1, 2};
    EXPECT_EQ(b->exploit, build_betting_exploit(seats, t.read_levels, t.profiles, b->advice));
}

// ---- Edges that decide the advice -----------------------------------------------------------

struct ContinueCase {
    double equity, price;
    std::uint32_t outs;
    bool continues;
};

TEST(IcmContinues, MarginBelowEightOutsOnly) {
    // clang-format off
    const ContinueCase cases[] = {
        {0.3249, 0.30, 0, false}, {0.3251, 0.30, 0, true},  // 0.025 over the price without a draw
        {0.3249, 0.30, 7, false}, {0.3251, 0.30, 7, true},  // still with 7 outs
        {0.2999, 0.30, 8, false}, {0.3001, 0.30, 8, true},  // 8 outs: the price alone
        {0.3001, 0.30, 7, false}, {0.3001, 0.30, 15, true},
        {0.0249, 0.00, 0, false}, {0.0251, 0.00, 0, true},  // a free look still needs the margin
    };
    // clang-format on
    for (const ContinueCase& c : cases)
        EXPECT_EQ(detail::icm_continues(c.equity, c.price, c.outs), c.continues)
            << c.equity << " against " << c.price << " with " << c.outs << " outs";
}

TEST(IcmDefence, ShouldContinueUsesTheMargin) {
    Tourney t = facing_flop_shove(6000, 2.0);
    const std::optional<IcmDefence> d = icm_defence(t);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->icm_should_continue,
              detail::icm_continues(d->base.hero_equity, d->icm_pot_odds, d->base.draw_outs));
}

TEST(ExploitOnAir, BetsForValueOrProtectionBecomeChecks) {
    BettingAdvice advice;
    advice.opponents = 3; // out of position the multiway rule would apply: air alone must act
    advice.hero_equity = 0.2;
    // clang-format off
    const std::pair<Recommendation, Recommendation> cases[] = {
        {Recommendation::ValueBet, Recommendation::CheckBack},
        {Recommendation::ThinValue, Recommendation::CheckBack},
        {Recommendation::ProtectionBet, Recommendation::CheckBack},
        {Recommendation::CheckBack, Recommendation::CheckBack},
        {Recommendation::CheckGiveUp, Recommendation::CheckGiveUp},
        {Recommendation::SemiBluffBet, Recommendation::SemiBluffBet},
        {Recommendation::Trap, Recommendation::Trap},
    };
    // clang-format on
    for (const auto& [exploit, expected] : cases)
        EXPECT_EQ(detail::exploit_on_air(advice, exploit), expected)
            << recommendation_name(exploit);
}

} // namespace
