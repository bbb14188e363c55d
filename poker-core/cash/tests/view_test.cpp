// The table view: seats and their cards, the hero-only panels, the defence math, the shaped
// betting advice, repeatability and the session's profit.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"

#include "coach_internal.hpp"

#include "testutil/cards.hpp"
#include "testutil/sessions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

// A lab hand with the hero in seat 0 on the button.
Session lab(std::vector<std::optional<HoleCards>> holes, std::string_view board,
            std::vector<Chips> stacks = {}) {
    // The default of 10000 chips a seat has to be filled in before the next line moves `holes`
    // away. The table gets one seat per stack, so a caller that passes stacks must pass as many as
    // there are hands.
    if (stacks.empty()) stacks.assign(holes.size(), 10000);
    LabDeal d{std::move(holes), parse_cards(board)};
    // `std::get` throws if `start_lab_hand` returns its other alternative, so a deal that was
    // refused stops the test here. The fixed seed makes every run start from the same session.
    return std::get<Session>(
        start_lab_hand(testutil::cash_table(stacks.size()), 0, 0, stacks, d, Rng::from_u64(21)));
}

// Applies one action for whichever seat is to act, so a test lists actions in table order and
// names no seats. A fatal assertion in a helper only leaves the helper: the calling test goes on,
// with the failure recorded.
void act(Session& s, Action a) {
    ASSERT_TRUE(s.game.to_act);
    ASSERT_FALSE(seat_action(s, *s.game.to_act, a));
}

// Heads-up flop, pot 600: the villain (seat 1) acts first.
Session heads_up_flop() {
    // Heads-up the button is the small blind: the hero acts first before the flop and last after
    // it. His raise to 300 and the call make the 600 pot that later bet fractions are measured
    // against.
    Session s = lab({parse_hole("Ah Qh"), parse_hole("Kc 9d")}, "Qd 7h 2c 5s 8d");
    act(s, Action::raise(300));
    act(s, Action::call());
    return s;
}

// Non-fatal checks throughout, so one run reports every panel that is wrongly present.
void expect_no_hero_panels(const GameView& v) {
    EXPECT_FALSE(v.hero_to_act);
    EXPECT_FALSE(v.legal);
    EXPECT_FALSE(v.recommended_action);
    EXPECT_FALSE(v.defence);
    EXPECT_FALSE(v.defence_exploit);
    EXPECT_FALSE(v.betting);
    EXPECT_FALSE(v.betting_exploit);
    EXPECT_FALSE(v.coach);
    EXPECT_FALSE(v.preflop_exploit);
    EXPECT_FALSE(v.preflop_steal);
}

TEST(GameViewTest, VillainToActShowsNoHeroPanel) {
    Session s = heads_up_flop();
    // A full read fills the villain's style and exploit fields checked below. It must not bring up
    // a hero panel while the villain is to act.
    s.read_levels[1] = ReadLevel::Full;
    const GameView v = build_game_view(s);
    ASSERT_EQ(v.to_act, 1u);
    expect_no_hero_panels(v);
    EXPECT_EQ(v.postflop_opponents, 1u);
    EXPECT_TRUE(v.hero_hand);
    EXPECT_EQ(v.total_pot, 600u);
    EXPECT_EQ(v.stage, Street::Flop);
    ASSERT_EQ(v.seats.size(), 2u);
    EXPECT_TRUE(v.seats[0].hole) << "the hero's own cards";
    // Even a full read leaves the cards hidden: reads uncover style, not holdings.
    EXPECT_FALSE(v.seats[1].hole);
    EXPECT_EQ(v.seats[1].style, std::string(style_name(s.profiles[1].style)));
    EXPECT_TRUE(v.seats[1].read_correct);
    EXPECT_TRUE(v.seats[1].coarse_style);
    EXPECT_TRUE(v.seats[1].exploit);
    // The optional must hold a value, and that value must be all defaults; an empty optional would
    // fail the comparison.
    EXPECT_EQ(v.seats[1].observed, ObservedStats{});
    EXPECT_FALSE(v.seats[0].style || v.seats[0].observed);
}

