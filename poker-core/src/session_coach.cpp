// The coach: noting the hero's spot, applying his action and grading it.
#include "poker/session_coach.hpp"
#include "poker/preflop.hpp"

#include <cstdint>

namespace poker {

std::string_view hero_position_name(const Game& game, std::size_t hero_seat) {
    const std::size_t n = game.seats.size();
    if (n == 0) return "?";
    const auto d = static_cast<std::uint32_t>((game.button % n + n - hero_seat % n) % n);
    return position_name(d, static_cast<std::uint32_t>(n));
}

} // namespace poker
