/*
 * Reads card text into engine cards: parse_cards does the work, while card and parse_hole call it
 * and then insist on exactly one or two cards.
 */
#include "testutil/cards.hpp"

#include <stdexcept>

namespace testutil {

using poker::Card;

std::vector<Card> parse_cards(std::string_view text) {
    constexpr std::string_view kRanks = "23456789TJQKA", kSuits = "cdhs";
    std::vector<Card> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Blanks may stand between cards but not inside one: in "A s" the blank is looked up as a
        // suit and throws.
        if (text[i] == ' ') continue;
        if (i + 1 >= text.size()) throw std::invalid_argument("odd card text");
        const auto r = kRanks.find(text[i]), s = kSuits.find(text[i + 1]);
        if (r == std::string_view::npos || s == std::string_view::npos)
            throw std::invalid_argument("bad card text");
        // '2' at index 0 becomes rank 2 and 'A' at index 12 rank 14; kSuits must keep the order of
        // the Suit values.
        out.push_back({static_cast<poker::Rank>(2 + r), static_cast<poker::Suit>(s)});
        ++i;
    }
    return out;
}

Card card(std::string_view text) {
    const auto cards = parse_cards(text);
    if (cards.size() != 1) throw std::invalid_argument("one card expected");
    return cards[0];
}

std::array<Card, 2> parse_hole(std::string_view text) {
    const auto cards = parse_cards(text);
    if (cards.size() != 2) throw std::invalid_argument("a hole is two cards");
    return {cards[0], cards[1]};
}

} // namespace testutil
