#pragma once
// What happens to the live games when the program ends: the close sequence shared by the
// window's close request, the end of driver input and SIGTERM/SIGINT.
#include <cstdint>

#include "app/app_state.hpp"

namespace app {

// In this order: archive the cash session, empty its slot, archive the tournament, empty its
// slot. The lab, the drill and `solve_epoch` are left alone. Takes one slot lock at a time.
void archive_live_games(AppState& state, const AppHandle& handle);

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

// Acts on the close request only; every other event returns at once. Never cancels the close.
void handle_window_close(WindowEvent event, AppState& state, const AppHandle& handle);

} // namespace app
