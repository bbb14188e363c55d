#pragma once
// Villain range model: preflop class weights from a seat's action, narrowed by its postflop bets.
//
// A range is a ClassRange (equity.hpp): (class, weight) pairs whose weights sum to 1 after every
// operation here (unless all are 0). The list order is part of the result: equity_vs_ranges
// samples by it. "Hand-score order" is each class's place in hand_score_order() (score
// descending, ties in generation order). Nothing here draws random numbers or changes the hand.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "poker/cash/session.hpp"
#include "poker/engine/cards.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/eval.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/hand_class.hpp"

namespace poker {

// A bet the seat is about to be faced with, not yet among the game's bet samples.
struct PendingBet {
    std::size_t seat = 0;
    double ratio = 0.0; // bet over the pot
};

struct RangeContext {
    const Game& game;
    std::size_t hero_seat = 0;
    std::size_t num_seats = 0;
    double unit = 1.0;       // big blind, doubled after a straddle, at least 1
    double open_units = 2.5; // preflop open over the unit; 2.5 when nobody raised
    std::optional<PendingBet> pending;
    bool trim = false; // stacks below 20 bb keep only their strongest classes (tournaments)
};

// The context read from the hand itself: its seat count, unit and open size.
RangeContext range_context(const Game& game, std::size_t hero_seat,
                           std::optional<PendingBet> pending = std::nullopt);

// Seat s's range from its preflop tag, position and depth, then every bet sample of the seat in
// recorded order. Throws std::invalid_argument for a seat count of 0.
ClassRange seat_range(const Game& game, std::size_t seat, std::size_t num_seats, double unit,
                      double open_units, bool trim);

// Every Active or AllIn seat in seat order, the hero included; weights over the heaviest.
std::vector<RangeEntry> estimate_ranges(const Session& session);

// The seat's range (trimmed as the context says) plus the pending bet when it is his and he has
// not bet this street yet; none for the hero and for Folded or SittingOut seats.
std::optional<ClassRange> villain_range(std::size_t seat, const RangeContext& context);

// pos = (seat - button) mod n; open and depth in big blinds. With `trim` a stack below 20 bb
// keeps only its strongest classes. Never empty.
ClassRange preflop_range_weights(PreflopTag tag, std::uint32_t pos, std::uint32_t num_seats,
                                 double open_bb, double depth_bb, bool trim);

// Share of the weight kept at full strength after a bet or a call of `ratio` times the pot.
double bet_keep_share(double ratio);
double call_keep_share(double ratio);

// Narrowing by preflop strength alone, for actions seen with fewer than three board cards.
void range_after_bet(ClassRange& range, double ratio);
void range_after_call(ClassRange& range, double ratio);

// Keeps the strongest hands on `board` (three or more cards) up to `keep` of the weight; the
// rest are scaled by `draw` with eight or more outs, else by `base`.
void apply_bet_sample(ClassRange& range, double keep, double base, double draw,
                      std::span<const Card> board);

struct DrawStrength {
    HandValue value = 0;
    std::uint8_t category = 0;
    std::uint32_t outs = 0;
    friend bool operator==(const DrawStrength&, const DrawStrength&) = default;
};

// Best made hand and most outs over the class's first two holdings clear of the board; none
// below three board cards or when every holding is blocked.
std::optional<DrawStrength> bot_draw_strength(HandClass c, std::span<const Card> board);

} // namespace poker
