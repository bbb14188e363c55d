/*
 * Checks the model of a tournament field: the payout shares, the blind schedule, the starting
 * state, and refill_table, which moves players from the counts kept for the rest of the field to
 * stacks at the table. The refill tests build a field by hand, refill it with one generator and
 * replay the draws on a twin with the same seed. The twin first predicts the stacks; then both
 * generators are asked for one more number, and equal answers show that refill_table made exactly
 * the draws expected. Draws on the twin must therefore come before that last comparison.
 */
#include "poker/tournament/field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace poker;

namespace {

// The sum starts from the chips elsewhere, so it covers the whole field and is added up in the
// type of that count, not in int as a literal 0 would make it.
Chips chips_in_play(const FieldState& f) {
    return std::accumulate(f.table_stacks.begin(), f.table_stacks.end(), f.chips_elsewhere);
}

// A field in the middle of a tournament: the stacks at the table and the counts elsewhere.
FieldState field_with(std::size_t seats, std::vector<Chips> table, std::uint64_t remaining,
                      std::uint64_t elsewhere, Chips chips_elsewhere) {
    // The 180 entrants only give a valid configuration to start from. The counts are then stored
    // as passed, without a check against each other: remaining above the seat count is what opens
    // the refill, as 20 does with 7 seated and 2 elsewhere.
    FieldState f = field_state_new({180, 15000, seats, 8});
    f.table_stacks = std::move(table);
    f.players_remaining = remaining;
    f.players_elsewhere = elsewhere;
    f.chips_elsewhere = chips_elsewhere;
    return f;
}

// The stack a newcomer would bring for a draw u, before it is held to the chips elsewhere.
Chips drawn_stack(Chips avg, double u) {
    // For u from 0 to 1 the factor runs from 0.45 to 1.7. Results are compared for equality, so
    // the rounding here has to agree with refill_table to the chip.
    return static_cast<Chips>(std::round(static_cast<double>(avg) * (1.25 * u + 0.45)));
}

} // namespace

TEST(PayoutWeights, PaidPlacesByFieldSize) {
    // The counts fit 15% of the field rounded to the nearest place, with a floor of two: 45 gives
    // 6.75 and pays 7, 27 gives 4.05 and pays 4, 9 gives 1.35 and is lifted to 2.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 2},  {1, 2},  {2, 2},   {3, 2},    {9, 2},    {10, 2},     {17, 3},       {18, 3},
        {27, 4}, {45, 7}, {90, 14}, {100, 15}, {180, 27}, {1000, 150}, {10000, 1500},
    };
    for (const auto& [field, places] : cases) {
        SCOPED_TRACE(field);
        const auto shares = payout_weights(field);
        EXPECT_EQ(shares.size(), places);
        EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-14);
        for (std::size_t k = 1; k < shares.size(); ++k) EXPECT_LT(shares[k], shares[k - 1]);
    }
}

