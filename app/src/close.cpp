#include "app/close.hpp"

#include <string>

#include "app/archive.hpp"

namespace app {

namespace {

template <class T>
void empty_slot(Slot<T>& slot) {
    auto guard = slot.lock();
    guard->reset();
}

} // namespace

SaveError archive_live_games(AppState& state, const AppHandle& handle) {
    // Step 1–2: the cash session.
    const SaveError session = archive_active_session(state, handle);
    if (!session) empty_slot(state.session_slot);
    // Step 3–4: the tournament.
    const SaveError tournament = archive_active_tournament(state, handle);
    if (!tournament) empty_slot(state.tournament_slot);
    if (session && tournament) return *session + "\n" + *tournament;
    return session ? session : tournament;
}

SaveError handle_window_close(WindowEvent event, AppState& state, const AppHandle& handle) {
    if (event != WindowEvent::CloseRequested) return std::nullopt;
    return archive_live_games(state, handle);
}

} // namespace app
