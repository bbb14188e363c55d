#pragma once
// What happens to the live games when the program ends: the close sequence shared by the
// window's close request, the end of driver input and SIGTERM/SIGINT/SIGHUP.
#include <cstdint>

#include "app/app_state.hpp"
#include "app/history_files.hpp"

namespace app {

// In this order: archive the cash session, empty its slot, archive the tournament, empty its
// slot. A game that could not be stored keeps its slot, so that a second close can still store
// it; the answer is why (one line per game, "could not store the session: …" first), nullopt
// when nothing is left unstored. The lab, the drill and `solve_epoch` are left alone. Takes one
// slot lock at a time.
SaveError archive_live_games(AppState& state, const AppHandle& handle);
// The same at the program's end, each line followed by what is left of that game once the
// program has ended: "; its 12 finished hands stay kept, and the next start stores them" (the
// kept file the next start stores), fewer of them when the last keeps failed, or "; it is lost
// as the program ends" when nothing of it is on disk.
SaveError archive_live_games_at_exit(AppState& state, const AppHandle& handle);

enum class WindowEvent : std::uint8_t {
    CloseRequested,
    Resized,
    Moved,
    Focused,
    ScaleChanged,
    ThemeChanged,
    FileDrop,
    Destroyed,
};

// Acts on the close request only; every other event returns at once with nullopt. Answers what
// `archive_live_games` answers, each line followed by what is left of that game if the window
// closes all the same, as at the program's end but "…; the rest are lost if the window closes
// without saving" ("it is lost if …"): a reason means the close must wait (the window keeps it
// open and says why, and what closing without saving keeps).
SaveError handle_window_close(WindowEvent event, AppState& state, const AppHandle& handle);

} // namespace app
