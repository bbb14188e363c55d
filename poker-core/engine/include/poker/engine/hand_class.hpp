#pragma once
// The 169 preflop hand classes: their order, names and combo counts.
#include "poker/engine/cards.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poker {

// A preflop hand class. Pairs have suited == false and low == high.
struct HandClass {
    bool suited;
    std::uint8_t high; // rank value 2..14
    std::uint8_t low;  // rank value 2..high
    friend constexpr bool operator==(HandClass, HandClass) = default;
};
static_assert(sizeof(HandClass) == 3);

inline constexpr std::size_t kNumHandClasses = 169;
inline constexpr std::uint32_t kTotalCombos = 1326;

inline constexpr bool is_pair(HandClass c) {
    return c.high == c.low;
}

// Position of a class in generation order (0 for 22, 168 for AA); classes of high rank h start
// at (h - 2)^2.
inline constexpr std::size_t hand_class_index(HandClass c) {
    const std::size_t base = std::size_t(c.high - 2) * std::size_t(c.high - 2);
    if (is_pair(c)) return base + 2 * std::size_t(c.high - 2);
    return base + 2 * std::size_t(c.low - 2) + (c.suited ? 0 : 1);
}

// The 169 classes in generation order: for high 2..14, each low 2..high-1 as suited then
// offsuit, then the pair of high. Range texts and stable sorts depend on this order.
std::vector<HandClass> all_hand_classes();

// "AKs", "T9o", "77"; a rank outside 2..14 writes '?'.
std::string hand_class_name(HandClass c);
// Inverse of hand_class_name; throws std::invalid_argument on anything else.
HandClass hand_class_from_name(std::string_view text);
// The class of two hole cards, in either order.
HandClass hand_class_of(Card a, Card b);

// Pair 6, suited 4, offsuit 12.
std::uint32_t class_combos(HandClass c);

} // namespace poker
