#pragma once
// Lab hands with chosen cards, played on by a short action script.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "poker/session_records.hpp"

namespace testutil {

// start_lab_hand with each seat's hole cards ("AhKh QsQd - …": one pair a seat in seat order,
// "-" or a missing entry leaves the seat to the shuffle) and the board fixed, from a generator
// seeded with `seed`. A refused set-up throws std::invalid_argument with its text.
poker::Session lab_hand(const poker::TableConfig& config, std::size_t hero, std::size_t button,
                        std::span<const poker::Chips> stacks, std::string_view holes,
                        std::string_view board, std::uint64_t seed = 5);

// Plays "c k f b40 r120" (call, check, fold, bet to, raise to) for whoever is to act, through
// seat_action. A refused or unreadable step throws std::invalid_argument naming it.
void play(poker::Session& session, std::string_view script);

} // namespace testutil
