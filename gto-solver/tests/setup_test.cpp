/*
 * Checks how solver requests become tree settings and how a thread count is chosen. Each test runs
 * a table of rows, an input beside its expected result, through one loop. The spot and line tests
 * build a request, pass it to prepare_spot or prepare_line, and read settings and board only once
 * the result is known to be ok; refusals are compared by their exact text. Bet sizes are turned
 * back into whole percents first, so the tables read like the size lists.
 */
#include "setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "service_internal.hpp"
#include "testutil/solver_spots.hpp"

namespace {

using gto::LineRequest;
using gto::SpotRequest;
using trelvane::BetSize;
using trelvane::PotPercent;
using trelvane::TreeStreet;

using testutil::kSmallIp;
using testutil::kSmallOop;

// The facing bet is overwritten even by the default, so a call without it faces no bet whatever
// the fixture holds. The value is a fraction of the pot: 0.5 shows up as a 50% size.
SpotRequest spot(std::string board, std::optional<double> facing = std::nullopt) {
    SpotRequest r = testutil::small_spot(std::move(board));
    r.facing_bet = facing;
    return r;
}

// Ratios are doubles, so the product with 100 can miss a whole number slightly; rounding allows
// exact comparison with 33 or 75. std::get throws for a size that is not a PotPercent, which fails
// the test.
std::vector<double> percents(const std::vector<BetSize>& sizes) {
    std::vector<double> out;
    for (const auto& s : sizes) out.push_back(std::round(std::get<PotPercent>(s).ratio * 100.0));
    return out;
}

TEST(FormatSizeList, AddsTheExtraOnlyWhenNoEntryIsWithinSix) {
    struct Case {
        std::vector<int> list;
        bool with;
        int extra;
        const char* text;
    };
    // A distance of exactly six still counts as near: 81 is 6 from 75 and is left out, 82 is 7
    // away and joins. The same holds downwards from 50, where 44 is left out and 43 joins. An
    // extra that joins takes its place in ascending order.
    const Case cases[] = {
        {{33, 75}, false, 50, "33%, 75%"},
        {{33, 75}, true, 50, "33%, 50%, 75%"},
        {{33, 75}, true, 80, "33%, 75%"},
        {{33, 75}, true, 81, "33%, 75%"},
        {{33, 75}, true, 82, "33%, 75%, 82%"},
        {{33, 75}, true, 10, "10%, 33%, 75%"},
        {{33, 75}, true, 400, "33%, 75%, 400%"},
        {{50}, true, 44, "50%"},
        {{50}, true, 43, "43%, 50%"},
        {{33, 75, 125}, true, 120, "33%, 75%, 125%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gto::format_size_list(c.list, c.with, c.extra), c.text) << c.extra;
}

TEST(PrepareSpot, FacingBetSizesGoToTheSpotsStreetOnly) {
    struct Case {
        const char* board;
        std::optional<double> facing;
        std::vector<double> flop, turn, river, turn_donk, river_donk;
    };
    // The fraction becomes a percent held between 10 and 400: 0.05 gives 10 and 6.0 gives 400. 0.8
    // gives 80, only 5 from 75, so the flop list stays as it was. On the turn 0.4 gives 40, which
    // is 7 from 33 and 10 from 50, so it joins both the bet and the donk list.
    const Case cases[] = {
        {"Td9d6h", 0.5, {33, 50, 75}, {33, 75}, {33, 75}, {50}, {50}},
        {"Td9d6h", 0.8, {33, 75}, {33, 75}, {33, 75}, {50}, {50}},
        {"Td9d6h", 0.05, {10, 33, 75}, {33, 75}, {33, 75}, {50}, {50}},
        {"Td9d6h", 6.0, {33, 75, 400}, {33, 75}, {33, 75}, {50}, {50}},
        {"Td9d6hQc", std::nullopt, {33, 75}, {33, 75, 125}, {33, 75, 125}, {50}, {50}},
        {"Td9d6hQc", 0.4, {33, 75}, {33, 40, 75, 125}, {33, 75, 125}, {40, 50}, {50}},
        {"Td9d6hQc2s", 1.0, {33, 75}, {33, 75, 125}, {33, 75, 100, 125}, {50}, {50, 100}},
    };
    for (const auto& c : cases) {
        auto setup = gto::prepare_spot(spot(c.board, c.facing));
        // The assertion leaves the test on a refusal, because the settings below exist only in a
        // successful result.
        ASSERT_TRUE(setup.ok()) << setup.error();
        const auto& s = setup->settings;
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(percents(s.flop_bet_sizes[p].bet), c.flop) << c.board;
            EXPECT_EQ(percents(s.turn_bet_sizes[p].bet), c.turn) << c.board;
            EXPECT_EQ(percents(s.river_bet_sizes[p].bet), c.river) << c.board;
        }
        EXPECT_EQ(percents(s.turn_donk_sizes->donk), c.turn_donk) << c.board;
        EXPECT_EQ(percents(s.river_donk_sizes->donk), c.river_donk) << c.board;
        // The boards in this table have no spaces and take two characters a card, so length 6
        // means three cards.
        const bool flop_spot = std::string(c.board).size() == 6;
        EXPECT_EQ(percents(s.flop_bet_sizes[0].raise), std::vector<double>{60});
        // A spot that starts on the flop keeps a single raise size on the turn; one that starts
        // later also gets 100%.
        const std::vector<double> raises =
            flop_spot ? std::vector<double>{60} : std::vector<double>{60, 100};
        EXPECT_EQ(percents(s.turn_bet_sizes[1].raise), raises);
    }
}

TEST(PrepareSpot, BoardLengthDecidesTheStreet) {
    struct Case {
        const char* board;
        TreeStreet street;
        trelvane::CardId turn, river;
    };
    // Spaces do not count, and a single leftover character is dropped: "Td9d6hQ" has three whole
    // cards and stays a flop, while the 11-character row still has five.
    const Case cases[] = {
        {"Td9d6h", TreeStreet::Flop, trelvane::kNoCard, trelvane::kNoCard},
        {"Td 9d 6h", TreeStreet::Flop, trelvane::kNoCard, trelvane::kNoCard},
        {"Td9d6hQ", TreeStreet::Flop, trelvane::kNoCard, trelvane::kNoCard},
        {"Td9d6hQc", TreeStreet::Turn, 40, trelvane::kNoCard},
        {"Td9d6hQc2", TreeStreet::Turn, 40, trelvane::kNoCard},
        {"Td 9d 6h Qc 2s", TreeStreet::River, 40, 3},
        {"Td9d6hQc2sx", TreeStreet::River, 40, 3},
    };
    for (const auto& c : cases) {
        auto setup = gto::prepare_spot(spot(c.board));
        ASSERT_TRUE(setup.ok()) << c.board << ": " << setup.error();
        EXPECT_EQ(setup->settings.initial_street, c.street) << c.board;
        // A card id is four times the rank counted from the deuce, plus 0 to 3 for c, d, h, s: Td
        // is 8 * 4 + 1 = 33, 9d is 29 and 6h is 18. The flop is expected in ascending id order,
        // not as typed.
        EXPECT_EQ(setup->board.flop, (std::array<trelvane::CardId, 3>{18, 29, 33}));
        EXPECT_EQ(setup->board.turn, c.turn) << c.board;
        EXPECT_EQ(setup->board.river, c.river) << c.board;
    }
}

TEST(PrepareSpot, RefusalTexts) {
    struct Case {
        SpotRequest request;
        const char* error;
    };
    auto with_ranges = [](const char* oop, const char* ip) {
        SpotRequest r = spot("Td9d6h");
        r.oop_range = oop;
        r.ip_range = ip;
        return r;
    };
    // A wrong card count quotes the board as typed, spaces included; the other texts begin with
    // the street or range that failed. A tab is not skipped as a space is: "Td\t9d6h" is read as
    // Td, then a card starting with the tab, which fails on its rank.
    const Case cases[] = {
        {spot("Td"), "board must be 3-5 cards, got 'Td'"},
        {spot("Td 9d"), "board must be 3-5 cards, got 'Td 9d'"},
        {spot("Td9d6hQc2s3h"), "board must be 3-5 cards, got 'Td9d6hQc2s3h'"},
        {spot("TdTd6h"), "flop: Cards must be unique"},
        {spot("Td9d6H"), "flop: Expected suit character: H"},
        {spot("Td9d6h1c"), "turn: Expected rank character: 1"},
        {spot("Td9d6hQcQx"), "river: Expected suit character: x"},
        {spot("Td\t9d6h"), "flop: Expected rank character: \t"},
        {with_ranges("AKx", "QQ"), "oop range: Failed to parse range: AKx"},
        {with_ranges("AK", "QQs"), "ip range: A pair with suitedness is not allowed: QQs"},
    };
    for (const auto& c : cases) {
        auto setup = gto::prepare_spot(c.request);
        ASSERT_FALSE(setup.ok()) << c.error;
        EXPECT_EQ(setup.error(), c.error);
    }
}

TEST(PrepareSpot, RakeAndChipLimits) {
    SpotRequest r = spot("Td9d6h");
    struct Case {
        double rate, cap;
        std::int32_t pot, stack, min_bet;
        double want_rate, want_cap;
        std::int32_t want_pot, want_stack, want_min_bet;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rate is held to 0 through 0.2, the cap to at least 0, and pot, stack and minimum bet to
    // at least 1. NaN becomes 0 for both rake values; a plain clamp would let it through, since
    // comparisons with NaN are false. The last row shows that a minimum bet of 100 is not cut to a
    // stack of 9.
    const Case cases[] = {
        {0.35, 5, 100, 500, 2, 0.2, 5, 100, 500, 2},
        {0.05, -1, 0, 0, 0, 0.05, 0, 1, 1, 1},
        {-0.1, nan, -5, 20, -3, 0.0, 0, 1, 20, 1},
        {nan, 3, 7, 9, 100, 0.0, 3, 7, 9, 100},
    };
    // One request serves all rows, so each pass sets all five fields and nothing carries over.
    for (const auto& c : cases) {
        r.rake_rate = c.rate;
        r.rake_cap = c.cap;
        r.starting_pot = c.pot;
        r.effective_stack = c.stack;
        r.min_bet = c.min_bet;
        auto setup = gto::prepare_spot(r);
        ASSERT_TRUE(setup.ok());
        const auto& s = setup->settings;
        EXPECT_EQ(s.rake_rate, c.want_rate);
        EXPECT_EQ(s.rake_cap, c.want_cap);
        EXPECT_EQ(s.starting_pot, c.want_pot);
        EXPECT_EQ(s.effective_stack, c.want_stack);
        EXPECT_EQ(s.min_bet, c.want_min_bet);
        // These three thresholds stay the same whatever the row's rake and chips.
        EXPECT_EQ(s.add_allin_threshold, 1.5);
        EXPECT_EQ(s.force_allin_threshold, 0.15);
        EXPECT_EQ(s.merging_threshold, 0.1);
    }
}

TEST(PrepareLine, FixedSizesAndRefusals) {
    LineRequest r;
    r.flop = "Td 9d 6h";
    r.oop_range = kSmallOop;
    r.ip_range = kSmallIp;
    r.hero_hand = "AhAd";
    r.flop_pot = 0;
    r.effective_stack = 400;
    r.min_bet = 2;
    auto setup = gto::prepare_line(r);
    ASSERT_TRUE(setup.ok()) << setup.error();
    const auto& s = setup->settings;
    EXPECT_EQ(s.initial_street, TreeStreet::Flop);
    EXPECT_EQ(s.min_bet, 2);
    EXPECT_EQ(percents(s.flop_bet_sizes[1].bet), (std::vector<double>{33, 75}));
    // Unlike a flop board given to prepare_spot, a line gets the 125% bet and the 100% raise on
    // later streets although its tree starts on the flop.
    EXPECT_EQ(percents(s.turn_bet_sizes[0].bet), (std::vector<double>{33, 75, 125}));
    EXPECT_EQ(percents(s.river_bet_sizes[1].raise), (std::vector<double>{60, 100}));
    EXPECT_EQ(percents(s.river_donk_sizes->donk), std::vector<double>{50});
    // The request's pot of 0 is raised to 1.
    EXPECT_EQ(s.starting_pot, 1);
    EXPECT_EQ(setup->board.turn, trelvane::kNoCard);

    struct Case {
        const char* flop;
        const char* oop;
        const char* error;
    };
    const Case cases[] = {
        {"Td9d6hQc", kSmallOop, "flop must be 3 cards like Td9d6h, got 'Td9d6hQc'"},
        {"Td 9d", kSmallOop, "flop must be 3 cards like Td9d6h, got 'Td 9d'"},
        {"Td9d9d", kSmallOop, "flop: Cards must be unique"},
        {"Td9d6h", "AK:1.5", "oop range: Invalid weight: 1.5"},
    };
    // Both fields are set in each pass, so a row fails only for its own flop or range; the rest of
    // the request is the one accepted above.
    for (const auto& c : cases) {
        r.flop = c.flop;
        r.oop_range = c.oop;
        auto refused = gto::prepare_line(r);
        ASSERT_FALSE(refused.ok()) << c.error;
        EXPECT_EQ(refused.error(), c.error);
    }
}

TEST(ThreadCount, VariableOrProcessorShare) {
    struct Case {
        std::optional<std::string_view> variable;
        unsigned processors;
        std::uint64_t threads;
    };
    // A variable of 0 still gives one thread, and the largest 64-bit value is taken as it is; one
    // more overflows and gives the processor share. That share is three quarters rounded down, at
    // least 1: 3 processors give 2, and 1 gives 1 instead of 0. A processor count of 0 gives 3,
    // the same as four processors.
    const Case cases[] = {
        {"0", 8, 1},
        {" 6 ", 8, 6},
        {"\t6\n", 8, 6},
        {"+6", 8, 6},
        {"18446744073709551615", 8, 18446744073709551615ull},
        {"18446744073709551616", 8, 6},
        {"-6", 8, 6},
        {"six", 8, 6},
        {"", 8, 6},
        {"6 6", 8, 6},
        {"++6", 8, 6},
        {"\xff", 8, 6},
        {std::nullopt, 1, 1},
        {std::nullopt, 2, 1},
        {std::nullopt, 3, 2},
        {std::nullopt, 4, 3},
        {std::nullopt, 8, 6},
        {std::nullopt, 16, 12},
        {std::nullopt, 32, 24},
        {std::nullopt, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gto::thread_count_for(c.variable, c.processors), c.threads)
            << (c.variable ? std::string(*c.variable) : "unset") << " / " << c.processors;
}

} // namespace
