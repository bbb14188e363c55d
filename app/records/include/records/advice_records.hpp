#pragma once
// The coach's advice records as the table views write them: facing-a-bet arithmetic, betting
// advice, read-based adjustments, exploit guides, observed counts, feedback and graded decisions.
//
//   DefenceMath     {"bet_frac","mdf","pot_odds","alpha","hero_equity":f64,"should_continue":bool,
//                    "equity_margin":f64,"raise_for_value":bool,"value_raise_to_x_bet":f64,
//                    "semi_bluff_raise":bool,"draw_outs","flush_outs","tainted_outs":u32,
//                    "implied_break_even":f64}
//   DefenceExploit  {"style":text,"bluffcatch_mult","adjusted_pot_odds":f64,
//                    "should_continue":bool,"note":text}
//   BettingAdvice   {"opponents":u64,"hero_equity","value_threshold","bluff_per_player_fold":f64,
//                    "recommend":Recommendation,"texture":BoardTexture,"suggested_size_frac",
//                    "river_bluff_fraction":f64,"draw_outs","flush_outs","tainted_outs":u32}
//   BettingExploit  {"style":text,"adjusted_value_threshold","adjusted_size_frac",
//                    "bluff_freq_mult":f64,"recommend":Recommendation,"note":text}
//   PreflopExploit  {"style","lean","note":text}
//   ExploitAdvice   {"style":text,"bluffcatch_mult","bluff_mult","thin_value_mult",
//                    "steal_mult":f64,"headline":text,"tips":[text]}
//   ObservedStats   {"hands_dealt","vpip","pfr","threebets","postflop_aggr","postflop_calls",
//                    "folds_to_bet","showdowns":u32,"shown_hands":[text]}
//   Feedback        {"ok":bool,"message":text}
//   DecisionRecord  {"hand_number":u64,"street","position","situation","action":text,
//                    "verdict":Verdict,"ev_lost_bb":f64,"note":text}
//
// Only written, never read. Every key is written; a float that is not finite is null. The
// street of a decision is the coach's text, not the Street enumeration. The `_field` writers
// write one entry of the enclosing object: its key, then the record or null when absent.
#include <optional>
#include <span>
#include <string>

#include "poker/cash/records.hpp"
#include "poker/engine/equity.hpp"
#include "records/json_writer.hpp"

namespace records {

void write_defence_math(const poker::DefenceMath& r, std::string& out);
void write_defence_exploit(const poker::DefenceExploit& r, std::string& out);
void write_betting_advice(const poker::BettingAdvice& r, std::string& out);
void write_betting_exploit(const poker::BettingExploit& r, std::string& out);
void write_preflop_exploit(const poker::PreflopExploit& r, std::string& out);
void write_exploit_advice(const poker::ExploitAdvice& r, std::string& out);
void write_observed_stats(const poker::ObservedStats& r, std::string& out);
void write_feedback(const poker::Feedback& r, std::string& out);
void write_decision_record(const poker::DecisionRecord& r, std::string& out);
void write_decision_record_list(std::span<const poker::DecisionRecord> rows, std::string& out);

// "recommend":"ValueBet"
void write_recommend_field(ObjectWriter& o, poker::Recommendation r);

// The places these records take in the views, the read reply and the tournament records.
void write_defence_field(ObjectWriter& o, const std::optional<poker::DefenceMath>& r);
void write_base_field(ObjectWriter& o, const poker::DefenceMath& r); // never absent
void write_defence_exploit_field(ObjectWriter& o, const std::optional<poker::DefenceExploit>& r);
// "exploit" of the tournament's facing-a-bet record
void write_icm_exploit_field(ObjectWriter& o, const std::optional<poker::DefenceExploit>& r);
void write_betting_field(ObjectWriter& o, const std::optional<poker::BettingAdvice>& r);
void write_betting_exploit_field(ObjectWriter& o, const std::optional<poker::BettingExploit>& r);
void write_preflop_exploit_field(ObjectWriter& o, const std::optional<poker::PreflopExploit>& r);
void write_preflop_steal_field(ObjectWriter& o, const std::optional<poker::PreflopExploit>& r);
// "exploit" of a seat view and of the read reply
void write_exploit_advice_field(ObjectWriter& o, const std::optional<poker::ExploitAdvice>& r);
void write_observed_field(ObjectWriter& o, const std::optional<poker::ObservedStats>& r);
void write_feedback_field(ObjectWriter& o, const std::optional<poker::Feedback>& r);
// "decisions" of a hand record, "recent" of the live statistics
void write_decisions_field(ObjectWriter& o, std::span<const poker::DecisionRecord> rows);
void write_recent_field(ObjectWriter& o, std::span<const poker::DecisionRecord> rows);

// The record's writer at the value's place, or null.
template <class T>
void write_optional_record(std::string& out, const std::optional<T>& r,
                           void (*write)(const T&, std::string&)) {
    if (r)
        write(*r, out);
    else
        write_null(out);
}

// A list whose elements are texts.
void write_string_list(std::span<const std::string> texts, std::string& out);

} // namespace records
