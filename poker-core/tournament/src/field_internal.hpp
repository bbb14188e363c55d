#pragma once
// Pieces of the tournament model shared between its sources and read by its tests.
#include "poker/tournament/field.hpp"

#include <cmath>
#include <vector>

namespace poker::detail {

// A non-negative float as chips: NaN and negatives give 0, values past the range the largest.
inline Chips saturating_chips(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 0x1.0p64) return ~Chips{0};
    return static_cast<Chips>(x);
}

// The stack list after entry 0, risking b chips, doubles up: it wins m = min(b, the others'
// chips), taken from the others in proportion to their stacks by the largest-remainder rule.
// A list of one entry becomes {b}.
void double_up_stacks(std::vector<Chips>& stacks, Chips b);

} // namespace poker::detail
