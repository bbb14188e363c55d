#pragma once
// Preflop advice: the action mix and explanation for the hero's class in one preflop spot.
//
// Also the adjustments for sizes, stack depth and straddles, the action categories, and the range
// texts handed to the postflop solver.
#include "poker/engine/hand_class.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poker {

// ---- Advice records --------------------------------------------------------------------------

struct PreflopActionRow {
    std::string label;
    double freq = 0.0;
    bool primary = false;
    friend bool operator==(const PreflopActionRow&, const PreflopActionRow&) = default;
};

struct PreflopAdvice {
    std::string hand;
    std::string position;
    std::string situation;
    std::vector<PreflopActionRow> actions;
    std::string note;
    friend bool operator==(const PreflopAdvice&, const PreflopAdvice&) = default;
};

// Rows sorted by frequency descending (stable), the first marked primary, then rows at or
// below 0.001 dropped. Throws std::invalid_argument on a NaN frequency.
std::vector<PreflopActionRow>
sorted_action_rows(std::initializer_list<std::pair<std::string_view, double>> pairs);
// The same for labels built at run time.
std::vector<PreflopActionRow>
action_rows_by_freq(std::vector<std::pair<std::string, double>> pairs);

// ---- Unopened, limped and blind spots --------------------------------------------------------

// Nobody has entered the pot. Rows stay in Raise, Fold order.
PreflopAdvice advise_unopened(HandClass c, std::string_view position, std::uint32_t players_behind,
                              double open_size_bb);
// Facing one or more limpers, not from the big blind.
PreflopAdvice advise_iso(HandClass c, std::string_view position, std::uint32_t players_behind,
                         std::uint32_t limpers);
// The big blind when the action reaches it unraised.
PreflopAdvice advise_bb_option(HandClass c, std::uint32_t limpers);
// The button facing a single open with nobody in between.
PreflopAdvice advise_closing_button(HandClass c, std::string_view position);

// ---- Raised pots -----------------------------------------------------------------------------

PreflopAdvice advise_facing_raise(HandClass c, std::string_view position, bool in_position);
PreflopAdvice advise_bb_defense(HandClass c, double open_size_bb, bool multiway);
PreflopAdvice advise_squeeze(HandClass c, std::string_view position, bool in_position,
                             std::uint32_t callers);
PreflopAdvice advise_vs_3bet(HandClass c, std::string_view position, bool in_position);
PreflopAdvice advise_vs_4bet(HandClass c, std::string_view position, bool in_position);
PreflopAdvice advise_vs_5bet_jam(HandClass c, std::string_view position);

// ---- Adjustments -----------------------------------------------------------------------------

// Names the raise size in raise-again spots: x is the bet faced in big blinds, callers the
// players between the raiser and the hero, stack_bb the effective stack.
PreflopAdvice add_size_note(PreflopAdvice advice, double x, bool in_position, std::uint32_t callers,
                            double stack_bb);
// Reshapes the mix for stack depth, antes and tournament pressure (bubble factor, 1.0 in cash).
PreflopAdvice advise_short_stack(PreflopAdvice advice, double stack_bb, double bubble_factor,
                                 bool antes, bool steal_position, bool hero_is_bb);
// `wider_seat` is the unopened advice as if the straddler were one more player behind.
PreflopAdvice straddle_open_adjust(PreflopAdvice advice, const PreflopAdvice& wider_seat,
                                   bool steal_position);
PreflopAdvice straddler_defense_adjust(PreflopAdvice advice);

// ---- Action categories -----------------------------------------------------------------------

// "fold", "check", "call" or "raise".
std::string_view action_category(std::string_view label);

struct CategoryFreq {
    std::string_view category;
    double freq;
};
// Always fold, check, call, raise in this order; rows below the cut count as folding.
std::array<CategoryFreq, 4> category_frequencies(const PreflopAdvice& advice);

// ---- Range texts for the solver --------------------------------------------------------------

// Opener chart column by players behind in an unopened pot.
std::uint32_t opener_column(std::uint32_t players_behind);

// Weighted entry "AKs:1.000", or nothing at or below 0.001.
std::optional<std::string> opener_range_entry(HandClass c, std::uint32_t column);
std::optional<std::string> caller_range_entry(HandClass c, bool in_position);

// The raiser's range; offset = (raiser seat - button seat) mod n.
std::string opener_range_text(std::uint32_t offset, std::uint32_t num_seats);
// A player who flat-called an open, from the flat-call column of facing_open_freqs.
std::string caller_range_text(bool in_position);
// Plain class texts between the two combination cut-offs of the hand-score order.
std::string band_range_text(double lo, double hi);
// Both players' range when the pot had no preflop raiser.
std::string default_range_text();

} // namespace poker
