/*
 * Turns a named request into a call of the function that serves it and sees that a synchronous one
 * is answered. A constant table ties each name to its argument keys and its body. A request is
 * looked up by name, its payload is decoded into positional values following the row's keys, and
 * the body runs with both. Answers pass through the responder's claim, so the first one wins and
 * later attempts are dropped; the error paths here rely on that. Bodies fetch arguments by index,
 * so key lists and bodies must change together.
 */
#include "app/dispatch.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "commands.hpp"
#include "records/arguments.hpp"
#include "records/json_error.hpp"
#include "solve_commands.hpp"

namespace app {

// False means the request was already claimed and this reply is dropped. True means this call
// settled it, even when the caller was sent the memory error in place of the reply.
bool Responder::ok(std::string json) {
    if (!claim()) return false;
    // Taken before the move, since the string's size can't be relied on afterwards and the error
    // text needs it.
    const std::size_t bytes = json.size();
    try {
        deliver_ok(std::move(json));
    } catch (const std::bad_alloc&) {
        // Passing a large reply on copies it; should that run out of memory, the request is
        // claimed already, so the caller hears why rather than waiting for ever (the reply has
        // been released by now).
        deliver_err("not enough memory to send a reply of " + std::to_string(bytes) + " bytes");
    }
    return true;
}

// Calling this after an answer has gone out is harmless: the claim fails and the text is dropped.
// run_command uses that when a body throws.
bool Responder::err(std::string text) {
    if (!claim()) return false;
    deliver_err(std::move(text));
    return true;
}

namespace {

using K = ArgKind;

// clang-format off
constexpr KeySpec kStartSession[] = {{"config", K::TableConfig}, {"heroSeat", K::Seat},
                                     {"difficulty", K::Difficulty}};
// One list serves both hero_action and tournament_action, so a change here reaches both bodies.
constexpr KeySpec kAction[]       = {{"action", K::Action}};
constexpr KeySpec kRead[]         = {{"seat", K::Seat}, {"guess", K::Style}};
constexpr KeySpec kReadCoarse[]   = {{"seat", K::Seat}, {"guess", K::CoarseStyle}};
constexpr KeySpec kStartLab[]     = {{"config", K::TableConfig}, {"heroSeat", K::Seat},
                                     {"button", K::Seat}, {"stacks", K::ChipList},
                                     {"deal", K::LabDeal}};
// Unlike in the single-key action list, the action sits at index 1 here, after the seat.
constexpr KeySpec kLabAction[]    = {{"seat", K::Seat}, {"action", K::Action}};
// All three kinds are read as optional, so a request may leave out every key. drill_next still
// finds three values, at indexes 0, 1 and 2, and falls back to the cash format when none is given.
constexpr KeySpec kDrillNext[]    = {{"bias", K::Bias}, {"format", K::Format}, {"seats", K::Seats}};
// Only the category must be present; the bias at index 1 may be missing.
constexpr KeySpec kDrillAnswer[]  = {{"category", K::Text}, {"bias", K::Bias}};
constexpr KeySpec kStartTourney[] = {{"config", K::TournamentConfig},
                                     {"difficulty", K::Difficulty}};
constexpr KeySpec kRename[]       = {{"id", K::Id}, {"name", K::Text}};
constexpr KeySpec kNotes[]        = {{"id", K::Id}, {"notes", K::Text}};
constexpr KeySpec kId[]           = {{"id", K::Id}};
// An empty list makes decode_args return before it looks at the payload, so such a command ignores
// whatever arguments were sent.
constexpr std::span<const KeySpec> kNone;

constexpr Takes S = Takes::State, H = Takes::Handle, HS = Takes::HandleAndState;

// Names must be unique, as the lookup stops at the first match. The last column marks bodies that
// may return before their answer is ready, here the three solves; run_command then skips its check
// for a missing answer. Adding or removing a row also means changing the count asserted below the
// table.
const CommandSpec kCommands[] = {
    // cash session
    {"start_session",                 HS, kStartSession, start_session, false},
    {"get_view",                      S,  kNone,         get_view,      false},
    {"hero_action",                   S,  kAction,       hero_action,   false},
    {"step_bot",                      S,  kNone,         step_bot,      false},
    {"next_hand",                     S,  kNone,         next_hand,     false},
    {"submit_read",                   S,  kRead,         submit_read,   false},
    {"submit_read_coarse",            S,  kReadCoarse,   submit_read_coarse, false},
    {"hand_history",                  S,  kNone,         hand_history,  false},
    {"range_snapshot",                S,  kNone,         range_snapshot, false},
    {"end_session",                   HS, kNone,         end_session,   false},
    // situation lab
    {"start_lab",                     S,  kStartLab,     start_lab,     false},
    {"lab_view",                      S,  kNone,         lab_view,      false},
    {"lab_action",                    S,  kLabAction,    lab_action,    false},
    {"lab_range_snapshot",            S,  kNone,         lab_range_snapshot, false},
    {"end_lab",                       S,  kNone,         end_lab,       false},
    // preflop drill
    {"drill_next",                    S,  kDrillNext,    drill_next,    false},
    {"drill_answer",                  S,  kDrillAnswer,  drill_answer,  false},
    {"drill_stats",                   S,  kNone,         drill_stats,   false},
    {"drill_reset",                   S,  kNone,         drill_reset,   false},
    // tournament
    {"start_tournament",              HS, kStartTourney, start_tournament, false},
    {"tournament_view",               S,  kNone,         tournament_view, false},
    {"tournament_action",             S,  kAction,       tournament_action, false},
    {"tournament_step_bot",           S,  kNone,         tournament_step_bot, false},
    {"tournament_next_hand",          S,  kNone,         tournament_next_hand, false},
    {"tournament_submit_read",        S,  kRead,         tournament_submit_read, false},
    {"tournament_submit_read_coarse", S,  kReadCoarse,   tournament_submit_read_coarse, false},
    {"end_tournament",                HS, kNone,         end_tournament, false},
    // history
    {"session_history",               H,  kNone,         session_history, false},
    {"lifetime_overflow",             H,  kNone,         lifetime_overflow, false},
    {"rename_session",                H,  kRename,       rename_session, false},
    {"set_session_notes",             H,  kNotes,        set_session_notes, false},
    {"delete_session",                H,  kId,           delete_session, false},
    {"clear_history",                 H,  kNone,         clear_history, false},
    {"tournament_history",            H,  kNone,         tournament_history, false},
    {"tournament_lifetime_overflow",  H,  kNone,         tournament_lifetime_overflow, false},
    {"rename_tournament",             H,  kRename,       rename_tournament, false},
    {"set_tournament_notes",          H,  kNotes,        set_tournament_notes, false},
    {"delete_tournament",             H,  kId,           delete_tournament, false},
    {"clear_tournament_history",      H,  kNone,         clear_tournament_history, false},
    {"recovered_games",               S,  kNone,         recovered_games, false},
    // solving
    {"solve_postflop",                S,  kNone,         solve_postflop, true},
    {"solve_postflop_line",           S,  kNone,         solve_postflop_line, true},
    {"solve_lab_postflop",            S,  kNone,         solve_lab_postflop, true},
};
// clang-format on
static_assert(std::size(kCommands) == 43);

// The kind picks both the decoder and whether the key may be absent. Bias, Format and Seats go
// through optional(), and the drill bodies fetch them as std::optional; moving a kind between
// required and optional must be matched where the value is fetched.
ArgValue decode_one(const records::ArgumentReader& reader, const KeySpec& spec) {
    using namespace records;
    const std::string_view key = spec.key;
    switch (spec.kind) {
    case K::Seat: return reader.required(key, decode_seat);
    case K::Id: return reader.required(key, decode_id);
    case K::Text: return reader.required(key, decode_text);
    case K::ChipList: return reader.required(key, decode_chip_list);
    case K::TableConfig: return reader.required(key, decode_table_config);
    case K::TournamentConfig: return reader.required(key, decode_tournament_config);
    case K::LabDeal: return reader.required(key, decode_lab_deal);
    case K::Action: return reader.required(key, decode_action);
    case K::Difficulty: return reader.required(key, decode_difficulty);
    case K::Style: return reader.required(key, decode_style);
    case K::CoarseStyle: return reader.required(key, decode_coarse_style);
    case K::Bias: return reader.optional(key, decode_bias);
    case K::Format: return reader.optional(key, decode_drill_format);
    case K::Seats: return reader.optional(key, decode_seats);
    }
    // Reached only by a kind that has no case above. run_command catches it and answers with an
    // internal error.
    throw std::logic_error("unknown argument kind");
}

} // namespace

std::span<const CommandSpec> command_table() {
    return kCommands;
}

// The match is exact and case-sensitive. The pointer refers to the static table, so callers may
// keep it and must not free it; an unknown name gives nullptr.
const CommandSpec* find_command(std::string_view name) {
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandSpec& c) { return c.name == name; });
    return it == std::end(kCommands) ? nullptr : it;
}

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