TEST(GameViewTest, UncontestedWinnerShownOnceComplete) {
    Session s =
        lab({parse_hole("Ah Qh"), parse_hole("Kc 9d"), parse_hole("7s 2d")}, "Qd 7h 2c 5s 8d");
    // Three-handed the button acts first before the flop, so the hero folds, seat 1 raises and
    // seat 2 folds, which leaves seat 1 the winner without a showdown.
    act(s, Action::fold());
    act(s, Action::raise(300));
    act(s, Action::fold());
    ASSERT_EQ(s.game.street, Street::Complete);
    const GameView v = build_game_view(s);
    EXPECT_TRUE(v.hand_complete);
    EXPECT_EQ(v.seats[1].hole, parse_hole("Kc 9d"));
    EXPECT_FALSE(v.seats[2].hole) << "a folded seat stays hidden";
    // The view uncovers the winner's cards although the hand record does not mark them as shown.
    // The two are separate, and neither may be derived from the other.
    EXPECT_FALSE(s.hand_records.back().shown[1]);
    expect_no_hero_panels(v);
}

// At hand end the pot is what was won: the uncalled part of the last bet went back to its
// seat and is neither in the pot nor drawn as that seat's bet.
TEST(GameViewTest, PotAtHandEndLeavesOutTheUncalledBet) {
    // `pot` is the final pot and `hero_street` what still counts as the hero's bet on the last
    // street. In RaiseFoldedTo the raise to 300 meets a 100 blind: 200 goes back, leaving a pot of
    // 200 and a hero bet of 100. In JamCalledForLess 10000 meets 2500: 7500 goes back and the pot
    // is 5000.
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        Action hero, villain; // the hero (button, small blind) acts first, heads-up
        Chips pot, hero_street;
        SeatStatus hero_status;
    };
    for (const Case& c : {
             Case{"RaiseFoldedTo",
                  {10000, 10000},
                  Action::raise(300),
                  Action::fold(),
                  200,
                  100,
                  SeatStatus::Active},
             Case{"JamFoldedTo",
                  {10000, 10000},
                  Action::raise(10000),
                  Action::fold(),
                  200,
                  100,
                  SeatStatus::Active},
             Case{"JamCalledForLess",
                  {10000, 2500},
                  Action::raise(10000),
                  Action::call(),
                  5000,
                  0,
                  SeatStatus::Active},
             Case{"RaiseCalled",
                  {10000, 10000},
                  Action::raise(300),
                  Action::call(),
                  600,
                  0,
                  SeatStatus::Active},
         }) {
        SCOPED_TRACE(c.name);
        Session s = lab({parse_hole("Ah Qh"), parse_hole("Kc 9d")}, "Qd 7h 2c 5s 8d", c.stacks);
        act(s, c.hero);
        act(s, c.villain);
        while (s.game.to_act) act(s, Action::check());
        ASSERT_EQ(s.game.street, Street::Complete);
        const GameView v = build_game_view(s);
        EXPECT_EQ(v.total_pot, c.pot);
        EXPECT_EQ(v.seats[0].committed_street, c.hero_street);
        // A jam puts in the whole stack, but the returned part gives the hero chips again, so he
        // ends Active in these cases.
        EXPECT_EQ(v.seats[0].status, c.hero_status);
        // The pots stay listed after the hand is over, and their sum must agree with `total_pot`.
        Chips paid = 0;
        for (const Pot& p : v.pots) paid += p.amount;
        EXPECT_EQ(paid, c.pot) << "the pots hold what was won";
    }
}

