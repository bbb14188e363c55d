#pragma once
// The preflop charts: open, opener, response and push/fold frequencies by hand class.
#include "poker/engine/hand_class.hpp"

#include <cstdint>

namespace poker {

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
