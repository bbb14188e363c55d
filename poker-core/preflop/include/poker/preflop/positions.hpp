#pragma once
// Positions at the table and the seat counts of the preflop action.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace poker {

struct Game;
struct Seat;

// Players still to act after seat s preflop in an unopened pot, blinds included:
// (bb_seat - s) mod n. Big blind 0, small blind 1, button 2; heads-up the button 1.
std::uint32_t players_behind(std::uint32_t seat, std::uint32_t bb_seat, std::uint32_t num_seats);

// d = seats from the named seat clockwise to the button, (button - seat) mod n. Returns the
// name at index (n - d) mod n of the row for n, or "?" when n is outside 2..10.
std::string_view position_name(std::uint32_t d, std::uint32_t num_seats);

// Seat counts of the tournament table (the hero sits at seat 0), read from the live hand.
// Limpers: seats other than 0 and the big blind matching the current bet while it is at most
// one big blind.
std::uint32_t count_limpers(const Game& game, std::size_t bb_seat, std::uint64_t big_blind);
// Callers of the current raise: seats other than 0 and the aggressor matching the current bet
// when it is above one big blind.
std::uint32_t count_matching_callers(const Game& game, std::uint64_t big_blind);
// Seats other than 0, Active or AllIn, whose street commitment is at least `amount`.
std::uint32_t count_committed_at_least(const std::vector<Seat>& seats, std::uint64_t amount);

} // namespace poker