TEST(GameViewTest, DefenceMathCases) {
    // With a bet of b pots, the pot odds are b / (1 + 2b) and the defence frequency against k
    // players is 1 − (b / (1 + b))^(1/k). For b = 0.5 that gives 0.5 / 2 = 0.25, and 1 − 1/3 = 2/3
    // for one player.
    struct Case {
        double b;
        std::uint64_t k;
        double pot_odds, mdf, raise_x;
    };
    // The raise size is 1/b + 3 bets, capped at 6: half a pot gives 5 and twice the pot 3.5, while
    // b = 0.01 would give 103 and is cut to 6.
    const Case cases[] = {
        {0.5, 1, 0.25, 2.0 / 3.0, 5.0},
        {0.5, 2, 0.25, 1.0 - std::sqrt(1.0 / 3.0), 5.0},
        {0.5, 3, 0.25, 1.0 - std::cbrt(1.0 / 3.0), 5.0},
        {0.01, 1, 0.01 / 1.02, 1 / 1.01, 6.0},
        {2.0, 1, 0.4, 1.0 / 3.0, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        // The last two arguments are the chips to call and the pot before the bet; the implied
        // price worked out further down depends on them.
        const DefenceMath d = build_defence_math(c.b, c.k, 0.5, Outs{}, 0, 100, 200);
        EXPECT_DOUBLE_EQ(d.bet_frac, c.b);
        EXPECT_DOUBLE_EQ(d.pot_odds, c.pot_odds);
        EXPECT_DOUBLE_EQ(d.alpha, c.pot_odds);
        // A tolerance is used because the roots for two and three players need not round alike on
        // both sides.
        EXPECT_NEAR(d.mdf, c.mdf, 1e-12);
        EXPECT_DOUBLE_EQ(d.value_raise_to_x_bet, c.raise_x);
        EXPECT_DOUBLE_EQ(d.equity_margin, 0.5 - c.pot_odds);
    }
    // Eight outs at 30% against 35% pot odds: no call, a semi-bluff raise, an implied price.
    const double b = 0.35 / 0.3;
    // The bet of 350 into 300 is chosen so that the pot odds come to 350 / 1000 = 0.35.
    const DefenceMath draw = build_defence_math(b, 1, 0.30, Outs{5, 4}, 2, 350, 300);
    EXPECT_NEAR(draw.pot_odds, 0.35, 1e-12);
    EXPECT_FALSE(draw.should_continue);
    EXPECT_TRUE(draw.semi_bluff_raise);
    EXPECT_FALSE(draw.raise_for_value);
    // The extra chips that must be won later for the call to break even: 0.7 × 350 / 0.3 ≈ 816.67,
    // less the 650 already in the middle, leaves about 166.67.
    EXPECT_NEAR(draw.implied_break_even, 0.7 * 350 / 0.3 - 650, 1e-9);
    EXPECT_EQ(draw.draw_outs, 9u);
    EXPECT_EQ(draw.flush_outs, 5u);
    // Tainted outs are reported separately and not taken off: the draw still counts 5 + 4 = 9, and
    // stays a semi-bluff raise although 9 − 2 would be under eight.
    EXPECT_EQ(draw.tainted_outs, 2u);
    // Without the draw the same price needs 2.5 points more; the equity is cut to [0, 1].
    EXPECT_FALSE(build_defence_math(0.5, 1, 0.27, Outs{}, 0, 1, 1).should_continue);
    // The price is 0.25, so the line lies at 0.275: 0.27 falls short and 0.28 passes.
    EXPECT_TRUE(build_defence_math(0.5, 1, 0.28, Outs{}, 0, 1, 1).should_continue);
    const DefenceMath sure = build_defence_math(0.5, 1, 1.3, Outs{}, 0, 1, 1);
    EXPECT_EQ(sure.hero_equity, 1.0);
    EXPECT_TRUE(sure.raise_for_value);
    // With equity 1 the formula gives 0 − 2 = −2, which is floored at zero because no further
    // winnings are needed.
    EXPECT_EQ(sure.implied_break_even, 0.0);
}

TEST(GameViewTest, DefenceRaisesFromThreeQuartersOrWithEightOuts) {
    // A raise for value from 75% equity; below it, eight outs or more make it a semi-bluff raise
    // and need no margin over the price (pot odds 0.25 at half the pot), fewer need 2.5 points.
    struct Case {
        // Equities sit just to either side of a limit, so that a shifted limit or a swapped
        // comparison fails. At 0.75 with eight outs the value raise wins and the semi-bluff flag
        // stays off.
        double equity;
        std::uint32_t outs;
        bool value, semi_bluff, go_on;
    };
    const Case cases[] = {
        {0.7499, 0, false, false, true},  {0.75, 0, true, false, true},
        {0.7499, 7, false, false, true},  {0.7499, 8, false, true, true},
        {0.75, 8, true, false, true},     {0.2501, 8, false, true, true},
        {0.2501, 7, false, false, false}, {0.2749, 7, false, false, false},
        {0.2751, 7, false, false, true},
    };
    for (const Case& c : cases) {
        const DefenceMath d = build_defence_math(0.5, 1, c.equity, Outs{c.outs, 0}, 0, 100, 200);
        const std::string name = std::to_string(c.equity) + " " + std::to_string(c.outs);
        EXPECT_EQ(d.raise_for_value, c.value) << name;
        EXPECT_EQ(d.semi_bluff_raise, c.semi_bluff) << name;
        EXPECT_EQ(d.should_continue, c.go_on) << name;
    }
}

TEST(GameViewTest, BettingAdviceOutOfPositionAndWithAir) {
    BettingAdvice a;
    a.opponents = 3;
    a.value_threshold = value_threshold(3);
    // `in` is the advice before shaping and `out` after it. Against three opponents the margin out
    // of position is 0.06 + 0.03 = 0.09, so 0.08 over the threshold checks back and 0.10 bets.
    // With air, value and protection bets become checks whatever the equity, while the semi-bluff
    // stands.
    struct Case {
        Recommendation in;
        double equity;
        bool in_position, air;
        Recommendation out;
    };
    const Case cases[] = {
        {Recommendation::ValueBet, a.value_threshold + 0.08, false, false,
         Recommendation::CheckBack},
        {Recommendation::ValueBet, a.value_threshold + 0.10, false, false,
         Recommendation::ValueBet},
        {Recommendation::ValueBet, a.value_threshold + 0.08, true, false, Recommendation::ValueBet},
        {Recommendation::ThinValue, 0.9, false, false, Recommendation::CheckBack},
        {Recommendation::ThinValue, 0.9, true, false, Recommendation::ThinValue},
        {Recommendation::ProtectionBet, 0.9, true, true, Recommendation::CheckBack},
        {Recommendation::ValueBet, 0.99, true, true, Recommendation::CheckBack},
        {Recommendation::SemiBluffBet, 0.3, false, true, Recommendation::SemiBluffBet},
    };
    for (const Case& c : cases) {
        // Shaping rewrites the advice in place, so each case starts from a fresh copy.
        BettingAdvice b = a;
        b.recommend = c.in;
        b.hero_equity = c.equity;
        shape_betting_advice(b, c.in_position, c.air);
        EXPECT_EQ(b.recommend, c.out) << recommendation_name(c.in) << " at " << c.equity;
    }
    // Out of position a value bet needs 0.06 over the threshold, 0.03 more per opponent past
    // two: half a point short of it checks back, half a point past it bets.
    for (const std::uint64_t m : {2u, 3u, 4u}) {
        const double edge = value_threshold(m) + 0.06 + 0.03 * (static_cast<double>(m) - 2.0);
        // Half a point on either side keeps the result clear of floating-point rounding at the
        // edge itself.
        for (const double off : {-0.005, 0.005}) {
            BettingAdvice b;
            b.opponents = m;
            b.value_threshold = value_threshold(m);
            b.recommend = Recommendation::ValueBet;
            b.hero_equity = edge + off;
            shape_betting_advice(b, false, false);
            EXPECT_EQ(b.recommend, off < 0 ? Recommendation::CheckBack : Recommendation::ValueBet)
                << m << " opponents at " << b.hero_equity;
        }
    }
    // Heads-up an out-of-position value bet stands.
    BettingAdvice heads_up = a;
    // One opponent is the exception: the extra margin starts at two, where it is 0.06.
    heads_up.opponents = 1;
    heads_up.recommend = Recommendation::ValueBet;
    heads_up.hero_equity = 0.6;
    shape_betting_advice(heads_up, false, false);
    EXPECT_EQ(heads_up.recommend, Recommendation::ValueBet);
}

TEST(GameViewTest, FacingABetEstimatesFromTheSpotSeed) {
    Session s = heads_up_flop();
    act(s, Action::bet(300));
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.hero_to_act);
    ASSERT_TRUE(v.defence);
    EXPECT_FALSE(v.betting);
    // 300 into 600: b = 0.5 on the unraked rest.
    EXPECT_DOUBLE_EQ(v.defence->bet_frac, 0.5);
    // Seed, ranges and the 2000 must match what the view uses, since the equity is then compared
    // exactly. A change to any of them in the view, or an extra random draw before the estimate,
    // breaks this test.
    Rng rng = Rng::from_u64(1 * 2654435761u + 3 + 300);
    const auto ranges = villain_ranges_facing(s, 1, 0.5);
    const double e = equity_vs_ranges(*s.game.seats[0].hole, s.game.board, ranges, 2000, rng);
    EXPECT_EQ(v.defence->hero_equity, std::clamp(e, 0.0, 1.0));
    ASSERT_TRUE(v.legal);
    EXPECT_EQ(v.legal->call_amount, 300u);
    ASSERT_TRUE(v.recommended_action);
    EXPECT_FALSE(v.defence_exploit) << "no read on the bettor";
    // The same view twice, the same numbers.
    const GameView again = build_game_view(s);
    EXPECT_EQ(again.defence, v.defence);
    EXPECT_EQ(again.recommended_action, v.recommended_action);
    // A coarse read on the bettor is enough for the adjusted defence panel to appear.
    s.read_levels[1] = ReadLevel::Coarse;
    EXPECT_TRUE(build_game_view(s).defence_exploit);
}

