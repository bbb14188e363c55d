#include "app/close.hpp"

#include <string>
#include <string_view>

#include "app/archive.hpp"
#include "app/kept_games.hpp"
#include "poker/tournament/tourney.hpp"

namespace app {

namespace {

template <class T>
void empty_slot(Slot<T>& slot) {
    auto guard = slot.lock();
    guard->reset();
}

template <class T, class Hands>
std::uint64_t hands_in(Slot<T>& slot, Hands hands) {
    auto guard = slot.lock();
    return guard->has_value() ? hands(**guard) : 0;
}

// What is left of a game that could not be stored once the program has ended: the hands of its
// kept file, which the next start stores. `ending` is when the rest is lost.
std::string fate(KeptGames& kept, KeptKind kind, std::uint64_t hands, std::string_view ending) {
    const std::uint64_t on_disk = kept.kept_hands(kind).value_or(0);
    if (on_disk == 0) return "it is lost " + std::string(ending);
    const bool one = on_disk == 1;
    const std::string stays = std::string(one ? " stays" : " stay") +
                              " kept, and the next start stores " + (one ? "it" : "them");
    if (on_disk >= hands)
        return "its " + std::to_string(on_disk) + (one ? " finished hand" : " finished hands") +
               stays;
    return std::to_string(on_disk) + " of its " + std::to_string(hands) + " finished hands" +
           stays + "; the rest are lost " + std::string(ending);
}

struct Left {
    SaveError session, tournament;
};

Left archive_both(AppState& state, const AppHandle& handle) {
    Left left;
    // Step 1–2: the cash session.
    left.session = archive_active_session(state, handle);
    if (!left.session) empty_slot(state.session_slot);
    // Step 3–4: the tournament.
    left.tournament = archive_active_tournament(state, handle);
    if (!left.tournament) empty_slot(state.tournament_slot);
    return left;
}

SaveError joined(const SaveError& first, const SaveError& second) {
    if (first && second) return *first + "\n" + *second;
    return first ? first : second;
}

// Each unstored game's line followed by what is left of it once the program ends (`ending`).
SaveError with_fates(AppState& state, Left left, std::string_view ending) {
    if (left.session) {
        const auto hands = hands_in(state.session_slot,
                                    [](const poker::Session& s) { return s.stats.hands_played; });
        *left.session += "; " + fate(*state.kept, KeptKind::Session, hands, ending);
    }
    if (left.tournament) {
        // A finished hand counts before its settle, as in its kept record.
        const auto hands = hands_in(state.tournament_slot, [](const Tournament& t) {
            return std::uint64_t{poker::tourney_hands_finished(t)};
        });
        *left.tournament += "; " + fate(*state.kept, KeptKind::Tourney, hands, ending);
    }
    return joined(left.session, left.tournament);
}

} // namespace

SaveError archive_live_games(AppState& state, const AppHandle& handle) {
    const Left left = archive_both(state, handle);
    return joined(left.session, left.tournament);
}

SaveError archive_live_games_at_exit(AppState& state, const AppHandle& handle) {
    return with_fates(state, archive_both(state, handle), "as the program ends");
}

SaveError handle_window_close(WindowEvent event, AppState& state, const AppHandle& handle) {
    if (event != WindowEvent::CloseRequested) return std::nullopt;
    return with_fates(state, archive_both(state, handle), "if the window closes without saving");
}

} // namespace app
