/*
 * Turns the raw session counters into report figures: accuracy, win rate with a 95% interval,
 * villain and position rows, leaks, discipline tables and an all-in adjusted win rate.
 * build_live_stats computes them from read-only counters, and session_summary moves a selection of
 * that result into a smaller record. Chip results become big blinds on the way, so rates compare
 * across stakes. Percentages and rates without samples read 0, while the win-rate interval is
 * infinite below two hands.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "poker/cash/stats.hpp"

namespace poker {

namespace {

// Two-sided 95% Student-t values for n hands, n − 1 degrees of freedom; entry k is n = k + 2.
// clang-format off
constexpr std::array<double, 29> kStudentT95 = {
    12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
     2.201, 2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
     2.080, 2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045,
};
// clang-format on
constexpr double kNormal95 = 1.96;
// Up to this many rows the report sorts by insertion steps; the order is the stable sort's.
constexpr std::size_t kInsertionRows = 20;
// Categories that lost this many big blinds or fewer stay out of the leak table.
constexpr double kLeakFloorBb = 0.001;

// An empty tally gives 0 here instead of NaN from 0 / 0.
double ratio(double num, double den) {
    return den == 0.0 ? 0.0 : num / den;
}

// Winning 500 chips at a big blind of 100 over 50 hands is 500 / 100 / 50 * 100 = 10 big blinds
// per 100. The caller must pass a nonzero bb.
double per_100(std::int64_t chips, double bb, std::uint64_t hands) {
    return hands == 0 ? 0.0 : static_cast<double>(chips) / bb / static_cast<double>(hands) * 100.0;
}

// One villain, skill or position row; `name` picks the row's first field.
template <class Row>
Row perf_row(std::string Row::*name, std::string_view text, const PerfTally& t, double bb) {
    Row row;
    row.*name = std::string(text);
    row.decisions = t.decisions;
    row.accuracy_pct =
        ratio(static_cast<double>(t.correct) * 100.0, static_cast<double>(t.decisions));
    row.ev_lost_bb = t.ev_lost_bb;
    row.hands = t.hands;
    row.net_chips = t.net_chips;
    row.bb_per_100 = per_100(t.net_chips, bb, t.hands);
    return row;
}

// Fewer than two rows stay; up to 20 take insertion steps, more the full stable sort.
template <class Row, class Step, class Full>
void sort_report_rows(std::vector<Row>& rows, Step step, Full full) {
    if (rows.size() < 2) return;
    if (rows.size() > kInsertionRows) {
        full(rows);
        return;
    }
    // Starts at 1 and goes upward because each step relies on the rows before i being in order
    // already.
    for (std::size_t i = 1; i < rows.size(); ++i) step(rows, i);
}

WinrateEstimate winrate_estimate(const SessionStats& stats, double bb, double bb_per_100) {
    WinrateEstimate w;
    w.bb_per_100 = bb_per_100;
    w.hands = stats.hands_played;
    const std::uint64_t n = stats.hands_played;
    // One hand shows no spread, and n − 1 would be 0 below. The interval becomes unbounded, and
    // returning early leaves both significance flags untouched.
    if (n < 2) {
        constexpr double kInf = std::numeric_limits<double>::infinity();
        w.std_error = kInf;
        w.ci_low = -kInf;
        w.ci_high = kInf;
        return w;
    }
    const double dn = static_cast<double>(n);
    const double net = static_cast<double>(stats.net_result_chips);
    // Sample variance from the running sums: for +300 and −100 it is (100000 − 200 * 200 / 2) / 1
    // = 80000. Rounding can push a tiny variance below 0, and the clamp keeps the square root from
    // returning NaN.
    const double variance = std::max((stats.net_sq_sum - net * net / dn) / (dn - 1.0), 0.0);
    const double sd = std::sqrt(variance) / bb; // big blinds per hand
    // Spread over 100 independent hands grows by the square root of 100, hence 10. The standard
    // error below instead shrinks with the hands played; at n = 100 the two are equal.
    w.std_dev_per_100 = 10.0 * sd;
    w.std_error = 100.0 * sd / std::sqrt(dn);
    const double t = student_t_95(n);
    w.ci_low = bb_per_100 - t * w.std_error;
    w.ci_high = bb_per_100 + t * w.std_error;
    // Significant means the whole interval lies on one side of 0; a bound of exactly 0 does not
    // count.
    w.is_significant_winner = w.ci_low > 0.0;
    w.is_significant_loser = w.ci_high < 0.0;
    return w;
}

} // namespace

double student_t_95(std::uint64_t hands) {
    // Must come first, since hands − 2 would wrap round in unsigned arithmetic. Then 2 hands read
    // entry 0 (12.706), 30 hands the last entry (2.045), and 31 or more use 1.96.
    if (hands < 2) return std::numeric_limits<double>::infinity();
    if (hands - 2 < kStudentT95.size()) return kStudentT95[hands - 2];
    return kNormal95;
}

LiveStats build_live_stats(const SessionStats& stats, const AllInEv& allin, Chips big_blind) {
    // A big blind of 0 is replaced by 1 to avoid dividing by zero, which leaves the rates in
    // chips.
    const double bb = big_blind == 0 ? 1.0 : static_cast<double>(big_blind);
    const std::uint64_t n = stats.hands_played;
    LiveStats s;
    // Step 1: counts and accuracy.
    s.hands_played = n;
    s.decisions = stats.decisions;
    s.optimal = stats.optimal;
    s.in_range = stats.in_range;
    s.mistakes = stats.mistakes;
    s.ev_lost_bb = stats.ev_lost_bb;
    s.net_result_chips = stats.net_result_chips;
    const double graded = static_cast<double>(stats.optimal + stats.in_range + stats.mistakes);
    // With 6 optimal, 2 in range and 2 mistakes, accuracy is 80 and the optimal share is 60.
    s.accuracy_pct = ratio(static_cast<double>(stats.optimal + stats.in_range) * 100.0, graded);
    s.optimal_pct = ratio(static_cast<double>(stats.optimal) * 100.0, graded);
    // Steps 2-3: win rate and its interval.
    s.bb_per_100 = per_100(stats.net_result_chips, bb, n);
    s.winrate = winrate_estimate(stats, bb, s.bb_per_100);
    // Step 4: the log, newest first.
    s.recent = clone_decisions_reversed(stats.recent);
    // Steps 5-6: styles and skills with graded decisions.
    for (std::size_t i = 0; i < kNumStyles; ++i) {
        // The index doubles as the enum value, matching how record_decision picks its row, so the
        // enumerators must stay numbered from 0 without gaps. A style with hands but no decisions
        // gets no row.
        const PerfTally& t = stats.by_style[i];
        if (t.decisions > 0)
            s.by_villain.push_back(
                perf_row(&VillainPerf::style, style_name(static_cast<Style>(i)), t, bb));
    }
    for (std::size_t i = 0; i < kNumSkills; ++i) {
        const PerfTally& t = stats.by_skill[i];
        if (t.decisions > 0)
            s.by_skill.push_back(
                perf_row(&SkillPerf::skill, skill_name(static_cast<Skill>(i)), t, bb));
    }
    // Step 7: every position met, in seat order.
    s.by_position.reserve(stats.by_position.size());
    // Positions are not filtered by decisions; one known just from hand results appears with
    // accuracy 0.
    for (const auto& [position, t] : stats.by_position)
        s.by_position.push_back(perf_row(&PositionPerf::position, position, t, bb));
    sort_report_rows(s.by_position, sort_position_rows_insert, sort_position_rows);
    // Step 8: the costliest leak categories.
    for (const auto& [category, t] : stats.leaks) {
        // Written as a negated comparison so that a NaN loss is skipped too.
        if (!(t.ev_lost_bb > kLeakFloorBb)) continue;
        LeakRow row;
        row.category = category;
        row.decisions = t.decisions;
        // The guard keeps the subtraction from going below zero.
        row.mistakes = t.decisions > t.correct ? t.decisions - t.correct : 0;
        row.ev_lost_bb = t.ev_lost_bb;
        row.ev_lost_per_decision_bb = ratio(t.ev_lost_bb, static_cast<double>(t.decisions));
        s.leaks.push_back(std::move(row));
    }
    if (s.leaks.size() > kInsertionRows)
        sort_cash_leaks(s.leaks);
    else
        sort_cash_leaks_insert(s.leaks, 1);
    // Cutting must follow the sort, so that the cheapest leaks are the ones dropped.
    if (s.leaks.size() > kMaxLeakRows) s.leaks.resize(kMaxLeakRows);
    // Steps 9-10: the discipline tables.
    s.freq_discipline = collect_stat_rows(stats.freq);
    sort_report_rows(s.freq_discipline, sort_freq_rows_insert, sort_freq_rows);
    s.mdf_discipline = collect_perf_rows(stats.mdf);
    sort_report_rows(s.mdf_discipline, sort_mdf_rows_insert, sort_mdf_rows);
    // Steps 11-12: all-in luck and the adjusted win rate.
    s.allin = allin;
    // Swaps the all-in chips actually won for the expected ones. Net 1000, expected 300 and actual
    // 500 give 800 chips; at a big blind of 100 over 50 hands that is 16 per 100.
    if (n > 0)
        s.ev_bb_per_100 = (static_cast<double>(stats.net_result_chips) + allin.expected_chips -
                           allin.actual_chips) /
                          bb / static_cast<double>(n) * 100.0;
    return s;
}

LiveStats build_live_stats(const Session& session) {
    return build_live_stats(session.stats, session.allin, session.config.big_blind);
}

SessionSummary session_summary(const Session& session) {
    // The report is a local copy, so its tables can be moved out below without touching the
    // session.
    LiveStats s = build_live_stats(session);
    SessionSummary out;
    out.hands_played = s.hands_played;
    out.decisions = s.decisions;
    out.accuracy_pct = s.accuracy_pct;
    out.optimal_pct = s.optimal_pct;
    out.ev_lost_bb = s.ev_lost_bb;
    out.net_result_chips = s.net_result_chips;
    out.bb_per_100 = s.bb_per_100;
    // Takes the configured value, so a big blind of 0 shows as 0 here although the rates were
    // computed with 1.
    out.big_blind = session.config.big_blind;
    out.difficulty = std::string(difficulty_name(session.difficulty));
    out.by_style = std::move(s.by_villain);
    out.by_skill = std::move(s.by_skill);
    out.by_position = std::move(s.by_position);
    out.freq = std::move(s.freq_discipline);
    out.mdf = std::move(s.mdf_discipline);
    out.allin = s.allin;
    out.ev_bb_per_100 = s.ev_bb_per_100;
    return out;
}

} // namespace poker
