#pragma once
// What the start commands add to the services' own set-up checks, and the one guarded step that
// seeds a new game's generator.
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/dispatch.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"
#include "poker/tournament/field.hpp"

namespace app {

// Chip amounts the commands take: no sum of them can wrap, and pots stay within the solver's
// 32-bit fields.
inline constexpr poker::Chips kMaxChipAmount = 2147483647;
inline constexpr std::string_view kChipAmountText =
    "chip amounts above 2147483647 are not supported";

// The text when any chip amount of the set-up is above kMaxChipAmount.
std::optional<std::string> chip_amount_error(const poker::TableConfig& config,
                                             std::span<const poker::Chips> stacks = {});
std::optional<std::string> chip_amount_error(const poker::TournamentConfig& config);

// The first steps of every start command: answers `refused` when set, else seeds a generator
// from the operating system's entropy (a failing source is answered "from_entropy failed: …").
// Nothing when the command has answered.
std::optional<poker::Rng> start_generator(Responder& responder, std::optional<std::string> refused);

// The last step: the new game replaces the slot's object under the lock.
template <class T>
void swap_into(Slot<T>& slot, T&& object) {
    auto guard = slot.lock();
    guard->emplace(std::move(object));
}

} // namespace app
