/*
 * Turns a poker::LiveStats into one JSON object, appended to a string the caller owns.
 * write_live_stats opens the outer object and writes its own counts and rates; the nested values
 * go to write_winrate_estimate, write_leak_row and the row writers of the other records. They
 * share the one output string: o.key puts the key there and yields the place for the value, so a
 * value has to follow its key before the next key is asked for.
 */
#include "records/live_stats.hpp"

#include "records/advice_records.hpp"
#include "records/perf_rows.hpp"
#include "records/rows.hpp"

namespace records {

void write_winrate_estimate(const poker::WinrateEstimate& estimate, std::string& out) {
    ObjectWriter o(out);
    write_float(o.key("bb_per_100"), estimate.bb_per_100);
    write_float(o.key("std_dev_per_100"), estimate.std_dev_per_100);
    write_float(o.key("std_error"), estimate.std_error);
    write_float(o.key("ci_low"), estimate.ci_low);
    write_float(o.key("ci_high"), estimate.ci_high);
    write_float(o.key("ci_level"), estimate.ci_level);
    write_u64(o.key("hands"), estimate.hands);
    write_bool(o.key("is_significant_winner"), estimate.is_significant_winner);
    write_bool(o.key("is_significant_loser"), estimate.is_significant_loser);
    o.close();
}

void write_leak_row(const poker::LeakRow& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("category"), row.category);
    write_u64(o.key("decisions"), row.decisions);
    write_u64(o.key("mistakes"), row.mistakes);
    write_float(o.key("ev_lost_bb"), row.ev_lost_bb);
    write_float(o.key("ev_lost_per_decision_bb"), row.ev_lost_per_decision_bb);
    o.close();
}

void write_live_stats(const poker::LiveStats& stats, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("hands_played"), stats.hands_played);
    write_u64(o.key("decisions"), stats.decisions);
    write_u64(o.key("optimal"), stats.optimal);
    write_u64(o.key("in_range"), stats.in_range);
    write_u64(o.key("mistakes"), stats.mistakes);
    write_float(o.key("accuracy_pct"), stats.accuracy_pct);
    write_float(o.key("optimal_pct"), stats.optimal_pct);
    write_float(o.key("ev_lost_bb"), stats.ev_lost_bb);
    // Signed, unlike the counts above: a net loss makes it negative.
    write_i64(o.key("net_result_chips"), stats.net_result_chips);
    write_float(o.key("bb_per_100"), stats.bb_per_100);
    // The argument o.key(...) is evaluated before the call is entered, so the key is already in
    // the text when the nested writer opens its object.
    write_winrate_estimate(stats.winrate, o.key("winrate"));
    write_recent_field(o, stats.recent);
    write_villain_perf_field(o, "by_villain", stats.by_villain);
    write_position_perf_field(o, "by_position", stats.by_position);
    write_skill_perf_field(o, "by_skill", stats.by_skill);
    // The span is spelled out because template deduction does not look through a container's
    // conversion to one.
    write_list(o.key("leaks"), std::span<const poker::LeakRow>(stats.leaks), write_leak_row);
    write_freq_bucket_list(stats.freq_discipline, o.key("freq_discipline"));
    write_mdf_bucket_list(stats.mdf_discipline, o.key("mdf_discipline"));
    write_all_in_ev(stats.allin, o.key("allin"));
    write_float(o.key("ev_bb_per_100"), stats.ev_bb_per_100);
    o.close();
}

} // namespace records