TEST(PayoutWeights, RawWeightsOfFortyFive) {
    // From fourth place on the weights are powers of 0.82: 0.82, 0.6724, 0.551368 and so on. A
    // share is the weight divided by the sum of the paid weights only.
    const double raw[] = {3.0, 1.9, 1.25, 0.82, 0.6724, 0.551368, 0.45212176};
    const double total = 8.64589;
    EXPECT_NEAR(std::accumulate(std::begin(raw), std::end(raw), 0.0), total, 1e-5);
    const auto shares = payout_weights(45);
    ASSERT_EQ(shares.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(shares[k] * total, raw[k], 1e-5) << "place " << k + 1;
    EXPECT_NEAR(shares[0], 0.3470, 5e-5);
    // With two paid places the divisor is 3.0 + 1.9 = 4.9, so the same first weight gives a larger
    // share than in the field of 45.
    const auto nine = payout_weights(9);
    EXPECT_DOUBLE_EQ(nine[0], 3.0 / 4.9);
    EXPECT_DOUBLE_EQ(nine[1], 1.9 / 4.9);
}

TEST(BlindStructure, RowsAndCap) {
    const auto& levels = blind_structure();
    ASSERT_EQ(levels.size(), 20u);
    EXPECT_EQ(levels[0], (BlindLevel{50, 100, 0, 1}));
    EXPECT_EQ(levels[1], (BlindLevel{75, 150, 150, 2}));
    EXPECT_EQ(levels[8], (BlindLevel{700, 1400, 1400, 9}));
    EXPECT_EQ(levels[19], (BlindLevel{30000, 60000, 60000, 20}));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].level, i + 1);
        EXPECT_EQ(levels[i].small_blind * 2, levels[i].big_blind);
        // The first level has no ante and no level before it to compare with.
        if (i > 0) {
            EXPECT_EQ(levels[i].ante, levels[i].big_blind);
            EXPECT_GT(levels[i].big_blind, levels[i - 1].big_blind);
        }
    }
    FieldState f = field_state_new({90, 15000, 9, 8});
    EXPECT_EQ(current_blind_level(f), levels[0]);
    f.level_index = 13;
    EXPECT_EQ(current_blind_level(f).level, 14u);
    // Index 19 is the last row; any index past it stays on that row.
    for (const std::uint64_t index : {19u, 20u, 25u}) {
        f.level_index = index;
        EXPECT_EQ(current_blind_level(f), (BlindLevel{30000, 60000, 60000, 20}));
    }
    // The largest index catches a cap applied after adding one, since that sum would wrap to 0 and
    // select the first level.
    f.level_index = ~std::uint64_t{0};
    EXPECT_EQ(current_blind_level(f).level, 20u);
}

TEST(FieldStateNew, StartOfTournament) {
    const FieldState f = field_state_new({180, 15000, 9, 8});
    EXPECT_EQ(f.table_stacks, std::vector<Chips>(9, 15000));
    EXPECT_EQ(f.payouts, payout_weights(180));
    EXPECT_EQ(f.config, (TournamentConfig{180, 15000, 9, 8}));
    EXPECT_EQ(f.players_remaining, 180u);
    EXPECT_EQ(f.players_elsewhere, 171u);
    EXPECT_EQ(f.chips_elsewhere, 171u * 15000u);
    EXPECT_EQ(f.level_index, 0u);
    EXPECT_EQ(f.hand_counter, 0u);

    // A field smaller than a table: everyone seated, nobody elsewhere, never a refill.
    FieldState small = field_state_new({6, 15000, 9, 8});
    EXPECT_EQ(small.table_stacks.size(), 6u);
    EXPECT_EQ(small.players_elsewhere, 0u);
    EXPECT_EQ(small.chips_elsewhere, 0u);
    Rng rng = Rng::from_u64(6), twin = Rng::from_u64(6);
    small.table_stacks.resize(3);
    small.players_remaining = 3;
    EXPECT_TRUE(refill_table(small, rng).empty());
    EXPECT_EQ(rng.next_u64(), twin.next_u64());
}

