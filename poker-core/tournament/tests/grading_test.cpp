// The tournament coach's preflop routing, the hero's graded action and the leak table.
#include "poker/cash/coach.hpp"
#include "poker/engine/hand_class.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tourney_spots.hpp"

using namespace poker;
using tourney_spots::act;
using tourney_spots::holes;
using tourney_spots::named_category;
using tourney_spots::passive_action;
using tourney_spots::passive_kinds;
using tourney_spots::table;

namespace {

HandClass class_of(const Tourney& t) {
    const HoleCards& h = *t.game.seats[0].hole;
    return hand_class_of(h[0], h[1]);
}

double depth_of(const Tourney& t) {
    const Seat& s = t.game.seats[0];
    return static_cast<double>(s.stack + s.committed_street) / 100.0;
}

double hero_bf(const Tourney& t) {
    return compute_bubble_factor(t.field, 0, t.field.table_stacks[0]);
}

// ---- Preflop routing -------------------------------------------------------------------------

struct Route {
    const char* name;
    std::vector<Chips> stacks;
    std::size_t button;
    std::vector<Action> before; // the villains' actions up to the hero's turn
    // The advice expected from the preflop builders, given the hand, depth and bubble factor.
    std::function<PreflopAdvice(HandClass, double, double)> expected;
};

std::vector<Route> routes() {
    const std::vector<Chips> deep(9, 6000);
    std::vector<Chips> thirty = deep;
    thirty[0] = 3000;
    const std::vector<Action> folds(5, Action::fold());
    const auto facing = [&](Chips to) {
        std::vector<Action> a{Action::raise(to)};
        a.insert(a.end(), folds.begin(), folds.end());
        return a;
    };
    return {
        {"unopened at 30 bb: 2.2 bb open, then the short-stack rewrite",
         thirty,
         6,
         {},
         [](HandClass c, double d, double e) {
             return advise_short_stack(advise_unopened(c, "UTG", 8, 2.2), d, e, false, false,
                                       false);
         }},
        {"button facing 2.5 bb, nobody in between", deep, 0, facing(250),
         [](HandClass c, double d, double e) {
             return advise_short_stack(advise_closing_button(c, "BTN"), d, e, false, true, false);
         }},
        {"button facing 9 bb: the 3-bet builder", deep, 0, facing(900),
         [](HandClass c, double d, double e) {
             return advise_short_stack(
                 add_size_note(advise_vs_3bet(c, "BTN", true), 9.0, true, 0, d), d, e, false, true,
                 false);
         }},
        {"button facing 40 bb: the 5-bet builder", deep, 0, facing(4000),
         [](HandClass c, double d, double e) {
             return advise_short_stack(advise_vs_5bet_jam(c, "BTN"), d, e, false, true, false);
         }},
        {"big blind after two limps: the option, no short-stack rewrite",
         deep,
         7,
         {Action::call(), Action::call(), Action::fold(), Action::fold(), Action::fold(),
          Action::fold(), Action::fold(), Action::fold()},
         [](HandClass c, double, double) { return advise_bb_option(c, 2); }},
    };
}

TEST(TourneyPreflopAdvice, RoutesEachSpotToItsBuilder) {
    for (const Route& r : routes()) {
        SCOPED_TRACE(r.name);
        const std::vector<HoleCards> h = holes("QhQs", 9);
        Tourney t = table(r.stacks, r.button, h);
        for (const Action& a : r.before) act(t, a);
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        const std::optional<PreflopAdvice> advice = preflop_advice_in_tournament(t);
        ASSERT_TRUE(advice);
        EXPECT_EQ(*advice, r.expected(class_of(t), depth_of(t), hero_bf(t)));
    }
}

TEST(TourneyPreflopAdvice, ReadRaiserAdjustsTheAdvice) {
    // The button facing a 2.5 bb open from a seat read in full as a Station.
    Tourney t = table(std::vector<Chips>(9, 6000), 0, holes("QhQs", 9));
    t.profiles[3].style = Style::Station;
    act(t, Action::raise(250));
    for (int i = 0; i < 5; ++i) act(t, Action::fold());
    const std::optional<PreflopAdvice> unread = preflop_advice_in_tournament(t);
    t.read_levels[3] = ReadLevel::Full;
    const std::optional<PreflopAdvice> read = preflop_advice_in_tournament(t);
    ASSERT_TRUE(unread && read);
    EXPECT_EQ(unread->note.find("Read-adjusted"), std::string::npos);
    EXPECT_NE(read->note.find(" · Read-adjusted (read Station): call/raise ×"), std::string::npos)
        << read->note;
    EXPECT_NE(read->actions, unread->actions);
    // A read of a seat that did not raise changes nothing.
    t.read_levels[3] = ReadLevel::None;
    t.read_levels[5] = ReadLevel::Full;
    EXPECT_EQ(preflop_advice_in_tournament(t), unread);
}

TEST(TourneyPreflopAdvice, TwelveBigBlindsIsPushFoldTerritory) {
    for (const Chips stack : {Chips{1200}, Chips{1250}}) {
        std::vector<Chips> stacks(9, 6000);
        stacks[0] = stack;
        Tourney t = table(stacks, 6, holes("QhQs", 9));
        const bool deep = stack > 1200;
        EXPECT_EQ(preflop_advice_in_tournament(t).has_value(), deep) << stack;
        EXPECT_EQ(push_fold_hint(t).has_value(), !deep) << stack;
    }
}

TEST(TourneyPreflopAdvice, NothingWhenTheHeroIsNotToActOrHasNoDecision) {
    Tourney t = table(std::vector<Chips>(9, 6000), 0, holes("QhQs", 9));
    EXPECT_FALSE(preflop_advice_in_tournament(t)); // UTG (seat 3) is to act
    Tourney over = table(std::vector<Chips>(9, 6000), 6, holes("QhQs", 9));
    over.over = true;
    EXPECT_FALSE(preflop_advice_in_tournament(over));
}

// ---- Grading pieces --------------------------------------------------------------------------

PushFoldHint hint(const char* action, double hand_pct, double threshold_pct) {
    PushFoldHint h;
    h.action = action;
    h.hand_pct = hand_pct;
    h.threshold_pct = threshold_pct;
    return h;
}

// The hero's legal actions at a push/fold decision, 100 chips a big blind.
enum class Legal { Open, AllInCall, Closed, Option, OptionClosed };

LegalActions legal_of(Legal l) {
    LegalActions a;
    const bool option = l == Legal::Option || l == Legal::OptionClosed;
    a.can_check = option;
    a.can_call = !option;
    a.call_amount = option ? 0 : l == Legal::AllInCall ? 800 : 400;
    a.can_raise = l == Legal::Open || l == Legal::Option;
    a.min_raise_to = 800;
    a.max_raise_to = 1000;
    return a;
}

TEST(TourneyGrading, PushFoldAgainstTheHint) {
    struct Case {
        const char* action;
        ActionKind kind;
        double hand_pct, threshold_pct;
        bool mistake;
        double lost;
        Legal legal = Legal::Open;
    };
    // clang-format off
    const Case cases[] = {
        {"Call the jam", ActionKind::Call,  10, 30, false, 0.0},
        {"Call the jam", ActionKind::Fold,  10, 30, true,  4 * 0.2 + 1.2}, // 2.0 bb
        {"Jam all-in",   ActionKind::Call,  10, 30, true,  3 * 0.2 + 0.8},
        {"Jam all-in",   ActionKind::Raise, 10, 30, false, 0.0},
        {"Jam all-in",   ActionKind::Bet,   10, 30, false, 0.0},
        {"Re-steal jam", ActionKind::Raise, 10, 30, false, 0.0},
        // Covering no more than the bet, the hero's jam is a call of his whole stack.
        {"Jam all-in",   ActionKind::Call,  10, 30, false, 0.0, Legal::AllInCall},
        {"Re-steal jam", ActionKind::Call,  10, 30, false, 0.0, Legal::AllInCall},
        {"Fold",         ActionKind::Call,  80, 20, true,  3 * 0.6 + 0.8, Legal::AllInCall},
        // No raise open: the call or check that stands in for the jam follows it.
        {"Jam all-in",   ActionKind::Call,  10, 30, false, 0.0, Legal::Closed},
        {"Re-steal jam", ActionKind::Call,  10, 30, false, 0.0, Legal::Closed},
        {"Re-steal jam", ActionKind::Fold,  10, 30, true,  4 * 0.2 + 1.2, Legal::Closed},
        {"Jam all-in",   ActionKind::Check, 10, 30, false, 0.0, Legal::OptionClosed},
        {"Jam all-in",   ActionKind::Check, 10, 30, true,  3 * 0.2 + 0.8, Legal::Option},
        {"Fold",         ActionKind::Call,  80, 20, true,  3 * 0.6 + 0.8, Legal::Closed},
        {"Check",        ActionKind::Check, 50, 20, false, 0.0, Legal::Option},
        {"Check",        ActionKind::Raise, 50, 20, true,  3 * 0.3 + 0.8, Legal::Option},
        {"Fold",         ActionKind::Fold,  80, 20, false, 0.0},
        {"Fold",         ActionKind::Raise, 80, 20, true,  3 * 0.6 + 0.8},
        {"Fold",         ActionKind::Call,  0, 250, true,  3 * 1.0 + 0.8}, // distance held to 1
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << static_cast<int>(c.kind)
                                          << " legal " << static_cast<int>(c.legal));
        const TourneyGrade g = grade_push_fold(hint(c.action, c.hand_pct, c.threshold_pct), c.kind,
                                               legal_of(c.legal), 100);
        EXPECT_EQ(g.category, 0u);
        EXPECT_EQ(g.mistake, c.mistake);
        EXPECT_NEAR(g.ev_lost_bb, c.lost, 1e-12);
    }
}

