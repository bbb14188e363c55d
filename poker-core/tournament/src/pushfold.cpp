#include "poker/engine/format.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/positions.hpp"
#include "poker/preflop/scores.hpp"
#include "poker/tournament/tourney.hpp"

#include "advice_internal.hpp"

#include <algorithm>
#include <cmath>

namespace poker {

namespace {

constexpr double kBigBlindWeight = 0.6;
// The big blind's option over limps: jam a curve this wide, narrowed per limper.
constexpr double kBbOptionWeight = 0.85;
constexpr double kBbOptionPerLimper = 0.85;
constexpr int kBbOptionMaxLimpers = 6;
constexpr double kMaxAnteBonus = 0.05;
constexpr double kHeavyIcm = 1.5;
constexpr double kSomeIcm = 1.12;

// (seat - button) mod n without wrapping.
std::size_t seats_after_button(std::size_t seat, std::size_t button, std::size_t n) {
    return (seat % n + n - button % n) % n;
}

} // namespace

double position_weight(std::size_t seat, std::size_t button, std::size_t num_seats) {
    const std::size_t n = num_seats;
    if (n <= 1) return kBigBlindWeight;
    const std::size_t d = seats_after_button(seat, button, n);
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
            w.width =
                std::clamp((std::clamp(0.5 * raiser_weight, 0.0, 1.0) + 1.45) * call, 0.05, 0.55);
            w.kind = PushFoldSpot::ReSteal;
        }
    } else {
        if (!hero_weight) return std::nullopt;
        w.width = push_fold_curve(s, *hero_weight);
        w.kind = PushFoldSpot::OpenJam;
    }
    w.in_range = hand_pct <= w.width;
    return w;
}

namespace {

std::string_view spot_headline(PushFoldSpot kind) {
    switch (kind) {
    case PushFoldSpot::OpenJam: return "Jam or fold · ";
    case PushFoldSpot::CallJam: return "Call or fold · ";
    case PushFoldSpot::ReSteal: return "Re-steal jam or fold · ";
    }
    return "";
}

std::string_view spot_action(PushFoldSpot kind) {
    switch (kind) {
    case PushFoldSpot::OpenJam: return "Jam all-in";
    case PushFoldSpot::CallJam: return "Call the jam";
    case PushFoldSpot::ReSteal: return "Re-steal jam";
    }
    return "";
}

std::string icm_note(double e) {
    if (e > kHeavyIcm)
        return "Heavy ICM pressure (bubble factor " + format_fixed(e, 1) +
               ") — survival > chips; tighten up.";
    if (e > kSomeIcm)
        return "ICM pressure (bubble factor " + format_fixed(e, 1) +
               ") — shade tighter than chip-EV.";
    return "Chip-EV spot — play the Nash range.";
}

std::string bb_option_note(double e) {
    if (e > kSomeIcm)
        return "ICM pressure (bubble factor " + format_fixed(e, 1) +
               ") — jam tighter; otherwise take the free flop.";
    return "Closing the BB cheaply — jam your value over the limp(s) for the dead money, else "
           "check.";
}

Chips in_play(const Seat& s) {
    return s.stack + s.committed_street;
}

} // namespace