// The value for key i lands at index i: for start_session, config is 0, heroSeat 1 and difficulty
// 2. An absent optional key still takes its place, so later indexes don't shift. A failing decoder
// throws out of here, and the values decoded so far are discarded.
Args decode_args(const CommandSpec& spec, const Payload& payload) {
    Args args;
    if (spec.keys.empty()) return args;
    args.values.reserve(spec.keys.size());
    // Null when the payload holds something other than a parsed value, such as the driver's raw
    // bytes; the reader is then built from the command name alone.
    const auto* value = std::get_if<records::Value>(&payload);
    const records::ArgumentReader reader = value != nullptr
                                               ? records::ArgumentReader(spec.name, *value)
                                               : records::ArgumentReader::bytes_payload(spec.name);
    for (const KeySpec& key : spec.keys) args.values.push_back(decode_one(reader, key));
    return args;
}

// False means nothing was run or answered, so the caller owes the reply; the driver sends
// not_found_text. True says only that the command was found, even if its arguments were refused or
// its body failed.
bool dispatch_command(Request& request) {
    const CommandSpec* spec = find_command(request.name);
    if (spec == nullptr) return false;
    run_command(*spec, request);
    return true;
}

// Runs the body on the calling thread and lets no exception from decoding or from the body escape
// to it. The request must carry a non-null responder.
void run_command(const CommandSpec& spec, Request& request) {
    Responder& responder = *request.responder;
    // Step 1: the arguments, in table order; the first failure ends the request.
    Args args;
    try {
        args = decode_args(spec, request.payload);
    } catch (const records::JsonError& e) {
        // Argument errors go out in the reader's own words, without the internal error prefix used
        // for other failures. The return keeps the body from running, so a refused request changes
        // no game state.
        responder.err(e.what());
        return;
    } catch (const std::exception& e) {
        responder.err("internal error in " + request.name + ": " + e.what());
        return;
    }
    // Step 2: the body. Whatever it throws becomes one answer; the slots keep their objects.
    Call call{request, args};
    try {
        spec.body(call);
    } catch (const std::exception& e) {
        // If the body had already answered before it threw, this claim fails and the first answer
        // stands.
        responder.err("internal error in " + request.name + ": " + e.what());
    } catch (...) {
        responder.err("internal error in " + request.name + ": unknown exception");
    }
    // A synchronous body that forgot to answer must not leave the caller waiting.
    if (!spec.async && !responder.answered())
        responder.err("internal error in " + request.name + ": no answer");
}

} // namespace app