TEST(GameViewTest, DrawFacingAPotBetIsRecommendedASizedRaise) {
    Session s = lab({parse_hole("9h 8h"), parse_hole("Kc 9d")}, "Ah 5h 2c Ks 3d");
    act(s, Action::raise(300));
    act(s, Action::call());
    act(s, Action::bet(600)); // a pot-sized bet: raise to 1/1 + 3 = 4 bets
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.defence);
    // The hero holds two hearts and the flop shows two more, so 13 − 4 = 9 hearts remain.
    EXPECT_EQ(v.defence->draw_outs, 9u);
    EXPECT_TRUE(v.defence->semi_bluff_raise);
    EXPECT_DOUBLE_EQ(v.defence->value_raise_to_x_bet, 4.0);
    // The action carries the total to raise to, not the amount added: 4 × 600 = 2400.
    EXPECT_EQ(v.recommended_action, Action::raise(2400));
}

TEST(GameViewTest, SuggestedRaiseGoesAllInOverASmallStub) {
    // The draw above raises a pot-sized flop bet to 2400; called, the pot would be 1200 + 2400 +
    // 1800 = 5400, so a stub of up to 810 chips (15 %) goes all-in.
    struct Case {
        Chips stub;
        bool allin;
    };
    for (const Case c : {Case{0, true}, Case{270, true}, Case{540, true}, Case{810, true},
                         Case{811, false}, Case{1080, false}}) {
        // The stack covers the 300 paid before the flop, the suggested raise to 2400, and the stub
        // left behind. On the flop the largest raise is therefore to 2400 + stub.
        const Chips stack = 300 + 2400 + c.stub;
        Session s =
            lab({parse_hole("9h 8h"), parse_hole("Kc 9d")}, "Ah 5h 2c Ks 3d", {stack, 10000});
        act(s, Action::raise(300));
        act(s, Action::call());
        act(s, Action::bet(600));
        const GameView v = build_game_view(s);
        ASSERT_TRUE(v.legal);
        ASSERT_EQ(v.legal->max_raise_to, 2400 + c.stub);
        EXPECT_EQ(v.recommended_action, Action::raise(c.allin ? v.legal->max_raise_to : 2400))
            << "stub " << c.stub;
    }
}

