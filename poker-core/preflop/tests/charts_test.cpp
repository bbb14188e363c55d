/*
 * Pins the preflop lookups to fixed numbers, from opening and iso-raising to big blind defence and
 * push/fold shares. Most tests run a table of cases through one path: hc turns a printed name into
 * a HandClass, the lookup runs, and the comparison streams the case so that a failure names its
 * row. Frequencies read straight from a chart are compared exactly, while computed ones get a
 * floating-point tolerance. The iso-raise tests derive expectations from opener_range_freq, so an
 * edit to that chart moves them too; OpenerChart holds its absolute numbers. The tests share no
 * mutable state and need no order.
 */
#include "poker/preflop/charts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>

using namespace poker;

namespace {

HandClass hc(std::string_view name) {
    return hand_class_from_name(name);
}

// Lists the classes that IsoRaise expects to keep their full column 0 frequency at negative
// positions. Matching is on the text from hand_class_name, so suitedness counts: AQs is in the set
// and AQo is not.
bool is_premium(HandClass c) {
    const std::string n = hand_class_name(c);
    return n == "TT" || n == "JJ" || n == "QQ" || n == "KK" || n == "AA" || n == "AKs" ||
           n == "AKo" || n == "AQs";
}

} // namespace

// One row per class: the open frequency with 0 to 9 players behind. Column changes fall
// between 2|3, 3|4, 4|5, 6|7 and 7|8 players behind.
TEST(OpenChart, ColumnBoundaries) {
    struct Case {
        const char* name;
        std::array<double, 10> freq; // players behind 0..9
    };
    // Column 0 is 0 even for AA, because with nobody left behind there is no open to make. The .5
    // entries for 22 show that a cell can be a mixed frequency and not just on or off.
    const Case cases[] = {
        {"AA", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   {"33", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"22", {0, 1, 1, 1, 1, 1, 1, 1, .5, .5}}, {"42s", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"43s", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},  {"32s", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"98o", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},  {"87o", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"T9o", {0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},  {"54s", {0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"65s", {0, 1, 1, 1, 1, 0, 0, 0, 0, 0}},  {"76s", {0, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
        {"87s", {0, 1, 1, 1, 1, 1, 1, 1, 0, 0}},  {"K9s", {0, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {"A5s", {0, 1, 1, 1, 1, 1, 1, 0, 0, 0}},  {"A4s", {0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"ATo", {0, 1, 1, 1, 1, 1, 1, 1, 0, 0}},  {"AJo", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"KTo", {0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},  {"KJo", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"QJo", {0, 1, 1, 1, 1, 1, 1, 0, 0, 0}},  {"Q9o", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"K2s", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},  {"Q4s", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"72o", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {"K7o", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& t : cases)
        for (std::uint32_t behind = 0; behind < 10; ++behind)
            EXPECT_EQ(open_chart_freq(hc(t.name), behind), t.freq[behind])
                << t.name << " behind=" << behind;
    // A count far past the table must land in the last column, where 22 opens half the time, and
    // not read out of bounds.
    EXPECT_EQ(open_chart_freq(hc("22"), 100), 0.5);
}

TEST(OpenerChart, ColumnsTightestToWidest) {
    struct Case {
        const char* name;
        std::array<double, 6> freq; // columns 0..5
    };
    const Case cases[] = {
        {"44", {.5, .5, 1, 1, 1, 1}}, {"55", {1, 1, 1, 1, 1, 1}},  {"33", {0, 0, .5, 1, 1, 1}},
        {"22", {0, 0, 0, .5, 1, 1}},  {"43s", {0, 0, 0, 0, 0, 1}}, {"54s", {0, 0, 0, 0, 1, 1}},
        {"76s", {0, 0, 0, 1, 1, 1}},  {"75s", {0, 0, 0, 0, 0, 0}}, {"86s", {0, 0, 0, 0, 1, 1}},
        {"JTo", {0, 0, 0, 0, 1, 1}},  {"T9o", {0, 0, 0, 0, 0, 1}}, {"A2s", {0, 0, 0, 1, 1, 1}},
        {"ATs", {0, 1, 1, 1, 1, 1}},  {"AJs", {1, 1, 1, 1, 1, 1}}, {"KQo", {1, 1, 1, 1, 1, 1}},
        {"KJo", {0, 0, 1, 1, 1, 1}},  {"K9o", {0, 0, 0, 0, 0, 1}}, {"A9o", {0, 0, 0, 0, 1, 1}},
        {"QTo", {0, 0, 0, 0, 0, 1}},  {"K4s", {0, 0, 0, 0, 1, 1}}, {"T9s", {0, 1, 1, 1, 1, 1}},
        {"72o", {0, 0, 0, 0, 0, 0}},  {"32s", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& t : cases) {
        for (std::uint32_t col = 0; col < 6; ++col)
            EXPECT_EQ(opener_range_freq(hc(t.name), col), t.freq[col]) << t.name << " col=" << col;
        // Column indexes above 5 clamp to the widest column, so 9 must give the same answer as 5.
        EXPECT_EQ(opener_range_freq(hc(t.name), 9), t.freq[5]) << t.name;
    }
}

// One class from each row of the tables (the last listed), plus classes in no row.
TEST(ResponseTables, FacingOpenAndFacing3Bet) {
    using Lookup = RaiseCall (*)(HandClass, bool);
    // Each RaiseCall holds the raise share first and the call share second. What they leave is
    // neither: JJ facing an open out of position has 0.40 + 0.45, so 0.15 remains.
    struct Case {
        Lookup table;
        const char* name;
        RaiseCall oop, ip;
    };
    // Both lookups share one signature, so a single case table can drive either through a function
    // pointer.
    const Lookup open = facing_open_freqs, three_bet = facing_3bet_freqs;
    const Case cases[] = {
        {open, "AQs", {0.92, 0.08}, {0.92, 0.08}},
        {open, "JJ", {0.40, 0.45}, {0.55, 0.40}},
        {open, "ATs", {0.18, 0.45}, {0.30, 0.55}},
        {open, "AQo", {0.15, 0.35}, {0.30, 0.45}},
        {open, "99", {0.08, 0.45}, {0.10, 0.70}},
        {open, "22", {0.08, 0.45}, {0.10, 0.70}},
        {open, "A2s", {0.30, 0.05}, {0.45, 0.10}},
        {open, "KJs", {0.06, 0.30}, {0.12, 0.62}},
        {open, "A9s", {0.05, 0.15}, {0.10, 0.45}},
        {open, "T9s", {0, 0.10}, {0.10, 0.45}},
        {open, "QTs", {0, 0.05}, {0.04, 0.30}},
        {open, "KTs", {0, 0.10}, {0.06, 0.40}},
        {open, "KQo", {0, 0.18}, {0.06, 0.45}},
        {open, "AJo", {0, 0}, {0, 0.18}},
        {open, "72o", {0, 0}, {0, 0}},
        {open, "K8s", {0, 0}, {0, 0}},
        {open, "43s", {0, 0}, {0, 0}},
        {open, "A9o", {0, 0}, {0, 0}},
        {three_bet, "AKs", {0.92, 0.08}, {0.92, 0.08}},
        {three_bet, "AKo", {0.55, 0.45}, {0.55, 0.45}},
        {three_bet, "KQs", {0.25, 0.70}, {0.25, 0.70}},
        {three_bet, "ATs", {0.10, 0.25}, {0.10, 0.60}},
        {three_bet, "KJs", {0, 0.10}, {0, 0.40}},
        {three_bet, "AQo", {0, 0.10}, {0, 0.40}},
        {three_bet, "88", {0, 0}, {0, 0.20}},
        {three_bet, "66", {0, 0}, {0, 0}},
        {three_bet, "AJo", {0, 0}, {0, 0}},
    };
    // The bool argument selects position: false must give the oop pair and true the ip pair.
    // Running both for each class catches a swapped flag wherever the two pairs differ.
    for (const Case& t : cases) {
        EXPECT_EQ(t.table(hc(t.name), false), t.oop) << t.name;
        EXPECT_EQ(t.table(hc(t.name), true), t.ip) << t.name;
    }
}

// Sweeps every hand class, since the position argument is continuous and its rules apply to the
// whole chart. Below 0 there is no tighter column to blend with, so column 0 itself is scaled
// down, except for premium classes.
TEST(IsoRaise, TightEndAndInterpolation) {
    for (HandClass c : all_hand_classes()) {
        const std::string name = hand_class_name(c);
        const double col0 = opener_range_freq(c, 0);
        // Just below zero the frequency must still equal column 0 exactly, so the reduction may
        // not start right at the boundary.
        EXPECT_EQ(iso_raise_freq(c, -0.001), col0) << name;
        EXPECT_EQ(iso_raise_freq(c, 0.0), col0) << name;
        EXPECT_EQ(iso_raise_freq(c, -1.5), is_premium(c) ? col0 : 0.0) << name;
        // Halfway down, other classes keep half of column 0: 44 goes from 0.5 to 0.25, and by -1.5
        // it is 0.
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, -0.75), is_premium(c) ? col0 : col0 * 0.5) << name;
        // A fractional position blends its two neighbouring columns by distance. For 33 at 2.5
        // that is 0.5 * 0.5 + 0.5 * 1 = 0.75.
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 2.5),
                         0.5 * opener_range_freq(c, 2) + 0.5 * opener_range_freq(c, 3))
            << name;
        // The weights are uneven here, so swapped neighbours would show: T9o has 0 in column 4 and
        // 1 in column 5, giving 0.25 and not 0.75.
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 4.25),
                         0.75 * opener_range_freq(c, 4) + 0.25 * opener_range_freq(c, 5))
            << name;
    }
    // NaN compares false with every bound, so range checks alone would let it through; it has to
    // be rejected explicitly, even for a premium hand.
    EXPECT_THROW(iso_raise_freq(hc("AA"), std::nan("")), std::invalid_argument);
}

TEST(IsoRaise, WideEndBonusForSpeculativeHands) {
    struct Case {
        const char* name;
        double at5, at6, at7, at9;
    };
    // The growth is linear between 5 and 7, so position 6 gives 0.25 + 0.75 * 0.5 = 0.625, and
    // from 7 on it stays at 1.
    const Case cases[] = {
        // Speculative and outside the widest column: 0.25 growing to 1.0 at x = 7.
        {"75s", 0.25, 0.625, 1, 1}, // suited one-gapper, high 7
        {"A8o", 0.25, 0.625, 1, 1}, // offsuit ace
        {"Q8o", 0.25, 0.625, 1, 1}, // offsuit Q-high, low 8
        {"K5o", 0.25, 0.625, 1, 1}, // offsuit K-high, low 4 or more
        // Not speculative.
        {"K3o", 0, 0, 0, 0},
        {"J6s", 0, 0, 0, 0}, // gap 5, low below 7
        {"53s", 0, 0, 0, 0}, // one-gapper below 7-high
        {"J8o", 0, 0, 0, 0},
        {"64s", 0, 0, 0, 0}, // high rank below 7
        {"72o", 0, 0, 0, 0},
        {"A2s", 1, 1, 1, 1}, // already in the widest column
        {"22", 1, 1, 1, 1},
    };
    for (const Case& t : cases) {
        const HandClass c = hc(t.name);
        const double base = opener_range_freq(c, 5);
        // A class already at full frequency in column 5 gets no bonus and keeps its base, so the
        // listed numbers only decide the rows below that.
        auto expected = [&](double v) { return base >= 0.999 ? base : v; };
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 5), expected(t.at5)) << t.name;
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 6), expected(t.at6)) << t.name;
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 7), expected(t.at7)) << t.name;
        EXPECT_DOUBLE_EQ(iso_raise_freq(c, 9), expected(t.at9)) << t.name;
    }
}

