/*
 * Checks the push-or-fold advice in two layers. The first tests feed plain numbers to the position
 * weights, the open-jam weight and the width function, which turns a stack in big blinds and a
 * spot into the share of hands to play. The later ones build a nine-seat table with the hero in
 * seat 0, play actions up to his turn and read the finished hint. Expected widths are rebuilt from
 * push_fold_curve, so these tests pin the adjustments around the curve and not the curve's own
 * values. The hint tests fix the bubble factor through the tournament's memo, which has to be
 * filled before the hint is asked for.
 */
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/tourney.hpp"

#include "testutil/cards.hpp"
#include "testutil/tourneys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace poker;

namespace {

// One expected position weight. Past heads-up, the small blind has 1.0, the big blind 0.6 and the
// button 6/7, and each seat further back from the button loses 1/7. At nine seats with button 0,
// seat 8 has 5/7 and seat 3, six seats back, reaches 0.
struct WeightCase {
    std::size_t seat, button, seats;
    double weight;
};

// clang-format off
const WeightCase kWeights[] = {
    {0, 0, 0, 0.6}, {0, 0, 1, 0.6},               // no table to speak of
    {0, 0, 2, 1.0}, {1, 0, 2, 0.6}, {0, 1, 2, 0.6}, // heads-up: button, big blind
    {0, 0, 3, 6.0 / 7}, {1, 0, 3, 1.0}, {2, 0, 3, 0.6},
    {0, 0, 9, 6.0 / 7}, {1, 0, 9, 1.0}, {2, 0, 9, 0.6}, {3, 0, 9, 0.0}, {4, 0, 9, 1.0 / 7},
    {8, 0, 9, 5.0 / 7}, {5, 3, 9, 0.6}, {2, 3, 9, 5.0 / 7}, // seats before the button wrap
    {3, 0, 6, 3.0 / 7}, {5, 0, 6, 5.0 / 7},
    {0, 10, 9, 5.0 / 7}, // a button index past the table is taken modulo the seats
};
// clang-format on

} // namespace

TEST(PushFold, PositionWeights) {
    for (const WeightCase& c : kWeights)
        EXPECT_DOUBLE_EQ(position_weight(c.seat, c.button, c.seats), c.weight)
            << "seat " << c.seat << " button " << c.button << " of " << c.seats;
}

// The hero is in seat 0, so the button index alone sets his position. No value means he has no
// open jam, as in the big blind; that differs from 0.0 under the gun, where he may jam but with
// the lowest weight.
TEST(PushFold, OpenJamWeightOfTheHero) {
    struct Case {
        std::size_t button, seats;
        std::optional<double> weight;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, std::nullopt}, {0, 1, std::nullopt},
        {0, 2, 1.0}, {1, 2, std::nullopt},            // heads-up: only the button jams
        {0, 9, 6.0 / 7}, {8, 9, 1.0}, {7, 9, std::nullopt}, // button, small blind, big blind
        {6, 9, 0.0},                                  // under the gun: present, and zero
        {1, 3, std::nullopt}, {2, 3, 1.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::optional<double> w = open_jam_weight(c.button, c.seats);
        // Presence is compared first, as an assertion, because the value check below dereferences
        // both optionals.
        ASSERT_EQ(w.has_value(), c.weight.has_value()) << c.button << " of " << c.seats;
        if (w) {
            EXPECT_DOUBLE_EQ(*w, *c.weight) << c.button << " of " << c.seats;
        }
    }
}

