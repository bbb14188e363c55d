// Whole tournaments played by the bots and a hero who checks and calls, acts at random, or plays
// like a solid bot (so that some tournaments run to heads-up and a win).
#include "poker/bots.hpp"
#include "poker/tournament.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace poker;

namespace {

enum class Hero { Calls, Random, Bot };

// One profile is drawn once and shared by every later call, so all bot-hero tournaments in this
// binary face the field with the same player. The fixed seed 77 makes that player repeatable from
// run to run.
const BotProfile& hero_profile() {
    static const BotProfile p = [] {
        Rng rng = Rng::from_u64(77);
        BotProfile q;
        // The generator lives outside the loop, so each pass draws a fresh profile. Reseeding
        // inside would repeat the first draw and never end if that one did not match.
        do q = generate_profile(skill_weights(Difficulty::Hard), rng);
        while (q.style != Style::Tag || q.skill != Skill::Elite);
        return q;
    }();
    return p;
}

Action hero_move(const Game& g, Hero style, Rng& rng) {
    if (style == Hero::Bot) return bot_decide(g, hero_profile(), rng);
    const auto legal = legal_actions(g);
    const LegalActions l = legal.value_or(LegalActions{});
    const auto passive = [&] { return l.can_check ? Action::check() : Action::call(); };
    if (style == Hero::Calls) return passive();
    // Of ten equally likely draws, two check or fold, one raises the minimum, one raises the
    // maximum and six stay passive. When raising is closed, draws 2 and 3 turn passive too, so no
    // raise is offered that the rules would refuse.
    switch (uniform_below(rng, 10)) {
    case 0:
    case 1: return l.can_check ? Action::check() : Action::fold();
    case 2: return l.can_raise ? Action::raise(l.min_raise_to) : passive();
    case 3: return l.can_raise ? Action::raise(l.max_raise_to) : passive();
    default: return passive();
    }
}

struct Outcome {
    std::uint64_t finish_place = 0;
    std::uint32_t hands_played = 0;
    AllInEv allin;
    std::vector<Chips> stacks;
    std::uint64_t fewest_left = 0; // players remaining at the last settle with the hero in
    // Comparing every field makes the replay check below cover the final stacks and the all-in
    // tally, not just the finishing place.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Plays a seeded tournament to its end, checking the field after every settle.
Outcome play(std::size_t field_size, std::uint64_t seed, Hero style) {
    const Chips stack = 1500;
    Tourney t = tourney_new({field_size, stack, 9, 10}, Difficulty::Medium, Rng::from_u64(seed));
    // The hero's choices come from their own generator, so they use up none of the tournament's
    // draws for deals, bots and newcomers.
    Rng hero_rng = Rng::from_u64(seed ^ 0xabcdef);
    const Chips total = stack * field_size;
    std::uint64_t fewest_left = field_size;
    // Each step does one thing: settle a finished hand, play the hero, or play one bot. The loop
    // ends once a finishing place is set.
    for (int step = 0; !t.finish_place; ++step) {
        if (step > 400000) {
            ADD_FAILURE() << "no end after " << step << " steps";
            break;
        }
        if (t.game.street == Street::Complete) {
            const std::uint32_t before = t.hands_played;
            tourney_next_hand(t);
            EXPECT_EQ(t.hands_played, before + 1);
            const FieldState& f = t.field;
            // The sum starts from chips_elsewhere and adds the hero's table, so it must always
            // equal the opening total: 18 players with 1500 each keep 27000 chips in play.
            EXPECT_EQ(
                std::accumulate(f.table_stacks.begin(), f.table_stacks.end(), f.chips_elsewhere),
                total);
            EXPECT_EQ(f.players_elsewhere == 0, f.chips_elsewhere == 0);
            EXPECT_LE(f.level_index, kBlindLevels - 1);
            // The settle that busts the hero is skipped, which leaves the count from the last one
            // he survived.
            if (!t.over) fewest_left = f.players_remaining;
            // These checks hold only while another hand has been dealt: per-seat lists must match
            // the stacks after bust-outs and refills.
            if (!t.finish_place) {
                EXPECT_GE(f.table_stacks.size(), 2u);
                EXPECT_EQ(f.players_remaining, f.table_stacks.size() + f.players_elsewhere);
                EXPECT_EQ(t.profiles.size(), f.table_stacks.size());
                EXPECT_EQ(t.read_levels.size(), f.table_stacks.size());
                EXPECT_EQ(t.game.seats.size(), f.table_stacks.size());
                EXPECT_LT(t.button, f.table_stacks.size());
                EXPECT_FALSE(t.hand_settled);
            }
            // EXPECT failures do not stop the loop, so leave at the first bad settle instead of
            // repeating it for thousands of hands.
            if (::testing::Test::HasFailure()) break;
        } else if (t.game.to_act == 0) {
            const auto refused = apply_action(t.game, hero_move(t.game, style, hero_rng));
            EXPECT_FALSE(refused);
            if (refused) break;
            // Needed after each accepted hero action: it keeps the all-in snapshot that the next
            // settle books.
            after_tournament_action(t);
        } else {
            EXPECT_TRUE(tourney_step_bot(t));
        }
    }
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
    // The bot hero's seeds below run deep: a win at 9 and 18, the final table at 45 and 90.
    const struct {
        std::size_t field;
        std::uint64_t seed;
        Hero style;
    } cases[] = {
        {9, 1, Hero::Calls},   {9, 2, Hero::Random}, {9, 283, Hero::Bot},   {18, 3, Hero::Calls},
        {18, 4, Hero::Random}, {18, 590, Hero::Bot}, {45, 5, Hero::Calls},  {45, 6, Hero::Random},
        {45, 1440, Hero::Bot}, {90, 7, Hero::Calls}, {90, 8, Hero::Random}, {90, 2858, Hero::Bot},
    };
    std::uint32_t wins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "field " << c.field << " seed " << c.seed);
        const Outcome first = play(c.field, c.seed, c.style);
        EXPECT_GT(first.hands_played, 0u);
        if (first.finish_place == 1) ++wins;
        if (c.style == Hero::Bot) {
            // Nine seats make one table, so at most nine left means the hero reached the final
            // table.
            EXPECT_LE(first.fewest_left, 9u);
        }
        if (c.field == 18) { // same seed, same tournament
            EXPECT_EQ(play(c.field, c.seed, c.style), first);
        }
        if (HasFailure()) return;
    }
    EXPECT_GE(wins, 2u);
}
