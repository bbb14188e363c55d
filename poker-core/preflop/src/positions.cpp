/*
 * Names seats by their distance to the button and counts, from the committed chips of a game, who
 * limped, called or put in a given amount. The counts start at seat index 1, so index 0 is left
 * out.
 */
#include "poker/preflop/positions.hpp"

#include "poker/engine/game.hpp"

#include <array>
#include <stdexcept>

namespace poker {

namespace {

// Names from the button clockwise, one row per table size 2..10.
constexpr std::array<std::array<std::string_view, 10>, 9> kPositionNames = {{
    {"BTN", "BB"},
    {"BTN", "SB", "BB"},
    {"BTN", "SB", "BB", "UTG"},
    {"BTN", "SB", "BB", "UTG", "CO"},
    {"BTN", "SB", "BB", "UTG", "HJ", "CO"},
    {"BTN", "SB", "BB", "UTG", "MP", "HJ", "CO"},
    {"BTN", "SB", "BB", "UTG", "UTG+1", "MP", "HJ", "CO"},
    {"BTN", "SB", "BB", "UTG", "UTG+1", "MP", "LJ", "HJ", "CO"},
    {"BTN", "SB", "BB", "UTG", "UTG+1", "UTG+2", "MP", "LJ", "HJ", "CO"},
}};

} // namespace

std::uint32_t players_behind(std::uint32_t seat, std::uint32_t bb_seat, std::uint32_t num_seats) {
    if (num_seats == 0) throw std::invalid_argument("players_behind: table has no seats");
    // Adding num_seats before subtracting avoids unsigned wrap: seat 5 of 6 with the big blind at
    // 2 gives 3.
    return (bb_seat % num_seats + num_seats - seat % num_seats) % num_seats;
}

std::string_view position_name(std::uint32_t d, std::uint32_t num_seats) {
    if (num_seats < 2 || num_seats > 10) return "?";
    // The distance is turned back into a clockwise index: six-handed, distance 1 becomes 5, "CO".
    return kPositionNames[num_seats - 2][(num_seats - d % num_seats) % num_seats];
}

std::uint32_t count_limpers(const Game& game, std::size_t bb_seat, std::uint64_t big_blind) {
    std::uint32_t n = 0;
    for (std::size_t i = 1; i < game.seats.size(); ++i) {
        const Chips c = game.seats[i].committed_street;
        // A raised pot has no limpers, as its current bet exceeds the big blind.
        if (i != bb_seat && c == game.current_bet && c <= big_blind) ++n;
    }
    return n;
}

std::uint32_t count_matching_callers(const Game& game, std::uint64_t big_blind) {
    if (game.current_bet <= big_blind) return 0;
    std::uint32_t n = 0;
    // The aggressor made the bet, so matching it does not count as a call.
    for (std::size_t i = 1; i < game.seats.size(); ++i)
        if (game.aggressor != i && game.seats[i].committed_street == game.current_bet) ++n;
    return n;
}

std::uint32_t count_committed_at_least(const std::vector<Seat>& seats, std::uint64_t amount) {
    std::uint32_t n = 0;
    for (std::size_t i = 1; i < seats.size(); ++i)
        if (in_hand(seats[i]) && seats[i].committed_street >= amount) ++n;
    return n;
}

} // namespace poker
