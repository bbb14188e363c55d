// A live solve's limits: how close an answer is, the deadline and its cut, and the memory watch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

#include "gto/service.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/memory.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using gto::SolveQuality;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

gto::SolveOutput answered(double exploitability, std::int32_t pot) {
    gto::SolveOutput out;
    out.actions = {{"Check", 1.0, 0.0}};
    out.exploitability = exploitability;
    out.starting_pot = pot;
    return out;
}

// Hand-worked at a pot of 200 chips, where 1 chip is 0.5 % and 10 chips 5 %; a pot below 1
// counts as 1.
TEST(SolveQuality, TheThresholdsAreInclusive) {
    struct Case {
        double exploitability;
        std::int32_t pot;
        SolveQuality quality;
    };
    const Case cases[] = {
        {0.0, 200, SolveQuality::Solved},
        {1.0, 200, SolveQuality::Solved},
        {1.001, 200, SolveQuality::Close},
        {10.0, 200, SolveQuality::Close},
        {10.001, 200, SolveQuality::NotSolved},
        {400.0, 200, SolveQuality::NotSolved},
        {kNaN, 200, SolveQuality::NotSolved},
        {std::numeric_limits<double>::infinity(), 200, SolveQuality::NotSolved},
        {0.005, 0, SolveQuality::Solved},
        {0.0051, 0, SolveQuality::Close},
        {0.05, -3, SolveQuality::Close},
        {0.0501, 1, SolveQuality::NotSolved},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gto::solve_quality(answered(c.exploitability, c.pot)), c.quality)
            << c.exploitability << " of " << c.pot;
    EXPECT_DOUBLE_EQ(gto::solve_quality_pct(answered(3.0, 200)), 1.5);
    EXPECT_TRUE(std::isnan(gto::solve_quality_pct(answered(kNaN, 200))));
    // The figures the page reads from the same file.
    EXPECT_EQ(gto::solve_quality_limits().solved_pct, 0.5);
    EXPECT_EQ(gto::solve_quality_limits().close_pct, 5.0);
}

