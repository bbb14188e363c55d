#pragma once
// The table view of a cash or lab hand: every seat, the hand's public state, the hero's panels.
//
// Data model: GameView and SeatView (records.hpp), in the order their JSON forms write
// them. The view only reads the session; its one Monte Carlo estimate (2000 rounds, facing a bet
// or opening the betting, never both) draws from a generator seeded from the spot, so the same
// view asked twice gives the same numbers. Chips are whole chips, fractions of the pot doubles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "poker/cash/session.hpp"
#include "poker/engine/board.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"

namespace poker {

// The view of `session` as the user interface draws it after every cash and lab command.
// Throws std::invalid_argument for a villain seat without a profile.
GameView build_game_view(const Session& session);

// Facing a bet postflop with the hero to act: whether the view's advice is to continue, by a
// raise (for value or as a semi-bluff, when raising is open) or a call at the price (the read's
// verdict when there is one). None when the view gives no facing-a-bet advice. Runs the view's
// equity estimate.
std::optional<bool> view_advises_continue(const Session& session);

// One view per seat: the hero's cards always, another seat's once it is live and the hand is
// Complete or at a showdown; every villain's true style and skill. Throws
// std::invalid_argument for a villain seat without a profile.
std::vector<SeatView> build_seat_views(std::span<const Seat> seats, const Session& session,
                                       std::size_t hero_seat, bool showdown);

// The seats other than the hero's that are Active or AllIn, in seat order.
std::vector<std::size_t> live_opponent_seats(std::span<const Seat> seats, std::size_t hero_seat);

// The facing-a-bet numbers for a call of `call` chips that is `bet_frac` of the raked rest
// `rest` of the pot, against `opponents` live seats, at `equity` (cut to [0, 1]) with `outs` and
// `tainted_outs` (outs that pair the board).
DefenceMath build_defence_math(double bet_frac, std::uint64_t opponents, double equity, Outs outs,
                               std::uint32_t tainted_outs, Chips call, double rest);

// The share of the pot below which a stub is not worth keeping: a suggested bet or raise that
// would leave the hero at most this much of the called pot behind goes all-in instead. The solve
// service's trees use the same threshold.
inline constexpr double kForceAllInShare = 0.15;

// `suggestion` with that rule applied for the hero (`hero_seat`, whose `legal` actions these are)
// of `game`: a Bet or Raise to x becomes one to `max_raise_to` when max_raise_to − x is at most
// 15 % of the pot after the bettor's x is called in full (the pot now, the hero's x − his street
// commitment and the caller's x − the current bet). Other actions pass unchanged.
Action with_allin_rule(Action suggestion, const Game& game, std::size_t hero_seat,
                       const LegalActions& legal);

// The betting advice as the view shows it: out of position a ValueBet against two or more
// opponents needs its threshold + 0.06 + 0.03 per opponent beyond two, and a ThinValue checks
// back; holding air, every value or protection bet checks back.
void shape_betting_advice(BettingAdvice& advice, bool in_position, bool air);

} // namespace poker
