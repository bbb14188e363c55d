// Results of the Monte Carlo equity routines for fixed seeds and spots, recorded from the
// plain implementation: any speed-up must keep them bit-identical, and must leave the
// generator at the same point of its stream.
#include "poker/engine/equity.hpp"
#include "poker/preflop/scores.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "testutil/cards.hpp"
#include "testutil/ranges.hpp"

using namespace poker;
using testutil::parse_cards;
using testutil::parse_hole;
using testutil::score_range;

namespace {

// Gives the same weight to each named class. A weight of 0.0 builds a range that lists classes but
// carries no mass, which is a different input from an empty range.
ClassRange named_range(std::initializer_list<const char*> names, double weight = 1.0) {
    ClassRange range;
    for (const char* name : names) range.emplace_back(hand_class_from_name(name), weight);
    return range;
}

// Every class with a weight that jumps over many orders of magnitude, so the cumulative sums
// hold long runs of nearly equal values next to large steps.
ClassRange uneven_range(std::uint64_t seed) {
    ClassRange range;
    Rng rng = Rng::from_u64(seed);
    // The draws are handed out in hand_score_order, so a change to that order moves weights to
    // other classes and changes the recorded results of the cases built on this range.
    for (HandClass c : hand_score_order()) {
        // The exponent runs from 0 down to -59: a draw of 0.75 with a shift of 3 becomes 0.09375,
        // and with a shift of 59 about 1.3e-18.
        const double weight =
            std::ldexp(uniform_f64(rng), -static_cast<int>(uniform_below(rng, 60)));
        // About one class in four gets weight zero. Its weight has been drawn by then anyway, so a
        // zero does not shift the draws for the classes after it.
        range.emplace_back(c, uniform_below(rng, 4) == 0 ? 0.0 : weight);
    }
    return range;
}

// The closure owns a copy of the ranges, so the table can pass temporaries. The hole and board are
// kept as bare pointers and parsed at call time, so they must outlive the closure, as string
// literals do.
std::function<double(Rng&)> vs_ranges(const char* hole, const char* board,
                                      std::vector<ClassRange> ranges, std::uint32_t trials) {
    return [=](Rng& rng) {
        return equity_vs_ranges(parse_hole(hole), parse_cards(board), ranges, trials, rng);
    };
}

// The opponents are given as a count here, with no cards or ranges behind it; the capture rules
// are those of vs_ranges.
std::function<double(Rng&)> vs_random(const char* hole, const char* board, std::uint64_t opponents,
                                      std::uint32_t trials) {
    return [=](Rng& rng) {
        return equity_vs_random_hands(parse_hole(hole), parse_cards(board), opponents, trials, rng);
    };
}

std::function<double(Rng&)> vs_known(const char* hole, std::vector<const char*> opponents,
                                     const char* board, std::uint32_t trials) {
    return [=](Rng& rng) {
        // The texts are parsed afresh on each run, before the generator is used, so parsing has no
        // influence on the stream.
        std::vector<HoleCards> holes;
        for (const char* o : opponents) holes.push_back(parse_hole(o));
        return equity_vs_known_hands(parse_hole(hole), holes, parse_cards(board), trials, rng);
    };
}

struct GoldenCase {
    const char* name;
    // Takes the generator by reference, so the test can read its position once the routine has
    // returned.
    std::function<double(Rng&)> run;
    std::uint64_t seed;
    // Written as a hexadecimal float in the table, which names one exact double without decimal
    // rounding.
    double equity;
    std::uint64_t next_word; // the generator's next 64-bit output after the call
};

} // namespace