// Hand-worked at a decision pot of 100 chips, where 5 chips is 5 %, and a reach floor of 1 %:
// a street solved or close is no read at a decision its line almost never reaches, or where a
// row played 10 % or more lies below the best by more than 5 % of the pot or 1 big blind,
// whichever is more; one too far already says only that.
TEST(SolveQuality, ADecisionOffTheSolutionsPathIsNoRead) {
    using gto::QualityReason;
    using Rows = std::vector<gto::ActionRow>;
    const Rows pure = {{"Check", 1.0, 4.0}};
    struct Case {
        const char* what;
        double exploitability; // of a starting pot of 40
        double reach;
        double hero_reach;
        Rows rows;
        gto::SolveVerdict verdict;
        std::int32_t big_blind = 1;
    };
    const gto::SolveVerdict solved{SolveQuality::Solved, QualityReason::None};
    const gto::SolveVerdict close{SolveQuality::Close, QualityReason::None};
    const gto::SolveVerdict off{SolveQuality::NotSolved, QualityReason::OffPath};
    const gto::SolveVerdict unsettled{SolveQuality::NotSolved, QualityReason::Unsettled};
    const gto::SolveVerdict too_far{SolveQuality::NotSolved, QualityReason::None};
    // clang-format off
    const Case cases[] = {
        {"reached by 1 %", 0.2, 0.01, 1.0, pure, solved},
        {"reached by 0.99 %", 0.2, 0.0099, 1.0, pure, off},
        {"never reached", 0.2, 0.0, 1.0, pure, off},
        {"reach unmeasured", 0.2, kNaN, 1.0, pure, off},
        {"close, never reached", 1.0, 0.0, 1.0, pure, off},
        {"the hero's hand never here", 0.2, 0.5, 0.0, pure, off},
        {"too far, never reached", 2.1, 0.0, 1.0, pure, too_far},
        {"a row 5 chips below", 0.2, 0.5, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 5.0}}, solved},
        {"a row 5.01 chips below", 0.2, 0.5, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 5.01}}, unsettled},
        {"close, a row 6 below", 1.0, 0.5, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 6.0}}, unsettled},
        {"9.9 % played 10 below", 0.2, 0.5, 1.0, {{"Call", 0.901, 10.0}, {"Raise 30", 0.099, 0.0}},
         solved},
        {"10 % played 10 below", 0.2, 0.5, 1.0, {{"Call", 0.9, 10.0}, {"Raise 30", 0.1, 0.0}}, unsettled},
        {"close, rows alike", 1.0, 0.5, 1.0, {{"Bet 30", 0.6, 2.0}, {"Check", 0.4, 1.0}}, close},
        {"8 below, a 10-chip blind", 0.2, 0.5, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 8.0}}, solved,
         10},
        {"10.5 below, a 10-chip blind", 0.2, 0.5, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 10.5}},
         unsettled, 10},
        {"never reached and a row far below", 0.2, 0.0, 1.0, {{"Fold", 0.5, 0.0}, {"Call", 0.5, 9.0}},
         off},
    };
    // clang-format on
    for (const Case& c : cases) {
        gto::SolveOutput out = answered(c.exploitability, 40);
        out.actions = c.rows;
        out.opponent_reach = c.reach;
        out.hero_reach = c.hero_reach;
        out.decision_pot = 100;
        out.min_bet = c.big_blind;
        EXPECT_EQ(gto::solve_verdict(out), c.verdict) << c.what;
        EXPECT_EQ(gto::solve_quality(out), c.verdict.quality) << c.what;
    }
    EXPECT_EQ(gto::solve_verdict(gto::unfinished_answer(40, 0.5)), too_far);
    EXPECT_STREQ(gto::quality_name(SolveQuality::Solved), "Solved");
    EXPECT_STREQ(gto::quality_name(SolveQuality::Close), "Close");
    EXPECT_STREQ(gto::quality_name(SolveQuality::NotSolved), "NotSolved");
    EXPECT_STREQ(gto::reason_name(QualityReason::OffPath), "OffPath");
    EXPECT_STREQ(gto::reason_name(QualityReason::Unsettled), "Unsettled");
    EXPECT_EQ(gto::reason_name(QualityReason::None), nullptr);
    EXPECT_EQ(gto::solve_quality_limits().reach_floor_pct, 1.0);
    EXPECT_EQ(gto::solve_quality_limits().row_gap_pct, 5.0);
    EXPECT_EQ(gto::solve_quality_limits().row_gap_bb, 1.0);
}

// The reply carries the pot the stop was measured against: the spot's, the line's flop pot.
TEST(SolveQuality, TheAnswerCarriesItsPot) {
    gto::SpotRequest spot = testutil::small_spot("Td9d6hQc2s");
    spot.starting_pot = 140;
    const auto out = gto::solve_spot(spot, 20);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->starting_pot, 140);
    EXPECT_TRUE(std::isfinite(out->exploitability));

    gto::LineRequest line;
    line.oop_range = testutil::kSmallOop;
    line.ip_range = testutil::kSmallIp;
    line.flop = "Td9d6h";
    line.turn = "Qc";
    line.river = "2s";
    line.hero_hand = "AhAd";
    line.line = {gto::LineAction::check(), gto::LineAction::check(), gto::LineAction::check(),
                 gto::LineAction::check()};
    line.flop_pot = 60;
    line.effective_stack = 60; // a small tree: the line solve walks the flop's every run-out
    line.hero_is_oop = true;
    const auto replayed = gto::solve_line(line, 0);
    ASSERT_TRUE(replayed.ok()) << replayed.error();
    EXPECT_EQ(replayed->starting_pot, 60);
}

