#pragma once
// Shared by the advice sources only.
#include "poker/preflop/advice.hpp"

#include <vector>

namespace poker {

// Re-sorts rows an adjustment has changed: stable by frequency, first primary, cut applied.
std::vector<PreflopActionRow> resort_action_rows(std::vector<PreflopActionRow> rows);

} // namespace poker
