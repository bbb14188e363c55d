#pragma once
// The page's one road into the program: which request names exist and how one is answered.
//
// The page calls `window.__VELDRIN_INTERNALS__.invoke(name, args)`; the shell's document-start
// script posts {name, args: JSON text} to the script message handler "veldrin", and the promise
// resolves with {ok: JSON text} or {err: error text}; an answer that comes after the message was
// handled reaches the page through the script's own settle, by request number, so the shell
// keeps no JavaScript value past the message. `window.__VELDRIN_SHELL__` is true inside
// the window. The 42 command names go to the application's invoke handler, four names are the
// shell's own services, every other name is answered "Command {name} not found".
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// clang-format off
inline constexpr std::array<std::string_view, 43> kCommandNames{
    // cash session
    "start_session", "get_view", "hero_action", "step_bot", "next_hand", "submit_read",
    "submit_read_coarse", "hand_history", "range_snapshot", "end_session",
    // situation lab
    "start_lab", "lab_view", "lab_action", "lab_range_snapshot", "end_lab",
    // preflop drill
    "drill_next", "drill_answer", "drill_stats", "drill_reset",
    // tournament
    "start_tournament", "tournament_view", "tournament_action", "tournament_step_bot",
    "tournament_next_hand", "tournament_submit_read", "tournament_submit_read_coarse",
    "end_tournament",
    // history
    "session_history", "lifetime_overflow", "rename_session", "set_session_notes",
    "delete_session", "clear_history", "tournament_history", "tournament_lifetime_overflow",
    "rename_tournament", "set_tournament_notes", "delete_tournament", "clear_tournament_history",
    // what the start stored from a program that had ended
    "recovered_games",
    // solving
    "solve_postflop", "solve_postflop_line", "solve_lab_postflop",
};

inline constexpr std::array<std::string_view, 4> kServiceNames{
    "app.version", "updater.check", "updater.download_and_install", "process.restart",
};
// clang-format on

enum class Route { Command, Service, NotFound };

// Exact, case-sensitive match of the whole name: "getView" and "get_view " are not found.
Route route_of(std::string_view name);

// "Command {name} not found", with the name as sent.
std::string not_found_text(std::string_view name);

// Answers one request exactly once, from any thread; the answer reaches the page on the main
// loop. `ok` takes the reply's JSON text ("null" for no value), `err` the plain error text. A
// responder dropped unanswered answers an error, so the page's promise always settles.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void ok(std::string json) = 0;
    virtual void err(std::string text) = 0;
};

using ResponderPtr = std::shared_ptr<Responder>;

// The application's side of the bridge: a command name (one of kCommandNames), the argument
// object as JSON text ("{}" without arguments) and its responder. Called on the main thread; a
// long command may keep the responder and answer later from another thread.
using InvokeHandler =
    std::function<void(std::string_view name, std::string_view args, ResponderPtr responder)>;

// Runs on the main thread when the window is asked to close (the user, SIGTERM, SIGINT or
// SIGHUP) and before a restart: archives what must survive the process. The window closes after
// it returns nullopt; a text is why the close must wait (what could not be stored), which the
// window shows, offering to try again or to close without saving.
using CloseHook = std::function<std::optional<std::string>()>;

} // namespace shell
