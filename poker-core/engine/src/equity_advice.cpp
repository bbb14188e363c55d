/*
 * Turns an equity estimate, the number of opponents and the board into a recommendation, a bet
 * size and bluffing figures. In betting_advice the value threshold comes first because recommend
 * compares the clamped equity with it, and the recommendation then decides how the bet is sized.
 * Sizes are fractions of the pot, and multiway_size adjusts them for two or more opponents.
 */
#include <algorithm>
#include <cmath>

#include "poker/engine/equity.hpp"

namespace poker {

namespace {

double players(std::uint64_t opponents) {
    return opponents < 2 ? 1.0 : double(opponents);
}

// Multiway bets shrink towards a third of the pot, under a cap falling with the field.
double multiway_size(double size, std::uint64_t opponents) {
    if (opponents < 2) return size;
    const double n = double(opponents);
    // A size of 0.91 against two opponents becomes 0.6355 here, which the cap cuts to 0.5; 0.66
    // against three becomes about 0.409, just under a cap of 0.417.
    const double shrunk = 0.3 + std::pow(0.55, n - 1) * (size - 0.3);
    const double cap = std::max(0.3, 0.5 * std::pow(5.0 / 6.0, n - 2));
    return std::clamp(std::min(shrunk, cap), 0.25, 1.5);
}

Recommendation recommend(std::uint64_t n, double h, double threshold, BoardTexture texture,
                         bool river, std::uint32_t outs) {
    if (h >= threshold) return Recommendation::ValueBet;
    if (h >= threshold - 0.08) return Recommendation::ThinValue;
    // Tested before protection, so eight outs against two opponents on a wet board give a
    // semi-bluff.
    if (outs >= 8 && n <= 2) return Recommendation::SemiBluffBet;
    if (n >= 2 && !river && texture == BoardTexture::Wet && h >= (n == 2 ? 0.40 : 0.36))
        return Recommendation::ProtectionBet;
    return h >= 0.4 ? Recommendation::CheckBack : Recommendation::CheckGiveUp;
}

double bet_size(std::uint64_t n, double h, BoardTexture texture, bool river) {
    const bool wet = texture == BoardTexture::Wet;
    double size;
    if (!river)
        size = wet ? 0.66 : 0.33;
    else if (h < 0.4 || h >= 0.8)
        size = 0.76;
    else
        size = wet ? 0.66 : 0.33;
    const bool stays_small =
        !river && (texture == BoardTexture::Dry || texture == BoardTexture::Paired);
    // A wet flop at 0.9 equity goes from 0.66 to 0.91, while a dry one stays at 0.33.
    if (h >= 0.85 && !stays_small) size += 0.25;
    return multiway_size(std::clamp(size, 0.25, 1.5), n);
}

} // namespace

std::string_view recommendation_name(Recommendation r) {
    switch (r) {
    case Recommendation::ValueBet: return "ValueBet";
    case Recommendation::ThinValue: return "ThinValue";
    case Recommendation::CheckBack: return "CheckBack";
    case Recommendation::CheckGiveUp: return "CheckGiveUp";
    case Recommendation::SemiBluffBet: return "SemiBluffBet";
    case Recommendation::ProtectionBet: return "ProtectionBet";
    case Recommendation::Trap: return "Trap";
    }
    return "?";
}

double value_threshold(std::uint64_t opponents) {
    const double p = players(opponents);
    // One opponent gives 0.55 and two about 0.592; larger fields approach 0.8.
    return std::clamp(0.5 + 0.3 * (1 - std::pow(5.0 / 6.0, p)), 0.5, 0.8);
}

BettingAdvice betting_advice(std::uint64_t opponents, double hero_equity, double bet_fraction,
                             std::span<const Card> board, std::uint32_t draw_outs) {
    BettingAdvice advice;
    advice.opponents = opponents;
    advice.value_threshold = value_threshold(opponents);
    const double h = std::clamp(hero_equity, 0.0, 1.0);
    advice.hero_equity = h;
    advice.texture = board_texture(board);
    const bool river = board.size() > 4;
    advice.recommend =
        recommend(opponents, h, advice.value_threshold, advice.texture, river, draw_outs);
    if (advice.recommend == Recommendation::ProtectionBet) {
        // Two to four opponents end at 0.33, five or more at 0.3.
        advice.suggested_size_frac =
            std::min(multiway_size(h >= 0.85 ? 0.91 : 0.66, opponents), 0.33);
    } else {
        advice.suggested_size_frac = bet_size(opponents, h, advice.texture, river);
    }
    const double s = std::max(advice.suggested_size_frac, 0.0);
    // The bluff share at which calling s to win 1 + s breaks even: a pot-sized bet gives 1/3.
    advice.river_bluff_fraction = river ? s / (2 * s + 1) : 0.0;
    const double b = std::max(bet_fraction, 0.0);
    // A bluff breaks even when everyone folds with probability b / (b + 1); the root splits that
    // across independent players, so b = 1 against two needs about 0.707 each.
    advice.bluff_per_player_fold = std::pow(b / (b + 1), 1 / players(opponents));
    advice.draw_outs = draw_outs;
    return advice;
}

} // namespace poker
