#pragma once
// The live tournament's coaching and villain pieces: push/fold widths by position and stack,
// and the bots' caution under ICM pressure.
//
// Seats are hand-engine indexes, the hero at seat 0. Stacks are in big blinds (doubles); widths
// and hand percentiles are shares of the 1326 starting combinations, 0..1.
#include "poker/equity.hpp"
#include "poker/game.hpp"
#include "poker/session_ranges.hpp"
#include "poker/session_records.hpp"
#include "poker/tournament_records.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace poker {

// ---- Push/fold -------------------------------------------------------------------------------

// 12 big blinds or less and the preflop decision is all-in or fold.
inline constexpr double kPushFoldMaxBb = 12.0;

enum class PushFoldSpot : std::uint8_t { OpenJam = 0, CallJam = 1, ReSteal = 2 };

// How early a seat acts in an unopened pot, d = (seat - button) mod n: 1 for the small blind,
// 6/7 for the button, 0 under the gun at nine seats; 0.6 for the big blind, for the heads-up
// big blind and at tables of at most one seat.
double position_weight(std::size_t seat, std::size_t button, std::size_t num_seats);
// The hero's (seat 0) weight for an open jam; none when he is the big blind, the heads-up big
// blind, or the table has fewer than two seats.
std::optional<double> open_jam_weight(std::size_t button, std::size_t num_seats);

struct PushFoldWidth {
    double width = 0.0; // chip-EV range width
    PushFoldSpot kind = PushFoldSpot::OpenJam;
    bool in_range = false; // hand_pct <= width
    friend bool operator==(const PushFoldWidth&, const PushFoldWidth&) = default;
};

// The chip-EV width of the spot: a call of a jam (or a re-steal over a raise that is not all-in)
// when facing a raise, else an open jam; none above 12 big blinds or for an open jam without
// `hero_weight`.
std::optional<PushFoldWidth> push_fold_width(double stack_bb, std::optional<double> hero_weight,
                                             double hand_pct, bool facing_raise,
                                             double raiser_weight, bool raiser_all_in);

// ---- Bots under ICM pressure -----------------------------------------------------------------

// accuracy^1.7 x (bubble factor - 1), held to 0..0.85: how much a bot tightens.
double icm_caution(double accuracy, double bubble_factor);
// The profile a bot decides with at this bubble factor: a tightened copy once the caution
// reaches 0.02 (with icm_pressure set to it), else the profile unchanged.
BotProfile icm_tightened_profile(const BotProfile& profile, double bubble_factor);

// ---- ICM pricing of bets and calls -----------------------------------------------------------

// The facing-a-bet numbers of a call of m chips into t other chips (the pot less the call) with
// `hero_equity` (held to 0..1) and `outs` strong-draw outs. `mdf` is the heads-up figure;
// `flush_outs` and `tainted_outs` are left 0 for the caller.
DefenceMath defence_math(Chips pot_before_call, Chips call, double hero_equity, std::uint32_t outs);

// The part of the bubble factor a call risks: all of it when the call leaves nothing behind and
// the bettor covers the hero, less as more stays behind or the bettor covers less; 1..E.
double call_bubble_factor(double bubble_factor, Chips hero_stack, Chips bettor_stack, Chips call,
                          Chips pot_after_call);

// The equity a call of bet_frac times the pot needs when losing costs E times what winning
// gains: E b / ((E + 1) b + 1), at most 0.999; the chip-EV pot odds at E = 1.
double icm_pot_odds(double call_bubble_factor, double bet_frac);

// Smaller bets, a higher value bar and fewer bluffs under ICM; none at a bubble factor of
// 1.02 or less.
std::optional<BettingIcmAdvice> icm_betting_advice(double value_threshold, double size_frac,
                                                   double bubble_factor);

// ---- Villain ranges at the tournament table --------------------------------------------------

// Every live villain's range (seat order, the hero at seat 0 left out): the cash range model
// with short stacks trimmed to their strongest classes, and the pending bet narrowing its
// bettor's range.
std::vector<ClassRange> tourney_villain_ranges(const Game& game,
                                               std::optional<PendingBet> pending = std::nullopt);

} // namespace poker