TEST(PushFold, WidthBySpot) {
    const double kCurve8Button = push_fold_curve(8.0, 6.0 / 7);
    const double kCall8 = std::clamp(0.5 * kCurve8Button + 0.048, 0.04, 0.35);
    // An empty kind means that no width is expected, and the width column is then not read.
    struct Case {
        const char* name;
        double s;
        std::optional<double> hero_weight;
        bool facing, all_in;
        double raiser_weight;
        std::optional<PushFoldSpot> kind;
        double width;
    };
    const Case cases[] = {
        {"12.5 bb: no hint", 12.5, 1.0, false, false, 0.6, std::nullopt, 0},
        {"12.5 bb facing a jam", 12.5, 1.0, true, true, 0.6, std::nullopt, 0},
        {"exactly 12 bb", 12.0, 1.0, false, false, 0.6, PushFoldSpot::OpenJam,
         push_fold_curve(12.0, 1.0)},
        {"under the gun at nine seats", 7.0, 0.0, false, false, 0.6, PushFoldSpot::OpenJam,
         push_fold_curve(7.0, 0.0)},
        {"no open-jam weight, unopened", 7.0, std::nullopt, false, false, 0.6, std::nullopt, 0},
        {"no open-jam weight, facing a jam", 8.0, std::nullopt, true, true, 6.0 / 7,
         PushFoldSpot::CallJam, kCall8},
        {"button jams, 8 bb", 8.0, 0.0, true, true, 6.0 / 7, PushFoldSpot::CallJam, kCall8},
        {"button raises, not all-in", 8.0, 0.0, true, false, 6.0 / 7, PushFoldSpot::ReSteal,
         std::clamp((0.5 * 6.0 / 7 + 1.45) * kCall8, 0.05, 0.55)},
        // 12 bb adds nothing; below 1 bb the bonus stops at 11 x 0.012.
        {"12 bb facing a jam", 12.0, 0.0, true, true, 0.6, PushFoldSpot::CallJam,
         std::clamp(0.5 * push_fold_curve(12.0, 0.6), 0.04, 0.35)},
        {"half a big blind facing a jam", 0.5, 0.0, true, true, 1.0, PushFoldSpot::CallJam,
         std::clamp(0.5 * push_fold_curve(0.5, 1.0) + 0.132, 0.04, 0.35)},
    };
    for (const Case& c : cases) {
        // The hand share is passed as 0.0, the very top of the ranking, so in_range must hold for
        // any width and the cases test the width alone.
        const std::optional<PushFoldWidth> w =
            push_fold_width(c.s, c.hero_weight, 0.0, c.facing, c.raiser_weight, c.all_in);
        ASSERT_EQ(w.has_value(), c.kind.has_value()) << c.name;
        if (!w) continue;
        EXPECT_EQ(w->kind, *c.kind) << c.name;
        EXPECT_DOUBLE_EQ(w->width, c.width) << c.name;
        EXPECT_TRUE(w->in_range) << c.name;
    }
}

TEST(PushFold, WidthLimitsAndTheRangeEdge) {
    // Every call width lies in 0.04..0.35 and every re-steal width in 0.05..0.55.
    for (double s = 0.25; s <= 12.0; s += 0.25) {
        for (const double w : {0.0, 0.3, 0.6, 6.0 / 7, 1.0}) {
            // The hero has no open-jam weight here, which must not matter once he faces a raise;
            // the last argument alone turns a call into a re-steal.
            const auto call = push_fold_width(s, std::nullopt, 0.5, true, w, true);
            const auto resteal = push_fold_width(s, std::nullopt, 0.5, true, w, false);
            ASSERT_TRUE(call && resteal);
            EXPECT_GE(call->width, 0.04);
            EXPECT_LE(call->width, 0.35);
            EXPECT_GE(resteal->width, 0.05);
            EXPECT_LE(resteal->width, 0.55);
        }
    }
    // The hand at exactly the width is in; the next double above is out.
    const double width = push_fold_width(6.0, 1.0, 0.0, false, 0.6, false)->width;
    EXPECT_TRUE(push_fold_width(6.0, 1.0, width, false, 0.6, false)->in_range);
    EXPECT_FALSE(
        push_fold_width(6.0, 1.0, std::nextafter(width, 1.0), false, 0.6, false)->in_range);
}

// ---- The hint at the table -------------------------------------------------------------------

