#pragma once
// Cash tables and prepared sessions shared by the session tests and the benchmarks.
#include <cstddef>

#include "poker/game.hpp"

namespace testutil {

// A cash table of `seats` seats, no ante, no rake, no straddle.
poker::TableConfig cash_table(std::size_t seats, poker::Chips stack = 10000,
                              poker::Chips small_blind = 50, poker::Chips big_blind = 100);

} // namespace testutil