double seconds_since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A flop spot whose one iteration takes longer than the limit and its margin together (each
// an eighth of a one-iteration solve here): the walk is cut at the cutoff and the answer says
// that no iteration finished. With the cutoff alone nothing else stops the solve, so that answer
// is the proof of the cut, whatever the machine's speed: an uncut walk finishes its iteration,
// and the answer then measures it.
TEST(LiveSolveDeadline, AWalkPastTheCutoffIsCutAndAnswersUnfinished) {
    const gto::SpotRequest flop = testutil::small_flop_spot();
    const Clock::time_point whole = Clock::now();
    ASSERT_TRUE(gto::solve_spot(flop, 1).ok());
    const double one_iteration = seconds_since(whole);
    if (one_iteration < 0.2)
        GTEST_SKIP() << "one iteration of the flop takes only " << one_iteration << " s here";
    const auto kLimit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(one_iteration / 8));
    const auto kMargin = kLimit;

    for (const bool planned : {false, true}) {
        SCOPED_TRACE(planned ? "deadline and cutoff" : "cutoff alone");
        gto::SolveStops stops;
        const Clock::time_point start = Clock::now();
        if (planned) stops.deadline = start + kLimit;
        stops.cutoff = start + kLimit + kMargin;
        stops.estimate_first = false;
        const auto out = gto::solve_spot_live(flop, 1000, stops);
        const double took = seconds_since(start);
        ASSERT_TRUE(out.ok() && out->has_value()) << (out.ok() ? "stale" : out.error());
        EXPECT_EQ(**out, gto::unfinished_answer(flop.starting_pot, flop.facing_bet));
        // Only a hang: how long a busy machine takes is not the test's business.
        EXPECT_LT(took, 60.0 + 10 * one_iteration);
    }
}

// A live solve that has finished some iterations when its deadline comes answers them,
// measured: the figure is a real exploitability, and the mix sums to one.
TEST(LiveSolveDeadline, TheAnswerAtTheDeadlineIsMeasured) {
    const gto::SpotRequest turn = testutil::small_spot("Td9d6hQc");
    const auto unlimited = gto::solve_spot(turn, 1000);
    ASSERT_TRUE(unlimited.ok());
    gto::SolveStops stops;
    stops.deadline = Clock::now() + 300ms;
    stops.cutoff = *stops.deadline + 4s;
    const auto out = gto::solve_spot_live(turn, 1000, stops);
    ASSERT_TRUE(out.ok() && out->has_value());
    const gto::SolveOutput& answer = **out;
    if (answer.actions.empty()) {
        // Too slow a machine for even ten iterations in the time: said at once.
        EXPECT_EQ(answer, gto::unfinished_answer(turn.starting_pot, turn.facing_bet));
        return;
    }
    EXPECT_TRUE(std::isfinite(answer.exploitability));
    EXPECT_GE(answer.exploitability, unlimited->exploitability - 1e-6);
    double sum = 0.0;
    for (const gto::ActionRow& row : answer.actions) sum += row.freq;
    EXPECT_NEAR(sum, 1.0, 0.01);
}

// The stand-in memory source falls below the floor once the walks have begun: the solve stops
// with the refusal text, and the next solve, with memory back, answers.
TEST(LiveSolveMemory, MemoryFallingMidSolveStopsIt) {
    std::atomic<std::uint64_t> available{16 * kGiB};
    trelvane::set_memory_source([&] {
        return trelvane::MemoryFigures{24 * kGiB, available.load(), std::nullopt};
    });
    const gto::SpotRequest flop = testutil::small_flop_spot();
    std::atomic<int> asked{0};
    gto::SolveStops stops;
    stops.watch_memory = true;
    // Asked once before the allocation, then by the walks.
    stops.stale = [&] {
        if (asked.fetch_add(1) == 1) available = kGiB;
        return false;
    };
    const auto out = gto::solve_spot_live(flop, 1000, stops);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), gto::kMemoryStopText);
    EXPECT_GE(asked.load(), 2);

    available = 16 * kGiB;
    gto::SolveStops watched;
    watched.watch_memory = true;
    const auto next = gto::solve_spot_live(testutil::small_spot("Td9d6hQc2s"), 50, watched);
    ASSERT_TRUE(next.ok() && next->has_value()) << (next.ok() ? "stale" : next.error());
    EXPECT_FALSE((*next)->actions.empty());
    trelvane::set_memory_source({});
}

