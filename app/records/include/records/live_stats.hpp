#pragma once
// The statistics panel of the cash table view: the live statistics, the win-rate estimate and
// the leak rows.
//
//   LiveStats       {"hands_played","decisions","optimal","in_range","mistakes":u64,
//                    "accuracy_pct","optimal_pct","ev_lost_bb":f64,"net_result_chips":i64,
//                    "bb_per_100":f64,"winrate":WinrateEstimate,"recent":[DecisionRecord],
//                    "by_villain":[VillainPerf],"by_position":[PositionPerf],
//                    "by_skill":[SkillPerf],"leaks":[LeakRow],"freq_discipline":[FreqBucket],
//                    "mdf_discipline":[MdfBucket],"allin":AllInEv,"ev_bb_per_100":f64}
//   WinrateEstimate {"bb_per_100","std_dev_per_100","std_error","ci_low","ci_high",
//                    "ci_level":f64,"hands":u64,"is_significant_winner",
//                    "is_significant_loser":bool}
//   LeakRow         {"category":text,"decisions","mistakes":u64,"ev_lost_bb",
//                    "ev_lost_per_decision_bb":f64}
//
// Only written. A float that is not finite is null: below two hands the estimate's infinite
// error and bounds reach the page as null.
#include <string>

#include "poker/cash/records.hpp"
#include "records/json_writer.hpp"

namespace records {

void write_live_stats(const poker::LiveStats& stats, std::string& out);
void write_winrate_estimate(const poker::WinrateEstimate& estimate, std::string& out);
void write_leak_row(const poker::LeakRow& row, std::string& out);

} // namespace records
