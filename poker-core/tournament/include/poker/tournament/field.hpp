#pragma once
// Tournament structure and field model.
//
// The prize table, the blind schedule, the field as the hero's table plus counts elsewhere, and
// refills from the other tables.
//
// Chips are unsigned 64-bit counts; prize shares are 64-bit floats, fractions of the prize pool.
// A configuration is usable when
// tournament_config_error gives nothing; field_state_new throws std::invalid_argument with that
// text otherwise, so every chip total of a field stays exact as a 64-bit float.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"

namespace poker {

// ---- Configuration ---------------------------------------------------------------------------

struct TournamentConfig {
    std::size_t field_size = 0;          // players at the start
    Chips starting_stack = 0;            // chips per player
    std::size_t seats_per_table = 0;     // 2 to 10: the position names and the deck stop there
    std::uint32_t minutes_per_level = 0; // carried only: levels rise by hand count
    friend bool operator==(const TournamentConfig&, const TournamentConfig&) = default;
};

// Every chip total of a tournament stays exact as a 64-bit float up to this.
inline constexpr Chips kMaxTournamentChips = Chips{1} << 53;

// The first failing check, in this order: field size, seats per table, starting stack, the
// field's chip total. Nothing when the configuration is usable.
std::optional<std::string_view> tournament_config_error(const TournamentConfig& config);

// ---- Prize table and blind schedule ----------------------------------------------------------

// Prize-pool share per paid place, place 1 first, summing to 1: 15% of the field rounded
// (at least 2 places, never more than the field from 3 players on), weighted 3.0, 1.9, 1.25,
// then 0.82^(k-3) for place k >= 4.
std::vector<double> payout_weights(std::size_t field_size);

struct BlindLevel {
    Chips small_blind = 0;
    Chips big_blind = 0;
    Chips ante = 0;          // posted by the big blind for the whole table
    std::uint32_t level = 0; // as shown, 1 to 20
    friend bool operator==(const BlindLevel&, const BlindLevel&) = default;
};

inline constexpr std::size_t kBlindLevels = 20;

// The 20 levels in order; independent of the starting stack.
const std::array<BlindLevel, kBlindLevels>& blind_structure();

// ---- Field model -----------------------------------------------------------------------------

struct FieldState {
    std::vector<double> payouts;     // share per paid place, place 1 first
    std::vector<Chips> table_stacks; // the hero's table in seat order; index 0 is the hero
    TournamentConfig config;
    std::uint64_t players_remaining = 0; // hero, the seated villains and everyone elsewhere
    std::uint64_t level_index = 0;       // row of the blind schedule
    Chips chips_elsewhere = 0;           // all chips at the other tables
    std::uint64_t players_elsewhere = 0;
    std::uint32_t hand_counter = 0; // hands settled with the hero still in
};

// The row of level_index, capped at the last level.
BlindLevel current_blind_level(const FieldState& field);

// The field at the start: one table of min(seats, field) starting stacks, everyone else
// elsewhere. Throws std::invalid_argument with tournament_config_error's text.
FieldState field_state_new(const TournamentConfig& config);

// Seats players from the other tables while the hero's table is short, one 64-bit draw per
// newcomer, and returns the stacks seated in seating order. Nobody is moved once the whole field
// would fit at one table, unless the table is down to one seat. A newcomer brings 0.45 to 1.7
// times the average stack elsewhere, held so that each player left elsewhere keeps a chip; the
// last one brings all the chips there.
std::vector<Chips> refill_table(FieldState& field, Rng& rng);

} // namespace poker