TEST(GameViewTest, AllInRuleOnBetsAndRaises) {
    // Heads-up flop, 600 in the pot, the villain's 300 bet faced (total 900): a raise to x is
    // called for 900 + x + (x − 300).
    Session s = heads_up_flop();
    act(s, Action::bet(300));
    const Game& g = s.game;
    // A local copy, so the limit can be moved freely while the game itself stays at the same spot.
    LegalActions legal = *legal_actions(g);
    legal.max_raise_to = 1500; // as if the hero had 1500 behind
    struct Case {
        Action in, out;
    };
    // clang-format off
    const Case cases[] = {
        {Action::raise(1200), Action::raise(1500)}, // 300 of 3000: 10 %
        {Action::raise(1000), Action::raise(1000)}, // 500 of 2600: 19 %
        {Action::raise(1500), Action::raise(1500)},
        {Action::call(),      Action::call()},
        {Action::fold(),      Action::fold()},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(with_allin_rule(c.in, g, 0, legal), c.out);
    // 15 % exactly: 20 × stub = 3 × pot. A raise to 1110 is called for 2820: 423 chips.
    legal.max_raise_to = 1110 + 423;
    // The limit is inclusive: 20 × 423 = 8460 = 3 × 2820. One chip more gives 8480, and the raise
    // below keeps its size.
    EXPECT_EQ(with_allin_rule(Action::raise(1110), g, 0, legal), Action::raise(1533));
    legal.max_raise_to = 1110 + 424;
    EXPECT_EQ(with_allin_rule(Action::raise(1110), g, 0, legal), Action::raise(1110));
}

TEST(GameViewTest, OpeningTheBettingInPosition) {
    Session s = heads_up_flop();
    act(s, Action::check());
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.hero_to_act);
    EXPECT_FALSE(v.defence);
    ASSERT_TRUE(v.betting);
    Rng rng = Rng::from_u64(1 * 2246822519u + 3);
    // With no bet to face there is no bettor to name and the bet fraction is zero; the seed
    // likewise differs from the one used against a bet.
    const auto ranges = villain_ranges_facing(s, std::nullopt, 0.0);
    const double e = equity_vs_ranges(*s.game.seats[0].hole, s.game.board, ranges, 2000, rng);
    EXPECT_DOUBLE_EQ(v.betting->hero_equity, std::clamp(e, 0.0, 1.0));
    ASSERT_TRUE(v.recommended_action);
    const Action a = *v.recommended_action;
    EXPECT_TRUE(a.kind == ActionKind::Check || a.kind == ActionKind::Bet);
    if (a.kind == ActionKind::Bet) {
        EXPECT_GE(a.to, v.legal->min_raise_to);
        EXPECT_LE(a.to, v.legal->max_raise_to);
    }
}

