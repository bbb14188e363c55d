/*
 * Makes a bot play tighter as tournament payouts put its chips at risk. One caution value, from
 * the bot's accuracy and the bubble factor, scales all the adjustments on a copy of the profile.
 */
#include "poker/tournament.hpp"

#include <algorithm>
#include <cmath>

namespace poker {

namespace {

constexpr double kMaxCaution = 0.85;
constexpr double kMinCaution = 0.02; // below this the profile is used as drawn
constexpr double kMaxFoldBias = 0.92;
constexpr double kMinPostflopDrive = 0.05; // floor of aggression and stickiness

} // namespace

// Accuracy 1 with bubble factor 1.5 gives 0.5. Less accurate bots react less, and a factor of 1 or
// lower gives 0.
double icm_caution(double accuracy, double bubble_factor) {
    return std::clamp(std::pow(accuracy, 1.7) * (bubble_factor - 1.0), 0.0, kMaxCaution);
}

BotProfile icm_tightened_profile(const BotProfile& profile, double bubble_factor) {
    BotProfile p = profile;
    const double c = icm_caution(profile.accuracy, bubble_factor);
    if (!(c >= kMinCaution)) return p;
    // This value is shifted, not scaled, and may go below zero; the scaled ones below have floors.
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

} // namespace poker
