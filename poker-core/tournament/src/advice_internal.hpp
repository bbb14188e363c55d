#pragma once
// Decisions inside the tournament's advice that tests pin on their own.
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace poker::detail {

// An ICM defence continues when the hero's equity reaches the price; below 8 outs it must clear
// a further 0.025, a safety margin that a real draw's implied odds make up for.
bool icm_continues(double hero_equity, double price, std::uint32_t draw_outs);

// The read villain's betting exploit when the hero holds air: a bet for value or protection
// becomes a check, as in the chip-EV advice.
Recommendation exploit_on_air(const BettingAdvice& advice, Recommendation exploit);

// No jam can be made: no raise is open (every other player still in is all in, or the betting
// is not reopened) and a call, if any, is short of the hero's whole stack, which would be his jam.
// The call or check then stands in for an advised raise or jam.
inline bool jam_closed(const LegalActions& legal, Chips hero_stack) {
    return !legal.can_raise && legal.call_amount < hero_stack;
}

// The sentences of a coaching note that advise no raise (nor a jam, a bluff or an open) and
// name no size. The read-based tail scales the raise share, so it goes too.
std::string without_raise_advice(std::string_view note);

// A note where no raise is open: what is left of it, then the play the coach gives, "instead"
// where it stands in for the raise the spot would make.
std::string no_raise_note(std::string_view note, std::string_view play, bool instead);

} // namespace poker::detail
