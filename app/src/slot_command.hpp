#pragma once
// The one shape of every command over a live game slot (session, lab, tournament): lock, answer
// the family's text when empty, call the service in place, build the reply record under the
// lock, release, and only then write the JSON.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "action_refusal.hpp"
#include "app/app_state.hpp"
#include "app/dispatch.hpp"
#include "poker/engine/game.hpp"

namespace app {

inline constexpr std::string_view kNoSession = "no active session";
inline constexpr std::string_view kNoLab = "no active lab";
inline constexpr std::string_view kNoTournament = "no active tournament";

// An error text answered in place of the reply (a refused action's sentence, a set-up refusal).
struct Refusal {
    std::string text;
};
template <class Record>
using Outcome = std::variant<Record, Refusal>;

// A refused action, said as a sentence about the unchanged game: `seat` is the seat it was asked
// for.
inline Refusal refusal(poker::ActionError e, const poker::Game& game, poker::Action action,
                       std::size_t seat, std::size_t hero_seat) {
    return Refusal{action_refusal_text(e, game, action, seat, hero_seat)};
}

// The epoch step of next_hand, tournament_next_hand and end_session: before any lock, also on
// an empty slot, so a solve job still waiting sees its hand has moved on.
inline void advance_solve_epoch(AppState& state) {
    state.solve_epoch->fetch_add(1, std::memory_order_acq_rel);
}

namespace detail {
template <class T>
struct IsOutcome : std::false_type {};
template <class R>
struct IsOutcome<std::variant<R, Refusal>> : std::true_type {};
} // namespace detail

// `work(object&)` returns the reply record, or an Outcome of it; `write(record&&)` gives the JSON.
// Only `work` runs under the slot's lock.
template <class T, class Work, class Write>
void slot_command(Responder& responder, Slot<T>& slot, std::string_view empty_text, Work&& work,
                  Write&& write) {
    using Result = std::invoke_result_t<Work&, T&>;
    std::optional<Result> result;
    {
        auto guard = slot.lock();
        if (guard->has_value()) result.emplace(work(**guard));
    }
    if (!result) {
        responder.err(std::string(empty_text));
        return;
    }
    if constexpr (detail::IsOutcome<Result>::value) {
        if (auto* refused = std::get_if<Refusal>(&*result)) {
            responder.err(std::move(refused->text));
            return;
        }
        responder.ok(write(std::move(std::get<0>(*result))));
    } else {
        responder.ok(write(std::move(*result)));
    }
}

} // namespace app
