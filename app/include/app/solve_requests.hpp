#pragma once
// The solve request builders: the live hand of a cash session or lab turned into the heads-up
// spot or line the solve service takes, or no spot.
//
// Pure, linear in seats, history and samples: they run while the caller holds the slot lock and
// copy everything into a request that owns its texts. Cards are written "Ah" with no separator;
// pots and stacks are chips, and a value that does not fit the request's signed 32-bit field
// gives no spot rather than a wrapped number. Both carry the table's big blind as the smallest
// bet, so the solve offers only bets the table takes as they are named.
//
// A spot is built only when the hero is to act on the flop, turn or river (the line: turn or
// river), has put nothing in on this street, holds cards, and is one of exactly two seats still
// in the hand (Active or AllIn). The seat after the button that is in the hand is out of
// position. The ranges follow the preflop aggressor: its opening range against the other seat's
// calling range, an opener two seats before the button when it folded, and the default band
// for both when no preflop action was recorded.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gto/service.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/game.hpp"

namespace app {

// The current street solved from its start; the bet the hero faces locates the decision.
std::optional<gto::SpotRequest> build_spot_request(const poker::Session& session);

// The hand solved from the flop with the two players' postflop actions so far replayed; turn and
// river only, at most 4.5 stacks (at the flop) per flop pot.
std::optional<gto::LineRequest> build_line_request(const poker::Session& session);

// ---- Helpers ---------------------------------------------------------------------------------

// "Ah": rank character then suit character.
std::string card_text(poker::Card card);
// Appends each card's text in order.
void cards_text(std::string& out, std::span<const poker::Card> cards);
// All the cards' texts joined; "" for none.
std::string board_text(std::span<const poker::Card> cards);

// Seats whose status is Active or AllIn, in seat order.
std::vector<std::size_t> collect_open_seats(const poker::Game& game);

// The first of (button + 1) mod n, (button + 2) mod n, …, the button itself last, that is in
// `open_seats`; none when none is.
std::optional<std::size_t> first_live_seat_after(const poker::Game& game,
                                                 std::span<const std::size_t> open_seats);

// The smallest stack + addend[seat] over `open_seats` (addend indexed by seat number); none for
// no seats. The addend rebuilds the stack at a street's start: committed_street for the spot,
// the chips put in since the flop for the line.
std::optional<poker::Chips> min_effective_stack(const poker::Game& game,
                                                std::span<const std::size_t> open_seats,
                                                std::span<const poker::Chips> addend);

// The line of the two open seats: bet → Bet(ratio), raise → Raise(raise_ratio), call, check;
// folds and the checks of any other seat are left out. None when another seat bet, raised or
// called after the flop: the heads-up replay could not rebuild the pot it left.
std::optional<std::vector<gto::LineAction>>
to_line_actions(std::span<const poker::BetSample> samples, std::span<const std::size_t> open_seats);

} // namespace app