TEST(EquityGolden, SeededResultsAreUnchanged) {
    // One result can be checked by hand. In "known turn" the hero has nine hearts left for a
    // flush, but 2h and 5h pair the board and fill up the set of queens, so 7 of the 44 rivers
    // win: 7/44 is 0x1.45d1745d1745dp-3.
    const std::vector<GoldenCase> cases = {
        {"ranges flop 1", vs_ranges("AhQs", "Qd9h4c", {score_range(20, 30)}, 2000), 1109,
         0x1.6a7ef9db22d0ep-1, 0x8333a85e9ba7dba2},
        {"ranges flop 3",
         vs_ranges("AhQs", "Qd9h4c",
                   {score_range(20, 30), score_range(24, 30), score_range(40, 10)}, 2000),
         7, 0x1.acb6f46508dfep-2, 0xf77504c095e0ae04},
        {"ranges flop 9",
         vs_ranges("AhQs", "Qd9h4c",
                   {score_range(20, 30), score_range(24, 30), score_range(28, 30),
                    score_range(32, 30), score_range(36, 30), score_range(40, 30),
                    score_range(44, 30), score_range(48, 30), score_range(52, 30)},
                   500),
         8, 0x1.5ee402bb0cf88p-3, 0xd4aadb1a4923d9f7},
        {"ranges preflop 2", vs_ranges("7d7c", "", {score_range(10, 20), score_range(60, 0)}, 1000),
         9, 0x1.53f7ced916873p-2, 0x5a1baa26fdcc28db},
        {"ranges turn",
         vs_ranges("KsJs", "Ts9s2d3h", {named_range({"AA", "QJs", "T9o", "22"})}, 1000), 10,
         0x1.a0c49ba5e353fp-2, 0x769cbaa6c2edf974},
        {"ranges river",
         vs_ranges("KdKh", "Ts9s2d3h4c", {score_range(30, 30), score_range(5, 5)}, 1000), 11,
         0x1.e6e978d4fdf3bp-2, 0xd23b7a2b50904d34},
        {"ranges blocked and empty",
         vs_ranges("AsAd", "Ah7c2d", {named_range({"AA"}), ClassRange{}, named_range({"AA", "KK"})},
                   800),
         12, 0x1.e0a3d70a3d70ap-1, 0xeaf134a08063baec},
        {"ranges all weights zero",
         vs_ranges("AsKd", "AhAd7c", {named_range({"KK", "QQ"}, 0.0)}, 800), 13,
         0x1.ec28f5c28f5c3p-1, 0x9c14a55324f5e4d},
        {"ranges uneven weights",
         vs_ranges("JcTc", "9c8d2h", {uneven_range(1), uneven_range(2), uneven_range(3)}, 1500), 23,
         0x1.3d70a3d70a3d7p-2, 0x638e5c07244ff09c},
        {"ranges extreme weights",
         vs_ranges("JcTc", "9c8d2h",
                   {named_range({"AA", "KQs", "T9s"}, 1e300),
                    uneven_range(4),
                    {{hand_class_from_name("QQ"), 1e-300},
                     {hand_class_from_name("JJ"), 1e300},
                     {hand_class_from_name("AKo"), 1e-300}}},
                   800),
         24, 0x1.4fc962fc962fcp-2, 0x40a5d141aa2591e6},
        {"ranges infinite weight",
         vs_ranges("JcTc", "9c8d2h",
                   {{{hand_class_from_name("QQ"), 1.0},
                     {hand_class_from_name("AKs"), std::numeric_limits<double>::infinity()},
                     {hand_class_from_name("76s"), 1.0}}},
                   300),
         25, 0x1.c5f92c5f92c6p-2, 0xd20b45b451f809c},
        {"random flop 3", vs_random("AhQs", "Qd9h4c", 3, 2000), 1108, 0x1.44dd2f1a9fbe7p-1,
         0xf54bb3934f1712f7},
        {"random preflop 1", vs_random("AsKd", "", 1, 2000), 14, 0x1.4d0e560418937p-1,
         0xe5cda047e0735d0a},
        {"random preflop 8", vs_random("9c9d", "", 8, 500), 15, 0x1.395810624dd2fp-3,
         0x888418c8db5f427d},
        {"random turn 2", vs_random("AsKd", "Qs7h2c3d", 2, 1000), 16, 0x1.fced916872b02p-3,
         0x9f043fd8c4e4d262},
        {"random river 1", vs_random("AsKd", "Qs7h2c3d9s", 1, 1000), 17, 0x1.88b4395810625p-2,
         0x8274fd456d1e16c9},
        {"known preflop", vs_known("AsKd", {"QhQc"}, "", 3000), 18, 0x1.ab596de8ca11cp-2,
         0x49550a72b0ab9d96},
        {"known flop 2", vs_known("9h8h", {"AcTd", "7s7d"}, "Th7c2h", 3000), 19,
         0x1.ab596de8ca11cp-2, 0x5dda8ee6a65fab},
        {"known turn", vs_known("AhKh", {"QcQd"}, "Qh7h2c5s", 3000), 20, 0x1.45d1745d1745dp-3,
         0x25e9f4633e2beaaa},
    };
    for (const GoldenCase& c : cases) {
        // A new generator for each case makes the rows independent: they can be reordered or
        // extended without touching the other recorded values.
        Rng rng = Rng::from_u64(c.seed);
        const double equity = c.run(rng);
        // Must be read after the run. An implementation could reach the same equity with more or
        // fewer draws, and this word is what shows it.
        const std::uint64_t next = rng.next_u64();
        // Exact comparison on purpose, with no tolerance. On failure the value is printed in the
        // notation of the table, so the two can be compared digit by digit.
        EXPECT_EQ(equity, c.equity) << c.name << ": " << std::hexfloat << equity;
        EXPECT_EQ(next, c.next_word) << c.name << ": " << std::hex << "0x" << next;
    }
}
