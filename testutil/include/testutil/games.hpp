#pragma once
// Hands with chosen hole cards and board: a deck that new_game deals as asked.
#include <span>

#include "poker/engine/cards.hpp"

namespace testutil {

// `holes` are those of the seats with chips, in seat order; `board` the first board cards in
// dealing order. Every other card lies below them, in fresh-deck order.
poker::Deck stacked_deck(std::span<const poker::HoleCards> holes,
                         std::span<const poker::Card> board = {});

} // namespace testutil
