/*
 * Checks the preflop jam-or-fold arithmetic: how a seat's distance from the button becomes a
 * weight, and how that weight and the stack depth become a range width. Tables of cases feed the
 * pure functions directly, with no tournament or random draws. Expected widths are built from
 * push_fold_curve itself, so these tests pin the formulas around the curve and not the curve's own
 * values.
 */
#include "poker/preflop.hpp"
#include "poker/tournament.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace poker;

namespace {

// The weight follows d = (seat - button) mod seats. Seat 2 with the button at 3 of 9 gives d = 8,
// one seat before the button, hence 5/7; seat 5 gives d = 2, the big blind, hence 0.6.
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

// The hero is seat 0, so only the button moves. Button 8 of 9 puts him at d = 1, the small blind;
// button 7 at d = 2, the big blind, who has no open jam. An absent weight differs from 0.0, which
// still allows a jam.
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
        // Fatal on a mismatch, because the comparison below reads both optionals after testing
        // only one.
        ASSERT_EQ(w.has_value(), c.weight.has_value()) << c.button << " of " << c.seats;
        if (w) {
            EXPECT_DOUBLE_EQ(*w, *c.weight) << c.button << " of " << c.seats;
        }
    }
}

TEST(PushFold, WidthBySpot) {
    const double kCurve8Button = push_fold_curve(8.0, 6.0 / 7);
    // A call takes half the raiser's curve plus 0.012 for each big blind under 12: at 8 bb that is
    // 4 x 0.012 = 0.048. The sum is then clamped to the call limits.
    const double kCall8 = std::clamp(0.5 * kCurve8Button + 0.048, 0.04, 0.35);
    struct Case {
        const char* name;
        double s;
        std::optional<double> hero_weight;
        bool facing, all_in;
        double raiser_weight;
        std::optional<PushFoldSpot> kind;
        double width;
    };
    // Facing a raise, the raiser's weight sets the width and the hero's is ignored: the two 8 bb
    // jam rows expect the same kCall8 with no hero weight and with 0.0. A raise that is not all-in
    // scales that call width, here by 0.5 x 6/7 + 1.45, about 1.88.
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
        // A hand percentile of 0.0 is the strongest possible, so it lies inside any width and
        // in_range must be true in every row with a hint.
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
        // Steps of 0.25 are exact in binary, so the sweep really reaches 12.0, the last depth that
        // gets a width.
        for (const double w : {0.0, 0.3, 0.6, 6.0 / 7, 1.0}) {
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
    // The hand percentile does not affect the width, so the width found with 0.0 can be fed back
    // as the hand. Stepping towards 1.0 moves up only while that width is below 1.
    EXPECT_TRUE(push_fold_width(6.0, 1.0, width, false, 0.6, false)->in_range);
    EXPECT_FALSE(
        push_fold_width(6.0, 1.0, std::nextafter(width, 1.0), false, 0.6, false)->in_range);
}
