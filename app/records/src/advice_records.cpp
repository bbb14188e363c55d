/*
 * Turns the coaching, observation and decision records into compact JSON, appended to a buffer the
 * caller owns. The functions taking a record and a buffer each write one complete value, with keys
 * in the order of the calls, so reordering lines changes the text sent. The field functions at the
 * end take an ObjectWriter that is still open, add one key to it and hand the returned buffer to a
 * record or list writer. Nothing is kept between calls; the comma state lives in the ObjectWriter
 * of the object being written.
 */
#include "records/advice_records.hpp"

#include "poker/engine/board.hpp"
#include "poker/preflop/grading.hpp"

namespace records {

// The writer called fixes the form of each value: a bet_frac of 0.5 and an mdf of 1 start the text
// as {"bet_frac":0.5,"mdf":1.0, while the outs are bare digits. A float that is not finite becomes
// null, so a reader of these keys has to accept null.
void write_defence_math(const poker::DefenceMath& r, std::string& out) {
    ObjectWriter o(out);
    write_float(o.key("bet_frac"), r.bet_frac);
    write_float(o.key("mdf"), r.mdf);
    write_float(o.key("pot_odds"), r.pot_odds);
    write_float(o.key("alpha"), r.alpha);
    write_float(o.key("hero_equity"), r.hero_equity);
    write_bool(o.key("should_continue"), r.should_continue);
    write_float(o.key("equity_margin"), r.equity_margin);
    write_bool(o.key("raise_for_value"), r.raise_for_value);
    write_float(o.key("value_raise_to_x_bet"), r.value_raise_to_x_bet);
    write_bool(o.key("semi_bluff_raise"), r.semi_bluff_raise);
    write_u64(o.key("draw_outs"), r.draw_outs);
    write_u64(o.key("flush_outs"), r.flush_outs);
    write_u64(o.key("tainted_outs"), r.tainted_outs);
    write_float(o.key("implied_break_even"), r.implied_break_even);
    // ObjectWriter has no destructor that adds the brace, so leaving out this call, or returning
    // early, would leave the object open and break all the text around it.
    o.close();
}

void write_defence_exploit(const poker::DefenceExploit& r, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("style"), r.style);
    write_float(o.key("bluffcatch_mult"), r.bluffcatch_mult);
    write_float(o.key("adjusted_pot_odds"), r.adjusted_pot_odds);
    write_bool(o.key("should_continue"), r.should_continue);
    write_string(o.key("note"), r.note);
    o.close();
}

// Shared by the betting advice and its exploit variant, so both carry the choice under the same
// key and with the same names.
void write_recommend_field(ObjectWriter& o, poker::Recommendation r) {
    write_name(o.key("recommend"), poker::recommendation_name(r));
}

void write_betting_advice(const poker::BettingAdvice& r, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("opponents"), r.opponents);
    write_float(o.key("hero_equity"), r.hero_equity);
    write_float(o.key("value_threshold"), r.value_threshold);
    write_float(o.key("bluff_per_player_fold"), r.bluff_per_player_fold);
    write_recommend_field(o, r.recommend);
    write_name(o.key("texture"), poker::board_texture_name(r.texture));
    write_float(o.key("suggested_size_frac"), r.suggested_size_frac);
    write_float(o.key("river_bluff_fraction"), r.river_bluff_fraction);
    write_u64(o.key("draw_outs"), r.draw_outs);
    write_u64(o.key("flush_outs"), r.flush_outs);
    write_u64(o.key("tainted_outs"), r.tainted_outs);
    o.close();
}

void write_betting_exploit(const poker::BettingExploit& r, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("style"), r.style);
    write_float(o.key("adjusted_value_threshold"), r.adjusted_value_threshold);
    write_float(o.key("adjusted_size_frac"), r.adjusted_size_frac);
    write_float(o.key("bluff_freq_mult"), r.bluff_freq_mult);
    write_recommend_field(o, r.recommend);
    write_string(o.key("note"), r.note);
    o.close();
}

void write_preflop_exploit(const poker::PreflopExploit& r, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("style"), r.style);
    write_string(o.key("lean"), r.lean);
    write_string(o.key("note"), r.note);
    o.close();
}

// An empty span gives [], not null.
void write_string_list(std::span<const std::string> texts, std::string& out) {
    // write_list passes the row first and the buffer second, while write_string wants the buffer
    // first; the lambda swaps them. Its `o` is the plain text buffer, not an ObjectWriter.
    write_list(out, texts, [](const std::string& text, std::string& o) { write_string(o, text); });
}

void write_exploit_advice(const poker::ExploitAdvice& r, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("style"), r.style);
    write_float(o.key("bluffcatch_mult"), r.bluffcatch_mult);
    write_float(o.key("bluff_mult"), r.bluff_mult);
    write_float(o.key("thin_value_mult"), r.thin_value_mult);
    write_float(o.key("steal_mult"), r.steal_mult);
    write_string(o.key("headline"), r.headline);
    // The key call runs while the arguments are evaluated, so the comma, "tips" and colon are in
    // the buffer before the list's opening bracket.
    write_string_list(r.tips, o.key("tips"));
    o.close();
}