// This process's resident memory now, from /proc/self/statm.
std::uint64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The allocation asks the stops the walks ask, chunk by chunk: a request gone stale at its
// first chunk (the stale test's second ask) ends the solve holding the game's arena and at most
// a chunk a worker, not the wide flop's 1.7 GB of storage. The budget is a stand-in's, so that
// the spot is built whatever the machine has free.
TEST(LiveSolveMemory, TheAllocationStopsAtItsFirstChunkAfterTheStop) {
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{64 * kGiB, 48 * kGiB, std::nullopt};
    });
    const gto::SpotRequest wide = testutil::wide_flop_spot();
    std::atomic<int> asked{0};
    gto::SolveStops stops;
    stops.deadline = Clock::now() + 600s;
    stops.watch_memory = true;
    stops.stale = [&] { return asked.fetch_add(1) >= 1; };
    const std::uint64_t before = resident_bytes();
    std::uint64_t held = 0;
    stops.stopped = [&] { held = resident_bytes() - std::min(before, resident_bytes()); };
    const auto out = gto::solve_spot_live(wide, 1000, stops);
    trelvane::set_memory_source({});
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_FALSE(out->has_value());
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, std::uint64_t{600} << 20);
}

// The memory watch alone stops the allocation: the stand-in's figures fall below the floor as
// the first chunk of pages asks, and that chunk waits until the watch has read them. The stale
// test never answers true; it counts the chunks that ask after the watch's read. Those the
// workers reach before the watch's word is seen are a few; an allocation deaf to the watch
// touches all of the wide flop's 200-odd, and only the walks after it would stop.
TEST(LiveSolveMemory, TheWatchAloneStopsTheAllocation) {
    constexpr std::uint64_t kChunk = std::uint64_t{8} << 20;
    std::atomic<bool> low{false};
    std::atomic<int> low_reads{0};
    trelvane::set_memory_source([&]() -> trelvane::MemoryFigures {
        if (!low) return {64 * kGiB, 48 * kGiB, std::nullopt};
        low_reads.fetch_add(1);
        return {64 * kGiB, 64 << 20, std::nullopt};
    });
    struct Restore {
        ~Restore() { trelvane::set_memory_source({}); }
    } const restore;
    const gto::SpotRequest wide = testutil::wide_flop_spot();
    // Scaled rows: two bytes an element, the strategy's and the regrets' buffers alike.
    const std::uint64_t chunks = [&]() -> std::uint64_t {
        const auto game = gto::build_spot_game(wide);
        if (!game) return 0;
        return 2 *
               (2 * game->num_strategy_elements + game->num_ip_value_elements +
                game->num_chance_elements) /
               kChunk;
    }();
    ASSERT_GT(chunks, 100u);

    std::atomic<int> asked{0};
    std::atomic<std::uint64_t> after_read{0};
    gto::SolveStops stops;
    stops.watch_memory = true;
    stops.estimate_first = false;
    // Asked once before the allocation, then before each chunk.
    stops.stale = [&] {
        const int n = asked.fetch_add(1);
        if (n == 1) {
            low = true;
            // Only a hang: the watch reads every few tens of milliseconds.
            const Clock::time_point until = Clock::now() + 120s;
            while (low_reads.load() == 0 && Clock::now() < until) std::this_thread::sleep_for(1ms);
        } else if (n > 1 && low_reads.load() > 0) {
            after_read.fetch_add(1);
        }
        return false;
    };
    const auto out = gto::solve_spot_live(wide, 1000, stops);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), gto::kMemoryStopText);
    EXPECT_GT(low_reads.load(), 0);
    EXPECT_LT(after_read.load(), chunks / 2) << "of " << chunks << " chunks";
}

