/*
 * Builds a deck whose deal is known in advance by moving the wanted cards to the end that is dealt
 * from.
 */
#include "testutil/games.hpp"

#include <algorithm>
#include <vector>

namespace testutil {

poker::Deck stacked_deck(std::span<const poker::HoleCards> holes,
                         std::span<const poker::Card> board) {
    std::vector<poker::Card> deal;
    for (const poker::HoleCards& h : holes) deal.insert(deal.end(), h.begin(), h.end());
    deal.insert(deal.end(), board.begin(), board.end());
    poker::Deck deck;
    for (const poker::Card c : poker::new_deck())
        if (std::find(deal.begin(), deal.end(), c) == deal.end()) deck.push_back(c);
    // Reversed, so that the first hole card lies at the very back and the board follows the holes.
    deck.insert(deck.end(), deal.rbegin(), deal.rend());
    return deck;
}

} // namespace testutil
