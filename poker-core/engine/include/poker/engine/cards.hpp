#pragma once
// The card model: one-byte rank and suit, the fresh deck order and card texts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poker {

// The game library's card encodings (the solver keeps its own, see trelvane/card.hpp):
//
//   form                  value                         2c     Ac      2d     As
//   Card                  {rank 2..14, suit 0..3}       {2,0}  {14,0}  {2,1}  {14,3}
//   card_index            13 * suit + rank - 2          0      12      13     51
//   card_bits (eval.hpp)  bit 16 * suit + rank          2      14      18     62
//   RankBits (eval.hpp)   bit rank, 2..14 (bit 14 = ace)
//
// Suits are 0 clubs, 1 diamonds, 2 hearts, 3 spades; the fresh deck is in card_index order.
enum class Rank : std::uint8_t {
    Two = 2,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Ten,
    Jack,
    Queen,
    King,
    Ace
};

enum class Suit : std::uint8_t { Clubs = 0, Diamonds = 1, Hearts = 2, Spades = 3 };

struct Card {
    Rank rank;
    Suit suit;
    friend constexpr bool operator==(Card, Card) = default;
};

inline constexpr int rank_value(Rank r) {
    return static_cast<int>(r);
}
inline constexpr int suit_value(Suit s) {
    return static_cast<int>(s);
}

// Dense index 0..51 in fresh-deck order (suit-major).
inline constexpr int card_index(Card c) {
    return suit_value(c.suit) * 13 + rank_value(c.rank) - 2;
}
inline constexpr Card card_from_index(int i) {
    return Card{static_cast<Rank>(2 + i % 13), static_cast<Suit>(i / 13)};
}

using Deck = std::vector<Card>;
using HoleCards = std::array<Card, 2>;

// Clubs, Diamonds, Hearts, Spades; Two up to Ace within each suit.
Deck new_deck();

// Variant names in declaration order: the card's JSON form and its readers use them.
inline constexpr std::array<std::string_view, 13> kRankNames = {
    "Two",  "Three", "Four", "Five",  "Six",  "Seven", "Eight",
    "Nine", "Ten",   "Jack", "Queen", "King", "Ace"};
inline constexpr std::array<std::string_view, 4> kSuitNames = {"Clubs", "Diamonds", "Hearts",
                                                               "Spades"};

char rank_char(Rank r);
char suit_char(Suit s);
std::string_view rank_name(Rank r);
std::string_view suit_name(Suit s);

// "Ah", "2c": the display text, also parsed back by the solver.
std::string card_chars(Card c);
// "Card { rank: Ace, suit: Spades }"
std::string fmt_card_debug(Card c);
std::string fmt_suit_debug(Suit s);

} // namespace poker
