// The live tournament's record, its creation and the cycle from one hand to the next.
#include "poker/cash/bots.hpp"
#include "poker/cash/coach.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/tourney.hpp"

#include "cycle_internal.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

namespace poker {

namespace {

// Eliminations elsewhere start once the field averages fewer big blinds than this.
constexpr double kShortFieldBb = 45.0;
constexpr double kEliminationRate = 0.3;

Chips level_big_blind(const FieldState& field) {
    return std::max<Chips>(current_blind_level(field).big_blind, 1);
}

std::uint64_t minus_one(std::uint64_t n) {
    return n == 0 ? 0 : n - 1;
}

// The hand settings of the current level for the table as it is now (never fewer than two
// seats: the engine sizes the table by its stacks anyway).
TableConfig table_config(const FieldState& field) {
    const BlindLevel level = current_blind_level(field);
    TableConfig config;
    config.num_seats = std::max<std::size_t>(field.table_stacks.size(), 2);
    config.small_blind = level.small_blind;
    config.big_blind = level.big_blind;
    config.ante = level.ante;
    config.starting_stack = field.config.starting_stack;
    return config;
}

// ---- Settling steps ----------------------------------------------------------------------

void book_allin_luck(Tourney& t) {
    if (!t.allin_snapshot) return;
    const AllInSnapshot snap = *std::exchange(t.allin_snapshot, std::nullopt);
    book_allin_sample(t.allin, snap, t.game.seats.empty() ? 0 : t.game.seats[0].stack, t.rng);
}

// Removes the villains left without chips with their profiles and reads.
void remove_busted_villains(Tourney& t) {
    for (const std::size_t i : detail::drop_busted_seats(t.field)) {
        if (i < t.profiles.size())
            t.profiles.erase(t.profiles.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < t.read_levels.size())
            t.read_levels.erase(t.read_levels.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void seat_newcomers(Tourney& t) {
    const std::size_t seated = refill_table(t.field, t.rng).size();
    for (std::size_t i = 0; i < seated; ++i) {
        t.profiles.push_back(generate_lineup(1, t.difficulty, t.rng).front());
        t.read_levels.push_back(ReadLevel::None);
    }
}

// Steps of a finished hand's settle; the hero's bust ends the tournament before anything moves.
void settle_hand(Tourney& t) {
    t.hand_settled = true;
    t.hands_played += 1;
    t.bubble_factor_cache.clear();
    book_allin_luck(t);

    auto& stacks = t.field.table_stacks;
    for (std::size_t i = 0; i < std::min(stacks.size(), t.game.seats.size()); ++i)
        stacks[i] = t.game.seats[i].stack;

    const Chips bb = level_big_blind(t.field);
    if (stacks.empty()) {
        t.peak_stack_bb = std::max(t.peak_stack_bb, 0.0);
    } else {
        const double now = static_cast<double>(stacks[0]) / static_cast<double>(bb);
        if (now > t.peak_stack_bb) t.peak_stack_bb = now;
    }

    if (stacks.empty() || stacks[0] == 0) {
        // Villains busted in the same hand still count: the hero takes the worst of the places.
        t.over = true;
        t.finish_place = t.field.players_remaining;
        return;
    }

    remove_busted_villains(t);
    detail::eliminate_elsewhere(t.field, bb, t.rng);
    seat_newcomers(t);
    t.button %= std::max<std::size_t>(stacks.size(), 1);

    t.field.hand_counter += 1;
    t.hands_this_level += 1;
    if (t.hands_this_level == kHandsPerLevel) {
        t.field.level_index = std::min<std::uint64_t>(t.field.level_index + 1, kBlindLevels - 1);
        t.hands_this_level = 0;
    }
    if (t.field.players_remaining <= 1) t.finish_place = 1;
}

void deal_next_hand(Tourney& t) {
    const std::size_t n = t.field.table_stacks.size();
    t.button = (t.button + 1) % std::max<std::size_t>(n, 1);
    const TableConfig config = table_config(t.field);
    t.game = deal_new_hand(config, t.button % config.num_seats, t.field.table_stacks, t.rng);
    t.hand_settled = false;
}

} // namespace

std::vector<std::size_t> detail::drop_busted_seats(FieldState& field) {
    auto& stacks = field.table_stacks;
    std::vector<std::size_t> dropped;
    for (std::size_t i = stacks.size(); i-- > 1;) {
        if (stacks[i] != 0) continue;
        stacks.erase(stacks.begin() + static_cast<std::ptrdiff_t>(i));
        field.players_remaining = minus_one(field.players_remaining);
        dropped.push_back(i);
    }
    return dropped;
}

// The last player elsewhere is never drawn: his chips would stay there with nobody holding them.
void detail::eliminate_elsewhere(FieldState& field, Chips bb, Rng& rng) {
    if (field.players_elsewhere < 2) return;
    const Chips at_table =
        std::accumulate(field.table_stacks.begin(), field.table_stacks.end(), Chips{0});
    const double avg_bb =
        (static_cast<double>(field.chips_elsewhere) + static_cast<double>(at_table)) /
        static_cast<double>(std::max<std::uint64_t>(field.players_remaining, 1)) /
        static_cast<double>(bb);
    const double o = std::clamp((kShortFieldBb - avg_bb) / kShortFieldBb, 0.0, 1.0);
    // Expected eliminations this hand: 0.3 o^2 per table elsewhere (players there over the
    // seats here), drawn as one Bernoulli trial per whole or partial unit.
    double t = kEliminationRate * o * o * static_cast<double>(field.players_elsewhere) /
               static_cast<double>(std::max<std::size_t>(field.table_stacks.size(), 1));
    while (t > 0.0 && field.players_elsewhere >= 2) {
        if (std::min(t, 1.0) > uniform_f64(rng)) {
            field.players_elsewhere -= 1;
            field.players_remaining = minus_one(field.players_remaining);
        }
        t -= 1.0;
    }
}

// ---- Creation ------------------------------------------------------------------------------

Tourney tourney_new(const TournamentConfig& config, Difficulty difficulty, const Rng& rng) {
    Tourney t(rng);
    t.field = field_state_new(config);
    t.difficulty = difficulty;
    // The lineup's draws come before the first shuffle.
    t.profiles = generate_lineup(t.field.table_stacks.size(), difficulty, t.rng);
    t.read_levels.assign(t.profiles.size(), ReadLevel::None);
    t.game = deal_new_hand(table_config(t.field), 0, t.field.table_stacks, t.rng);
    t.peak_stack_bb =
        static_cast<double>(config.starting_stack) / static_cast<double>(level_big_blind(t.field));
    return t;
}

Tourney start_tourney(const TournamentConfig& config, Difficulty difficulty) {
    if (const auto error = tournament_config_error(config))
        throw std::invalid_argument(std::string(*error));
    return tourney_new(config, difficulty, Rng::from_entropy());
}

// ---- The hand cycle ------------------------------------------------------------------------

void after_tournament_action(Tourney& t) {
    if (t.allin_snapshot || t.over) return;
    t.allin_snapshot = take_allin_snapshot(t.game, 0);
}

void tourney_next_hand(Tourney& t) {
    const bool complete = t.game.street == Street::Complete;
    const bool was_over = t.over;
    const bool was_short = t.field.players_remaining < 2;
    if (hand_awaits_settle(t)) settle_hand(t);
    if (!complete || was_over || was_short) return;
    if (t.field.players_remaining < 2 || t.over) return;
    deal_next_hand(t);
}

bool hand_awaits_settle(const Tourney& t) {
    return t.game.street == Street::Complete && !t.hand_settled;
}

std::uint32_t tourney_hands_finished(const Tourney& t) {
    return t.hands_played + (hand_awaits_settle(t) ? 1 : 0);
}

Tourney tourney_as_settled(const Tourney& t) {
    Tourney settled = t;
    if (hand_awaits_settle(settled)) settle_hand(settled);
    return settled;
}

// ---- Bubble factors ------------------------------------------------------------------------

double bubble_factor_cached(Tourney& t, std::size_t k, Chips b) {
    return bubble_factor_cached(t.bubble_factor_cache, t.field, k, b);
}

double seat_bubble_factor(Tourney& t, std::size_t k) {
    const auto& stacks = t.field.table_stacks;
    return bubble_factor_cached(t, k, k < stacks.size() ? stacks[k] : 0);
}

} // namespace poker
