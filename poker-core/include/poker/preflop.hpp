#pragma once
// The preflop model: the 169 hand classes and their scores, positions, and the chart lookups.
#include "poker/cards.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poker {

struct Game;
struct Seat;

// ---- Hand classes ----------------------------------------------------------------------------

// A preflop hand class. Pairs have suited == false and low == high.
struct HandClass {
    bool suited;
    std::uint8_t high; // rank value 2..14
    std::uint8_t low;  // rank value 2..high
    friend constexpr bool operator==(HandClass, HandClass) = default;
};
static_assert(sizeof(HandClass) == 3);

inline constexpr std::size_t kNumHandClasses = 169;
inline constexpr std::uint32_t kTotalCombos = 1326;

inline constexpr bool is_pair(HandClass c) {
    return c.high == c.low;
}

// Position of a class in generation order (0 for 22, 168 for AA); classes of high rank h start
// at (h - 2)^2.
inline constexpr std::size_t hand_class_index(HandClass c) {
    const std::size_t base = std::size_t(c.high - 2) * std::size_t(c.high - 2);
    if (is_pair(c)) return base + 2 * std::size_t(c.high - 2);
    return base + 2 * std::size_t(c.low - 2) + (c.suited ? 0 : 1);
}

// The 169 classes in generation order: for high 2..14, each low 2..high-1 as suited then
// offsuit, then the pair of high. Range texts and stable sorts depend on this order.
std::vector<HandClass> all_hand_classes();

// "AKs", "T9o", "77"; a rank outside 2..14 writes '?'.
std::string hand_class_name(HandClass c);
// Inverse of hand_class_name; throws std::invalid_argument on anything else.
HandClass hand_class_from_name(std::string_view text);
// The class of two hole cards, in either order.
HandClass hand_class_of(Card a, Card b);

// Pair 6, suited 4, offsuit 12.
std::uint32_t class_combos(HandClass c);

double hand_score(HandClass c);
// Share of the 1326 combos in classes with a strictly higher hand score; AA gives 0.
double hand_score_pct(HandClass c);
// All classes by hand score descending, ties in generation order.
std::vector<HandClass> hand_score_order();

// Push/fold score of a class and of two hole cards (either order).
double push_fold_score(HandClass c);
double push_fold_score(Card a, Card b);
// Share of the 1326 combos whose class has a strictly higher push/fold score.
double push_fold_hand_pct(Card a, Card b);

// ---- Positions -------------------------------------------------------------------------------

// Players still to act after seat s preflop in an unopened pot, blinds included:
// (bb_seat - s) mod n. Big blind 0, small blind 1, button 2; heads-up the button 1.
std::uint32_t players_behind(std::uint32_t seat, std::uint32_t bb_seat, std::uint32_t num_seats);

// d = seats from the named seat clockwise to the button, (button - seat) mod n. Returns the
// name at index (n - d) mod n of the row for n, or "?" when n is outside 2..10.
std::string_view position_name(std::uint32_t d, std::uint32_t num_seats);

// Seat counts of the tournament table (the hero sits at seat 0), read from the live hand.
// Limpers: seats other than 0 and the big blind matching the current bet while it is at most
// one big blind.
std::uint32_t count_matching_callers(const Game& game, std::size_t bb_seat,
                                     std::uint64_t big_blind);
// Callers of the current raise: seats other than 0 and the aggressor matching the current bet
// when it is above one big blind.
std::uint32_t count_limpers(const Game& game, std::uint64_t big_blind);
// Seats other than 0, Active or AllIn, whose street commitment is at least `amount`.
std::uint32_t count_committed_at_least(const std::vector<Seat>& seats, std::uint64_t amount);

// ---- Charts and response frequencies --------------------------------------------------------

// Open-raise frequency (1.0, 0.5 or 0.0) by players behind; 0 behind (the big blind) never opens.
double open_chart_freq(HandClass c, std::uint32_t behind);
// Opener chart, column 0 tightest to 5 widest (columns above 5 count as 5).
double opener_range_freq(HandClass c, std::uint32_t column);

// Frequencies of raising again and of calling.
struct RaiseCall {
    double raise;
    double call;
    friend constexpr bool operator==(RaiseCall, RaiseCall) = default;
};

// (3-bet, flat call) against a single open.
RaiseCall facing_open_freqs(HandClass c, bool in_position);
// (4-bet, call) against a 3-bet.
RaiseCall facing_3bet_freqs(HandClass c, bool in_position);
// Raise frequency at a real position x on the opener chart's column scale; below 0 tightens
// further, above 5 loosens speculative hands further.
double iso_raise_freq(HandClass c, double x);
// (3-bet, call) for the big blind against an open of open_size_bb.
RaiseCall bb_defense_freq(HandClass c, double open_size_bb, bool multiway);
// Share of hands to jam or call with an effective stack in big blinds and a position weight.
double push_fold_curve(double stack_bb, double weight);

} // namespace poker
