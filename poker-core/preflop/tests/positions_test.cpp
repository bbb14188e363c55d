#include "poker/engine/game.hpp"
#include "poker/preflop/positions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

using namespace poker;

// Names of the seats 0.. places after the button at a table of n.
static std::vector<std::string_view> names_from_the_button(std::uint32_t n) {
    std::vector<std::string_view> names;
    // The seat `index` places after the button is (n - index) mod n seats before it.
    for (std::uint32_t index = 0; index < n; ++index)
        names.push_back(position_name((n - index) % n, n));
    return names;
}

TEST(PositionNames, EveryTableSizeNamesEachSeatOnceInPlayingOrder) {
    // The seats after the big blind, in the order they act.
    const std::vector<std::string_view> early_to_late = {"UTG", "UTG+1", "UTG+2", "MP",
                                                         "LJ",  "HJ",    "CO"};
    std::set<std::string_view> previous;
    for (std::uint32_t n = 2; n <= 10; ++n) {
        const std::vector<std::string_view> names = names_from_the_button(n);
        const std::set<std::string_view> distinct(names.begin(), names.end());
        EXPECT_EQ(distinct.size(), n) << "n=" << n;
        for (std::uint32_t d = 0; d < n; ++d)
            EXPECT_EQ(position_name(d + n, n), position_name(d, n)) << "n=" << n << " d=" << d;

        EXPECT_EQ(names[0], "BTN");
        EXPECT_EQ(names[n == 2 ? 1 : 2], "BB") << "n=" << n;
        if (n >= 3) {
            EXPECT_EQ(names[1], "SB") << "n=" << n;
        }
        if (n >= 4) {
            EXPECT_EQ(names[3], "UTG") << "n=" << n;
        }
        if (n >= 5) {
            EXPECT_EQ(names[n - 1], "CO") << "n=" << n;
        }
        std::ptrdiff_t last = -1;
        for (std::uint32_t index = 3; index < n; ++index) {
            const auto at = std::find(early_to_late.begin(), early_to_late.end(), names[index]);
            ASSERT_NE(at, early_to_late.end()) << names[index];
            EXPECT_GT(at - early_to_late.begin(), last) << "n=" << n << " " << names[index];
            last = at - early_to_late.begin();
        }
        // One more seat keeps every name of the smaller table and adds one.
        if (n >= 3) {
            EXPECT_TRUE(
                std::includes(distinct.begin(), distinct.end(), previous.begin(), previous.end()))
                << "n=" << n;
        }
        previous = distinct;
    }
}

TEST(PositionNames, EdgeCases) {
    struct Case {
        std::uint32_t d, n;
        std::string_view name;
    };
    for (const Case& t : {Case{0, 6, "BTN"}, Case{5, 6, "SB"}, Case{1, 6, "CO"}, Case{3, 9, "LJ"},
                          Case{0, 2, "BTN"}, Case{1, 2, "BB"}, Case{0, 1, "?"}, Case{5, 1, "?"},
                          Case{0, 11, "?"}, Case{3, 11, "?"}, Case{0, 0, "?"}})
        EXPECT_EQ(position_name(t.d, t.n), t.name) << "d=" << t.d << " n=" << t.n;
}

TEST(PlayersBehind, CountsBlindsAsPlayersBehind) {
    struct Case {
        std::uint32_t seat, bb, n, behind;
    };
    for (const Case& t : {// 6 seats: button 0, small blind 1, big blind 2.
                          Case{2, 2, 6, 0}, Case{1, 2, 6, 1}, Case{0, 2, 6, 2}, Case{5, 2, 6, 3},
                          Case{4, 2, 6, 4}, Case{3, 2, 6, 5},
                          // Heads-up: the button (seat 0) posts the small blind.
                          Case{0, 1, 2, 1}, Case{1, 1, 2, 0},
                          // Big blind at the last seat, wrapping round.
                          Case{0, 9, 10, 9}, Case{8, 9, 10, 1}})
        EXPECT_EQ(players_behind(t.seat, t.bb, t.n), t.behind)
            << "seat=" << t.seat << " bb=" << t.bb << " n=" << t.n;
    EXPECT_THROW(players_behind(0, 0, 0), std::invalid_argument);
}