// Hand-worked floors: half of the reserve kept back when the solve started, at least 64 MiB;
// a cgroup's out of its own limit.
TEST(LiveSolveMemory, TheFloorsAreHalfTheReserve) {
    using trelvane::MemoryFigures;
    using Limit = MemoryFigures::Limit;
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    struct Case {
        const char* what;
        MemoryFigures start;
        std::optional<std::uint64_t> available, cgroup;
    };
    const Case cases[] = {
        {"24 GiB, 16 available: a quarter kept, half of it",
         {24 * kGiB, 16 * kGiB, std::nullopt},
         3 * kGiB,
         std::nullopt},
        {"8 GiB, 2 available: half kept",
         {8 * kGiB, 2 * kGiB, std::nullopt},
         kGiB / 2,
         std::nullopt},
        {"100 MiB available: 128 MiB kept",
         {8 * kGiB, 100 * kMiB, std::nullopt},
         64 * kMiB,
         std::nullopt},
        {"a 4 GiB cgroup, 1 used",
         {24 * kGiB, 16 * kGiB, Limit{4 * kGiB, kGiB}},
         3 * kGiB,
         3 * kGiB / 4},
        {"nothing known", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const trelvane::MemoryFloors f = trelvane::memory_floors(c.start);
        EXPECT_EQ(f.available, c.available) << c.what;
        EXPECT_EQ(f.cgroup, c.cgroup) << c.what;
    }
    const trelvane::MemoryFloors f =
        trelvane::memory_floors({24 * kGiB, 16 * kGiB, Limit{4 * kGiB, kGiB}});
    EXPECT_FALSE(
        trelvane::memory_below_floors({24 * kGiB, 3 * kGiB, Limit{4 * kGiB, 3 * kGiB}}, f));
    EXPECT_TRUE(trelvane::memory_below_floors({24 * kGiB, 3 * kGiB - 1, std::nullopt}, f));
    EXPECT_TRUE(trelvane::memory_below_floors(
        {24 * kGiB, 10 * kGiB, Limit{4 * kGiB, 4 * kGiB - 3 * kGiB / 4 + 1}}, f));
    EXPECT_FALSE(trelvane::memory_below_floors({}, f));
}

// Before the allocation a live solve is judged from this process's earlier solve: the same
// spot again with a deadline too near for ten iterations answers at once, without allocating.
TEST(LiveSolveEstimate, ASpotThatCannotGetAnywhereAnswersAtOnce) {
    const gto::SpotRequest flop = testutil::small_flop_spot();
    gto::SolveStops timed;
    timed.deadline = Clock::now() + 600s;
    const auto first = gto::solve_spot_live(flop, 1, timed);
    ASSERT_TRUE(first.ok() && first->has_value());
    auto game = gto::build_spot_game(flop);
    ASSERT_TRUE(game.ok());
    const auto estimate = gto::estimate_live_solve(*game);
    if (!estimate) GTEST_SKIP() << "the flop measures too fast here to teach a speed";
    EXPECT_GT(estimate->seconds_to_useful, 0.0);

    // The stale test is asked once before the allocation and then by the walks: once only here.
    std::atomic<int> asked{0};
    gto::SolveStops near;
    near.stale = [&] {
        ++asked;
        return false;
    };
    near.deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(estimate->seconds_to_useful / 4));
    const auto out = gto::solve_spot_live(flop, 1000, near);
    ASSERT_TRUE(out.ok() && out->has_value());
    EXPECT_EQ(**out, gto::unfinished_answer(flop.starting_pot, flop.facing_bet));
    EXPECT_EQ(asked.load(), 1);
}

} // namespace