// Sends raw counts, not rates: a vpip of 12 is written as 12, and the reader needs hands_dealt to
// turn it into a share.
void write_observed_stats(const poker::ObservedStats& r, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("hands_dealt"), r.hands_dealt);
    write_u64(o.key("vpip"), r.vpip);
    write_u64(o.key("pfr"), r.pfr);
    write_u64(o.key("threebets"), r.threebets);
    write_u64(o.key("postflop_aggr"), r.postflop_aggr);
    write_u64(o.key("postflop_calls"), r.postflop_calls);
    write_u64(o.key("folds_to_bet"), r.folds_to_bet);
    write_u64(o.key("showdowns"), r.showdowns);
    write_string_list(r.shown_hands, o.key("shown_hands"));
    o.close();
}

void write_feedback(const poker::Feedback& r, std::string& out) {
    ObjectWriter o(out);
    write_bool(o.key("ok"), r.ok);
    write_string(o.key("message"), r.message);
    o.close();
}

void write_decision_record(const poker::DecisionRecord& r, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("hand_number"), r.hand_number);
    write_string(o.key("street"), r.street);
    write_string(o.key("position"), r.position);
    write_string(o.key("situation"), r.situation);
    write_string(o.key("action"), r.action);
    // The verdict is an enumeration and goes out by its variant name; street, position, situation
    // and action are already texts in the record and are written as held.
    write_name(o.key("verdict"), poker::verdict_name(r.verdict));
    write_float(o.key("ev_lost_bb"), r.ev_lost_bb);
    write_string(o.key("note"), r.note);
    o.close();
}

void write_decision_record_list(std::span<const poker::DecisionRecord> rows, std::string& out) {
    // write_decision_record already takes row and buffer in the order write_list uses, so it needs
    // no lambda. Rows keep the span's order.
    write_list(out, rows, write_decision_record);
}

// ---- Places -----------------------------------------------------------------------------------

void write_defence_field(ObjectWriter& o, const std::optional<poker::DefenceMath>& r) {
    // The key is appended before the optional is examined, so it appears even when there is no
    // record, and a value must always follow it.
    write_optional_record(o.key("defence"), r, write_defence_math);
}

// Takes a plain record, not an optional, so "base" always holds an object.
void write_base_field(ObjectWriter& o, const poker::DefenceMath& r) {
    write_defence_math(r, o.key("base"));
}

void write_defence_exploit_field(ObjectWriter& o, const std::optional<poker::DefenceExploit>& r) {
    write_optional_record(o.key("defence_exploit"), r, write_defence_exploit);
}

// Same record as write_defence_exploit_field, under the shorter key "exploit".
void write_icm_exploit_field(ObjectWriter& o, const std::optional<poker::DefenceExploit>& r) {
    write_optional_record(o.key("exploit"), r, write_defence_exploit);
}

void write_betting_field(ObjectWriter& o, const std::optional<poker::BettingAdvice>& r) {
    write_optional_record(o.key("betting"), r, write_betting_advice);
}

void write_betting_exploit_field(ObjectWriter& o, const std::optional<poker::BettingExploit>& r) {
    write_optional_record(o.key("betting_exploit"), r, write_betting_exploit);
}

void write_preflop_exploit_field(ObjectWriter& o, const std::optional<poker::PreflopExploit>& r) {
    write_optional_record(o.key("preflop_exploit"), r, write_preflop_exploit);
}

void write_preflop_steal_field(ObjectWriter& o, const std::optional<poker::PreflopExploit>& r) {
    write_optional_record(o.key("preflop_steal"), r, write_preflop_exploit);
}

// Also uses the key "exploit", but for a different record than write_icm_exploit_field.
// ObjectWriter does not check for repeated keys, so one object must not receive both.
void write_exploit_advice_field(ObjectWriter& o, const std::optional<poker::ExploitAdvice>& r) {
    write_optional_record(o.key("exploit"), r, write_exploit_advice);
}

void write_observed_field(ObjectWriter& o, const std::optional<poker::ObservedStats>& r) {
    write_optional_record(o.key("observed"), r, write_observed_stats);
}

void write_feedback_field(ObjectWriter& o, const std::optional<poker::Feedback>& r) {
    write_optional_record(o.key("feedback"), r, write_feedback);
}

void write_decisions_field(ObjectWriter& o, std::span<const poker::DecisionRecord> rows) {
    write_decision_record_list(rows, o.key("decisions"));
}

// Same rows and form as write_decisions_field; just the key differs.
void write_recent_field(ObjectWriter& o, std::span<const poker::DecisionRecord> rows) {
    write_decision_record_list(rows, o.key("recent"));
}

} // namespace records
