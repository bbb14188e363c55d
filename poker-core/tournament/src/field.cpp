/*
 * Builds the starting field, moves players from the other tables into free seats, and lists the
 * field's stacks for the equity calculations. Players elsewhere exist only as a head count and a
 * chip sum, so an individual stack is drawn when one sits down, and the average stands in for the
 * rest. Moving a player shifts chips between the two sides without changing their total or
 * players_remaining.
 */
#include "poker/tournament/icm.hpp"

#include "field_internal.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace poker {

FieldState field_state_new(const TournamentConfig& config) {
    if (const auto error = tournament_config_error(config))
        throw std::invalid_argument(std::string(*error));
    const std::size_t seated = std::min(config.seats_per_table, config.field_size);
    FieldState field;
    field.payouts = payout_weights(config.field_size);
    field.table_stacks.assign(seated, config.starting_stack);
    field.config = config;
    field.players_remaining = config.field_size;
    field.players_elsewhere = config.field_size - seated;
    // Cannot wrap, as the config check bounds field size times starting stack. With 100 players, 9
    // seats and 1500 chips, 91 players hold 136500 elsewhere.
    field.chips_elsewhere = config.starting_stack * field.players_elsewhere;
    return field;
}

std::vector<Chips> refill_table(FieldState& field, Rng& rng) {
    const std::uint64_t seats = field.config.seats_per_table;
    std::vector<Chips> seated;
    for (;;) {
        const std::uint64_t at_table = field.table_stacks.size();
        // A table of one could not deal a hand, so it is filled even once the field would fit.
        const bool moving = field.players_remaining > seats || at_table < 2;
        // The test for players elsewhere also guards the division below.
        if (!(at_table < std::min(seats, field.players_remaining) && moving &&
              field.players_elsewhere != 0 && at_table < seats))
            break;

        const Chips avg = std::max<Chips>(field.chips_elsewhere / field.players_elsewhere, 1);
        const double u = uniform_f64(rng);
        // Between 0.45 and 1.7 averages: 10000 chips among 4 players average 2500, and u = 0.6
        // gives 3000.
        Chips stack =
            detail::saturating_chips(std::round(static_cast<double>(avg) * (1.25 * u + 0.45)));
        // Each player staying elsewhere keeps a chip; the last one brings everything. Kept
        // ordered (lo <= hi) even in a state where the chips do not cover the players.
        const Chips keep = field.players_elsewhere - 1;
        if (keep == 0) {
            stack = field.chips_elsewhere;
        } else {
            // The comparison keeps the unsigned subtraction from wrapping; 2 chips for 4 players
            // give hi = 1.
            const Chips hi = field.chips_elsewhere > keep
                                 ? field.chips_elsewhere - keep
                                 : std::min<Chips>(field.chips_elsewhere, 1);
            stack = std::clamp(stack, std::min<Chips>(1, hi), hi);
        }

        field.chips_elsewhere -= stack;
        field.players_elsewhere -= 1;
        field.table_stacks.push_back(stack);
        // Same order as the seats appended to the table, so callers can add matching entries per
        // newcomer.
        seated.push_back(stack);
    }
    return seated;
}

// Entry 0 is v, standing in for seat k's own stack; a k past the table skips nobody, hence the
// extra reserved entry.
std::vector<Chips> field_stacks(const FieldState& field, Chips v, std::size_t k) {
    std::vector<Chips> stacks;
    stacks.reserve(field.table_stacks.size() + field.players_elsewhere + 1);
    stacks.push_back(v);
    for (std::size_t i = 0; i < field.table_stacks.size(); ++i)
        if (i != k) stacks.push_back(field.table_stacks[i]);
    if (field.players_elsewhere != 0) {
        // Rounded down but at least 1, so the list's sum can differ from the real chips: 10 chips
        // among 3 players become 3 each.
        const Chips avg = std::max<Chips>(field.chips_elsewhere / field.players_elsewhere, 1);
        stacks.insert(stacks.end(), field.players_elsewhere, avg);
    }
    return stacks;
}

} // namespace poker