TEST(TourneyGrading, DefenceFoldOfAPricedCall) {
    // A pot-sized bet: 100 to call, 200 in the pot with it, 40% against a price of 33%.
    IcmDefence d;
    d.base.hero_equity = 0.40;
    d.icm_pot_odds = 0.33;
    d.icm_should_continue = true; // 0.40 clears 0.33 + 0.025
    const TourneyGrade fold = grade_defence(d, ActionKind::Fold, 100, 200, 100);
    EXPECT_EQ(fold.category, 3u);
    EXPECT_NEAR(fold.ev_lost_bb, 0.21, 1e-12); // 300 x 0.07 = 21 chips
    EXPECT_TRUE(fold.mistake);
    const TourneyGrade call = grade_defence(d, ActionKind::Call, 100, 200, 100);
    EXPECT_DOUBLE_EQ(call.ev_lost_bb, 0.0);
    EXPECT_FALSE(call.mistake);
    EXPECT_FALSE(grade_defence(d, ActionKind::Raise, 100, 200, 100).mistake);
    // The read-adjusted price replaces the ICM one.
    d.read_icm_pot_odds = 0.45;
    d.read_icm_should_continue = false;
    EXPECT_NEAR(grade_defence(d, ActionKind::Call, 100, 200, 100).ev_lost_bb, 0.15, 1e-12);
    EXPECT_DOUBLE_EQ(grade_defence(d, ActionKind::Fold, 100, 200, 100).ev_lost_bb, 0.0);
    // 5 chips of 100 is not a mistake; a big blind of 0 counts as 1.
    d.read_icm_pot_odds = 0.40 + 0.05 / 3.0;
    EXPECT_FALSE(grade_defence(d, ActionKind::Call, 100, 200, 100).mistake);
    EXPECT_NEAR(grade_defence(d, ActionKind::Call, 100, 200, 0).ev_lost_bb, 5.0, 1e-9);
}

