#pragma once
// Lab hands with chosen cards, played on by a short action script.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "poker/cash/session.hpp"

namespace testutil {

// start_lab_hand with each seat's hole cards ("AhKh QsQd - …": one pair a seat in seat order,
// "-" or a missing entry leaves the seat to the shuffle) and the board fixed, from a generator
// seeded with `seed`. A refused set-up throws std::invalid_argument with its text.
poker::Session lab_hand(const poker::TableConfig& config, std::size_t hero, std::size_t button,
                        std::span<const poker::Chips> stacks, std::string_view holes,
                        std::string_view board, std::uint64_t seed = 5);

// Heads-up at blinds 1/2 with stacks of 100 (50 big blinds), the hero in the big blind (seat
// 1) holding `hero`, the button QsJs. Limped: the button completes, the hero checks, and on the
// flop Kd8s3c the hero is to act; this deep a limped pot needs about 7.6 GB for the solver.
poker::Session limped_flop(std::string_view hero = "Ah5h");
// Three-bet: the button opens to 6, the hero three-bets to 20 and is called; both check the
// flop Kd8s3c and on the turn 7h the hero is to act (stack 80 against a flop pot of 40, so a
// line request is built).
poker::Session three_bet_turn(std::string_view hero);

// Plays "c k f b40 r120" (call, check, fold, bet to, raise to) for whoever is to act, through
// seat_action. A refused or unreadable step throws std::invalid_argument naming it.
void play(poker::Session& session, std::string_view script);

} // namespace testutil
