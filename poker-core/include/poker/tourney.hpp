#pragma once
// Tournament structure, field model, ICM prize equities and the bubble factor.
//
// The prize table, the blind schedule, the field as the hero's table plus counts elsewhere,
// refills from the other tables, and the prize-pool equities that coaching reads.
//
// Chips are unsigned 64-bit counts; shares, equities and bubble factors are 64-bit floats
// (a share or equity is a fraction of the prize pool, 0 to 1). A configuration is usable when
// tournament_config_error gives nothing; field_state_new throws std::invalid_argument with that
// text otherwise, so every chip total of a field stays exact as a 64-bit float.
//
// Stack lists (ICM): one entry per remaining player, the player studied first. The players at
// the other tables are never modelled one by one: each holds the integer average of
// chips_elsewhere over players_elsewhere (at least 1 chip).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "poker/game.hpp"
#include "poker/rng.hpp"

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

// ---- ICM -------------------------------------------------------------------------------------

// The remaining field seen from seat k holding v chips: v, the other table stacks in seat order,
// then one average stack per player elsewhere.
std::vector<Chips> field_stacks(const FieldState& field, Chips v, std::size_t k);

// The seed of the sampled regime: a rotate-multiply-add hash of the stacks after the first,
// then XOR the number of payouts.
std::uint64_t icm_seed(std::span<const Chips> stacks, std::size_t payout_count);

// Malmuth-Harville prize equities, entry i for stack i: exact for 1 to 12 stacks, 2000 sampled
// finishing orders for 13 to 60 (generator seeded with `seed`, else icm_seed), chip-proportional
// from 61 on. Zero stacks never finish in a paid place; places nobody can fill stay unpaid.
// Throws std::invalid_argument when the stacks total more than 2^64 - 1 chips.
std::vector<double> icm_equities(std::span<const Chips> stacks, std::span<const double> payouts,
                                 std::optional<std::uint64_t> seed = std::nullopt);

// The hero's share of the prize pool holding v chips (0 once nobody remains).
double seat_icm_equity(const FieldState& field, Chips v);

// How much more seat k loses in prize equity by busting risking b chips than it gains by
// doubling up: at least 1, at most 6, damped for stacks above 1.5 average stacks; 1.0 for b = 0.
double compute_bubble_factor(const FieldState& field, std::size_t k, Chips b);

// One hand's bubble factors by seat: the first value computed for a seat stays until cleared.
struct BubbleFactorCache {
    std::vector<std::optional<double>> seats;
    // Seat 0's prize share holding its stack at the deal: seat 0's factor computes it on the way.
    std::optional<double> hero_share;
    void clear() {
        seats.clear();
        hero_share.reset();
    }
};

// The memoised bubble factor of seat k; b is read only when the seat has no value yet.
double bubble_factor_cached(BubbleFactorCache& cache, const FieldState& field, std::size_t k,
                            Chips b);
// seat_icm_equity of seat 0's entry of table_stacks (0 when empty), memoised with the factors.
double hero_icm_share_cached(BubbleFactorCache& cache, const FieldState& field);

} // namespace poker
