#pragma once
// The cash and lab table view, its seats and table records, and the finished-hand record.
//
//   GameView     {"seats":[SeatView],"board":[Card],"stage":Street,"current_bet","min_raise",
//                 "big_blind","total_pot":u64,"to_act":u64|null,"hero_seat","button",
//                 "hand_number":u64,"legal":LegalActions|null,"recommended_action":Action|null,
//                 "pots":[Pot],"hero_to_act","hand_complete":bool,"coach":PreflopAdvice|null,
//                 "feedback":Feedback|null,"session_pnl":i64,"stats":LiveStats,
//                 "defence":DefenceMath|null,"defence_exploit":DefenceExploit|null,
//                 "betting":BettingAdvice|null,"betting_exploit":BettingExploit|null,
//                 "preflop_exploit","preflop_steal":PreflopExploit|null,
//                 "postflop_opponents":u64,"hero_hand":text|null}
//   SeatView     {"seat","stack","committed_street","committed_total":u64,"status":SeatStatus,
//                 "hole":[Card,Card]|null,"style","skill":text|null,"is_button","is_hero",
//                 "is_to_act","read_correct":bool,"read_level":ReadLevel,
//                 "coarse_style":text|null,"exploit":ExploitAdvice|null,
//                 "observed":ObservedStats|null}
//   LegalActions {"seat":u64,"can_fold","can_check","can_call":bool,"call_amount":u64,
//                 "can_raise":bool,"min_raise_to","max_raise_to":u64}
//   Pot          {"amount":u64,"eligible":[u64],"winners":[u64]}
//   ActionRecord {"seat":u64,"stage":Street,"action":Action,"pot_after":u64}
//   HandRecord   {"hand_number","button","hero_seat","small_blind","big_blind","ante":u64,
//                 "straddle":bool,"rake_bps":u32,"rake_cap":u64,"stacks":[u64],
//                 "holes":[[Card,Card]|null],"shown":[bool],"board":[Card],
//                 "actions":[ActionRecord],"net":[i64],"decisions":[DecisionRecord],
//                 "styles":[text|null]}
//
// Only written. The writers take the records as the session built them: they compute, sort
// and leave out nothing; an absent value is null and a float that is not finite is null.
#include <optional>
#include <span>
#include <string>

#include "poker/cash/records.hpp"
#include "poker/engine/game.hpp"
#include "records/json_writer.hpp"

namespace records {

// The reply body of the table commands, in a fresh buffer; the view is released.
std::string game_view_to_json(poker::GameView view);

void write_game_view(const poker::GameView& view, std::string& out);
void write_seat_view(const poker::SeatView& seat, std::string& out);
void write_legal_actions(const poker::LegalActions& legal, std::string& out);
void write_pot(const poker::Pot& pot, std::string& out);
void write_action_record(const poker::ActionRecord& record, std::string& out);
void write_hand_record(const poker::HandRecord& record, std::string& out);
// The hand_history reply: [] before the first finished hand.
void write_hand_record_list(std::span<const poker::HandRecord> records, std::string& out);

// "legal" and "recommended_action", shared by the cash and the tournament view.
void write_legal_field(ObjectWriter& o, const std::optional<poker::LegalActions>& legal);
void write_recommended_action_field(ObjectWriter& o, const std::optional<poker::Action>& action);

} // namespace records