std::optional<PushFoldHint> push_fold_hint(Tourney& t) {
    const Game& g = t.game;
    if (t.over || g.street != Street::Preflop || g.to_act != 0 || g.seats.empty() ||
        !g.seats[0].hole)
        return std::nullopt;
    const Seat& hero = g.seats[0];
    const double bb =
        static_cast<double>(std::max<Chips>(current_blind_level(t.field).big_blind, 1));
    const double s = static_cast<double>(in_play(hero)) / bb;
    const bool facing_raise = static_cast<double>(g.current_bet) > bb;
    const bool bb_option = !facing_raise && g.bb_seat == 0;

    // With every other player still in all in (or the betting not reopened) no jam can be made
    // unless the call is the hero's whole stack: the call or the free check stands in for it.
    const std::optional<LegalActions> legal = legal_actions(g);
    const bool jam_closed = legal && detail::jam_closed(*legal, hero.stack);
    // The small blind with nothing to call over a big blind all in for less, and no raise open,
    // can only check (or fold): at any depth he gets this check, graded as at 12 big blinds.
    const bool check_stands_in = jam_closed && !legal->can_call && legal->can_check;
    if (s > kPushFoldMaxBb && (bb_option || !check_stands_in)) return std::nullopt;

    const std::size_t n = g.seats.size();
    const double p = push_fold_hand_pct((*hero.hole)[0], (*hero.hole)[1]);
    const double e = seat_bubble_factor(t, 0);

    PushFoldHint hint;
    hint.hand_pct = p * 100.0;
    hint.bubble_factor = e;

    if (bb_option) {
        // The big blind's option: jam over the limps or take the flop for free.
        std::uint32_t k = count_committed_at_least(g.seats, static_cast<Chips>(bb));
        if (k > 0) k -= 1;
        const double width = push_fold_curve(s, kBbOptionWeight);
        const double threshold = std::clamp(
            std::pow(kBbOptionPerLimper, std::min<int>(static_cast<int>(k), kBbOptionMaxLimpers)) *
                width / std::sqrt(e),
            0.0, 1.0);
        // Headed with what can be played.
        hint.headline =
            std::string(jam_closed ? "BB option · check · " : "BB option · jam or check · ") +
            format_at_most(s, 1) + "bb";
        hint.in_range = p <= threshold;
        hint.action = hint.in_range && !jam_closed ? "Jam all-in" : "Check";
        hint.threshold_pct = threshold * 100.0;
        hint.nash_pct = width * 100.0;
        hint.note = jam_closed ? detail::no_raise_note(bb_option_note(e), "check", hint.in_range)
                               : bb_option_note(e);
        return hint;
    }

    const std::optional<std::size_t> raiser = g.aggressor;
    const bool raiser_valid = raiser && *raiser < n;
    const double raiser_weight =
        raiser_valid ? position_weight(*raiser, g.button, n) : kBigBlindWeight;
    const bool raiser_all_in = raiser_valid && g.seats[*raiser].status == SeatStatus::AllIn;
    // Above 12 big blinds only the check is here: its range is the one at 12.
    const auto spot = push_fold_width(std::min(s, kPushFoldMaxBb), open_jam_weight(g.button, n), p,
                                      facing_raise, raiser_weight, raiser_all_in);
    if (!spot) return std::nullopt;

    // A call is shaded less when the jammer covers less of the hero's stack.
    double divisor = std::sqrt(e);
    if (spot->kind == PushFoldSpot::CallJam) {
        const double r = raiser_valid ? static_cast<double>(in_play(g.seats[*raiser])) /
                                            static_cast<double>(std::max<Chips>(in_play(hero), 1))
                                      : 1.0;
        divisor = (e - 1.0) * std::min(r, 1.0) + 1.0;
    }
    const double ante_bonus =
        kMaxAnteBonus * std::min(static_cast<double>(current_blind_level(t.field).ante) / bb, 1.0);
    const double threshold = std::clamp(spot->width / divisor + ante_bonus, 0.0, 1.0);

    // A call standing in for the jam is named as a call. With nothing to call the check stands
    // in for it where no jam can be made, and for the fold anywhere: a free check never loses to
    // folding (the small blind over a big blind all in for less, a limper still to answer).
    const bool call_stands_in = jam_closed && legal->can_call;
    const bool free_check = !facing_raise && legal && legal->can_check;
    const PushFoldSpot named = call_stands_in ? PushFoldSpot::CallJam : spot->kind;
    hint.headline = std::string(check_stands_in ? "Nothing to call · check · "
                                : free_check    ? "Nothing to call · jam or check · "
                                                : spot_headline(named)) +
                    format_at_most(s, 1) + "bb";
    hint.in_range = p <= threshold;
    hint.action = check_stands_in ? "Check"
                  : hint.in_range ? std::string(spot_action(named))
                  : free_check    ? "Check"
                                  : "Fold";
    hint.threshold_pct = threshold * 100.0;
    hint.nash_pct = spot->width * 100.0;
    hint.note =
        check_stands_in ? detail::no_raise_note(icm_note(e), "check", hint.in_range) : icm_note(e);
    return hint;
}

} // namespace poker
