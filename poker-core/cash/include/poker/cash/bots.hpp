#pragma once
// Computer opponents: profiles, lineups and the decision policy.
//
// Every draw is a uniform double in [0, 1) (`uniform_f64`) from the caller's generator, in the
// order the functions below state; the order is part of the result, so a generator copy
// replays a decision or a lineup exactly.
#include "poker/cash/records.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"

#include <array>
#include <cstddef>
#include <vector>

namespace poker {

// ---- Profiles and lineups --------------------------------------------------------------------

// Easy 0.65 / 0.28 / 0.07, Medium 0.40 / 0.45 / 0.15, Hard 0.15 / 0.40 / 0.45.
SkillWeights skill_weights(Difficulty d);

// The profile that six uniform draws make: u[0] the skill, u[1] the style, then the jitter of
// accuracy, aggression, bluff_raise_freq and stickiness, each clamped to its range.
BotProfile profile_from_draws(const SkillWeights& weights, const std::array<double, 6>& u);
// Exactly six draws.
BotProfile generate_profile(const SkillWeights& weights, Rng& rng);

// Distinct styles a lineup of n seats must show: 1 up to three seats, else n / 2 but at most 4.
std::size_t required_distinct_styles(std::size_t n);
// n profiles in seat order (the hero's seat counts). Up to eight lineups are drawn and checked
// against the diversity rule; when none passes a ninth is returned unchecked.
std::vector<BotProfile> generate_lineup(std::size_t n, Difficulty d, Rng& rng);

// ---- Decision policy -------------------------------------------------------------------------

// The action of the seat to act. Preflop: one draw, then one more for an open or for the raise
// size. Postflop: the 120 equity trials, then one draw, then those of the branch taken (bet
// size and commitment; raise commitment; two for call-or-fold). The returned Bet or Raise total
// lies between the smallest legal raise total and the all-in total.
// Throws std::invalid_argument when nobody is to act or the seat to act holds no cards.
Action bot_decide(const Game& game, const BotProfile& profile, Rng& rng);

// The total of a preflop raise against a raise: `min_total` the smallest legal raise total,
// `allin_total` stack plus street commitment, `hand_pct` the class's hand_score_pct, `depth_bb`
// the stack depth in big blinds. One draw.
Chips bot_raise_to(const Game& game, std::size_t seat, Chips min_total, Chips allin_total,
                   double hand_pct, double depth_bb, Rng& rng);

// Applies a bot's chosen action for the seat to act. A choice the hand refuses never blocks the
// hand: the seat checks when it owes nothing, else calls while it has chips, else folds. Returns
// the action applied. Used by the cash session's and the tournament's bot steps.
Action apply_bot_choice(Game& game, Action chosen);

} // namespace poker
