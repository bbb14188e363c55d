#pragma once
// The tournament half of the stored history: "tournament_history.json" (a list of
// TournamentRecord) and "tournament_lifetime_overflow.json" (one TourneyOverflow). The same
// texts are the tournament history replies.
//
//   TourneyLeakRow    {"category":text,"decisions","mistakes":u32,"ev_lost_bb":f64}
//   TournamentSummary {"field_size","paid_places","finish_place":u64,"completed","won",
//                      "in_the_money":bool,"prize_fraction","cash_buyins","roi_pct",
//                      "finish_pct":f64,"hands_played","levels_reached":u32,"start_stack_bb",
//                      "peak_stack_bb","final_stack_bb":f64,"pf_decisions":u32,
//                      "pf_accuracy":f64,"leaks":[TourneyLeakRow],"biggest_leak":text|null,
//                      "decisions_graded":u32,"decision_accuracy","ev_lost_bb":f64,
//                      "regime_stats":[TourneyLeakRow],"by_style":[VillainPerf],
//                      "by_skill":[SkillPerf],"by_position":[PositionPerf],
//                      "freq":[FreqBucket],"mdf":[MdfBucket],"allin":AllInEv,
//                      "difficulty":text}
//   TournamentRecord  {"id","ts_ms":u64,"name","notes":text|null,"summary":TournamentSummary}
//   TourneyOverflow   {"tournaments","completed","wins","itm","final_tables","deep_runs",
//                      "dist_won","dist_ft","dist_itm","dist_bust":u64,"cash_buyins_sum",
//                      "finish_place_pct_sum":f64,"hands_played","pf_decisions":u64,
//                      "pf_correct":f64,"decisions_graded":u64,"acc_weighted","ev_lost_bb":f64,
//                      "leaks","regime_stats":[TourneyLeakRow],"by_style","by_skill",
//                      "by_position":[OverflowPerf],"freq":[FreqBucket],"mdf":[MdfBucket]}
//
// Reading: object or array form. In the summary only the five lists from "by_style" default
// (empty, also at the array's end: allin and difficulty follow them, so the array needs all 30)
// and "biggest_leak" is optional in the object form; a record's "id", "name" and "notes"
// default; the aggregate and the leak row need every key. A stored null in a float key reads
// as 0.0; texts are kept byte for byte.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poker/tournament/records.hpp"
#include "records/history_records.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace records {

extern const RecordForm<poker::TourneyLeakRow> kTourneyLeakRowForm;
extern const RecordForm<poker::TournamentSummary> kTournamentSummaryForm;
extern const RecordForm<TournamentRecord> kTournamentRecordForm;
extern const RecordForm<TourneyOverflow> kTourneyOverflowForm;

void write_tourney_leak_row(const poker::TourneyLeakRow& row, std::string& out);
// One entry of the object being written: `key`, ":", the rows ("leaks", "regime_stats").
void write_tourney_leak_row_list(ObjectWriter& o, std::string_view key,
                                 std::span<const poker::TourneyLeakRow> rows);
void write_tournament_summary(const poker::TournamentSummary& summary, std::string& out);
void write_tournament_record(const TournamentRecord& record, std::string& out);
// The file text and every reply of the list: one writer, the same bytes.
void write_tournament_record_list(std::span<const TournamentRecord> records, std::string& out);
// The aggregate in a fresh buffer: the file text and the tournament_lifetime_overflow reply.
std::string tourney_overflow_to_json(const TourneyOverflow& aggregate);

poker::TourneyLeakRow read_tourney_leak_row(JsonReader& reader);
std::vector<poker::TourneyLeakRow> read_tourney_leak_row_list(JsonReader& reader);
poker::TournamentSummary read_tournament_summary(JsonReader& reader);
TournamentRecord read_tournament_record(JsonReader& reader);
std::vector<TournamentRecord> read_tournament_record_list(JsonReader& reader);
TourneyOverflow read_tourney_overflow(JsonReader& reader);

// ---- Whole files (the rules of session_history_from_json) -----------------------------------

std::string tournament_history_to_json(std::span<const TournamentRecord> records);
std::vector<TournamentRecord> tournament_history_from_json(std::string_view text);
TourneyOverflow tourney_overflow_from_json(std::string_view text);

} // namespace records
