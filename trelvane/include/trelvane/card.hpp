#pragma once
// The solver's cards: card ids, card and rank sets, hole-card pairs and card texts.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "trelvane/utility.hpp"

namespace trelvane {

// The solver's card encodings (the game library's poker::Card differs, see poker/cards.hpp):
//
//   form                value                                 2c   Ac   2d   As
//   CardId              4 * rank + suit                       0    48   1    51
//   card_bit (CardSet)  bit CardId                            0    48   1    51
//   RankMask            bit rank, 0..12 (bit 12 = ace)
//   pair_index          the pair's number, 0..1,325 (see below)
//
// Rank 0 is the deuce and 12 the ace; suits are 0 clubs, 1 diamonds, 2 hearts, 3 spades. The
// rank is card >> 2 and the suit card & 3, so suit swaps and rank order are one operation each.
using CardId = std::uint8_t;
inline constexpr CardId kNoCard = 255; // an undealt turn or river
inline constexpr int kNumCards = 52;
inline constexpr int kNumRanks = 13;
inline constexpr int kNumSuits = 4;

using CardSet = std::uint64_t;  // bit c set for card c
using RankMask = std::uint16_t; // bit r set for rank r (bit 12 = ace)

constexpr CardId make_card(int rank, int suit) {
    return static_cast<CardId>(4 * rank + suit);
}
constexpr int card_rank(CardId card) {
    return card >> 2;
}
constexpr int card_suit(CardId card) {
    return card & 3;
}
constexpr CardSet card_bit(CardId card) {
    return CardSet{1} << card;
}

// The two cards of one private hand, the lower card first.
struct HolePair {
    CardId c1 = 0;
    CardId c2 = 0;
    friend constexpr auto operator<=>(const HolePair&, const HolePair&) = default;
};

constexpr CardSet card_set(HolePair pair) {
    return card_bit(pair.c1) | card_bit(pair.c2);
}

// Unordered pairs of distinct cards are numbered 0 to 1,325 in lexicographic order of
// (lower, higher): (0,1) is 0, (0,51) is 50, (1,2) is 51, (50,51) is 1,325.
inline constexpr std::size_t kNumPairs = 1326;

// The number of the pair {a, b}, in either order. Equal cards or a card beyond 51 throw.
constexpr std::size_t pair_index(CardId a, CardId b) {
    if (a > b) std::swap(a, b);
    if (a == b || b >= kNumCards) throw std::invalid_argument("pair_index: not two distinct cards");
    return static_cast<std::size_t>(a) * (101 - a) / 2 + b - 1;
}
constexpr std::size_t pair_index(HolePair pair) {
    return pair_index(pair.c1, pair.c2);
}

// The pair numbered `index` (the inverse of pair_index); an index beyond 1,325 throws.
HolePair pair_from_index(std::size_t index);

// Card text: a rank character ("2"–"9", "T", "J", "Q", "K", "A"; letters in either case)
// then a suit character ("c", "d", "h", "s", lower case only).
// `character` is one UTF-8 character; the refusal quotes it.
Result<int> parse_rank(std::string_view character);
Result<int> parse_suit(std::string_view character);

// Reads the next two characters of `cursor` as one card and advances past them (also on a
// rank or suit refusal). "Unexpected end" when fewer than two characters remain.
Result<CardId> parse_card(std::string_view& cursor);

// A card from a text of exactly two characters.
Result<CardId> card_from_text(std::string_view text);

// Three distinct cards, ascending, from a text such as "Td9d6h".
Result<std::array<CardId, 3>> parse_flop(std::string_view text);

// "Ah", "Tc", "2d".
std::string card_to_text(CardId card);

} // namespace trelvane
