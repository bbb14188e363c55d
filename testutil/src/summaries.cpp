/*
 * Makes up session and tournament summaries whose numbers depend on the seed alone, so equal seeds
 * give equal records. jitter supplies the variation, perf_row and fill_rows turn it into the table
 * rows that both kinds of summary share, and the two public functions add the totals of their own
 * kind. Some tournament fields are derived from others, so their order of assignment matters.
 */
#include "testutil/summaries.hpp"

#include <array>
#include <string>
#include <string_view>

namespace testutil {

namespace {

// clang-format off
constexpr std::array<std::string_view, 5> kStyles = {"Nit", "TAG", "LAG", "Station", "Reg"};
constexpr std::array<std::string_view, 3> kSkills = {"Weak", "Solid", "Elite"};
constexpr std::array<std::string_view, 6> kPositions = {"UTG", "HJ", "CO", "BTN", "SB", "BB"};
constexpr std::array<std::string_view, 10> kSituations = {
    "open / RFI", "vs raise", "vs 3-bet", "fold vs bet", "check", "c-bet flop",
    "barrel turn", "river value", "river bluff", "squeeze"};
// Crossed with the ten situations, these give the 40 frequency rows.
constexpr std::array<std::string_view, 4> kCategories = {"fold", "call", "raise", "check"};
constexpr std::array<std::string_view, 4> kMdfBuckets = {
    "Flop · vs ≤⅓-pot bet", "Flop · vs ⅓–⅔-pot bet", "Turn · vs ⅔-pot+ bet",
    "River · vs overbet"};
// clang-format on

double jitter(std::uint64_t seed, std::uint64_t i) {
    // A repeatable value from 0 to 0.999; unsigned overflow just wraps. Seed 1 gives 2654435761 %
    // 1000 = 761, so 0.761, for i = 0 and 0.264 for i = 1.
    return static_cast<double>((seed * 2654435761u + i * 40503u) % 1000) / 1000.0;
}

template <class Row>
Row perf_row(std::string_view key, std::uint64_t seed, std::uint64_t i) {
    // The values go in by position, so the three row types used with this template must take these
    // seven in the same order. The offsets 3, 7 and 11 draw different jitter values for the fields
    // of one row.
    return Row{std::string(key),
               10 + i,
               60.0 + 30.0 * jitter(seed, i),
               1.5 * jitter(seed, i + 7),
               20 + 3 * i,
               static_cast<std::int64_t>(jitter(seed, i + 3) * 4000.0) - 2000,
               -12.5 + 25.0 * jitter(seed, i + 11)};
}

template <class Summary>
void fill_rows(Summary& s, std::uint64_t seed) {
    // Runs on through all the tables, so rows with the same place in different tables still
    // differ: the frequency rows start at 14 (5 + 3 + 6) and the MDF rows at 54.
    std::uint64_t i = 0;
    for (auto key : kStyles) s.by_style.push_back(perf_row<poker::VillainPerf>(key, seed, i++));
    for (auto key : kSkills) s.by_skill.push_back(perf_row<poker::SkillPerf>(key, seed, i++));
    for (auto key : kPositions)
        s.by_position.push_back(perf_row<poker::PositionPerf>(key, seed, i++));
    for (auto situation : kSituations) {
        for (auto category : kCategories) {
            s.freq.push_back(poker::FreqBucket{std::string(situation), std::string(category),
                                               3 + i % 7, 2.25 * jitter(seed, i), 1 + i % 5,
                                               0.75 * jitter(seed, i + 1)});
            ++i;
        }
    }
    for (auto bucket : kMdfBuckets) {
        // The first count is 8 to 11 and the second 5 to 7, so the second never exceeds the first.
        s.mdf.push_back(poker::MdfBucket{std::string(bucket), 8 + i % 4, 5 + i % 3,
                                         5.5 * jitter(seed, i), 1.25 * jitter(seed, i + 2)});
        ++i;
    }
    s.allin = poker::AllInEv{3, 12345.5 * jitter(seed, 1), 9876.25};
}

} // namespace

poker::SessionSummary realistic_session_summary(std::uint64_t seed, std::uint64_t hands) {
    poker::SessionSummary s;
    s.hands_played = hands;
    s.decisions = hands / 2;
    s.accuracy_pct = 70.0 + 20.0 * jitter(seed, 0);
    s.optimal_pct = 40.0 + 20.0 * jitter(seed, 1);
    s.ev_lost_bb = 12.5 * jitter(seed, 2);
    // Shifts the range to run from -10000 to just under 10000, so losing sessions occur as well.
    s.net_result_chips = static_cast<std::int64_t>(jitter(seed, 3) * 20000.0) - 10000;
    s.bb_per_100 = -8.25 + 16.5 * jitter(seed, 4);
    s.big_blind = 100;
    s.difficulty = "Medium";
    fill_rows(s, seed);
    s.ev_bb_per_100 = 3.5 * jitter(seed, 5);
    return s;
}

poker::TournamentSummary realistic_tournament_summary(std::uint64_t seed, std::uint32_t hands) {
    poker::TournamentSummary s;
    s.field_size = 180;
    s.paid_places = 27;
    // Seed 0 gives place 1, a win; seeds 0 to 26 finish in the money, and the places repeat after
    // 180 seeds.
    s.finish_place = 1 + seed % 180;
    s.completed = true;
    s.won = s.finish_place == 1;
    s.in_the_money = s.finish_place <= 27;
    // A paid finish returns 0.01 * 180 = 1.8 buy-ins, a ROI of 80 percent; otherwise the ROI is
    // -100.
    s.prize_fraction = s.in_the_money ? 0.01 : 0.0;
    s.cash_buyins = s.prize_fraction * 180.0;
    s.roi_pct = s.cash_buyins * 100.0 - 100.0;
    s.finish_pct = static_cast<double>(s.finish_place) * 100.0 / 180.0;
    s.hands_played = hands;
    // Twelve hands a level: the default 140 hands reach level 1 + 11 = 12.
    s.levels_reached = 1 + hands / 12;
    s.start_stack_bb = 100.0;
    s.peak_stack_bb = 100.0 + 80.0 * jitter(seed, 0);
    s.final_stack_bb = 0.0;
    s.pf_decisions = hands / 3;
    s.pf_accuracy = 60.0 + 30.0 * jitter(seed, 1);
    s.leaks = {{"Push/fold", 12, 3, 4.5}, {"Calling jams", 6, 2, 3.25}, {"Postflop", 20, 4, 2.0}};
    s.biggest_leak = "Push/fold";
    s.decisions_graded = hands / 2;
    s.decision_accuracy = 65.0 + 20.0 * jitter(seed, 2);
    s.ev_lost_bb = 9.75 * jitter(seed, 3);
    s.regime_stats = {{"Off the bubble", 30, 5, 4.0}, {"Near the bubble", 8, 3, 3.5}};
    fill_rows(s, seed);
    s.difficulty = "Hard";
    return s;
}

} // namespace testutil
