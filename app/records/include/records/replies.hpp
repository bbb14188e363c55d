#pragma once
// The solver, bot-step, read and range replies.
//
//   SolveOutput {"actions":[ActionRow],"hero_equity","exploitability":f64|null,
//                "facing_bet":f64|null,"starting_pot":i32,
//                "quality":"Solved"|"Close"|"NotSolved","quality_reason":"OffPath"|"Unsettled"|null,
//                "opponent_reach":f64,"decision_pot":i32}; exploitability null when no
//                iteration finished in the time; no result at all is the bare null
//   ActionRow   {"label":text,"freq","ev":f64}
//   StepReply   {"acted":bool,"view":GameView|TournamentView}
//   ReadResult  {"correct":bool,"exploit":ExploitAdvice|null}
//   RangeEntry  {"seat":u64,"is_hero":bool,"range":[[class text,weight f64]]}
//
// Only written; each *_to_json builds one whole reply in a fresh buffer. Non-finite floats are
// null.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gto/service.hpp"
#include "poker/cash/records.hpp"
#include "records/history_records.hpp"
#include "records/json_writer.hpp"

namespace records {

std::string solve_output_to_json(const std::optional<gto::SolveOutput>& output);
void write_solve_output(const gto::SolveOutput& output, std::string& out);
void write_action_row(const gto::ActionRow& row, std::string& out);

std::string step_reply_to_json(const StepReply<poker::GameView>& reply);
std::string tourney_step_reply_to_json(const StepReply<poker::TournamentView>& reply);

std::string read_result_to_json(const poker::ReadResult& result);

// The range_snapshot reply: [] when no seat is live.
void write_range_entry_list(std::span<const poker::RangeEntry> entries, std::string& out);
void write_range_entry(const poker::RangeEntry& entry, std::string& out);
// "range": the (class, weight) pairs as two-element arrays, in the order held.
void write_range_grid_field(ObjectWriter& o, std::span<const std::pair<std::string, double>> range);

} // namespace records
