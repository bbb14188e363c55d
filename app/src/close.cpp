#include "app/close.hpp"

#include "app/archive.hpp"

namespace app {

namespace {

template <class T>
void empty_slot(Slot<T>& slot) {
    auto guard = slot.lock();
    guard->reset();
}

} // namespace

void archive_live_games(AppState& state, const AppHandle& handle) {
    // Step 1–2: the cash session.
    archive_active_session(state, handle);
    empty_slot(state.session_slot);
    // Step 3–4: the tournament.
    archive_active_tournament(state, handle);
    empty_slot(state.tournament_slot);
}

void handle_window_close(WindowEvent event, AppState& state, const AppHandle& handle) {
    if (event != WindowEvent::CloseRequested) return;
    archive_live_games(state, handle);
}

} // namespace app