namespace {

using testutil::parse_hole;

// The hero holds `hero` and his bubble factor for the hand is fixed at `e`.
Tourney hint_spot(const std::vector<Chips>& stacks, std::size_t button, const char* hero, double e,
                  std::uint64_t level = 0) {
    // A named local, because its address is passed on as a list of one hand, which goes to the
    // hero's seat.
    const HoleCards hole = parse_hole(hero);
    Tourney t = testutil::tourney_spot(stacks, button, {&hole, 1}, {}, level);
    // With seat 0 already in the memo, the hint uses this value instead of working one out from
    // the stacks.
    t.bubble_factor_cache.seats = {e};
    return t;
}

// A failed assertion leaves only this helper, not the test that called it, so the table test
// checks afterwards that the turn has come to the hero.
void act(Tourney& t, const std::vector<Action>& actions) {
    for (const Action a : actions) ASSERT_FALSE(apply_action(t.game, a));
}

// Everyone else starts with 15000, far more than the hero. Seat 0 is his own, so as an argument it
// means that no second stack is set and other is ignored.
std::vector<Chips> stacks_with(Chips hero, std::size_t seat = 0, Chips other = 0) {
    std::vector<Chips> stacks(9, 15000);
    stacks[0] = hero;
    if (seat != 0) stacks[seat] = other;
    return stacks;
}

const std::vector<Action> kFoldsToTheButton(6, Action::fold()); // seats 2 to 7, button 8

} // namespace

