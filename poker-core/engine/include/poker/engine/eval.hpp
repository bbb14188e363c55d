#pragma once
// Seven-card hand evaluation: a 32-bit value whose numeric order is the order of poker hands.
#include <array>
#include <cstdint>
#include <span>

#include "poker/engine/cards.hpp"

namespace poker {

// category << 20 | r1 << 16 | r2 << 12 | r3 << 8 | r4 << 4 | r5
using HandValue = std::uint32_t;

struct Evaluation {
    HandValue value;
    std::uint8_t category; // 0 high card .. 8 straight flush; always value >> 20
};

// Bit r set when rank r (2..14) is present.
using RankBits = std::uint16_t;

// Any number of cards (normally distinct, at most seven).
Evaluation evaluate_cards(std::span<const Card> cards);

// A set of distinct cards as one word: bit 16 * suit + rank, so each suit's 16-bit lane is
// the rank mask of its cards. Deck order (suit, then rank) is ascending bit order.
using CardBits = std::uint64_t;
inline constexpr CardBits card_bits(Card c) {
    return CardBits{1} << (suit_value(c.suit) * 16 + rank_value(c.rank));
}
inline constexpr Card card_at_bit(int pos) {
    return Card{static_cast<Rank>(pos & 15), static_cast<Suit>(pos >> 4)};
}
inline constexpr CardBits kAllCardBits = 0x7FFC7FFC7FFC7FFC;

// evaluate_cards of the cards in `cards`, for callers that keep card sets as bits.
Evaluation evaluate_bits(CardBits cards);

// The ranks of `mask` other than the excluded ones (0 excludes nothing), Ace down to Two,
// at most `count` (<= 5) of them; the rest of the array is 0.
std::array<int, 5> top_ranks(RankBits mask, int exclude_a, int exclude_b, int count);

// Up to five ranks into the nibbles r1..r5; missing ones are 0.
constexpr HandValue pack_ranks(int r1, int r2 = 0, int r3 = 0, int r4 = 0, int r5 = 0) {
    return static_cast<HandValue>(r1 << 16 | r2 << 12 | r3 << 8 | r4 << 4 | r5);
}
constexpr HandValue pack_ranks(const std::array<int, 5>& r) {
    return pack_ranks(r[0], r[1], r[2], r[3], r[4]);
}

inline constexpr HandValue category_value(int category) {
    return static_cast<HandValue>(category) << 20;
}

} // namespace poker
