/*
 * Writes the preflop drill's questions, results and statistics as JSON text. Each writer opens an
 * ObjectWriter on the string it is given, appends its keys in a fixed order and closes the object;
 * nested values are appended to that same string by calling the next writer. A key must be
 * followed by exactly one value before the next key is asked for, and close must come last. The
 * three _to_json functions at the end start a reply buffer, run one writer and return the text.
 */
#include "records/drill_records.hpp"

#include "poker/preflop/grading.hpp"

namespace records {

void write_preflop_action_row(const poker::PreflopActionRow& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("label"), row.label);
    write_float(o.key("freq"), row.freq);
    write_bool(o.key("primary"), row.primary);
    o.close();
}

void write_preflop_advice(const poker::PreflopAdvice& advice, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("hand"), advice.hand);
    write_string(o.key("position"), advice.position);
    write_string(o.key("situation"), advice.situation);
    // Row writers take the value first and the string second, because that is how write_list calls
    // them; scalar writers such as write_string take the string first.
    write_list(o.key("actions"), std::span<const poker::PreflopActionRow>(advice.actions),
               write_preflop_action_row);
    write_string(o.key("note"), advice.note);
    o.close();
}

void write_optional_preflop_advice(const std::optional<poker::PreflopAdvice>& advice,
                                   std::string& out) {
    // The caller has already written the key, so something must follow it: without the null the
    // text would no longer be valid JSON.
    if (advice)
        write_preflop_advice(*advice, out);
    else
        write_null(out);
}

void write_drill_choice(const poker::DrillChoice& choice, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("category"), choice.category);
    write_string(o.key("label"), choice.label);
    write_string(o.key("key"), choice.key);
    o.close();
}

void write_drill_seat(const poker::DrillSeat& seat, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("label"), seat.label);
    write_string(o.key("role"), seat.role);
    write_float(o.key("bet_bb"), seat.bet_bb);
    write_bool(o.key("btn"), seat.btn);
    o.close();
}

void write_drill_question(const poker::DrillQuestion& question, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("hand"), question.hand);
    write_hole(o.key("cards"), question.cards);
    write_string(o.key("position"), question.position);
    write_string(o.key("situation"), question.situation);
    write_string(o.key("scenario"), question.scenario);
    write_u64(o.key("num_seats"), question.num_seats);
    write_u64(o.key("stack_bb"), question.stack_bb);
    write_list(o.key("actions"), std::span<const poker::DrillChoice>(question.actions),
               write_drill_choice);
    write_list(o.key("seats"), std::span<const poker::DrillSeat>(question.seats), write_drill_seat);
    write_float(o.key("bubble_factor"), question.bubble_factor);
    write_string(o.key("icm_context"), question.icm_context);
    o.close();
}

// The percentages are written as they stand in the row; nothing here derives them from the counts
// or checks that they agree.
void write_situation_stats(const poker::SituationStats& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("situation"), row.situation);
    write_u64(o.key("total"), row.total);
    write_u64(o.key("correct"), row.correct);
    write_u64(o.key("optimal"), row.optimal);
    write_float(o.key("accuracy_pct"), row.accuracy_pct);
    write_float(o.key("optimal_pct"), row.optimal_pct);
    o.close();
}

void write_drill_stats(const poker::DrillStats& stats, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("total"), stats.total);
    write_u64(o.key("optimal"), stats.optimal);
    write_u64(o.key("in_range"), stats.in_range);
    write_u64(o.key("mistakes"), stats.mistakes);
    write_float(o.key("accuracy_pct"), stats.accuracy_pct);
    write_float(o.key("optimal_pct"), stats.optimal_pct);
    write_u64(o.key("streak"), stats.streak);
    write_u64(o.key("best_streak"), stats.best_streak);
    write_list(o.key("per_situation"), std::span<const poker::SituationStats>(stats.per_situation),
               write_situation_stats);
    o.close();
}

void write_drill_result(const poker::DrillResult& result, std::string& out) {
    ObjectWriter o(out);
    // The verdict goes out as its name, not its number, so reordering the enum doesn't alter the
    // reply as long as verdict_name follows.
    write_name(o.key("verdict"), poker::verdict_name(result.verdict));
    write_string(o.key("chosen"), result.chosen);
    write_bool(o.key("correct"), result.correct);
    // o.key runs while the arguments are evaluated, so the key is in the string before
    // write_preflop_advice appends its object behind it.
    write_preflop_advice(result.advice, o.key("advice"));
    write_string(o.key("message"), result.message);
    write_string(o.key("note"), result.note);
    // A result carries the full statistics object, the same one drill_stats_to_json sends alone,
    // so a key changed in write_drill_stats shows up in both replies.
    write_drill_stats(result.stats, o.key("stats"));
    o.close();
}

// The buffer is local and returned by value; the caller owns the text.
std::string drill_question_to_json(const poker::DrillQuestion& question) {
    std::string out = new_reply_buffer();
    write_drill_question(question, out);
    return out;
}

std::string drill_result_to_json(const poker::DrillResult& result) {
    std::string out = new_reply_buffer();
    write_drill_result(result, out);
    return out;
}

std::string drill_stats_to_json(const poker::DrillStats& stats) {
    std::string out = new_reply_buffer();
    write_drill_stats(stats, out);
    return out;
}

} // namespace records