TEST(GameViewTest, PreflopRecommendationIsARowOfTheAdvice) {
    // The hero is on the button and three-handed acts first, so the advice is there without any
    // action played.
    Session s = lab({parse_hole("Ah Ad"), parse_hole("Kc 9d"), parse_hole("7s 2d")}, "");
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.coach);
    ASSERT_TRUE(v.recommended_action);
    // Each row's label is turned into an action under the current limits, with 100 as the big
    // blind, and the recommendation must equal at least one of them.
    bool found = false;
    for (const auto& row : v.coach->actions)
        found = found || action_text(row.label, *v.legal, 100) == *v.recommended_action;
    EXPECT_TRUE(found);
    EXPECT_EQ(build_game_view(s).recommended_action, v.recommended_action);
    EXPECT_EQ(v.postflop_opponents, 0u);
    EXPECT_FALSE(v.hero_hand);
}

TEST(GameViewTest, StealNoteAgainstAReadBlind) {
    Session s = lab({parse_hole("Ah Ad"), parse_hole("Kc 9d"), parse_hole("7s 2d")}, "");
    EXPECT_FALSE(build_game_view(s).preflop_steal);
    // The read alone switches the note on: the cards and the action are the same as in the view
    // above.
    s.read_levels[1] = ReadLevel::Full; // the small blind
    const GameView v = build_game_view(s);
    ASSERT_TRUE(v.preflop_steal);
    EXPECT_EQ(v.preflop_steal, preflop_steal_exploit(*seat_exploit(s, 1)));
    EXPECT_FALSE(v.preflop_exploit);
}

TEST(GameViewTest, SeatWithoutProfileStopsTheView) {
    Session s = heads_up_flop();
    // Leaves one profile for two seats. The view has to throw instead of reading past the end.
    s.profiles.pop_back();
    EXPECT_THROW(build_game_view(s), std::invalid_argument);
}

TEST(GameViewTest, ProfitBetweenHandsMatchesTheRecordedResults) {
    Session s = new_session(testutil::cash_table(6), 2, Difficulty::Medium, Rng::from_u64(8));
    // The hero's choices come from their own generator, so making them draws nothing from the
    // session's.
    Rng choice = Rng::from_u64(77);
    for (int hand = 0; hand < 40; ++hand) {
        // The guard bounds the steps of a hand, so one that never completes cannot hang the test.
        for (int guard = 0; guard < 500 && s.game.street != Street::Complete; ++guard) {
            // A true result means a bot has acted; otherwise it is the hero's turn and the code
            // below chooses for him.
            if (bot_step(s)) continue;
            const LegalActions legal = *legal_actions(s.game);
            // The hero checks when he can, else folds one time in three and calls otherwise. He
            // never raises, and a random number is drawn only when he faces a bet.
            const Action a = legal.can_check                 ? Action::check()
                             : uniform_below(choice, 3) == 0 ? Action::fold()
                                                             : Action::call();
            ASSERT_FALSE(coach_hero_action(s, a));
            const GameView during = build_game_view(s);
            const Seat& hero = s.game.seats[2];
            // Chips committed in a running hand still count as the hero's, so a 10000 buy-in with
            // 9700 behind and 300 in the pot shows a profit of 0. Once the hand is complete the
            // stack is settled, and adding them would count them twice.
            const Chips held = hero.stack + (during.hand_complete ? 0 : hero.committed_total);
            EXPECT_EQ(during.session_pnl,
                      static_cast<std::int64_t>(held) - static_cast<std::int64_t>(s.hero_buyin));
        }
        const GameView v = build_game_view(s);
        // The recorded net result is compared only while the buy-in stands at 10000.
        if (s.hero_buyin == 10000) {
            EXPECT_EQ(v.session_pnl, s.stats.net_result_chips);
        }
        // Comes last because the checks above need the finished hand.
        next_session_hand(s);
    }
}

} // namespace
} // namespace poker
