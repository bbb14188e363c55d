/*
 * Builds the 52-card deck in index order and renders ranks, suits and cards as text by table
 * lookup.
 */
#include "poker/engine/cards.hpp"

#include <array>

namespace poker {

namespace {
constexpr std::string_view kRankChars = "23456789TJQKA";
constexpr std::string_view kSuitChars = "cdhs";
} // namespace

Deck new_deck() {
    Deck deck;
    deck.reserve(52);
    for (int i = 0; i < 52; ++i) deck.push_back(card_from_index(i));
    return deck;
}

char rank_char(Rank r) {
    // Ranks run from 2 to 14, so subtracting 2 gives the table index: a ten (10) reads entry 8,
    // 'T', and an ace (14) entry 12, 'A'.
    return kRankChars[rank_value(r) - 2];
}
char suit_char(Suit s) {
    return kSuitChars[suit_value(s)];
}
std::string_view rank_name(Rank r) {
    return kRankNames[rank_value(r) - 2];
}
std::string_view suit_name(Suit s) {
    return kSuitNames[suit_value(s)];
}

std::string card_chars(Card c) {
    return {rank_char(c.rank), suit_char(c.suit)};
}

std::string fmt_suit_debug(Suit s) {
    return std::string(suit_name(s));
}

std::string fmt_card_debug(Card c) {
    std::string out = "Card { rank: ";
    out += rank_name(c.rank);
    out += ", suit: ";
    out += suit_name(c.suit);
    out += " }";
    return out;
}

} // namespace poker
