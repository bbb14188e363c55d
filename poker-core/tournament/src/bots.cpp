/*
 * Plays the villains' turns in a tournament hand and passes the hero's reads of them to the read
 * checks. For each turn the seat's bubble factor becomes a caution value, a copy of the seat's
 * profile is tightened by it, and one decision is made and applied to the game. The all-in
 * snapshot step then follows. Seat 0 is the hero and is refused here.
 */
#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"
#include "poker/tournament/tourney.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace poker {

namespace {

constexpr double kMaxCaution = 0.85;
constexpr double kMinCaution = 0.02; // below this the profile is used as drawn
constexpr double kMaxFoldBias = 0.92;
constexpr double kMinPostflopDrive = 0.05; // floor of aggression and stickiness

} // namespace

// Accuracy 0.5 at a bubble factor of 1.5 gives 0.5^1.7 * 0.5, about 0.15; a factor of 1 gives 0.
double icm_caution(double accuracy, double bubble_factor) {
    return std::clamp(std::pow(accuracy, 1.7) * (bubble_factor - 1.0), 0.0, kMaxCaution);
}

BotProfile icm_tightened_profile(const BotProfile& profile, double bubble_factor) {
    BotProfile p = profile;
    const double c = icm_caution(profile.accuracy, bubble_factor);
    // Written as a negation so that a NaN caution also leaves the profile as drawn.
    if (!(c >= kMinCaution)) return p;
    p.open_looseness -= 1.7 * c;
    p.limp_looseness = std::max(0.0, p.limp_looseness * (1.0 - 0.75 * c));
    p.three_bet_mult = std::max(0.0, p.three_bet_mult * (1.0 - 0.45 * c));
    p.flat_mult = std::max(0.0, p.flat_mult * (1.0 - 0.45 * c));
    p.bb_defense_looseness = std::max(0.0, p.bb_defense_looseness * (1.0 - 0.5 * c));
    p.fold_bias = std::min(p.fold_bias + 0.16 * c, kMaxFoldBias);
    p.bluff_raise_freq = std::max(0.0, p.bluff_raise_freq * (1.0 - 0.7 * c));
    p.aggression = std::max(kMinPostflopDrive, p.aggression * (1.0 - 0.25 * c));
    p.stickiness = std::max(kMinPostflopDrive, p.stickiness * (1.0 - 0.55 * c));
    p.icm_pressure = c;
    return p;
}

// ---- The bot step --------------------------------------------------------------------------

void tourney_bot_step(Tourney& t, std::size_t seat) {
    // An empty to_act differs from every seat number, so it throws here too, before anything
    // changes.
    if (seat == 0 || t.game.to_act != seat)
        throw std::invalid_argument("tournament bot step: seat " + std::to_string(seat) +
                                    " is not a villain to act");
    if (seat >= t.profiles.size())
        throw std::invalid_argument("tournament bot step: seat " + std::to_string(seat) +
                                    " has no profile");
    // Tightening t.profiles itself would compound from turn to turn, hence the copy. The factor
    // uses the stacks in t.field, which stay as dealt until the hand settles.
    const BotProfile profile = icm_tightened_profile(t.profiles[seat], seat_bubble_factor(t, seat));
    (void)apply_bot_choice(t.game, bot_decide(t.game, profile, t.rng));
    after_tournament_action(t);
}

// Plays at most one action; false means that nobody or the hero is to act, so a caller can loop
// until then.
bool tourney_step_bot(Tourney& t) {
    const auto seat = t.game.to_act;
    if (!seat || *seat == 0) return false;
    tourney_bot_step(t, *seat);
    return true;
}

// ---- Reads ---------------------------------------------------------------------------------

ReadResult tourney_submit_read(Tourney& t, std::size_t seat, Style guess) {
    return check_read_at(t.read_levels, t.profiles, 0, seat, guess);
}

ReadResult tourney_submit_read_coarse(Tourney& t, std::size_t seat, CoarseStyle guess) {
    return check_coarse_read_at(t.read_levels, t.profiles, 0, seat, guess);
}

} // namespace poker
