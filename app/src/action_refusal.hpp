#pragma once
// The sentence a play command answers for an action the hand refused: what was wrong, with the
// figures of the spot where they help. A refused action changes nothing, so the game is read as
// it stood when the action was asked.
#include <cstddef>
#include <string>

#include "poker/engine/game.hpp"

namespace app {

// `seat` is the seat the action was asked for (the hero's, or the lab's chosen seat); it reads
// "you" when it is `hero_seat`, else "Seat N" counted from 1 as the page names seats.
std::string action_refusal_text(poker::ActionError error, const poker::Game& game,
                                poker::Action action, std::size_t seat, std::size_t hero_seat);

} // namespace app
