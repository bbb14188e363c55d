/*
 * Times two calls on hand-built data: build_live_stats on a well-filled session, and
 * collect_villain_ranges on a nine-seat turn spot. Each benchmark builds its input once, before
 * the timing loop, and checks its size. The fixtures and those checks depend on each other: a
 * changed loop count, label list or seat number in a builder must be matched in the check, or the
 * run ends with an error in place of a time.
 */
#include "poker/cash/coach.hpp"
#include "poker/cash/stats.hpp"
#include "testutil/cards.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace poker;

// A full tally: 60 logged decisions over every position, twenty leak categories, forty
// frequency buckets, the twelve MDF buckets and hands against every style and skill.
Session full_tally_session() {
    Session s(Rng::from_u64(3108));
    s.config.big_blind = 100;
    // clang-format off
    constexpr std::array<const char*, 10> kPositions = {
        "UTG", "UTG+1", "UTG+2", "MP", "LJ", "HJ", "CO", "BTN", "SB", "BB"};
    constexpr std::array<const char*, 4> kStreets = {"Preflop", "Flop", "Turn", "River"};
    constexpr std::array<const char*, 5> kSituations = {
        "open / RFI", "vs raise", "fold vs bet", "check", "bet"};
    constexpr std::array<const char*, 4> kCategories = {"raise", "call", "check", "fold"};
    constexpr std::array<const char*, 4> kSizes = {
        "vs ≤⅓-pot bet", "vs ⅓–⅔-pot bet", "vs ⅔–1×-pot bet", "vs >1×-pot bet"};
    // clang-format on
    constexpr std::array<Verdict, 3> kVerdicts = {Verdict::Optimal, Verdict::InRange,
                                                  Verdict::Mistake};
    // 80 rounds for a log the benchmark expects to hold 60 entries, so the tally is built past
    // that size.
    for (std::size_t i = 0; i < 80; ++i) {
        DecisionRecord d;
        d.hand_number = i + 1;
        d.street = kStreets[i % 4];
        d.position = kPositions[i % 10];
        // The street changes each round and the situation every fourth, so 20 rounds meet each
        // pair once: i = 5 gives Flop with "vs raise", and i = 20 is back at Preflop with "open /
        // RFI".
        d.situation = kSituations[(i / 4) % 5]; // 4 × 5 = 20 leak categories
        d.action = "Call";
        d.verdict = kVerdicts[i % 3];
        // Only mistakes carry a loss, from 0.1 to 0.7: i = 5 is a Mistake and loses 0.1 × (5 + 1)
        // = 0.6.
        d.ev_lost_bb = d.verdict == Verdict::Mistake ? 0.1 * static_cast<double>(i % 7 + 1) : 0.0;
        d.note = "Calling keeps the bluffs in.";
        record_decision(s.stats, d, static_cast<Style>(i % kNumStyles),
                        static_cast<Skill>(i % kNumSkills));
        // Results run from -200 (i = 0) through 0 (i = 4) to 200 (i = 8). The cast comes before
        // the subtraction because an unsigned value would wrap below zero.
        record_hand_result(s.stats, static_cast<std::int64_t>(i % 9) * 50 - 200,
                           static_cast<Style>(i % kNumStyles), static_cast<Skill>(i % kNumSkills),
                           d.position);
    }
    // Names arrive from "situation 9" down to "situation 0". The last argument tests just the
    // first letter, so it is true for both "call" and "check".
    for (std::size_t spot = 0; spot < 10; ++spot)
        for (const char* c : kCategories)
            record_frequency_sample(s.stats, "situation " + std::to_string(9 - spot), c, 0.25,
                                    c[0] == 'c');
    for (const char* street : {"River", "Turn", "Flop"})
        for (const char* size : kSizes)
            record_mdf_sample(s.stats, std::string(street) + " · " + size, 0.6, true);
    s.allin = {3, 1500.0, 1200.0};
    return s;
}

void BM_BuildLiveStats(benchmark::State& state) {
    const Session s = full_tally_session();
    // An error set here keeps the loop below from running, so a partly filled tally never yields a
    // time.
    if (s.stats.recent.size() != 60 || s.stats.leaks.size() != 20 || s.stats.freq.size() != 40 ||
        s.stats.mdf.size() != 12 || s.stats.by_position.size() != 10)
        state.SkipWithError("bench tally is not full");
    for (auto _ : state) benchmark::DoNotOptimize(build_live_stats(s));
}
BENCHMARK(BM_BuildLiveStats)->Unit(benchmark::kMicrosecond);

// Nine seats on the turn of Ah 7h 2c Kc: UTG opened, seven called; every villain has a flop
// and a turn sample, and the cutoff's turn bet is pending.
Game turn_spot() {
    Game g;
    g.config.big_blind = 100;
    g.config.small_blind = 50;
    g.button = 0;
    g.open_size = 250;
    g.street = Street::Turn;
    g.board = testutil::parse_cards("Ah7h2cKc");
    for (std::size_t i = 0; i < 9; ++i) {
        Seat s;
        s.seat = i;
        s.stack = 9000;
        s.committed_total = 1000;
        g.seats.push_back(s);
    }
    // Must come before the two single-seat tags, which it would otherwise overwrite.
    g.preflop_tags.assign(9, preflop_tag::CallRaise);
    g.preflop_tags[3] = preflop_tag::Raise1;
    g.preflop_tags[2] = preflop_tag::BlindCall;
    for (std::size_t seat = 1; seat < 9; ++seat) {
        // True for seats 3 and 6 only. Seat 0 gets no samples, as it is the seat the ranges are
        // collected for.
        const bool bettor = seat % 3 == 0;
        g.bet_samples.push_back({seat, bettor ? 0.5 : 0.33, bettor ? 0.5 : 0.33, Street::Flop,
                                 bettor ? BetSampleKind::Bet : BetSampleKind::Call});
        g.bet_samples.push_back({seat, 0.4, 0.4, Street::Turn,
                                 seat == 8 ? BetSampleKind::Check
                                 : bettor  ? BetSampleKind::Raise
                                           : BetSampleKind::Call});
    }
    return g;
}

void BM_CollectVillainRanges(benchmark::State& state) {
    const Game g = turn_spot();
    // Built outside the loop, so its cost is not in the measured time.
    const RangeContext ctx = range_context(g, 0, PendingBet{8, 0.75});
    if (collect_villain_ranges(ctx).size() != 8) state.SkipWithError("bench spot: not 8 villains");
    for (auto _ : state) benchmark::DoNotOptimize(collect_villain_ranges(ctx));
}
BENCHMARK(BM_CollectVillainRanges)->Unit(benchmark::kMicrosecond);

} // namespace
