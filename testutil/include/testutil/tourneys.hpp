#pragma once
// Tournament hands with chosen stacks, button, blind level and cards.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "poker/tournament/tourney.hpp"

namespace testutil {

// A 90-player tournament at 9 seats whose table holds `stacks` (the field's counts elsewhere
// left as at the start) and whose hand is dealt with the button at `button`, blind level
// `level` (from 0) and 15,000 as the starting stack. The seats with chips get `holes` in seat
// order, then unused cards two by two in fresh-deck order; `board` comes next.
poker::Tourney tourney_spot(const std::vector<poker::Chips>& stacks, std::size_t button,
                            std::span<const poker::HoleCards> holes,
                            std::span<const poker::Card> board = {}, std::uint64_t level = 0);

} // namespace testutil
