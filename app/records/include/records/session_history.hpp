#pragma once
// The cash half of the stored history: "session_history.json" (a list of SessionRecord) and
// "lifetime_overflow.json" (one CashOverflow). The same texts are the history replies.
//
//   SessionSummary {"hands_played","decisions":u64,"accuracy_pct","optimal_pct",
//                   "ev_lost_bb":f64,"net_result_chips":i64,"bb_per_100":f64,"big_blind":u64,
//                   "difficulty":text,"by_style":[VillainPerf],"by_skill":[SkillPerf],
//                   "by_position":[PositionPerf],"freq":[FreqBucket],"mdf":[MdfBucket],
//                   "allin":AllInEv,"ev_bb_per_100":f64}
//   SessionRecord  {"id","ts_ms":u64,"name","notes":text|null,"summary":SessionSummary}
//   CashOverflow   {"sessions","hands_played","decisions":u64,"ev_lost_bb","net_bb",
//                   "acc_weighted","opt_weighted":f64,"by_style","by_skill",
//                   "by_position":[OverflowPerf],"freq":[FreqBucket],"mdf":[MdfBucket]}
//   OverflowPerf   {"key":text,"decisions":u64,"acc_weighted","ev_lost_bb":f64,"hands":u64,
//                   "net_bb":f64}
//
// Reading: object or array form. The summary's keys from "by_style" on default (empty lists,
// a zero AllInEv, 0.0), so its array form takes 9 to 16 values; a record's "id" defaults to 0
// and "name"/"notes" to null, "ts_ms" and "summary" are required; the aggregate and its rows
// need every key. A stored null in a float key reads as 0.0; texts are kept byte for byte.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poker/cash/records.hpp"
#include "records/history_records.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace records {

extern const RecordForm<poker::SessionSummary> kSessionSummaryForm;
extern const RecordForm<SessionRecord> kSessionRecordForm;
extern const RecordForm<CashOverflow> kCashOverflowForm;
extern const RecordForm<OverflowPerf> kOverflowPerfForm;

void write_session_summary(const poker::SessionSummary& summary, std::string& out);
void write_session_record(const SessionRecord& record, std::string& out);
// The file text and every reply of the list: one writer, the same bytes.
void write_session_record_list(std::span<const SessionRecord> records, std::string& out);
// The aggregate in a fresh buffer: the file text and the lifetime_overflow reply.
std::string cash_overflow_to_json(const CashOverflow& aggregate);
void write_overflow_perf(const OverflowPerf& row, std::string& out);
void write_overflow_perf_list(std::span<const OverflowPerf> rows, std::string& out);
// "by_style", "by_skill", "by_position" of both aggregates.
void write_overflow_perf_field(ObjectWriter& o, std::string_view key,
                               std::span<const OverflowPerf> rows);

std::vector<SessionRecord> read_session_record_list(JsonReader& reader);
SessionRecord read_session_record(JsonReader& reader);
poker::SessionSummary read_session_summary(JsonReader& reader);
// The summary field a key names, as an index into kSessionSummaryForm; the field count when
// none (such a key is skipped with its value).
std::size_t read_session_summary_field(std::string_view key);
CashOverflow read_cash_overflow(JsonReader& reader);
std::vector<OverflowPerf> read_overflow_perf_list(JsonReader& reader);

// ---- Whole files ----------------------------------------------------------------------------
// A file text: blanks may stand before and after the value, nothing else ("trailing
// characters"); an empty text fails "end of input". Every failure throws JsonError, so a bad
// file is never mistaken for an empty history.

std::string session_history_to_json(std::span<const SessionRecord> records);
std::vector<SessionRecord> session_history_from_json(std::string_view text);
CashOverflow cash_overflow_from_json(std::string_view text);

} // namespace records
