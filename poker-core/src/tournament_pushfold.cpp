/*
 * Decides how wide a short stack should move all-in or call, based on stack size and position.
 * Seats become weights from 0 to 1, where fewer players left to act means a higher weight, and
 * push_fold_width turns these into a share of hands. The hand's percentile is then compared with
 * that width.
 */
#include "poker/preflop.hpp"
#include "poker/tournament.hpp"

#include <algorithm>

namespace poker {

namespace {

constexpr double kBigBlindWeight = 0.6;

// (seat - button) mod n without wrapping.
std::size_t seats_after_button(std::size_t seat, std::size_t button, std::size_t n) {
    // Adding n before subtracting keeps the unsigned result from going below zero.
    return (seat % n + n - button % n) % n;
}

} // namespace

double position_weight(std::size_t seat, std::size_t button, std::size_t num_seats) {
    const std::size_t n = num_seats;
    if (n <= 1) return kBigBlindWeight;
    const std::size_t d = seats_after_button(seat, button, n);
    // Heads-up the button posts the small blind and acts first before the flop.
    if (n == 2) return d == 0 ? 1.0 : kBigBlindWeight;
    if (d == 2) return kBigBlindWeight;
    // Players still to act after this seat, blinds included: n - 1 under the gun, 1 in the SB.
    const std::size_t behind = n - 1 - (d + n - 3) % n;
    return std::clamp((8.0 - static_cast<double>(behind)) / 7.0, 0.0, 1.0);
}

std::optional<double> open_jam_weight(std::size_t button, std::size_t num_seats) {
    const std::size_t n = num_seats;
    if (n < 2) return std::nullopt;
    const std::size_t d = seats_after_button(0, button, n);
    // The big blind has no opening jam; it is the seat off the button heads-up and two after it
    // otherwise.
    if (n == 2 ? d != 0 : d == 2) return std::nullopt;
    return position_weight(0, button, n);
}

std::optional<PushFoldWidth> push_fold_width(double stack_bb, std::optional<double> hero_weight,
                                             double hand_pct, bool facing_raise,
                                             double raiser_weight, bool raiser_all_in) {
    const double s = stack_bb;
    if (s > kPushFoldMaxBb) return std::nullopt;
    PushFoldWidth w;
    if (facing_raise) {
        // Shorter stacks call wider: up to 0.132 more at one big blind, nothing at twelve.
        const double call = std::clamp(0.5 * push_fold_curve(s, raiser_weight) +
                                           0.012 * (12.0 - std::clamp(s, 1.0, 12.0)),
                                       0.04, 0.35);
        if (raiser_all_in) {
            w.width = call;
            w.kind = PushFoldSpot::CallJam;
        } else {
            // The raiser may still fold, so the range is 1.45 to 1.95 times the calling width,
            // more against a wider raiser.
            w.width =
                std::clamp((std::clamp(0.5 * raiser_weight, 0.0, 1.0) + 1.45) * call, 0.05, 0.55);
            w.kind = PushFoldSpot::ReSteal;
        }
    } else {
        // Only an opening jam needs the hero's weight, so facing a raise works without one.
        if (!hero_weight) return std::nullopt;
        w.width = push_fold_curve(s, *hero_weight);
        w.kind = PushFoldSpot::OpenJam;
    }
    // A percentile counts the stronger hands, so small values are in range and the limit itself is
    // included.
    w.in_range = hand_pct <= w.width;
    return w;
}

} // namespace poker