TEST(BigBlindDefence, PriceAndHandShape) {
    struct Case {
        const char* name;
        double open;
        bool multiway;
        RaiseCall expected;
    };
    // The price factor falls from 1 at an open of 2 to 0 at 3.6, so 2.8 gives (3.6 - 2.8) / 1.6 =
    // 0.5. Medium hands call 0.45 * (1 + factor), which is 0.675 there; weak hands reach 0.08 at
    // full factor and 0 at none; strong hands call 0.88 of what the raise leaves, whatever the
    // price.
    const Case cases[] = {
        {"84s", 2.0, false, {0, 0.9}},     // medium, full price factor
        {"84s", 4.0, false, {0, 0.45}},    // medium, no price factor
        {"84s", 3.6, false, {0, 0.45}},    //
        {"84s", 2.0, true, {0, 0.72}},     // multiway: factor 0.6
        {"84s", 2.8, false, {0, 0.675}},   // factor 0.5
        {"84s", 1.0, false, {0, 0.9}},     // opens below 2 count as 2
        {"72o", 2.0, false, {0, 0.08}},    // weak
        {"72o", 3.6, false, {0, 0}},       //
        {"98o", 2.0, false, {0, 0.88}},    // strong: offsuit connector, low 8
        {"87o", 2.0, false, {0, 0.9}},     // medium: offsuit connector, low 7
        {"54o", 2.0, false, {0, 0.9}},     //
        {"43o", 2.0, false, {0, 0.08}},    // weak
        {"86o", 2.0, false, {0, 0.9}},     // medium: one-gapper, low 6
        {"75o", 2.0, false, {0, 0.08}},    // weak
        {"J9o", 2.0, false, {0, 0.9}},     //
        {"Q9o", 2.0, false, {0, 0.88}},    // strong: Q-high, low 9
        {"K8o", 2.0, false, {0, 0.9}},     // medium: K-high, low 6..8
        {"Q6o", 2.0, false, {0, 0.9}},     //
        {"K5o", 2.0, false, {0, 0.08}},    //
        {"A2o", 3.6, false, {0, 0.88}},    // strong: offsuit ace
        {"92s", 3.6, false, {0, 0.88}},    // strong: suited, high 9
        {"32s", 3.6, false, {0, 0.88}},    // strong: suited, gap 1
        {"TT", 3.0, false, {0.55, 0.396}}, // 0.88 of the share left after the 3-bet
        {"AA", 3.0, true, {0.92, 0.0704}},
    };
    for (const Case& t : cases) {
        const RaiseCall r = bb_defense_freq(hc(t.name), t.open, t.multiway);
        EXPECT_DOUBLE_EQ(r.raise, t.expected.raise) << t.name << " open=" << t.open;
        // The call share is a product of several factors, so it gets an absolute tolerance; TT,
        // for example, is 0.88 * (1 - 0.55) = 0.396.
        EXPECT_NEAR(r.call, t.expected.call, 1e-12) << t.name << " open=" << t.open;
    }
}

TEST(PushFoldCurve, KnotsInterpolationAndClamps) {
    struct Case {
        double stack, weight, share;
    };
    // Stacks below 2 act as 2 and those above 15 as 15, while weight is held to 0..1. Weight moves
    // the share from its low to its high value along a power of 2.2, so at stack 15 a weight of
    // 0.5 adds only about 0.072 to 0.09, well under half of the 0.33 gap.
    const Case cases[] = {
        {8, 1, 0.66},
        {8, 0, 0.16},
        {3, 0, 0.435},
        {2, 0, 0.55},
        {1, 0, 0.55},
        {-4, 1, 0.97},
        {15, 0, 0.09},
        {13.5, 0, 0.10},
        {20, 0, 0.09},
        {20, 1, 0.42},
        {8, 2, 0.66},
        {8, -1, 0.16},
        {15, 0.5, 0.09 + 0.33 * std::pow(0.5, 2.2)},
    };
    for (const Case& t : cases)
        EXPECT_NEAR(push_fold_curve(t.stack, t.weight), t.share, 1e-12)
            << "s=" << t.stack << " w=" << t.weight;
}