// Follows the hint from raw width to threshold. Opening, re-stealing and big blind spots divide
// the width by the square root of the bubble factor, so 2.25 divides by 1.5. Calling a jam divides
// by 1 + (E - 1) x the share of the hero's stack at risk: with E at 2.0, a covering jam divides by
// 2.0 and a jam of 400 into his 800 by 1.5.
TEST(PushFoldHint, SpotsAtTheTable) {
    const double kCall8 = std::clamp(0.5 * push_fold_curve(8.0, 6.0 / 7) + 0.048, 0.04, 0.35);
    const double kResteal8 = std::clamp((0.5 * 6.0 / 7 + 1.45) * kCall8, 0.05, 0.55);
    // Here nash is the width before any adjustment and threshold the one the hand is judged by.
    // Both are fractions, while the hint reports percentages.
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        std::size_t button;
        std::vector<Action> actions;
        std::uint64_t level;
        double e;
        std::string headline;
        double nash, threshold;
    };
    std::vector<Action> button_jams = kFoldsToTheButton, button_short_jam = kFoldsToTheButton,
                        button_raises = kFoldsToTheButton;
    // Raises are given as the total bet. In their cases 2000 and 400 are the button's whole stack
    // and so all-in, while 250 out of 15000 is an ordinary raise.
    button_jams.push_back(Action::raise(2000));
    button_short_jam.push_back(Action::raise(400));
    button_raises.push_back(Action::raise(250));
    // With the button in seat 7 the hero is the big blind, and these eight actions run from seat 1
    // round to the small blind in seat 8. The limper under the gun on top of the small blind's
    // call cuts the threshold to 0.85 of the width; the small blind's call alone does not.
    std::vector<Action> limp_and_call(8, Action::fold());
    limp_and_call.front() = Action::call(); // under the gun limps, the small blind completes
    limp_and_call.back() = Action::call();
    std::vector<Action> sb_completes(8, Action::fold());
    sb_completes.back() = Action::call();

    // The headline rounds the stack but the width does not: 1176 chips show as 11.8bb and are
    // looked up at 11.76. At level index 1 the big blind is 150, so 1500 chips make 10bb, and 0.05
    // is added to the threshold only.
    const Case cases[] = {
        {"under the gun, exactly 12 bb",
         stacks_with(1200),
         6,
         {},
         0,
         1.0,
         "Jam or fold · 12bb",
         push_fold_curve(12, 0),
         push_fold_curve(12, 0)},
        {"a stack written with at most one decimal",
         stacks_with(1176),
         6,
         {},
         0,
         1.0,
         "Jam or fold · 11.8bb",
         push_fold_curve(11.76, 0),
         push_fold_curve(11.76, 0)},
        {"ante bonus from level 2",
         stacks_with(1500),
         6,
         {},
         1,
         1.0,
         "Jam or fold · 10bb",
         push_fold_curve(10, 0),
         push_fold_curve(10, 0) + 0.05},
        {"open jam shaded by the root of E",
         stacks_with(1150),
         6,
         {},
         0,
         2.25,
         "Jam or fold · 11.5bb",
         push_fold_curve(11.5, 0),
         push_fold_curve(11.5, 0) / 1.5},
        {"the button jams, 8 bb, covering", stacks_with(800, 8, 2000), 8, button_jams, 0, 2.0,
         "Call or fold · 8bb", kCall8, kCall8 / 2.0},
        {"the button jams half the hero's stack", stacks_with(800, 8, 400), 8, button_short_jam, 0,
         2.0, "Call or fold · 8bb", kCall8, kCall8 / 1.5},
        {"the button raises, not all-in", stacks_with(800), 8, button_raises, 0, 4.0,
         "Re-steal jam or fold · 8bb", kResteal8, kResteal8 / 2.0},
        {"big blind over a limp and a call", stacks_with(1000), 7, limp_and_call, 0, 1.0,
         "BB option · jam or check · 10bb", push_fold_curve(10, 0.85),
         0.85 * push_fold_curve(10, 0.85)},
        {"big blind, the small blind completes", stacks_with(1000), 7, sb_completes, 0, 1.44,
         "BB option · jam or check · 10bb", push_fold_curve(10, 0.85),
         push_fold_curve(10, 0.85) / 1.2},
    };
    for (const Case& c : cases) {
        // One strong and one weak hand per spot, each at a newly built table because the actions
        // change it. Whether a hand is in range is worked out from its percentile below and not
        // assumed.
        for (const char* hero : {"AhAc", "7h2c"}) {
            SCOPED_TRACE(std::string(c.name) + " with " + hero);
            Tourney t = hint_spot(c.stacks, c.button, hero, c.e, c.level);
            act(t, c.actions);
            ASSERT_EQ(t.game.to_act, 0u);
            const auto hint = push_fold_hint(t);
            ASSERT_TRUE(hint);
            const auto hole = parse_hole(hero);
            const double p = push_fold_hand_pct(hole[0], hole[1]);
            EXPECT_EQ(hint->headline, c.headline);
            EXPECT_DOUBLE_EQ(hint->nash_pct, c.nash * 100);
            EXPECT_DOUBLE_EQ(hint->threshold_pct, c.threshold * 100);
            EXPECT_DOUBLE_EQ(hint->hand_pct, p * 100);
            // The comparison uses the adjusted threshold, not nash, and a hand exactly on it
            // counts as in.
            EXPECT_EQ(hint->in_range, p <= c.threshold);
            EXPECT_EQ(hint->bubble_factor, c.e);
            // In the big blind option nobody has raised, so a hand outside the range checks for
            // free instead of folding.
            const bool bb_option = c.headline.starts_with("BB");
            if (!hint->in_range) {
                EXPECT_EQ(hint->action, bb_option ? "Check" : "Fold");
            } else {
                EXPECT_EQ(hint->action, bb_option                            ? "Jam all-in"
                                        : c.headline.starts_with("Call")     ? "Call the jam"
                                        : c.headline.starts_with("Re-steal") ? "Re-steal jam"
                                                                             : "Jam all-in");
            }
        }
    }
}

