/*
 * Works out the numbers behind tournament advice: the price of a call, how payout pressure raises
 * that price, and how it shrinks bets and bluffs. A bubble factor of 1 means chips count at face
 * value, and larger factors make losing chips cost more than winning them gains. The functions
 * keep no state, and the range helper builds its opponents' ranges from the game on each call.
 */
#include "poker/format.hpp"
#include "poker/tournament.hpp"

#include <algorithm>
#include <cmath>

namespace poker {

namespace {

// Below this many outs a call keeps a small safety margin over the price.
constexpr std::uint32_t kDrawOuts = 8;
constexpr double kCallMargin = 0.025;

} // namespace

DefenceMath defence_math(Chips pot_before_call, Chips call, double hero_equity,
                         std::uint32_t outs) {
    const double t = static_cast<double>(pot_before_call);
    const double m = static_cast<double>(call);
    const double q = std::clamp(hero_equity, 0.0, 1.0);
    DefenceMath d;
    // An empty pot gives a fraction of 0 instead of a division by zero.
    d.bet_frac = t > 0.0 && m / t > 0.0 ? m / t : 0.0;
    const double f = d.bet_frac;
    // The formulas take t as the pot without the bet being called. For 50 into 100, f is 0.5, mdf
    // is 1 / 1.5 = 0.667 and pot_odds is 0.5 / 2 = 0.25, the same as 50 / 200.
    d.mdf = 1.0 / (f + 1.0);
    d.pot_odds = f / (2.0 * f + 1.0);
    d.alpha = d.pot_odds;
    d.hero_equity = q;
    d.equity_margin = q - d.pot_odds;
    d.raise_for_value = q >= 0.75;
    // Smaller bets are raised by a larger multiple: f = 1 gives 4 and f = 0.5 gives 5. The floor
    // of 0.05 avoids dividing by zero.
    d.value_raise_to_x_bet = std::clamp(1.0 / std::max(f, 0.05) + 3.0, 2.5, 6.0);
    double margin = kCallMargin;
    if (outs >= kDrawOuts) {
        d.semi_bluff_raise = q < 0.75;
        margin = 0.0;
        // A draw priced out now: the chips it must win later to break even.
        if (t > 0.0 && q < 0.75 && q > 0.0 && q < d.pot_odds) {
            // With q = 0.2, m = 50 and t = 100, a win must bring 0.8 * 50 / 0.2 = 200; the pot and
            // bet supply 150, so 50 more is needed.
            d.implied_break_even = std::max((1.0 - q) * m / q - (m + t), 0.0);
            d.raise_for_value = false;
        }
    }
    // At pot odds of 0.25 a hand with few outs needs 0.275, a draw just 0.25.
    d.should_continue = q >= d.pot_odds + margin;
    d.draw_outs = outs;
    return d;
}

double call_bubble_factor(double bubble_factor, Chips hero_stack, Chips bettor_stack, Chips call,
                          Chips pot_after_call) {
    const double e = bubble_factor;
    if (!(e > 1.0) || hero_stack == 0) return 1.0;
    const Chips effective = std::min(hero_stack, bettor_stack);
    const double behind = effective > call ? static_cast<double>(effective - call) : 0.0;
    // The pressure fades as more chips stay behind relative to the pot. With e = 1.5, equal stacks
    // of 1000, a call of 200 and a pot of 800, behind is 800 and k is 0.5 / 2 = 0.25, so the
    // result is 1.25. An all-in call keeps the whole 0.5.
    const double k =
        (e - 1.0) / (behind / std::max(static_cast<double>(pot_after_call), 1.0) + 1.0);
    // A bettor with half the hero's stack can do half the damage, so the surcharge is halved.
    const double cover =
        std::clamp(static_cast<double>(bettor_stack) / static_cast<double>(hero_stack), 0.0, 1.0);
    return std::clamp(cover * k + 1.0, 1.0, e);
}

double icm_pot_odds(double call_bubble_factor, double bet_frac) {
    const double e = call_bubble_factor;
    const double b = std::max(bet_frac, 0.0);
    // A factor of 1 gives the plain pot odds b / (2b + 1). With e = 1.5 and b = 0.5 the price
    // rises from 0.25 to 0.75 / 2.25 = 0.333.
    return std::min(e * b / ((e + 1.0) * b + 1.0), 0.999);
}

std::optional<BettingIcmAdvice> icm_betting_advice(double value_threshold, double size_frac,
                                                   double bubble_factor) {
    const double e = bubble_factor;
    if (!(e > 1.02)) return std::nullopt;
    BettingIcmAdvice a;
    a.bubble_factor = e;
    // The betting advice never sizes below 0.2 of the pot, so the bounds stay ordered.
    a.icm_size_frac = std::clamp(size_frac / std::sqrt(e), 0.2, std::max(size_frac, 0.2));
    a.icm_value_threshold = std::min(value_threshold + 0.06 * (e - 1.0), 0.93);
    // At e = 1.44 the size is divided by 1.2 and about 1 / 1.728 = 0.58 of the bluffs remain.
    a.bluff_keep = std::min(1.0 / std::pow(e, 1.5), 1.0);
    const std::string factor = format_fixed(e, 1);
    const std::string size = format_shortest(100.0 * a.icm_size_frac);
    if (e > 1.5)
        a.note = "Heavy ICM (bubble factor " + factor + "): size DOWN to ~" + size +
                 "% pot, value-only, kill bluffs — survival > chips.";
    else
        a.note = "ICM (bubble factor " + factor + "): size down to ~" + size +
                 "% pot, lean value, cut bluffs vs chip-EV.";
    return a;
}

std::vector<ClassRange> tourney_villain_ranges(const Game& game,
                                               std::optional<PendingBet> pending) {
    RangeContext context = range_context(game, 0, pending);
    context.trim = true;
    std::vector<ClassRange> ranges;
    // Seat 0 is the hero. Seats without a range are left out, so positions in the result are not
    // seat numbers.
    for (std::size_t seat = 1; seat < game.seats.size(); ++seat)
        if (std::optional<ClassRange> r = villain_range(seat, context))
            ranges.push_back(std::move(*r));
    return ranges;
}

} // namespace poker
