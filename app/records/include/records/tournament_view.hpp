#pragma once
// The tournament table view, its seats, and the push/fold and ICM coaching records inside it.
//
//   TournamentView   {"level":u32,"small_blind","big_blind","ante","players_remaining",
//                     "field_size","paid_places":u64,"in_the_money":bool,
//                     "players_to_money":u64,"near_bubble":bool,"hero_stack":u64,
//                     "hero_stack_bb":f64,"avg_stack":u64,"hero_icm_share":f64,
//                     "hero_busted":bool,"finish_place":u64|null,"hands_played",
//                     "pf_decisions":u32,"pf_accuracy":f64,"leaks":[TourneyLeakRow],
//                     "biggest_leak":text|null,"decisions_graded":u32,"decision_accuracy",
//                     "ev_lost_bb":f64,"regime_stats":[TourneyLeakRow],"by_style":[VillainPerf],
//                     "by_skill":[SkillPerf],"by_position":[PositionPerf],
//                     "freq_discipline":[FreqBucket],"mdf_discipline":[MdfBucket],
//                     "allin":AllInEv,"hands_until_level_up":u32,"seats":[TourneySeatView],
//                     "board":[Card],"stage":Street,"current_bet","min_raise","total_pot":u64,
//                     "to_act":u64|null,"button":u64,"legal":LegalActions|null,
//                     "recommended_action":Action|null,"icm_advice":text|null,"hero_to_act",
//                     "hand_complete":bool,"coach_hint":PushFoldHint|null,
//                     "preflop":PreflopAdvice|null,"defence":IcmDefence|null,
//                     "betting":BettingAdvice|null,"betting_icm":BettingIcmAdvice|null,
//                     "betting_exploit":BettingExploit|null,
//                     "preflop_exploit","preflop_steal":PreflopExploit|null,
//                     "hero_hand":text|null}
//   TourneySeatView  {"seat","stack":u64,"stack_bb":f64,"committed_street","committed_total":u64,
//                     "status":SeatStatus,"hole":[Card,Card]|null,"style","skill":text|null,
//                     "is_button","is_hero","is_to_act","read_correct":bool,
//                     "read_level":ReadLevel,"coarse_style":text|null,
//                     "exploit":ExploitAdvice|null}
//   PushFoldHint     {"headline","action":text,"threshold_pct","nash_pct","hand_pct":f64,
//                     "in_range":bool,"bubble_factor":f64,"note":text}
//   BettingIcmAdvice {"bubble_factor","icm_size_frac","icm_value_threshold","bluff_keep":f64,
//                     "note":text}
//   IcmDefence       {"base":DefenceMath,"bubble_factor","icm_pot_odds":f64,
//                     "icm_should_continue":bool,"exploit":DefenceExploit|null,
//                     "read_icm_pot_odds":f64|null,"read_icm_should_continue":bool|null}
//
// Only written. The seat view is the cash table's with "stack_bb" after "stack" and no
// "observed". An absent value is null, its key still written; a float that is not finite is null.
#include <string>

#include "poker/tournament/records.hpp"
#include "records/history_records.hpp"

namespace records {

// The reply body of start_tournament, tournament_view, tournament_action and
// tournament_next_hand, in a fresh buffer.
std::string tournament_view_to_json(const poker::TournamentView& view);

void write_tournament_view(const poker::TournamentView& view, std::string& out);
void write_tourney_seat_view(const poker::TourneySeatView& seat, std::string& out);
void write_push_fold_hint(const poker::PushFoldHint& hint, std::string& out);
void write_betting_icm_advice(const poker::BettingIcmAdvice& advice, std::string& out);
void write_icm_defence(const poker::IcmDefence& defence, std::string& out);

} // namespace records