// The values sit on both sides of the band edges: 1.12 still reads as chip-EV, 1.13 as pressure,
// and an opening hint turns heavy above 1.5. The big blind note has no heavy band. Bands go by the
// exact factor, the text by one decimal, so 1.5 and 1.51 both print 1.5 under different opening
// notes.
TEST(PushFoldHint, NotesByBubbleFactor) {
    const struct {
        double e;
        const char* open_note;
        const char* bb_note;
    } cases[] = {
        {1.0, "Chip-EV spot — play the Nash range.",
         "Closing the BB cheaply — jam your value over the limp(s) for the dead money, else "
         "check."},
        {1.12, "Chip-EV spot — play the Nash range.",
         "Closing the BB cheaply — jam your value over the limp(s) for the dead money, else "
         "check."},
        {1.13, "ICM pressure (bubble factor 1.1) — shade tighter than chip-EV.",
         "ICM pressure (bubble factor 1.1) — jam tighter; otherwise take the free flop."},
        {1.5, "ICM pressure (bubble factor 1.5) — shade tighter than chip-EV.",
         "ICM pressure (bubble factor 1.5) — jam tighter; otherwise take the free flop."},
        {1.51, "Heavy ICM pressure (bubble factor 1.5) — survival > chips; tighten up.",
         "ICM pressure (bubble factor 1.5) — jam tighter; otherwise take the free flop."},
        {2.0, "Heavy ICM pressure (bubble factor 2.0) — survival > chips; tighten up.",
         "ICM pressure (bubble factor 2.0) — jam tighter; otherwise take the free flop."},
    };
    for (const auto& c : cases) {
        Tourney open = hint_spot(stacks_with(900), 6, "KhQh", c.e);
        EXPECT_EQ(push_fold_hint(open)->note, c.open_note) << c.e;
        Tourney bb = hint_spot(stacks_with(900), 7, "KhQh", c.e);
        // Seven folds and the small blind's call bring the turn to the hero in the big blind with
        // no raise to face.
        std::vector<Action> folds(8, Action::fold());
        folds.back() = Action::call();
        act(bb, folds);
        EXPECT_EQ(push_fold_hint(bb)->note, c.bb_note) << c.e;
    }
}

// Apart from the flop, each refusal starts from a hero with aces and changes one thing: the stack,
// the turn, the end of the tournament or the missing cards.
TEST(PushFoldHint, NoHintOutsideItsSpot) {
    Tourney deep = hint_spot(stacks_with(1250), 6, "AhAc", 1.0); // 12.5 bb
    EXPECT_FALSE(push_fold_hint(deep));
    Tourney waiting = hint_spot(stacks_with(900), 7, "AhAc", 1.0); // under the gun to act
    EXPECT_FALSE(push_fold_hint(waiting));
    Tourney over = hint_spot(stacks_with(900), 6, "AhAc", 1.0);
    over.over = true;
    EXPECT_FALSE(push_fold_hint(over));
    Tourney no_cards = hint_spot(stacks_with(900), 6, "AhAc", 1.0);
    no_cards.game.seats[0].hole.reset();
    EXPECT_FALSE(push_fold_hint(no_cards));
    // On the flop: the hero completes the small blind, the big blind checks.
    Tourney flop = hint_spot(stacks_with(900), 8, "AhAc", 1.0);
    // With the button in seat 8, seats 2 to 8 fold, then the hero calls from the small blind and
    // seat 1 checks.
    std::vector<Action> limp(7, Action::fold());
    limp.push_back(Action::call());
    limp.push_back(Action::check());
    act(flop, limp);
    ASSERT_EQ(flop.game.street, Street::Flop);
    // It is the hero's turn again, so the missing hint comes from the street and not from waiting.
    ASSERT_EQ(flop.game.to_act, 0u);
    EXPECT_FALSE(push_fold_hint(flop));
    // The hero's bubble factor is taken from the memo, filled from his stack at the deal.
    Tourney fresh = hint_spot(stacks_with(900), 6, "AhAc", 1.0);
    fresh.bubble_factor_cache.clear();
    // Keeps the counts consistent, nine at this table and seven elsewhere making 16.
    fresh.field.players_remaining = 16;
    fresh.field.players_elsewhere = 7;
    const auto hint = push_fold_hint(fresh);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->bubble_factor, compute_bubble_factor(fresh.field, 0, 900));
    // The hint also writes the factor it computed back to the memo, so asking for a hint changes
    // the tournament state.
    EXPECT_EQ(fresh.bubble_factor_cache.seats.at(0), hint->bubble_factor);
}
