#include "poker/session_stats.hpp"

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
    for (std::size_t i = 0; i < 80; ++i) {
        DecisionRecord d;
        d.hand_number = i + 1;
        d.street = kStreets[i % 4];
        d.position = kPositions[i % 10];
        d.situation = kSituations[(i / 4) % 5]; // 4 × 5 = 20 leak categories
        d.action = "Call";
        d.verdict = kVerdicts[i % 3];
        d.ev_lost_bb = d.verdict == Verdict::Mistake ? 0.1 * static_cast<double>(i % 7 + 1) : 0.0;
        d.note = "Calling keeps the bluffs in.";
        record_decision(s.stats, d, static_cast<Style>(i % kNumStyles),
                        static_cast<Skill>(i % kNumSkills));
        record_hand_result(s.stats, static_cast<std::int64_t>(i % 9) * 50 - 200,
                           static_cast<Style>(i % kNumStyles), static_cast<Skill>(i % kNumSkills),
                           d.position);
    }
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
    if (s.stats.recent.size() != 60 || s.stats.leaks.size() != 20 || s.stats.freq.size() != 40 ||
        s.stats.mdf.size() != 12 || s.stats.by_position.size() != 10)
        state.SkipWithError("bench tally is not full");
    for (auto _ : state) benchmark::DoNotOptimize(build_live_stats(s));
}
BENCHMARK(BM_BuildLiveStats)->Unit(benchmark::kMicrosecond);

} // namespace