TEST(PlayersBehind, AgreesWithPositionNames) {
    for (std::uint32_t n = 3; n <= 10; ++n) {
        const std::uint32_t button = n - 1, bb = 1; // small blind at seat 0
        for (std::uint32_t seat = 0; seat < n; ++seat) {
            const std::string_view name = position_name((button + n - seat) % n, n);
            const std::map<std::string_view, std::uint32_t> expected = {
                {"BB", 0}, {"SB", 1}, {"BTN", 2}, {"CO", 3}, {"UTG", n - 1}};
            if (auto it = expected.find(name); it != expected.end()) {
                EXPECT_EQ(players_behind(seat, bb, n), it->second) << name << " n=" << n;
            }
        }
    }
}

namespace {

// A preflop table of plain seats: only the fields the counts read are set.
Game table(std::vector<Chips> committed, Chips current_bet,
           std::optional<std::size_t> aggressor = std::nullopt) {
    Game g;
    for (std::size_t i = 0; i < committed.size(); ++i) {
        Seat s;
        s.seat = i;
        s.committed_street = committed[i];
        g.seats.push_back(s);
    }
    g.current_bet = current_bet;
    g.aggressor = aggressor;
    return g;
}

} // namespace

TEST(TableCounts, LimpersMatchUpToOneBigBlind) {
    // Hero in the big blind (seat 0); seat 1 limped, seat 2 (small blind) completed, seat 3 folded.
    Game g = table({100, 100, 100, 0}, 100);
    g.seats[3].status = SeatStatus::Folded;
    EXPECT_EQ(count_limpers(g, 0, 100), 2u);
    // Hero on the button: the big blind's own 100 is not a limp.
    EXPECT_EQ(count_limpers(table({0, 100, 100, 100}, 100), 3, 100), 2u);
    // Once someone has raised the count is 0.
    EXPECT_EQ(count_limpers(table({100, 100, 300, 300}, 300, 2), 0, 100), 0u);
    EXPECT_EQ(count_limpers(table({}, 100), 0, 100), 0u);
}

TEST(TableCounts, MatchingCallersOfTheRaiseNotTheOpener) {
    // Seat 1 opened to 300, seat 2 called, seat 3 is the big blind yet to act.
    EXPECT_EQ(count_matching_callers(table({0, 300, 300, 100}, 300, 1), 100), 1u);
    // Hero's own matching commitment is not counted.
    EXPECT_EQ(count_matching_callers(table({300, 300, 300, 100}, 300, 1), 100), 1u);
    // No raise yet: limpers are not callers of a raise.
    EXPECT_EQ(count_matching_callers(table({0, 100, 100, 100}, 100, 3), 100), 0u);
    // Without an aggressor every matching seat counts.
    EXPECT_EQ(count_matching_callers(table({0, 300, 300}, 300), 100), 2u);
    EXPECT_EQ(count_matching_callers(table({}, 300), 100), 0u);
}

TEST(TableCounts, CommittedAtLeastCountsLiveSeatsOnly) {
    Game g = table({1000, 1000, 400, 1000, 1000, 1200}, 1000);
    g.seats[2].status = SeatStatus::AllIn;                  // all in for less
    g.seats[3].status = SeatStatus::Folded;                 // folded after putting in enough
    g.seats[4].status = SeatStatus::SittingOut;             // never counted
    g.seats[5].status = SeatStatus::AllIn;                  // all in for more
    EXPECT_EQ(count_committed_at_least(g.seats, 1000), 2u); // seats 1 and 5; seat 0 is the hero
    EXPECT_EQ(count_committed_at_least(g.seats, 400), 3u);
    EXPECT_EQ(count_committed_at_least({}, 0), 0u);
}
