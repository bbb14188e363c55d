/*
 * Builds the preflop advice for the hero's current decision. coach_preflop_advice measures the
 * spot in units (bet, depth, callers, limpers, seats behind), picks one advise_* chart by bet
 * size, then passes the result through the straddle, short-stack and read adjustments in that
 * order. Each stage works on the advice left by the one before, so the reads scale the final mix.
 * apply_read_adjustment is shared with read_adjusted_preflop_note, which takes advice its caller
 * already has; the two differ in the callback that supplies a seat's read and in how the unit is
 * found.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "poker/cash/coach.hpp"
#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/format.hpp"
#include "poker/preflop/positions.hpp"

namespace poker {

namespace {

// Facing sizes in units: a single raise up to 5.5, a 3-bet up to 13.5, a 4-bet up to 32.
constexpr double kSingleRaiseMax = 5.5;
constexpr double kThreeBetMax = 13.5;
constexpr double kFourBetMax = 32.0;
// Below this depth (units) the short-stack rewrite applies.
constexpr double kShortStackDepth = 40.0;

using SeatExploit = std::function<std::optional<ExploitAdvice>(std::size_t)>;

// Counts the steps in seat order from b round to a. Adding n before subtracting keeps the unsigned
// value from wrapping: ring(1, 5, 6) is (1 + 6 - 5) % 6 = 2. b may reach n, as callers pass button
// + 1, but n must not be zero.
std::size_t ring(std::size_t a, std::size_t b, std::size_t n) {
    return (a + n - b % n) % n;
}

// The read adjustment: the raiser's bluff-catch read facing a raise, else the blinds' steal
// read; u is the unit the current bet is measured in.
void apply_read_adjustment(PreflopAdvice& advice, const Game& game, std::size_t hero, double u,
                           const SeatExploit& exploit) {
    const std::size_t n = game.seats.size();
    if (n == 0) return;
    std::string label;
    double v = 1.0;
    std::vector<std::string_view> categories;
    // Step 1: facing a raise, the raiser's read.
    if (static_cast<double>(game.current_bet) > u) {
        // Without a known raiser there is no seat to read, and the hero's own raise says nothing
        // about an opponent.
        if (!game.aggressor || *game.aggressor == hero) return;
        const std::optional<ExploitAdvice> a = exploit(*game.aggressor);
        if (!a) return;
        label = "read " + a->style;
        // Only half of the read's distance from 1 is applied, then limited: a multiplier of 1.3
        // gives 1.15, while 0.2 gives 0.6 and is lifted to 0.7.
        v = std::clamp((a->bluffcatch_mult - 1.0) * 0.5 + 1.0, 0.7, 1.2);
        categories = {"call", "raise"};
    } else {
        // Step 2: unopened or limped, the blinds' reads.
        std::vector<std::size_t> blinds;
        if (n == 2)
            blinds.push_back((game.button + 1) % n);
        else
            blinds = {(game.button + 1) % n, (game.button + 2) % n};
        double sum = 0.0;
        std::size_t taken = 0;
        for (const std::size_t seat : blinds) {
            // The hero may sit in a blind, and only opponents' reads count. A blind without a read
            // stays out of the average instead of counting as 1.
            if (seat == hero) continue;
            if (const std::optional<ExploitAdvice> a = exploit(seat)) {
                sum += a->steal_mult;
                ++taken;
            }
        }
        if (taken == 0) return;
        label = "read blinds";
        // Steal multipliers of 1.4 and 1.0 average 1.2 and give v = 1.1. The return above keeps
        // the divisor from being zero.
        v = std::clamp((sum / static_cast<double>(taken) - 1.0) * 0.5 + 1.0, 0.85, 1.3);
        categories = {"raise"};
    }
    // Step 3: no change worth a note.
    if (std::abs(v - 1.0) < 0.01) return;
    // Steps 4-5: scale the categories, then renormalise an overfull mix.
    double total = 0.0;
    for (PreflopActionRow& row : advice.actions) {
        const std::string_view cat = action_category(row.label);
        if (std::find(categories.begin(), categories.end(), cat) != categories.end())
            row.freq = std::clamp(row.freq * v, 0.0, 1.0);
        total += row.freq;
    }
    // Raise 0.3, call 0.5 and fold 0.2 at v = 1.2 become 0.36, 0.6 and 0.2; they sum to 1.16 and
    // end near 0.31, 0.52 and 0.17. A sum below 1 is left as it is.
    if (total > 1.0)
        for (PreflopActionRow& row : advice.actions) row.freq /= total;
    // Step 6: the most frequent row is primary, the later one on a tie.
    std::size_t best = 0;
    for (std::size_t i = 0; i < advice.actions.size(); ++i) {
        if (advice.actions[i].freq >= advice.actions[best].freq) best = i;
        // Scaling may have changed the top row, so old marks go. The search compares frequencies
        // only, so clearing marks in the same loop does not disturb it.
        advice.actions[i].primary = false;
    }
    if (!advice.actions.empty() && advice.actions[best].freq > 0.0)
        advice.actions[best].primary = true;
    // Step 7: the note.
    std::string joined;
    for (const std::string_view cat : categories) {
        if (!joined.empty()) joined += '/';
        joined += cat;
    }
    advice.note += " · Read-adjusted (" + label + "): " + joined + " ×" + format_fixed(v, 2) +
                   " — play " + (v > 1.0 ? "wider" : "tighter");
}

} // namespace

// An empty result means there is nothing to advise on: another street or seat to act, unknown hole
// cards, or no bet to call outside the option seat.
std::optional<PreflopAdvice> coach_preflop_advice(const Session& session) {
    const Game& game = session.game;
    const std::size_t hero = session.hero_seat;
    const std::size_t n = game.seats.size();
    // Step 1: only the hero's own preflop decision with cards and something to decide.
    if (game.street != Street::Preflop || game.to_act != hero || !game.board.empty() || hero >= n)
        return std::nullopt;
    // The big blind, doubled by a posted straddle and never below 1, so the divisions by u are
    // defined and straddled pots can use the same size limits.
    const double u = range_context(game, hero).unit;
    const std::size_t option_seat = game.straddle_posted ? game.straddle_seat : game.bb_seat;
    const bool hero_is_option = hero == option_seat;
    const Seat& me = game.seats[hero];
    const double bet = static_cast<double>(game.current_bet);
    const bool nothing_to_call = me.committed_street >= game.current_bet;
    // A hero who already matches the bet has a choice only as the option seat in an unraised pot.
    if (nothing_to_call && (bet > u || !hero_is_option)) return std::nullopt;
    if (!me.hole) return std::nullopt;

    // The quantities of the spot.
    const std::size_t b = n == 2 ? (game.button + 1) % n : (game.button + 2) % n;
    // Seats from the hero round to b. With six seats and the button on 0, b is 2, so seat 3 has 5
    // behind, the button 2 and the big blind 0.
    const auto behind = static_cast<std::uint32_t>(ring(b, hero, n));
    const std::string position(position_name(static_cast<std::uint32_t>(ring(game.button, hero, n)),
                                             static_cast<std::uint32_t>(n)));
    const HandClass cls = hand_class_of((*me.hole)[0], (*me.hole)[1]);
    // A bet of 900 with a unit of 100 gives x = 9, the 3-bet branch below; with a straddle the
    // unit is 200 and x = 4.5 falls under single raises.
    const double x = bet / u;
    // Chips already put in on this street count towards depth, so a posted blind does not make the
    // stack look shorter.
    const double d = static_cast<double>(me.stack + me.committed_street) / u;
    std::uint32_t callers = 0;
    std::uint32_t limpers = 0;
    for (const Seat& s : game.seats) {
        // Only an exact match of the current bet counts, so a seat all in for less is neither
        // caller nor limper.
        if (s.seat == hero || s.committed_street != game.current_bet) continue;
        const double c = static_cast<double>(s.committed_street);
        if (c > u && s.seat != game.aggressor) ++callers;
        // The straddle is a forced bet, not a limp.
        if (c <= u && s.seat != b && !(game.straddle_posted && s.seat == game.straddle_seat))
            ++limpers;
    }
    bool in_position = false;
    // Without an opposing raiser, position is judged by the seats behind. Otherwise both seats are
    // placed in postflop order, counted from the seat after the button, where the button itself
    // gets n - 1 and comes last.
    if (!game.aggressor || *game.aggressor == hero)
        in_position = behind < 4;
    else
        in_position = ring(hero, game.button + 1, n) > ring(*game.aggressor, game.button + 1, n);
    const bool steal_position = position == "CO" || position == "BTN" || position == "SB";
    const double open_size = d < 25.0 ? 2.0 : d < 40.0 ? 2.2 : 2.5;

    // Step 2: the main advice; `eligible` marks what may become short-stack advice.
    PreflopAdvice advice;
    bool eligible = true;
    if (nothing_to_call) {
        advice = advise_bb_option(cls, limpers);
        eligible = false;
    } else if (bet <= u) {
        if (limpers > 0) {
            advice = advise_iso(cls, position, behind, limpers);
            eligible = false;
        } else {
            advice = advise_unopened(cls, position, behind, open_size);
        }
    } else if (x <= kSingleRaiseMax) {
        // The option seat is tested before the callers because its defence chart takes them as an
        // argument; any other seat goes to the squeeze chart as soon as one caller is in.
        if (hero_is_option)
            advice = add_size_note(advise_bb_defense(cls, x, callers > 0), x, false, callers, d);
        else if (callers > 0)
            advice = add_size_note(advise_squeeze(cls, position, in_position, callers), x,
                                   in_position, callers, d);
        else if (position == "BTN")
            advice = add_size_note(advise_closing_button(cls, "BTN"), x, in_position, 0, d);
        else
            advice = add_size_note(advise_facing_raise(cls, position, in_position), x, in_position,
                                   0, d);
    } else if (x <= kThreeBetMax) {
        advice =
            add_size_note(advise_vs_3bet(cls, position, in_position), x, in_position, callers, d);
    } else if (x <= kFourBetMax) {
        advice = advise_vs_4bet(cls, position, in_position);
    } else {
        advice = advise_vs_5bet_jam(cls, position);
    }
    // Step 3: the straddle widens opens and reshapes the straddler's defence.
    if (game.straddle_posted) {
        // This reads the advice text, so it depends on the situation line starting with
        // "Unopened"; rewording that line would switch the step off without an error.
        if (advice.situation.starts_with("Unopened")) {
            // behind stops at the big blind, so the second lookup counts one more seat to allow
            // for the straddler.
            const PreflopAdvice alt = advise_unopened(cls, position, behind + 1, open_size);
            advice = straddle_open_adjust(std::move(advice), alt, steal_position);
        } else if (x <= kSingleRaiseMax && hero_is_option) {
            advice = straddler_defense_adjust(std::move(advice));
        }
    }
    // Step 4: short stacks.
    if (d < kShortStackDepth && session.short_stack_advice && eligible)
        advice =
            advise_short_stack(std::move(advice), d, 1.0, false, steal_position, hero_is_option);
    // Steps 5-6: the reads.
    apply_read_adjustment(advice, game, hero, u,
                          [&session](std::size_t seat) { return seat_exploit(session, seat); });
    return advice;
}

void read_adjusted_preflop_note(PreflopAdvice& advice, const Game& game, std::size_t hero_seat,
                                Chips big_blind, std::span<const ReadLevel> read_levels,
                                std::span<const BotProfile> profiles) {
    // Here the unit is the plain big blind, with no doubling for a straddle. It serves only as the
    // line between a raised and an unraised pot.
    const double u = static_cast<double>(std::max<Chips>(big_blind, 1));
    apply_read_adjustment(advice, game, hero_seat, u, [&](std::size_t seat) {
        return tourney_seat_exploit(read_levels, profiles, seat);
    });
}

} // namespace poker