TEST(TourneyGrading, DefenceMistakeOnlyAgainstTheAdvice) {
    // 1,000 to call into 2,000 (with the bet), big blind 100: 30 bb at stake, so a share point of
    // equity is 0.3 bb. The advice continues at price + margin (0.025 with fewer than 8 outs,
    // 0 with 8 or more); the loss of an action against the advice is measured against the bare
    // price, the advised action loses nothing.
    struct Case {
        double equity, price, margin;
        std::optional<double> read_price;
        double fold_lost, call_lost;
        bool fold_mistake, call_mistake;
    };
    // clang-format off
    const Case cases[] = {
        // Between the price and price + margin: the advice folds, so the fold is no mistake
        // and books nothing although the bare price would give up 0.3 bb; nor does the call.
        {0.32, 0.31, 0.025, {},    0.0, 0.0, false, false},
        {0.335, 0.31, 0.025, {},   0.75, 0.0, true, false},   // at price + margin: continue
        {0.34, 0.31, 0.025, {},    0.9, 0.0, true,  false},
        {0.31, 0.31, 0.0,   {},    0.0, 0.0, false, false},   // a draw at the price continues
        {0.30, 0.31, 0.025, {},    0.0, 0.3, false, true},    // below the price: fold
        {0.30, 0.31, 0.0,   {},    0.0, 0.3, false, true},
        // The read's price decides both the loss and the advice.
        {0.32, 0.31, 0.0,   0.30,  0.6, 0.0, true,  false},
        {0.32, 0.31, 0.025, 0.30,  0.0, 0.0, false, false},   // 0.32 < 0.30 + 0.025: fold
        {0.32, 0.31, 0.025, 0.34,  0.0, 0.6, false, true},
        // Small enough losses are never mistakes.
        {0.3101, 0.31, 0.0, {},    0.003, 0.0, false, false},
        // Against the advice, a loss is a mistake only above 0.05 bb: either side of it.
        {0.31 + 0.0499 / 30, 0.31, 0.0, {}, 0.0499, 0.0, false, false},
        {0.31 + 0.0501 / 30, 0.31, 0.0, {}, 0.0501, 0.0, true,  false},
        {0.31 - 0.0499 / 30, 0.31, 0.0, {}, 0.0, 0.0499, false, false},
        {0.31 - 0.0501 / 30, 0.31, 0.0, {}, 0.0, 0.0501, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        IcmDefence d;
        d.base.hero_equity = c.equity;
        d.icm_pot_odds = c.price;
        d.icm_should_continue = c.equity >= c.price + c.margin - 1e-12;
        if (c.read_price) {
            d.read_icm_pot_odds = *c.read_price;
            d.read_icm_should_continue = c.equity >= *c.read_price + c.margin - 1e-12;
        }
        SCOPED_TRACE(::testing::Message() << c.equity << " vs " << c.price << " margin " << c.margin
                                          << " read " << c.read_price.value_or(-1));
        const TourneyGrade fold = grade_defence(d, ActionKind::Fold, 1000, 2000, 100);
        const TourneyGrade call = grade_defence(d, ActionKind::Call, 1000, 2000, 100);
        EXPECT_NEAR(fold.ev_lost_bb, c.fold_lost, 1e-9);
        EXPECT_NEAR(call.ev_lost_bb, c.call_lost, 1e-9);
        EXPECT_EQ(fold.mistake, c.fold_mistake);
        EXPECT_EQ(call.mistake, c.call_mistake);
        EXPECT_EQ(icm_defence_continues(d),
                  c.read_price ? *d.read_icm_should_continue : d.icm_should_continue);
    }
}

// ---- The hero's action -----------------------------------------------------------------------

struct Counters {
    std::array<LeakTally, 5> leaks;
    std::array<LeakTally, 3> regimes;
    DecisionTallyMap positions;
    FreqStatMap freq;
    MdfStatMap mdf;
    std::uint32_t pf = 0, pf_ok = 0;
    std::array<DecisionTally, kNumStyles> styles;
    friend bool operator==(const Counters&, const Counters&) = default;
};

Counters counters(const Tourney& t) {
    return {t.leak_stats, t.regime_stats, t.position_stats, t.freq_stats,
            t.mdf_stats,  t.pf_decisions, t.pf_correct,     t.style_stats};
}

Tourney utg_at_30bb(const char* hand) {
    std::vector<Chips> stacks(9, 6000);
    stacks[0] = 3000;
    return table(stacks, 6, holes(hand, 9));
}

TEST(TourneyHeroAction, RejectedPreflopFoldAndRaise) {
    Tourney aces = utg_at_30bb("AhAs");
    ASSERT_FALSE(tourney_hero_action(aces, Action::fold()));
    EXPECT_EQ(aces.leak_stats[1], (LeakTally{1.2, 1, 1})); // "Preflop open"
    EXPECT_EQ(aces.position_stats.at("UTG"), (DecisionTally{1, 1, 1.2}));
    EXPECT_TRUE(aces.freq_stats.empty()); // folding aces was never advised: no frequency rows
    EXPECT_EQ(aces.pf_decisions, 0u);

    Tourney trash = utg_at_30bb("7h2d");
    ASSERT_FALSE(tourney_hero_action(trash, Action::raise(250)));
    EXPECT_EQ(trash.leak_stats[1], (LeakTally{0.8, 1, 1}));
    EXPECT_EQ(trash.regime_stats[0], (LeakTally{0.8, 1, 1})); // far from the money
    // An accepted action costs nothing.
    Tourney fold = utg_at_30bb("7h2d");
    ASSERT_FALSE(tourney_hero_action(fold, Action::fold()));
    EXPECT_EQ(fold.leak_stats[1], (LeakTally{0.0, 1, 0}));
}

TEST(TourneyHeroAction, RefusedActionRecordsNothingAndTheRetryIsGradedOnce) {
    Tourney t = utg_at_30bb("7h2d");
    const Counters before = counters(t);
    EXPECT_EQ(tourney_hero_action(t, Action::raise(150)), ActionError::RaiseTooSmall);
    EXPECT_EQ(counters(t), before);
    EXPECT_EQ(t.game.to_act, std::size_t{0});
    ASSERT_FALSE(tourney_hero_action(t, Action::fold()));
    EXPECT_EQ(t.leak_stats[1].decisions, 1u);
    // Out of turn nothing is graded.
    const Counters after = counters(t);
    EXPECT_EQ(tourney_hero_action(t, Action::fold()), ActionError::NotYourTurn);
    EXPECT_EQ(counters(t), after);
}

TEST(TourneyHeroAction, RegimeFollowsTheBubbleFactor) {
    struct Case {
        double e;
        std::size_t regime;
    };
    for (const Case c : {Case{1.0799, 0}, Case{1.08, 1}, Case{1.3999, 1}, Case{1.4, 2}}) {
        Tourney t = utg_at_30bb("7h2d");
        t.bubble_factor_cache.seats = {c.e}; // the hand's memo decides
        ASSERT_FALSE(tourney_hero_action(t, Action::fold()));
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_EQ(t.regime_stats[r].decisions, r == c.regime ? 1u : 0u) << c.e;
    }
}

TEST(TourneyHeroAction, PushFoldDecisionsCountAgainstTheHint) {
    std::vector<Chips> stacks(9, 6000);
    stacks[0] = 1000; // 10 bb under the gun
    for (const bool jam : {true, false}) {
        Tourney t = table(stacks, 6, holes("AhAs", 9));
        const std::optional<PushFoldHint> h = push_fold_hint(t);
        ASSERT_TRUE(h);
        ASSERT_EQ(h->action, "Jam all-in");
        ASSERT_FALSE(tourney_hero_action(t, jam ? Action::raise(1000) : Action::fold()));
        EXPECT_EQ(t.pf_decisions, 1u);
        EXPECT_EQ(t.pf_correct, jam ? 1u : 0u);
        EXPECT_EQ(t.leak_stats[0].decisions, 1u);
        EXPECT_EQ(t.leak_stats[0].mistakes, jam ? 0u : 1u);
        EXPECT_EQ(t.leak_stats[1].decisions, 0u); // never also graded as a preflop open
    }
}

TEST(TourneyHeroAction, FrequencyAndDefenceRowsOfAScriptedHand) {
    // Three-handed, the hero on the button opens, the big blind calls and bets half the pot.
    Tourney t = table({6000, 6000, 6000}, 0, holes("AhKh", 3), testutil::parse_cards("Kd 7c 2s"));
    const std::optional<PreflopAdvice> advice = preflop_advice_in_tournament(t);
    ASSERT_TRUE(advice);
    ASSERT_FALSE(tourney_hero_action(t, Action::raise(250)));
    const std::string situation = raise_action_label(advice->situation);
    ASSERT_EQ(t.freq_stats.size(), 4u);
    double expected = 0.0;
    for (const CategoryFreq& c : category_frequencies(*advice)) {
        const FreqTally& f = t.freq_stats.at({situation, std::string(c.category)});
        EXPECT_EQ(f.n, 1u);
        EXPECT_DOUBLE_EQ(f.expected, c.freq);
        EXPECT_DOUBLE_EQ(f.var, c.freq * (1 - c.freq));
        EXPECT_EQ(f.actual, c.category == "raise" ? 1u : 0u);
        expected += c.freq;
    }
    EXPECT_NEAR(expected, 1.0, 1e-9);
    act(t, Action::fold());
    act(t, Action::call());
    ASSERT_EQ(t.game.street, Street::Flop);
    act(t, Action::bet(275)); // into 550: Q = 0.5
    ASSERT_FALSE(tourney_hero_action(t, Action::call()));
    ASSERT_EQ(t.mdf_stats.size(), 1u);
    const MdfTally& m = t.mdf_stats.at("Flop · vs ⅓–⅔-pot bet");
    EXPECT_EQ(m.faced, 1u);
    EXPECT_EQ(m.continued, 1u);
    EXPECT_DOUBLE_EQ(m.required_sum, 1.0 / 1.5);
    EXPECT_DOUBLE_EQ(m.var_sum, (1.0 / 1.5) * (0.5 / 1.5));
    EXPECT_EQ(t.leak_stats[3].decisions, 1u); // "Postflop call/fold"
    // Both decisions count against the big blind: he bet the flop, and at the deal he is the
    // aggressor, so the unopened open counts too.
    EXPECT_EQ(t.style_stats[static_cast<std::size_t>(t.profiles[2].style)].decisions, 2u);
    EXPECT_EQ(t.skill_stats[static_cast<std::size_t>(t.profiles[2].skill)].decisions, 2u);
    EXPECT_EQ(t.position_stats.at("BTN").decisions, 2u);
}

// Spots where every other player still in is all in, so no raise can be made (blinds 50/100).
// The BB's option over a limp all in for less than the big blind, 50 bb deep, with 98s.
Tourney bb_option_over_a_short_all_in() {
    Tourney t = table({5000, 80, 5000}, 1, holes("9s8s", 3));
    act(t, Action::call()); // the button, all in for 80
    act(t, Action::fold()); // the small blind
    return t;
}

// 10 bb in the big blind facing a raise all in for 150, short of a full raise.
Tourney bb_facing_a_short_all_in_raise() {
    Tourney t = table({1000, 150, 5000}, 1, holes("AhAs", 3));
    act(t, Action::raise(150));
    act(t, Action::fold());
    return t;
}

// The same with 1.5 bb behind: the call is the hero's whole stack, his jam.
Tourney bb_whose_call_is_his_jam() {
    Tourney t = table({150, 5000, 2000}, 1, holes("AhAs", 3));
    act(t, Action::raise(400));
    act(t, Action::fold());
    return t;
}

// 20 bb in the small blind with AQs, advised to 3-bet jam: the button open-jams for 4 bb over a
// big blind who posted all in.
Tourney sb_facing_a_jam_with_the_bb_all_in() {
    Tourney t = table({2000, 100, 400}, 2, holes("AhQh", 3));
    act(t, Action::raise(400));
    return t;
}

TEST(TourneyHeroAction, WithNoRaiseOpenTheStandInFollowsTheAdvice) {
    struct Case {
        const char* name;
        Tourney (*spot)();
        Action stand_in;
        std::size_t category;
        const char* hint = nullptr; // the push/fold line, when the hint coaches the spot
    };
    const Case cases[] = {
        {"BB option", bb_option_over_a_short_all_in, Action::check(), 1},
        {"short all-in raise", bb_facing_a_short_all_in_raise, Action::call(), 0, "Call the jam"},
        {"call is the jam", bb_whose_call_is_his_jam, Action::call(), 0, "Re-steal jam"},
        {"3-bet jam", sb_facing_a_jam_with_the_bb_all_in, Action::call(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tourney t = c.spot();
        if (HasFailure()) return;
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal);
        EXPECT_FALSE(v.legal->can_raise);
        EXPECT_EQ(v.recommended_action, c.stand_in);
        // The coach offers nothing that cannot be played.
        ASSERT_EQ(v.coach_hint.has_value(), c.hint != nullptr);
        ASSERT_EQ(v.preflop.has_value(), c.hint == nullptr);
        if (v.coach_hint) {
            EXPECT_EQ(v.coach_hint->action, c.hint);
            EXPECT_TRUE(v.coach_hint->in_range);
            if (c.hint == std::string("Call the jam")) {
                EXPECT_TRUE(v.coach_hint->headline.starts_with("Call or fold · "))
                    << v.coach_hint->headline;
            }
        }
        if (v.preflop) {
            for (const PreflopActionRow& row : v.preflop->actions)
                EXPECT_NE(action_category(row.label), "raise") << row.label;
            EXPECT_TRUE(std::any_of(v.preflop->actions.begin(), v.preflop->actions.end(),
                                    [&](const PreflopActionRow& r) {
                                        return r.primary &&
                                               action_category(r.label) ==
                                                   action_kind_category(c.stand_in.kind);
                                    }));
        }
        ASSERT_FALSE(tourney_hero_action(t, c.stand_in));
        EXPECT_EQ(t.leak_stats[c.category], (LeakTally{0.0, 1, 0}));
        EXPECT_EQ(t.pf_correct, c.hint ? 1u : 0u);
    }
}

// ---- No raise open: each legal action pressed --------------------------------------------------

// The hero's cards of a hand class in hearts and spades, clear of the filler holes.
std::string cards_of(HandClass c) {
    const std::string name = hand_class_name(c);
    const char second = is_pair(c) || !c.suited ? 's' : 'h';
    return std::string{name[0], 'h', name[1], second};
}

TEST(TourneyHeroAction, WithNoRaiseOpenEveryChartRowKeepsItsNameAndEachActionIsGraded) {
    // 60 bb in the big blind facing the button all in (5 to 40 bb, every chart of a jam), the
    // small blind folded: no raise is open. A chart with no raise row keeps its rows as they are;
    // one with a raise row reads the call in its place. Each legal action is graded against the
    // rows' own names: a Mistake only where no row names it (a fold also rides on an unlisted
    // remainder).
    std::uint32_t one_row = 0, two_rows = 0;
    for (const Chips jam : {500, 900, 2400, 4000}) {
        for (const HandClass c : all_hand_classes()) {
            SCOPED_TRACE(::testing::Message() << "jam " << jam << " " << hand_class_name(c));
            Tourney t = table({6000, jam, 6000}, 1, holes(cards_of(c), 3));
            act(t, Action::raise(jam));
            act(t, Action::fold());
            if (HasFailure()) return;
            const TournamentView v = build_tournament_view(t);
            ASSERT_TRUE(v.legal && v.preflop && v.recommended_action);
            ASSERT_FALSE(v.legal->can_raise);
            const std::vector<PreflopActionRow>& rows = v.preflop->actions;
            ASSERT_FALSE(rows.empty());
            double listed = 0.0;
            std::vector<std::string_view> named;
            for (const PreflopActionRow& r : rows) {
                EXPECT_FALSE(r.label.empty()) << v.preflop->situation;
                EXPECT_NE(named_category(r.label), "raise") << r.label;
                named.push_back(named_category(r.label));
                listed += r.freq;
            }
            // The note ends on the chart's own play: the call where it holds the jam's share,
            // else the fold. Nothing of the jam's advice or size stays before it.
            const auto top = std::max_element(
                rows.begin(), rows.end(), [](const PreflopActionRow& a, const PreflopActionRow& b) {
                    return a.freq < b.freq;
                });
            const std::string play(named_category(top->label));
            EXPECT_TRUE(v.preflop->note == "No raise is open — " + play + "." ||
                        v.preflop->note == "No raise is open — " + play + " instead.")
                << v.preflop->note;
            EXPECT_TRUE(play == "call" || v.preflop->note == "No raise is open — fold.")
                << v.preflop->note;
            one_row += rows.size() == 1 ? 1 : 0;
            two_rows += rows.size() == 2 ? 1 : 0;
            const auto advised = [&](ActionKind k) {
                const std::string_view cat = action_kind_category(k);
                return std::find(named.begin(), named.end(), cat) != named.end() ||
                       (k == ActionKind::Fold && listed < 0.999);
            };
            EXPECT_TRUE(advised(v.recommended_action->kind));
            for (const ActionKind k : passive_kinds(*v.legal)) {
                Tourney copy = t;
                ASSERT_FALSE(tourney_hero_action(copy, passive_action(k)));
                const LeakTally& graded = copy.leak_stats[2]; // "Preflop defense"
                EXPECT_EQ(graded.decisions, 1u);
                const bool mistake = !advised(k);
                EXPECT_EQ(graded.mistakes, mistake ? 1u : 0u)
                    << "pressed " << action_kind_category(k) << " on " << v.preflop->situation;
                EXPECT_DOUBLE_EQ(graded.ev_lost_bb, !mistake                ? 0.0
                                                    : k == ActionKind::Fold ? 1.2
                                                                            : 0.8);
            }
            if (HasFailure()) return;
        }
    }
    // The charts come in both shapes.
    EXPECT_GT(one_row, 0u);
    EXPECT_GT(two_rows, 0u);
}

// The big blind with `stack` chips; the button all in for 80, less than the big blind, the small
// blind folded: the option with nothing to call and no raise open.
Tourney bb_option_over_a_short_all_in(Chips stack, std::string_view hand) {
    Tourney t = table({stack, 80, 5000}, 1, holes(hand, 3));
    act(t, Action::call());
    act(t, Action::fold());
    return t;
}

// The small blind with `stack` chips; the big blind posted all in for 30, less than the small
// blind, the button folded: nothing to call and no raise open.
Tourney sb_over_a_short_all_in_bb(Chips stack, std::string_view hand) {
    Tourney t = table({stack, 30, 5000}, 2, holes(hand, 3));
    act(t, Action::fold());
    return t;
}

// Both blinds with nothing to call and no raise open, at 10 and at 30 big blinds: the coach heads
// each spot with what can be played, every note ends on the check, and each legal action is
// graded (against the hint as a push/fold decision at any depth in the small blind).
TEST(TourneyHeroAction, NothingToCallAndNoRaiseOpenEachBlindAndDepth) {
    // The notes' jams, raises and Nash ranges cannot be played: the check is all that is left,
    // "instead" where the hand would jam or raise.
    const std::string checks_instead = "No raise is open — check instead.";
    const std::string checks = "No raise is open — check.";
    struct Case {
        const char* name;
        Tourney (*spot)(Chips, std::string_view);
        Chips stack;
        const char* hand;
        const char* headline; // the push/fold hint's; none where the chart coaches
        std::string note;
        bool in_range;                 // the hint's
        std::vector<std::string> rows; // the chart's
    };
    const Case cases[] = {
        {"BB 10 bb, a jamming hand",
         bb_option_over_a_short_all_in,
         1000,
         "AhAs",
         "BB option · check · 10bb",
         checks_instead,
         true,
         {}},
        {"BB 10 bb, a checking hand",
         bb_option_over_a_short_all_in,
         1000,
         "7h2s",
         "BB option · check · 10bb",
         checks,
         false,
         {}},
        {"BB 30 bb, a raising hand",
         bb_option_over_a_short_all_in,
         3000,
         "AhAs",
         nullptr,
         checks_instead,
         false,
         {"Check"}},
        {"BB 30 bb, no raise row",
         bb_option_over_a_short_all_in,
         3000,
         "7h2s",
         nullptr,
         checks,
         false,
         {"Check"}},
        {"SB 10 bb, a jamming hand",
         sb_over_a_short_all_in_bb,
         1000,
         "AhAs",
         "Nothing to call · check · 10bb",
         checks_instead,
         true,
         {}},
        {"SB 10 bb, a folding hand",
         sb_over_a_short_all_in_bb,
         1000,
         "7h2s",
         "Nothing to call · check · 10bb",
         checks,
         false,
         {}},
        {"SB 30 bb, a jamming hand",
         sb_over_a_short_all_in_bb,
         3000,
         "AhAs",
         "Nothing to call · check · 30bb",
         checks_instead,
         true,
         {}},
        {"SB 30 bb, a folding hand",
         sb_over_a_short_all_in_bb,
         3000,
         "7h2s",
         "Nothing to call · check · 30bb",
         checks,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tourney t = c.spot(c.stack, c.hand);
        if (HasFailure()) return;
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal);
        ASSERT_FALSE(v.legal->can_raise);
        ASSERT_TRUE(v.legal->can_check);
        ASSERT_FALSE(v.legal->can_call);
        EXPECT_EQ(v.recommended_action, Action::check());
        ASSERT_EQ(v.coach_hint.has_value(), c.headline != nullptr);
        ASSERT_EQ(v.preflop.has_value(), c.headline == nullptr);
        double x = 0.0;
        if (v.coach_hint) {
            EXPECT_EQ(v.coach_hint->headline, c.headline);
            EXPECT_EQ(v.coach_hint->action, "Check");
            EXPECT_EQ(v.coach_hint->note, c.note);
            EXPECT_EQ(v.coach_hint->in_range, c.in_range);
            x = std::min(std::abs(v.coach_hint->hand_pct - v.coach_hint->threshold_pct) / 100.0,
                         1.0);
        } else {
            std::vector<std::string> rows;
            for (const PreflopActionRow& r : v.preflop->actions) rows.push_back(r.label);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(v.preflop->note, c.note);
        }
        for (const ActionKind k : passive_kinds(*v.legal)) {
            SCOPED_TRACE(action_kind_category(k));
            Tourney copy = t;
            ASSERT_FALSE(tourney_hero_action(copy, passive_action(k)));
            const bool check = k == ActionKind::Check;
            if (v.coach_hint) {
                EXPECT_EQ(copy.pf_decisions, 1u);
                EXPECT_EQ(copy.pf_correct, check ? 1u : 0u);
                EXPECT_EQ(copy.leak_stats[0].decisions, 1u); // "Push/fold"
                EXPECT_EQ(copy.leak_stats[0].mistakes, check ? 0u : 1u);
                EXPECT_DOUBLE_EQ(copy.leak_stats[0].ev_lost_bb, check ? 0.0 : 4.0 * x + 1.2);
            } else {
                EXPECT_EQ(copy.pf_decisions, 0u);
                EXPECT_EQ(copy.leak_stats[1], (LeakTally{check ? 0.0 : 1.2, 1, check ? 0u : 1u}))
                    << "Preflop open";
            }
        }
    }
}

// 30 bb in the small blind over a big blind posted all in for 30, the button limping for the 50
// the blinds made: nothing to call but a raise open. The big blind's option chart is his.
TEST(TourneyHeroAction, SmallBlindWithNothingToCallAndALimperGetsTheOptionChart) {
    for (const char* hand : {"AhAs", "7h2s"}) {
        SCOPED_TRACE(hand);
        Tourney t = table({3000, 30, 5000}, 2, holes(hand, 3));
        act(t, Action::call());
        if (HasFailure()) return;
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal);
        ASSERT_TRUE(v.legal->can_raise);
        ASSERT_TRUE(v.legal->can_check);
        EXPECT_FALSE(v.coach_hint);
        ASSERT_TRUE(v.preflop);
        const PreflopAdvice expected = advise_bb_option(class_of(t), 1);
        EXPECT_EQ(v.preflop->position, "SB");
        EXPECT_EQ(v.preflop->situation, "SB option vs limpers");
        EXPECT_EQ(v.preflop->actions, expected.actions);
        EXPECT_EQ(v.preflop->note, expected.note);
        ASSERT_TRUE(v.recommended_action);
        // The coach's own action is no Mistake.
        Tourney copy = t;
        ASSERT_FALSE(tourney_hero_action(copy, *v.recommended_action));
        EXPECT_EQ(copy.leak_stats[1], (LeakTally{0.0, 1, 0})) << "Preflop open";
    }
}

// 12 bb or less in the small blind with nothing to call (the big blind all in for less than the
// small blind, or for his ante alone) and the button limped, still able to answer a raise: the
// jam or the free check. The hint heads the spot so, names the check where the hand is outside
// the jam range, the coach plays what it names, and a fold of the free check is the Mistake.
TEST(TourneyHeroAction, SmallBlindWithNothingToCallAndALimperJamsOrChecks) {
    struct Case {
        const char* name;
        std::vector<Chips> stacks; // the hero (small blind), the big blind, the button
        std::uint64_t level_index;
        const char* hand;
        const char* headline;
        bool jam; // the hand is in the jam range
    };
    // clang-format off
    const Case cases[] = {
        {"big blind all in for 30 of 100, aces",      {1000, 30, 5000}, 0, "AhAs",
         "Nothing to call · jam or check · 10bb", true},
        {"big blind all in for 30 of 100, trey-deuce", {1000, 30, 5000}, 0, "3h2s",
         "Nothing to call · jam or check · 10bb", false},
        {"big blind all in for his ante, aces",       {1800, 150, 5000}, 1, "AhAs",
         "Nothing to call · jam or check · 12bb", true},
        {"big blind all in for his ante, trey-deuce", {1800, 150, 5000}, 1, "3h2s",
         "Nothing to call · jam or check · 12bb", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tourney t = table(c.stacks, 2, holes(c.hand, 3), {}, 100, c.level_index);
        ASSERT_EQ(t.game.seats[1].status, SeatStatus::AllIn);
        act(t, Action::call()); // the button limps for what the blinds made
        if (HasFailure()) return;
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal && v.coach_hint && v.recommended_action);
        ASSERT_TRUE(v.legal->can_check);
        ASSERT_TRUE(v.legal->can_raise);
        EXPECT_FALSE(v.preflop);
        const PushFoldHint& hint = *v.coach_hint;
        ASSERT_EQ(hint.in_range, c.jam) << hint.hand_pct << " against " << hint.threshold_pct;
        EXPECT_EQ(hint.headline, c.headline);
        EXPECT_EQ(hint.action, c.jam ? "Jam all-in" : "Check");
        // The coach plays what the box names.
        const Action jam = Action::bet(v.legal->max_raise_to);
        EXPECT_EQ(*v.recommended_action, c.jam ? jam : Action::check());
        const double x = std::min(std::abs(hint.hand_pct - hint.threshold_pct) / 100.0, 1.0);
        struct Press {
            Action action;
            bool named;
            double lost;
        };
        const Press presses[] = {
            {Action::fold(), false, 4.0 * x + 1.2},
            {Action::check(), !c.jam, 3.0 * x + 0.8},
            {jam, c.jam, 3.0 * x + 0.8},
        };
        for (const Press& p : presses) {
            SCOPED_TRACE(action_kind_category(p.action.kind));
            Tourney copy = t;
            ASSERT_FALSE(tourney_hero_action(copy, p.action));
            EXPECT_EQ(copy.pf_decisions, 1u);
            EXPECT_EQ(copy.pf_correct, p.named ? 1u : 0u);
            EXPECT_EQ(copy.leak_stats[0].decisions, 1u); // "Push/fold"
            EXPECT_EQ(copy.leak_stats[0].mistakes, p.named ? 0u : 1u);
            EXPECT_DOUBLE_EQ(copy.leak_stats[0].ev_lost_bb, p.named ? 0.0 : p.lost);
        }
    }
}

TEST(TourneyHeroAction, UnbetPostflopSpotIsCountedWithoutLoss) {
    Tourney t = table({6000, 6000, 6000}, 1, holes("AhKh", 3), testutil::parse_cards("Kd 7c 2s"));
    // The hero in the big blind (button 1, small blind 2): a limped pot checked to him.
    act(t, Action::fold()); // button
    act(t, Action::call()); // small blind completes
    ASSERT_FALSE(tourney_hero_action(t, Action::check()));
    ASSERT_EQ(t.game.street, Street::Flop);
    act(t, Action::check());
    ASSERT_TRUE(tourney_betting_advice(t));
    ASSERT_FALSE(tourney_hero_action(t, Action::check()));
    EXPECT_EQ(t.leak_stats[4], (LeakTally{0.0, 1, 0})); // "Postflop bet"
}

// ---- Leak table --------------------------------------------------------------------------------

TEST(TourneyLeakTable, OrderTotalsAndBiggestLeak) {
    Tourney t = utg_at_30bb("7h2d");
    TourneyLeakTable empty = tourney_leak_table(t);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_FALSE(empty.biggest_leak);
    EXPECT_DOUBLE_EQ(empty.accuracy, 0.0);
    EXPECT_EQ(empty.decisions, 0u);

    t.leak_stats[0] = {2.0, 4, 1};
    t.leak_stats[1] = {0.0, 3, 0}; // decisions without loss still make a row
    t.leak_stats[3] = {2.0, 2, 2}; // ties keep the category order
    t.leak_stats[4] = {3.5, 1, 1};
    const TourneyLeakTable table_ = tourney_leak_table(t);
    ASSERT_EQ(table_.rows.size(), 4u);
    EXPECT_EQ(table_.rows[0], (TourneyLeakRow{"Postflop bet", 1, 1, 3.5}));
    EXPECT_EQ(table_.rows[1].category, "Push/fold");
    EXPECT_EQ(table_.rows[2].category, "Postflop call/fold");
    EXPECT_EQ(table_.rows[3], (TourneyLeakRow{"Preflop open", 3, 0, 0.0}));
    EXPECT_EQ(table_.biggest_leak, "Postflop bet");
    EXPECT_EQ(table_.decisions, 10u);
    EXPECT_DOUBLE_EQ(table_.accuracy, 60.0);
    EXPECT_DOUBLE_EQ(table_.ev_lost_bb, 7.5);

    Tourney small = utg_at_30bb("7h2d");
    small.leak_stats[2] = {0.001, 5, 0};
    EXPECT_FALSE(tourney_leak_table(small).biggest_leak);
    small.leak_stats[2].ev_lost_bb = 0.0011;
    EXPECT_EQ(tourney_leak_table(small).biggest_leak, "Preflop defense");
}

} // namespace
