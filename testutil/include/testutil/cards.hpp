#pragma once
// "AsKd Th" style card lists for tests and benchmarks; blanks are skipped.
#include <array>
#include <string_view>
#include <vector>

#include "poker/engine/cards.hpp"

namespace testutil {

// Pairs of a rank ("23456789TJQKA") and a suit ("cdhs"); a bad text throws
// std::invalid_argument.
std::vector<poker::Card> parse_cards(std::string_view text);
poker::Card card(std::string_view text);
std::array<poker::Card, 2> parse_hole(std::string_view text);

} // namespace testutil
