// Whole tournaments played by the bots and a hero who checks and calls, acts at random, or plays
// like a solid bot (so that some tournaments run to heads-up and a win).
#include "poker/cash/bots.hpp"
#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace poker;

namespace {

// The numeric values feed the seeds in FieldsPlayToTheEnd, so reordering the styles changes which
// tournaments are played.
enum class Hero { Calls, Random, Bot };

// Draws from a fixed seed until a Tag style meets Elite skill and keeps the result in a static, so
// the profile is built once and is the same in each tournament. The loop has no limit and relies
// on the Hard weights being able to yield that pair.
const BotProfile& hero_profile() {
    static const BotProfile p = [] {
        Rng rng = Rng::from_u64(77);
        BotProfile q;
        do q = generate_profile(skill_weights(Difficulty::Hard), rng);
        while (q.style != Style::Tag || q.skill != Skill::Elite);
        return q;
    }();
    return p;
}

// Of ten equally likely draws, Random checks or folds on two, raises the minimum on one, raises
// the maximum on one and checks or calls on six. Where no raise is legal, the raising draws fall
// back to the passive move.
Action hero_move(const Game& g, Hero style, Rng& rng) {
    if (style == Hero::Bot) return bot_decide(g, hero_profile(), rng);
    const auto legal = legal_actions(g);
    const LegalActions l = legal.value_or(LegalActions{});
    const auto passive = [&] { return l.can_check ? Action::check() : Action::call(); };
    if (style == Hero::Calls) return passive();
    switch (uniform_below(rng, 10)) {
    case 0:
    case 1: return l.can_check ? Action::check() : Action::fold();
    case 2: return l.can_raise ? Action::raise(l.min_raise_to) : passive();
    case 3: return l.can_raise ? Action::raise(l.max_raise_to) : passive();
    default: return passive();
    }
}

// The defaulted equality compares every field, so a replay must match in stacks and all-in figures
// too, not just in finishing place.
struct Outcome {
    std::uint64_t finish_place = 0;
    std::uint32_t hands_played = 0;
    AllInEv allin;
    std::vector<Chips> stacks;
    std::uint64_t fewest_left = 0; // players remaining at the last settle with the hero in
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Plays a seeded tournament to its end, checking the field after every settle.
Outcome play(std::size_t field_size, std::uint64_t seed, Hero style) {
    const Chips stack = 1500;
    Tourney t = tourney_new({field_size, stack, 9, 10}, Difficulty::Medium, Rng::from_u64(seed));
    // A separate stream keeps the hero's draws from shifting the tournament's own, while both
    // still follow from the one seed.
    Rng hero_rng = Rng::from_u64(seed ^ 0xabcdef);
    const Chips total = stack * field_size;
    std::uint64_t fewest_left = field_size;
    for (int step = 0; !t.finish_place; ++step) {
        // Turns a tournament that stalls into a recorded failure instead of a test that hangs.
        if (step > 400000) {
            ADD_FAILURE() << "no end after " << step << " steps";
            break;
        }
        if (t.game.street == Street::Complete) {
            const std::uint32_t before = t.hands_played;
            tourney_next_hand(t);
            EXPECT_EQ(t.hands_played, before + 1);
            const FieldState& f = t.field;
            // The sum starts from the chips at the other tables, so a field of 9 must come to 9 x
            // 1500 = 13500 after each settle, whoever has moved or bust.
            EXPECT_EQ(
                std::accumulate(f.table_stacks.begin(), f.table_stacks.end(), f.chips_elsewhere),
                total);
            EXPECT_EQ(f.players_elsewhere == 0, f.chips_elsewhere == 0);
            EXPECT_LE(f.level_index, kBlindLevels - 1);
            // Overwritten at each settle, but not by the hand that knocks the hero out, which
            // leaves the count from the settle before it.
            if (!t.over) fewest_left = f.players_remaining;
            if (!t.finish_place) {
                EXPECT_GE(f.table_stacks.size(), 2u);
                EXPECT_EQ(f.players_remaining, f.table_stacks.size() + f.players_elsewhere);
                EXPECT_EQ(t.profiles.size(), f.table_stacks.size());
                EXPECT_EQ(t.read_levels.size(), f.table_stacks.size());
                EXPECT_EQ(t.game.seats.size(), f.table_stacks.size());
                EXPECT_LT(t.button, f.table_stacks.size());
                EXPECT_FALSE(t.hand_settled);
            }
            if (::testing::Test::HasFailure()) break;
        } else if (t.game.to_act == 0) {
            // The hero's action needs two calls, apply_action and then after_tournament_action; a
            // bot's turn is driven by tourney_step_bot alone.
            const auto refused = apply_action(t.game, hero_move(t.game, style, hero_rng));
            EXPECT_FALSE(refused);
            if (refused) break;
            after_tournament_action(t);
        } else {
            EXPECT_TRUE(tourney_step_bot(t));
        }
    }
    // Here over goes with a busted hero: an empty stack and second place at best. Otherwise he has
    // won and holds every chip in the field.
    if (t.over) {
        EXPECT_EQ(t.field.table_stacks.at(0), 0u);
        EXPECT_GE(*t.finish_place, 2u);
    } else {
        EXPECT_EQ(t.finish_place, 1u);
        EXPECT_LE(t.field.players_remaining, 1u);
        EXPECT_EQ(t.field.table_stacks.at(0), total);
    }
    EXPECT_LE(*t.finish_place, field_size);
    EXPECT_FALSE(tourney_step_bot(t)); // nothing moves once it has ended
    return {t.finish_place.value_or(0), t.hands_played, t.allin, t.field.table_stacks, fewest_left};
}

} // namespace

TEST(TourneyPlayout, FieldsPlayToTheEnd) {
    for (const std::size_t field : {9, 18, 45, 90}) {
        for (const Hero style : {Hero::Calls, Hero::Random}) {
            // Gives each pair its own seed: a field of 9 uses 18 for Calls and 19 for Random, a
            // field of 18 uses 36 and 37.
            const std::uint64_t seed = field * 2 + static_cast<std::uint64_t>(style);
            SCOPED_TRACE(::testing::Message() << "field " << field << " seed " << seed);
            EXPECT_GT(play(field, seed, style).hands_played, 0u);
            if (HasFailure()) return;
        }
    }
}

TEST(TourneyPlayout, DeepRunsReachTheEnd) {
    // The bot hero plays seeds in turn until one runs deep: a win in the small fields, the
    // final table in the large ones, where the refills stop and the table shrinks.
    for (const std::size_t field : {9, 18, 45, 90}) {
        const bool win = field <= 18;
        bool reached = false;
        for (std::uint64_t seed = field * 1000; !reached && seed < field * 1000 + 80; ++seed) {
            SCOPED_TRACE(::testing::Message() << "field " << field << " seed " << seed);
            const Outcome outcome = play(field, seed, Hero::Bot);
            if (HasFailure()) return;
            reached = win ? outcome.finish_place == 1 : outcome.fewest_left <= 9;
            // The replay happens once, on the seed that succeeded, since reached also ends the
            // seed loop.
            if (reached && field == 18) { // same seed, same tournament
                EXPECT_EQ(play(field, seed, Hero::Bot), outcome);
            }
        }
        EXPECT_TRUE(reached) << "field " << field;
    }
}
