#pragma once
// ICM prize equities and the bubble factor: the prize-pool equities that coaching reads.
//
// Shares, equities and bubble factors are 64-bit floats (a share or equity is a fraction of the
// prize pool, 0 to 1). Stack lists: one entry per remaining player, the player studied first.
// The players at the other tables are never modelled one by one: each holds the integer average
// of chips_elsewhere over players_elsewhere (at least 1 chip).
#include "poker/tournament/field.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace poker {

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

// Seat 0's prize share holding v chips and its bubble factor risking them, from one set of
// equity computations: the share is seat_icm_equity(field, v), the factor
// compute_bubble_factor(field, 0, v); no share and a factor of 1.0 for v = 0.
struct SeatIcm {
    double share = 0.0;
    double factor = 1.0;
};
SeatIcm hero_icm(const FieldState& field, Chips v);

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
