/*
 * Builds JSON replies: a solver's output, the answer to a step in a cash game or a tournament, the
 * result of a read, and the ranges per seat. The functions ending in _to_json start a fresh
 * buffer, fill it and return it; the write_ functions append to a string or an open object handed
 * to them, so they can be nested in other replies. Both step replies go through the one template
 * step_reply_text and differ only in the view writer they pass.
 */
#include "records/replies.hpp"

#include "records/advice_records.hpp"
#include "records/game_view.hpp"
#include "records/tournament_view.hpp"

namespace records {

void write_action_row(const gto::ActionRow& row, std::string& out) {
    ObjectWriter o(out);
    write_string(o.key("label"), row.label);
    write_float(o.key("freq"), row.freq);
    write_float(o.key("ev"), row.ev);
    o.close();
}

void write_solve_output(const gto::SolveOutput& output, std::string& out) {
    ObjectWriter o(out);
    write_list(o.key("actions"), std::span<const gto::ActionRow>(output.actions), write_action_row);
    write_float(o.key("hero_equity"), output.hero_equity);
    write_float(o.key("exploitability"), output.exploitability);
    write_optional_float(o.key("facing_bet"), output.facing_bet);
    write_i64(o.key("starting_pot"), output.starting_pot);
    // The verdict the card shows and the coach grades by, and the figures it adds to the
    // exploitability's: the answer reads one decision of the street.
    const gto::SolveVerdict verdict = gto::solve_verdict(output);
    write_string(o.key("quality"), gto::quality_name(verdict.quality));
    // reason_name returns a null pointer when there is no reason to name. The key is written in
    // both cases, so a reader finds quality_reason as a text or as null, not missing.
    if (const char* reason = gto::reason_name(verdict.reason))
        write_string(o.key("quality_reason"), reason);
    else
        write_null(o.key("quality_reason"));
    write_float(o.key("opponent_reach"), output.opponent_reach);
    write_i64(o.key("decision_pot"), output.decision_pot);
    o.close();
}

std::string solve_output_to_json(const std::optional<gto::SolveOutput>& output) {
    std::string out = new_reply_buffer();
    // The optional is passed on whole, so the case without an output is settled in
    // write_optional_record and write_solve_output sees only a real one.
    write_optional_record(out, output, write_solve_output);
    return out;
}

namespace {

// View is deduced from the reply and from the writer alike, so a writer for the other kind of view
// does not compile.
template <class View>
std::string step_reply_text(const StepReply<View>& reply,
                            void (*write_view)(const View&, std::string&)) {
    std::string out = new_reply_buffer();
    ObjectWriter o(out);
    write_bool(o.key("acted"), reply.acted);
    write_view(reply.view, o.key("view"));
    // Closed before the return, so that the closing brace is in the text the caller gets.
    o.close();
    return out;
}

} // namespace

std::string step_reply_to_json(const StepReply<poker::GameView>& reply) {
    return step_reply_text(reply, write_game_view);
}

std::string tourney_step_reply_to_json(const StepReply<poker::TournamentView>& reply) {
    return step_reply_text(reply, write_tournament_view);
}

std::string read_result_to_json(const poker::ReadResult& result) {
    std::string out = new_reply_buffer();
    ObjectWriter o(out);
    write_bool(o.key("correct"), result.correct);
    write_exploit_advice_field(o, result.exploit);
    o.close();
    return out;
}

void write_range_grid_field(ObjectWriter& o,
                            std::span<const std::pair<std::string, double>> range) {
    write_list(o.key("range"), range,
               [](const std::pair<std::string, double>& pair, std::string& out) {
                   // A pair becomes an array of two, not an object: "AKs" with 0.5 gives
                   // ["AKs",0.5]. ObjectWriter has no part in it, so the brackets and the comma
                   // are written by hand.
                   out += '[';
                   write_string(out, pair.first);
                   out += ',';
                   write_float(out, pair.second);
                   out += ']';
               });
}

void write_range_entry(const poker::RangeEntry& entry, std::string& out) {
    ObjectWriter o(out);
    write_u64(o.key("seat"), entry.seat);
    write_bool(o.key("is_hero"), entry.is_hero);
    write_range_grid_field(o, entry.range);
    o.close();
}

void write_range_entry_list(std::span<const poker::RangeEntry> entries, std::string& out) {
    write_list(out, entries, write_range_entry);
}

} // namespace records
