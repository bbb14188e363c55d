#pragma once
// Seven-card hand evaluation: a 32-bit value whose numeric order is the order of poker hands.
#include <cstdint>
#include <span>

#include "poker/cards.hpp"

namespace poker {

// category << 20 | r1 << 16 | r2 << 12 | r3 << 8 | r4 << 4 | r5
using HandValue = std::uint32_t;

struct Evaluation {
    HandValue value;
    std::uint8_t category; // 0 high card .. 8 straight flush; always value >> 20
};

// Any number of cards (normally distinct, at most seven).
Evaluation evaluate_cards(std::span<const Card> cards);

} // namespace poker