TEST(FieldStateNew, RefusesBadConfiguration) {
    // Each row breaks one limit and keeps within the others. In the last, 10000 × 2^40 is about
    // 1.1e16, above 2^53 = 9007199254740992, up to which a double holds every whole number
    // exactly.
    const std::pair<TournamentConfig, const char*> cases[] = {
        {{1, 15000, 9, 8}, "field size must be between 2 and 10000"},
        {{90, 15000, 11, 8}, "seats per table must be between 2 and 10"},
        {{90, 0, 9, 8}, "starting stack must be at least 1"},
        {{10000, Chips{1} << 40, 9, 8},
         "field size × starting stack must be at most 9007199254740992"},
    };
    for (const auto& [config, text] : cases) {
        try {
            field_state_new(config);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

// 9 seats, 8 seated, 40 remaining, 31 elsewhere with 465,000: one newcomer, one draw.
TEST(RefillTable, OneNewcomerOneDraw) {
    for (std::uint64_t seed = 0; seed < 32; ++seed) {
        // The average elsewhere is 465000 / 31 = 15000, so the newcomer brings between 0.45 ×
        // 15000 = 6750 and 1.7 × 15000 = 25500.
        FieldState f = field_with(9, std::vector<Chips>(8, 20000), 40, 31, 465000);
        Rng rng = Rng::from_u64(seed), twin = Rng::from_u64(seed);
        const auto seated = refill_table(f, rng);
        ASSERT_EQ(seated.size(), 1u);
        const Chips stack = drawn_stack(15000, uniform_f64(twin));
        EXPECT_EQ(seated[0], stack);
        EXPECT_GE(stack, 6750u);
        EXPECT_LE(stack, 25500u);
        EXPECT_EQ(rng.next_u64(), twin.next_u64()) << "one 64-bit draw per newcomer";
        EXPECT_EQ(f.table_stacks.size(), 9u);
        EXPECT_EQ(f.table_stacks.back(), stack);
        EXPECT_EQ(f.players_elsewhere, 30u);
        EXPECT_EQ(f.chips_elsewhere, 465000u - stack);
        // Changing tables eliminates nobody, so the count of the whole field stays.
        EXPECT_EQ(f.players_remaining, 40u);
    }
}

TEST(RefillTable, NobodyMovedOnceTheFieldFits) {
    // 7 seated, 9 remaining, 2 elsewhere.
    FieldState f = field_with(9, std::vector<Chips>(7, 20000), 9, 2, 40000);
    // Nine remaining is not more than nine seats, so the two free seats stay empty and no number
    // is drawn.
    Rng rng = Rng::from_u64(3), twin = Rng::from_u64(3);
    EXPECT_TRUE(refill_table(f, rng).empty());
    EXPECT_EQ(f.table_stacks.size(), 7u);
    EXPECT_EQ(f.players_elsewhere, 2u);
    EXPECT_EQ(rng.next_u64(), twin.next_u64());
}

// A table down to the hero alone is filled to two seats even though the field would fit.
TEST(RefillTable, TableOfOneGetsAnOpponent) {
    FieldState f = field_with(9, {50000}, 5, 4, 40000);
    Rng rng = Rng::from_u64(11), twin = Rng::from_u64(11);
    const auto seated = refill_table(f, rng);
    ASSERT_EQ(seated.size(), 1u);
    // The average is 40000 / 4 = 10000.
    EXPECT_EQ(seated[0], drawn_stack(10000, uniform_f64(twin)));
    EXPECT_EQ(f.table_stacks.size(), 2u);
    EXPECT_EQ(f.players_elsewhere, 3u);
    EXPECT_EQ(f.chips_elsewhere, 40000u - seated[0]);
    EXPECT_EQ(rng.next_u64(), twin.next_u64());
    // With two seated the usual rule holds again.
    EXPECT_TRUE(refill_table(f, rng).empty());
}

// The last player elsewhere brings every chip there, whatever the draw; the draw is made.
TEST(RefillTable, LastPlayerElsewhereBringsAll) {
    for (const Chips chips : {Chips{1}, Chips{7}, Chips{15000}, Chips{900000}}) {
        FieldState f = field_with(9, std::vector<Chips>(8, 20000), 10, 1, chips);
        Rng rng = Rng::from_u64(chips), twin = Rng::from_u64(chips);
        EXPECT_EQ(refill_table(f, rng), std::vector<Chips>{chips});
        EXPECT_EQ(f.chips_elsewhere, 0u);
        EXPECT_EQ(f.players_elsewhere, 0u);
        // The draw has no effect on the stack but still advances the generator, so the twin must
        // skip one number to stay level.
        twin.next_u64();
        EXPECT_EQ(rng.next_u64(), twin.next_u64());
    }
}

// Two players elsewhere with two chips: a draw of up to 1.7 chips is held to one, so the one
// left keeps a chip; a draw rounding to 0 becomes 1.
TEST(RefillTable, EachPlayerLeftKeepsAChip) {
    // Counts the seeds whose first draw really needed correcting; without it the test could pass
    // with the limits never reached.
    int held = 0;
    for (std::uint64_t seed = 0; seed < 64; ++seed) {
        FieldState f = field_with(9, std::vector<Chips>(7, 20000), 20, 2, 2);
        Rng rng = Rng::from_u64(seed), twin = Rng::from_u64(seed);
        const auto seated = refill_table(f, rng);
        ASSERT_EQ(seated.size(), 2u);
        // The average is 2 / 2 = 1, so the draw rounds to 0 for u below 0.04 and to 2 from 0.84
        // up. Only the first newcomer is replayed, as the second takes the chip that is left.
        held += drawn_stack(1, uniform_f64(twin)) != 1;
        EXPECT_EQ(seated, (std::vector<Chips>{1, 1}));
        EXPECT_EQ(f.chips_elsewhere, 0u);
    }
    EXPECT_GT(held, 0);
}

// Random mid-tournament fields: chips and players are conserved, the stacks follow the draws,
// and the chips elsewhere keep covering the players there.
TEST(RefillTable, ConservesChipsAndFollowsTheDraws) {
    Rng gen = Rng::from_u64(2024);
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t seats = 2 + uniform_below(gen, 9);
        std::vector<Chips> table(1 + uniform_below(gen, static_cast<std::uint32_t>(seats)));
        for (auto& s : table) s = 1 + uniform_below(gen, 60000);
        const std::uint64_t elsewhere = uniform_below(gen, 30);
        // Adding the player count gives each player elsewhere at least one chip, the condition
        // checked again after the refill.
        const Chips chips = elsewhere == 0 ? 0 : elsewhere + uniform_below(gen, 2000000);
        FieldState f = field_with(seats, table, table.size() + elsewhere, elsewhere, chips);
        const FieldState before = f;
        const std::uint64_t seed = gen.next_u64();
        Rng rng = Rng::from_u64(seed), twin = Rng::from_u64(seed);
        const auto seated = refill_table(f, rng);

        EXPECT_EQ(chips_in_play(f), chips_in_play(before));
        EXPECT_EQ(f.players_elsewhere + seated.size(), before.players_elsewhere);
        EXPECT_EQ(f.players_remaining, before.players_remaining);
        EXPECT_LE(f.table_stacks.size(), seats);
        EXPECT_GE(f.chips_elsewhere, f.players_elsewhere);
        if (f.players_elsewhere == 0) {
            EXPECT_EQ(f.chips_elsewhere, 0u);
        }
        // A refill needs a field too large for one table or a table of fewer than two; it can seat
        // someone only if there is also a player elsewhere and a free seat.
        const bool should_move = before.players_remaining > seats || table.size() < 2;
        if (should_move && elsewhere != 0 && table.size() < seats) {
            EXPECT_FALSE(seated.empty());
        }
        if (!should_move) {
            EXPECT_TRUE(seated.empty());
        }

        // The average is taken afresh for each newcomer from what the earlier ones left. With 10
        // chips and 3 players it is 3; u = 0.6 gives 3 × 1.2 = 3.6, so 4, under the limit of 10 -
        // 2 = 8, and 6 chips stay for two players.
        Chips chips_left = before.chips_elsewhere;
        std::uint64_t left = before.players_elsewhere;
        for (const Chips s : seated) {
            const Chips avg = std::max<Chips>(chips_left / left, 1);
            // Drawn even for the last player, whose stack ignores it, to keep the twin in step.
            const Chips want = drawn_stack(avg, uniform_f64(twin));
            const Chips expect =
                left == 1 ? chips_left : std::clamp<Chips>(want, 1, chips_left - (left - 1));
            EXPECT_EQ(s, expect);
            chips_left -= s;
            --left;
        }
        // Where nobody was seated the loop drew nothing, so this also shows that such a refill
        // leaves the generator untouched.
        EXPECT_EQ(rng.next_u64(), twin.next_u64());
    }
}
