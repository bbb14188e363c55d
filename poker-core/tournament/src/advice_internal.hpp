#pragma once
// Decisions inside the tournament's advice that tests pin on their own.
#include "poker/engine/equity.hpp"

#include <cstdint>

namespace poker::detail {

// An ICM defence continues when the hero's equity reaches the price; below 8 outs it must clear
// a further 0.025, a safety margin that a real draw's implied odds make up for.
bool icm_continues(double hero_equity, double price, std::uint32_t draw_outs);

// The read villain's betting exploit when the hero holds air: a bet for value or protection
// becomes a check, as in the chip-EV advice.
Recommendation exploit_on_air(const BettingAdvice& advice, Recommendation exploit);

} // namespace poker::detail
