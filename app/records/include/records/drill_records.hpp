#pragma once
// The preflop drill's replies and the preflop advice they, the cash view and the tournament view
// carry.
//
//   PreflopActionRow {"label":text,"freq":f64,"primary":bool}
//   PreflopAdvice    {"hand","position","situation":text,"actions":[PreflopActionRow],"note":text}
//   DrillChoice      {"category","label","key":text}
//   DrillSeat        {"label","role":text,"bet_bb":f64,"btn":bool}
//   DrillQuestion    {"hand":text,"cards":[Card,Card],"position","situation","scenario":text,
//                     "num_seats":u64,"stack_bb":u32,"actions":[DrillChoice],"seats":[DrillSeat],
//                     "bubble_factor":f64,"icm_context":text}
//   SituationStats   {"situation":text,"total","correct","optimal":u64,"accuracy_pct",
//                     "optimal_pct":f64}
//   DrillStats       {"total","optimal","in_range","mistakes":u64,"accuracy_pct","optimal_pct":f64,
//                     "streak","best_streak":u32,"per_situation":[SituationStats]}
//   DrillResult      {"verdict":Verdict,"chosen":text,"correct":bool,"advice":PreflopAdvice,
//                     "message","note":text,"stats":DrillStats}
//
// Only written; lists keep the order the records hold. A float that is not finite is null.
#include <optional>
#include <string>

#include "poker/preflop/advice.hpp"
#include "poker/preflop/drill.hpp"
#include "records/json_writer.hpp"

namespace records {

// Reply bodies of drill_next, drill_answer, drill_stats and drill_reset, each in a fresh buffer.
std::string drill_question_to_json(const poker::DrillQuestion& question);
std::string drill_result_to_json(const poker::DrillResult& result);
std::string drill_stats_to_json(const poker::DrillStats& stats);

void write_preflop_advice(const poker::PreflopAdvice& advice, std::string& out);
void write_preflop_action_row(const poker::PreflopActionRow& row, std::string& out);
void write_drill_question(const poker::DrillQuestion& question, std::string& out);
void write_drill_result(const poker::DrillResult& result, std::string& out);
void write_drill_stats(const poker::DrillStats& stats, std::string& out);
void write_situation_stats(const poker::SituationStats& row, std::string& out);
void write_drill_seat(const poker::DrillSeat& seat, std::string& out);
void write_drill_choice(const poker::DrillChoice& choice, std::string& out);

// An advice the view may not hold: the record or null.
void write_optional_preflop_advice(const std::optional<poker::PreflopAdvice>& advice,
                                   std::string& out);

} // namespace records
