/*
 * Turns a tournament snapshot into one JSON object. tournament_view_to_json creates the buffer and
 * write_tournament_view fills it, so the order of the statements there is the order of the keys in
 * the text. The smaller writers each produce one nested object and are handed on as callbacks, for
 * the seat list and for panels that may be absent. They all append to the same string, so a nested
 * object has to be finished before the outer one asks for its next key. Nothing is kept between
 * calls.
 */
#include "records/tournament_view.hpp"

#include <span>

#include "history_fields.hpp"
#include "records/advice_records.hpp"
#include "records/drill_records.hpp"
#include "records/game_view.hpp"
#include "seat_view_fields.hpp"

namespace records {

// The order of parameters, record first and buffer second, lets write_optional_record call this
// function directly. The value of in_range is copied from the hint and not worked out again from
// the percentages beside it, so whoever fills the hint has to keep them in agreement.
void write_push_fold_hint(const poker::PushFoldHint& hint, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("headline"), hint.headline);
    write_string(o.key("action"), hint.action);
    write_float(o.key("threshold_pct"), hint.threshold_pct);
    write_float(o.key("nash_pct"), hint.nash_pct);
    write_float(o.key("hand_pct"), hint.hand_pct);
    write_bool(o.key("in_range"), hint.in_range);
    write_float(o.key("bubble_factor"), hint.bubble_factor);
    write_string(o.key("note"), hint.note);
    o.close();
}

void write_betting_icm_advice(const poker::BettingIcmAdvice& advice, std::string& out) {
    ObjectWriter o(out);
    write_float(o.key("bubble_factor"), advice.bubble_factor);
    write_float(o.key("icm_size_frac"), advice.icm_size_frac);
    write_float(o.key("icm_value_threshold"), advice.icm_value_threshold);
    write_float(o.key("bluff_keep"), advice.bluff_keep);
    write_string(o.key("note"), advice.note);
    o.close();
}

void write_icm_defence(const poker::IcmDefence& defence, std::string& out) {
    ObjectWriter o(out);
    // This helper receives the object writer instead of a buffer because it adds its own key,
    // "base". The exploit helper below does the same with "exploit", so neither name may be used
    // again in this object.
    write_base_field(o, defence.base);
    write_float(o.key("bubble_factor"), defence.bubble_factor);
    write_float(o.key("icm_pot_odds"), defence.icm_pot_odds);
    write_bool(o.key("icm_should_continue"), defence.icm_should_continue);
    write_icm_exploit_field(o, defence.exploit);
    write_optional_float(o.key("read_icm_pot_odds"), defence.read_icm_pot_odds);
    // The key is written once, before the branch, and each branch then supplies exactly one value.
    // The condition asks whether an answer is present, not what it is: an optional holding false
    // is written as false, and only an empty one becomes null.
    std::string& read_continue = o.key("read_icm_should_continue");
    if (defence.read_icm_should_continue)
        write_bool(read_continue, *defence.read_icm_should_continue);
    else
        write_null(read_continue);
    o.close();
}

void write_tourney_seat_view(const poker::TourneySeatView& seat, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("seat"), seat.seat);
    write_u64(o.key("stack"), seat.stack);
    write_float(o.key("stack_bb"), seat.stack_bb);
    // The object is still open here, so the shared seat fields land beside the three above and not
    // in an object of their own.
    write_seat_view_fields(o, seat);
    o.close();
}

void write_tournament_view(const poker::TournamentView& view, std::string& out) {
    ObjectWriter o(out);
    // ---- the level and the field
    write_u64(o.key("level"), view.level);
    write_u64(o.key("small_blind"), view.small_blind);
    write_u64(o.key("big_blind"), view.big_blind);
    write_u64(o.key("ante"), view.ante);
    write_u64(o.key("players_remaining"), view.players_remaining);
    write_u64(o.key("field_size"), view.field_size);
    write_u64(o.key("paid_places"), view.paid_places);
    write_bool(o.key("in_the_money"), view.in_the_money);
    write_u64(o.key("players_to_money"), view.players_to_money);
    write_bool(o.key("near_bubble"), view.near_bubble);
    // ---- the hero's standing
    write_u64(o.key("hero_stack"), view.hero_stack);
    write_float(o.key("hero_stack_bb"), view.hero_stack_bb);
    write_u64(o.key("avg_stack"), view.avg_stack);
    write_float(o.key("hero_icm_share"), view.hero_icm_share);
    write_bool(o.key("hero_busted"), view.hero_busted);
    write_optional_u64(o.key("finish_place"), view.finish_place);
    // ---- the tournament's grading
    write_u64(o.key("hands_played"), view.hands_played);
    history::write_tourney_grading(o, view);
    // These list writers take the value first and the buffer second. The call to key() is an
    // argument, so it has finished, and the key is in place, before the list writer starts to
    // append.
    write_freq_bucket_list(view.freq_discipline, o.key("freq_discipline"));
    write_mdf_bucket_list(view.mdf_discipline, o.key("mdf_discipline"));
    write_all_in_ev(view.allin, o.key("allin"));
    write_u64(o.key("hands_until_level_up"), view.hands_until_level_up);
    // ---- the hand at the table
    write_list(o.key("seats"), std::span<const poker::TourneySeatView>(view.seats),
               write_tourney_seat_view);
    // write_card takes the buffer first, while write_list passes the element first, so the lambda
    // only swaps the two.
    write_list(o.key("board"), std::span<const poker::Card>(view.board),
               [](poker::Card c, std::string& b) { write_card(b, c); });
    write_street(o.key("stage"), view.stage);
    write_u64(o.key("current_bet"), view.current_bet);
    write_u64(o.key("min_raise"), view.min_raise);
    write_u64(o.key("total_pot"), view.total_pot);
    write_optional_u64(o.key("to_act"), view.to_act);
    write_u64(o.key("button"), view.button);
    write_legal_field(o, view.legal);
    write_recommended_action_field(o, view.recommended_action);
    write_optional_string(o.key("icm_advice"), view.icm_advice);
    write_bool(o.key("hero_to_act"), view.hero_to_act);
    write_bool(o.key("hand_complete"), view.hand_complete);
    // ---- the coach's panels
    write_optional_record(o.key("coach_hint"), view.coach_hint, write_push_fold_hint);
    write_optional_preflop_advice(view.preflop, o.key("preflop"));
    write_optional_record(o.key("defence"), view.defence, write_icm_defence);
    write_betting_field(o, view.betting);
    write_optional_record(o.key("betting_icm"), view.betting_icm, write_betting_icm_advice);
    write_betting_exploit_field(o, view.betting_exploit);
    write_preflop_exploit_field(o, view.preflop_exploit);
    write_preflop_steal_field(o, view.preflop_steal);
    write_optional_string(o.key("hero_hand"), view.hero_hand);
    o.close();
}

// The local string is returned by name, so the finished text is moved or built in place and not
// copied.
std::string tournament_view_to_json(const poker::TournamentView& view) {
    std::string out = new_reply_buffer();
    write_tournament_view(view, out);
    return out;
}

} // namespace records
