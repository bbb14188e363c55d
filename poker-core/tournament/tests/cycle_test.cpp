/*
 * Builds tournaments at a chosen point, runs the step that settles a finished hand and deals the
 * next, and checks the resulting state. Endings are written by hand into the game, so a test can
 * pick who busts without playing the cards. Randomness is checked with a twin: a copy of the
 * generator makes the expected draws in the expected order, and equal next values at the end show
 * that the code under test drew neither more nor less. The last group plays real actions instead
 * and checks when an all-in snapshot is taken, what it holds and how the next settle books it.
 */
#include "poker/cash/bots.hpp"
#include "poker/cash/coach.hpp"
#include "poker/engine/equity.hpp"
#include "poker/tournament/tourney.hpp"

#include "cycle_internal.hpp"
#include "testutil/cards.hpp"
#include "testutil/tourneys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace poker;
using testutil::parse_cards;
using testutil::parse_hole;

namespace {

// The parameters run field, seats, stack, while the struct takes the stack second: config(90, 9,
// 2550) is nine seats with 2550 chips each.
TournamentConfig config(std::size_t field, std::size_t seats = 9, Chips stack = 15000) {
    return {field, stack, seats, 10};
}

// Ends the current hand as the engine leaves a finished one, with these final stacks.
void finish_with(Tourney& t, const std::vector<Chips>& stacks) {
    // Only seat numbers and stacks are written; hole cards stay as dealt. The field's own
    // table_stacks are left alone too, because settling is expected to copy them from the seats.
    t.game.seats.resize(stacks.size());
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        t.game.seats[i].seat = i;
        t.game.seats[i].stack = stacks[i];
    }
    // The street marks the hand as finished: on any other street tourney_next_hand does nothing.
    t.game.street = Street::Complete;
    t.game.to_act.reset();
}

// Keeps players_remaining equal to the players at this table plus those elsewhere. The table's
// share is read from table_stacks, so a test that resizes that list must do so before calling
// this.
void set_elsewhere(Tourney& t, std::uint64_t players, Chips chips) {
    t.field.players_elsewhere = players;
    t.field.chips_elsewhere = chips;
    t.field.players_remaining = t.field.table_stacks.size() + players;
}

// Takes the generator by value, so looking at its next number does not advance the caller's. Two
// generators that agree here are taken to stand at the same point of the stream.
std::uint64_t next_of(Rng rng) {
    return rng.next_u64();
}

std::vector<std::optional<HoleCards>> holes_of(const Game& g) {
    std::vector<std::optional<HoleCards>> holes;
    for (const Seat& s : g.seats) holes.push_back(s.hole);
    return holes;
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------

TEST(TourneyCreation, LineupIsDrawnBeforeTheFirstShuffle) {
    // A seed fixes the whole start: first the bots' profiles, then the shuffle. Swapping the two
    // would give other bots and other cards for the same seed.
    const Rng seed = Rng::from_u64(41);
    const Tourney t = tourney_new(config(90), Difficulty::Hard, seed);

    // The twin must go through the lineup before it deals, since both calls move the same
    // generator on.
    Rng twin = seed;
    const auto lineup = generate_lineup(9, Difficulty::Hard, twin);
    TableConfig table{9, 50, 100, 0, 15000, 0, 0, false};
    const Game g = deal_new_hand(table, 0, std::vector<Chips>(9, 15000), twin);

    EXPECT_EQ(t.profiles, lineup);
    EXPECT_EQ(holes_of(t.game), holes_of(g));
    EXPECT_EQ(t.game.config, table);
    // Catches a draw made after the deal, which the profiles and cards compared above would not
    // show.
    EXPECT_EQ(next_of(t.rng), next_of(twin));

    EXPECT_EQ(t.read_levels, std::vector<ReadLevel>(9, ReadLevel::None));
    EXPECT_EQ(t.button, 0u);
    EXPECT_EQ(t.game.button, 0u);
    EXPECT_FALSE(t.finish_place || t.allin_snapshot || t.over || t.hand_settled);
    EXPECT_EQ(t.hands_played, 0u);
    EXPECT_EQ(t.field.players_remaining, 90u);
    EXPECT_EQ(t.difficulty, Difficulty::Hard);
}

// The peak starts at the opening stack divided by the first big blind of 100. The stack of 2550
// gives 25.5, so the division must not be done in whole chips.
TEST(TourneyCreation, PeakStackAndSmallTables) {
    EXPECT_DOUBLE_EQ(tourney_new(config(90), Difficulty::Easy, Rng::from_u64(1)).peak_stack_bb,
                     150.0);
    EXPECT_DOUBLE_EQ(
        tourney_new(config(90, 9, 2550), Difficulty::Easy, Rng::from_u64(1)).peak_stack_bb, 25.5);
    // A field smaller than the table limits the seats: two runners at nine-seat tables get one
    // table of two.
    const Tourney two = tourney_new(config(2, 9), Difficulty::Medium, Rng::from_u64(2));
    EXPECT_EQ(two.game.config.num_seats, 2u);
    EXPECT_EQ(two.game.seats.size(), 2u);
    EXPECT_EQ(two.profiles.size(), 2u);
}

// Both ways of starting a tournament must refuse the same configurations. The wording is compared
// as well, so changing a message in the configuration check breaks this test too.
TEST(TourneyCreation, BadConfigurationIsRefusedWithItsText) {
    const struct {
        TournamentConfig config;
        std::string text;
    } cases[] = {
        {config(1), "field size must be between 2 and 10000"},
        {config(90, 11), "seats per table must be between 2 and 10"},
        {config(90, 9, 0), "starting stack must be at least 1"},
        {config(10000, 9, Chips{1} << 50),
         "field size × starting stack must be at most 9007199254740992"},
    };
    for (const auto& c : cases) {
        // A plain try block is used because the exception's text has to be read; the failure below
        // it is reached only when nothing was thrown.
        try {
            (void)start_tourney(c.config, Difficulty::Medium);
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.text);
        }
        EXPECT_THROW((void)tourney_new(c.config, Difficulty::Medium, Rng::from_u64(1)),
                     std::invalid_argument);
    }
    // No generator is passed here, so only facts that hold for every deal are checked.
    const Tourney t = start_tourney(config(18), Difficulty::Medium);
    EXPECT_EQ(t.game.seats.size(), 9u);
    EXPECT_EQ(t.game.street, Street::Preflop);
}

// ---- Settling ------------------------------------------------------------------------------

TEST(TourneyCycle, UnfinishedHandIsLeftAlone) {
    // A new tournament is still preflop, so the settle must return before it counts, deals or
    // draws anything.
    Tourney t = tourney_new(config(90), Difficulty::Medium, Rng::from_u64(3));
    const auto holes = holes_of(t.game);
    const auto to_act = t.game.to_act;
    const std::uint64_t next = next_of(t.rng);
    tourney_next_hand(t);
    EXPECT_EQ(holes_of(t.game), holes);
    EXPECT_EQ(t.game.to_act, to_act);
    EXPECT_EQ(t.hands_played, 0u);
    EXPECT_FALSE(t.hand_settled);
    EXPECT_EQ(next_of(t.rng), next);
}

TEST(TourneyCycle, HeroBustingEndsTheTournamentAtThePlayersLeft) {
    // Alone, and with villains at seats 3 and 5 busting in the same hand: he takes the worst
    // of the places and nobody is removed.
    const std::vector<std::vector<Chips>> endings = {
        {0, 30000, 15000, 15000, 15000, 15000, 15000, 15000, 15000},
        {0, 45000, 15000, 0, 30000, 0, 15000, 15000, 15000},
    };
    for (const auto& ending : endings) {
        Tourney t = tourney_new(config(90), Difficulty::Medium, Rng::from_u64(4));
        // Nine at the table and five elsewhere make 14 left, which is the hero's place in both
        // endings. In the second, two villains bust with him, and he still gets 14th, not 12th.
        set_elsewhere(t, 5, 75000);
        finish_with(t, ending);
        tourney_next_hand(t);
        EXPECT_TRUE(t.over);
        EXPECT_EQ(t.finish_place, 14u);
        EXPECT_EQ(t.field.players_remaining, 14u);
        EXPECT_EQ(t.field.table_stacks, ending);
        EXPECT_EQ(t.profiles.size(), 9u);
        EXPECT_EQ(t.hands_played, 1u);
        // The hand counts as played, but the field's counter stays at zero: the settle stops at
        // the hero's bust, before the field moves on.
        EXPECT_EQ(t.field.hand_counter, 0u);
        EXPECT_EQ(t.game.street, Street::Complete); // the last hand stays for the view

        // Once a finishing place is set, further calls must change nothing and draw nothing,
        // however often they come.
        const std::uint64_t next = next_of(t.rng);
        tourney_next_hand(t);
        tourney_next_hand(t);
        EXPECT_EQ(t.hands_played, 1u);
        EXPECT_EQ(t.finish_place, 14u);
        EXPECT_EQ(t.game.street, Street::Complete);
        EXPECT_EQ(next_of(t.rng), next);
    }
}

TEST(TourneyCycle, EliminatingTheLastOpponentWins) {
    Tourney t = tourney_new(config(2), Difficulty::Medium, Rng::from_u64(5));
    finish_with(t, {30000, 0});
    tourney_next_hand(t);
    EXPECT_EQ(t.finish_place, 1u);
    // Winning sets a finishing place but not over, which the busting test expects to be true. Code
    // that waits for the end should therefore look at finish_place, which is set in both cases.
    EXPECT_FALSE(t.over);
    EXPECT_EQ(t.field.players_remaining, 1u);
    EXPECT_EQ(t.field.table_stacks, std::vector<Chips>{30000});
    EXPECT_EQ(t.game.street, Street::Complete);
    // The peak is updated on the winning hand too: 30000 chips at a big blind of 100 are 300.
    EXPECT_DOUBLE_EQ(t.peak_stack_bb, 300.0);

    tourney_next_hand(t);
    EXPECT_EQ(t.hands_played, 1u);
    EXPECT_EQ(t.finish_place, 1u);
}

// Profiles and reads are lists parallel to the stacks, so all three must drop the same seats.
// Seats 3 and 5 bust here: old seat 4 becomes 3, old seat 6 becomes 4, and the last two seats go
// to newcomers.
TEST(TourneyCycle, BustedVillainsLeaveWithTheirProfilesAndReads) {
    Tourney t = tourney_new(config(90), Difficulty::Medium, Rng::from_u64(6));
    t.read_levels[3] = ReadLevel::Coarse;
    t.read_levels[4] = ReadLevel::Full;
    t.read_levels[6] = ReadLevel::Coarse;
    const auto before = t.profiles;
    finish_with(t, {16000, 17000, 18000, 0, 19000, 0, 20000, 21000, 22000});
    tourney_next_hand(t);

    const auto& stacks = t.field.table_stacks;
    ASSERT_EQ(stacks.size(), 9u); // refilled from elsewhere
    EXPECT_EQ(std::vector<Chips>(stacks.begin(), stacks.begin() + 7),
              (std::vector<Chips>{16000, 17000, 18000, 19000, 20000, 21000, 22000}));
    const std::size_t old_seat[] = {0, 1, 2, 4, 6, 7, 8};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(t.profiles[i], before[old_seat[i]]) << i;
    // The read on busted seat 3 is gone, and those on seats 4 and 6 moved with their players.
    // Newcomers start without a read, even where a seat had one before.
    EXPECT_EQ(t.read_levels,
              (std::vector<ReadLevel>{ReadLevel::None, ReadLevel::None, ReadLevel::None,
                                      ReadLevel::Full, ReadLevel::Coarse, ReadLevel::None,
                                      ReadLevel::None, ReadLevel::None, ReadLevel::None}));
    EXPECT_EQ(t.profiles.size(), 9u);
    EXPECT_EQ(t.field.players_remaining, 88u); // 150 bb on average: nobody busts elsewhere
    // Of the 81 players elsewhere two moved to this table, leaving 79. Moving changes no total: 9
    // + 79 is the 88 left after two busts.
    EXPECT_EQ(t.field.players_elsewhere, 79u);
    EXPECT_EQ(t.button, 1u);
    EXPECT_EQ(t.game.button, 1u);
    EXPECT_EQ(t.game.street, Street::Preflop);
    EXPECT_FALSE(t.hand_settled);
    EXPECT_DOUBLE_EQ(t.peak_stack_bb, 160.0);
}

// The hand just settled is counted before the level is tested: 11 hands become 12, so the level
// rises and the count restarts at 0, while 10 become 11 and nothing rises. At index 19 the count
// still restarts but the index stays.
TEST(TourneyCycle, LevelsRiseEveryTwelveHandsUpToTheLast) {
    const struct {
        std::uint64_t index;
        std::uint32_t hands;
        std::uint64_t index_after;
        std::uint32_t hands_after;
    } cases[] = {{2, 11, 3, 0}, {2, 10, 2, 11}, {19, 11, 19, 0}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        Tourney t = tourney_new(config(90), Difficulty::Medium, Rng::from_u64(7));
        t.field.level_index = c.index;
        t.hands_this_level = c.hands;
        // Equal, non-empty stacks bust nobody at the table, so only the level bookkeeping changes
        // there.
        finish_with(t, std::vector<Chips>(9, 200000));
        set_elsewhere(t, 81, 81 * 200000);
        tourney_next_hand(t);
        EXPECT_EQ(t.field.level_index, c.index_after);
        EXPECT_EQ(t.hands_this_level, c.hands_after);
        EXPECT_EQ(t.field.hand_counter, 1u);
        // The new hand is dealt after the level change, so it already has the new blinds and ante.
        EXPECT_EQ(t.game.config.big_blind, blind_structure()[c.index_after].big_blind);
        EXPECT_EQ(t.game.config.ante, blind_structure()[c.index_after].ante);
    }
}

// ---- Eliminations at the other tables ------------------------------------------------------

TEST(TourneyCycle, EliminationsElsewhereDrawOncePerAttempt) {
    // (average stack in big blinds, players elsewhere, draws made, attempts certain to bust
    // someone); table of 9, big blind 100.
    const struct {
        Chips avg_stack;
        std::uint64_t elsewhere;
        int draws;
        // Chance that the last attempt busts someone; the attempts before it are certain. At 9 bb
        // with 36 elsewhere, 0.3 × 0.64 × 36/9 = 0.768 is a single uncertain attempt. With empty
        // stacks and 81 elsewhere, 0.3 × 81/9 = 2.7 gives two certain attempts and a third at 0.7.
        double last_chance;
    } cases[] = {
        {6000, 36, 0, 0.0},             // 60 bb: nobody
        {4500, 36, 0, 0.0},             // exactly 45 bb: o = 0
        {900, 36, 1, 0.3 * 0.64 * 4.0}, // 9 bb: t = 0.768
        {900, 1, 0, 0.0},               // one player elsewhere is never drawn
        {0, 81, 3, 0.3 * 81 / 9 - 2.0}, // empty stacks: o = 1, t = 2.7
    };
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        for (const auto& c : cases) {
            FieldState f = field_state_new(config(90));
            f.table_stacks.assign(9, c.avg_stack);
            f.players_elsewhere = c.elsewhere;
            f.players_remaining = 9 + c.elsewhere;
            f.chips_elsewhere = c.avg_stack * c.elsewhere;
            Rng rng = Rng::from_u64(seed);
            Rng twin = rng;
            detail::eliminate_elsewhere(f, 100, rng);

            std::uint64_t busted = 0;
            // The twin draws for certain attempts as well, because the code under test uses up one
            // number per attempt; skipping those would put the two generators out of step.
            for (int d = 0; d < c.draws; ++d) {
                const double chance = d + 1 < c.draws ? 1.0 : c.last_chance;
                if (chance > uniform_f64(twin)) ++busted;
            }
            // Each bust lowers both counts by one, so players_remaining stays the nine here plus
            // those elsewhere.
            EXPECT_EQ(f.players_elsewhere, c.elsewhere - busted);
            EXPECT_EQ(f.players_remaining, 9 + c.elsewhere - busted);
            EXPECT_EQ(f.chips_elsewhere, c.avg_stack * c.elsewhere); // their chips stay there
            EXPECT_EQ(next_of(rng), next_of(twin)) << "draws " << c.draws;
        }
    }
}

TEST(TourneyCycle, TheLastPlayerElsewhereIsNeverEliminated) {
    FieldState f = field_state_new(config(90));
    f.table_stacks.assign(9, 0);
    f.players_elsewhere = 3;
    f.players_remaining = 12;
    f.chips_elsewhere = 3000;
    Rng rng = Rng::from_u64(8);
    // o = 1 and 3 / 9 attempts, then 2 left: repeat until the draws take everyone they can.
    for (int i = 0; i < 200; ++i) detail::eliminate_elsewhere(f, 100, rng);
    // Two of the three can go, and 12 falls to 10 with them. The limit has to hold within a call
    // and across repeated calls.
    EXPECT_EQ(f.players_elsewhere, 1u);
    EXPECT_EQ(f.players_remaining, 10u);
}

// ---- The order of draws in one settle --------------------------------------------------------

TEST(TourneyCycle, SettleDrawsInTheFixedOrder) {
    // The order is the equity of the all-in, the eliminations elsewhere, the refilling of empty
    // seats, one profile per newcomer, then the shuffle. Moving any step changes what later steps
    // draw, and with it every seeded tournament.
    for (std::uint64_t seed = 20; seed < 26; ++seed) {
        Tourney t = tourney_new(config(90), Difficulty::Medium, Rng::from_u64(seed));
        const std::vector<Chips> ending = {1800, 900, 900, 0, 900, 0, 900, 900, 900};
        // Stacks of 9 bb are short enough for the elimination step to draw; with deep stacks it
        // would draw nothing and its place in the order would go unchecked.
        t.field.table_stacks.assign(9, 900);
        set_elsewhere(t, 36, 36 * 900);
        finish_with(t, ending);
        AllInSnapshot snap;
        snap.villain_holes = {parse_hole("KsKd")};
        snap.board = parse_cards("2c 7d 9h");
        snap.at_stake = 1800;
        snap.hero_hole = parse_hole("AhAc");
        t.allin_snapshot = snap;
        const auto profiles = t.profiles;

        // Copied after the tournament was created, so the twin replays only the settle.
        Rng twin = t.rng;
        const double equity =
            equity_vs_known_hands(snap.hero_hole, snap.villain_holes, snap.board, 3000, twin);
        // The expected field is built by hand up to the point where the draws elsewhere begin: the
        // seats that busted are removed and the two players are taken off the total.
        FieldState f = t.field;
        f.table_stacks = {1800, 900, 900, 900, 900, 900, 900};
        f.players_remaining -= 2;
        detail::eliminate_elsewhere(f, 100, twin);
        // Both seats are filled before the first new profile is drawn; drawing seat, profile,
        // seat, profile would fail here.
        const auto newcomers = refill_table(f, twin);
        ASSERT_EQ(newcomers.size(), 2u);
        std::vector<BotProfile> arrivals;
        for (std::size_t i = 0; i < newcomers.size(); ++i)
            arrivals.push_back(generate_lineup(1, Difficulty::Medium, twin).front());
        const Game g = deal_new_hand(t.game.config, 1, f.table_stacks, twin);

        tourney_next_hand(t);
        EXPECT_EQ(t.allin.count, 1u);
        EXPECT_DOUBLE_EQ(t.allin.expected_chips, equity * 1800);
        // The actual result is the hero's stack at the end of the hand, 1800, whatever the equity
        // was.
        EXPECT_DOUBLE_EQ(t.allin.actual_chips, 1800);
        EXPECT_FALSE(t.allin_snapshot);
        EXPECT_EQ(t.field.table_stacks, f.table_stacks);
        EXPECT_EQ(t.field.players_remaining, f.players_remaining);
        EXPECT_EQ(t.field.players_elsewhere, f.players_elsewhere);
        EXPECT_EQ(t.field.chips_elsewhere, f.chips_elsewhere);
        // The seven survivors close up to seats 0 to 6, so newcomers take 7 and 8 in the order
        // they were drawn.
        EXPECT_EQ(t.profiles[7], arrivals[0]);
        EXPECT_EQ(t.profiles[8], arrivals[1]);
        EXPECT_EQ(t.profiles[3], profiles[4]);
        EXPECT_EQ(holes_of(t.game), holes_of(g));
        EXPECT_EQ(next_of(t.rng), next_of(twin));
    }
}

// ---- The all-in snapshot ---------------------------------------------------------------------

namespace {

// Applies each action as the table does (the hero's or a bot's) and notes, after each, whether
// a snapshot is held.
std::vector<bool> play_actions(Tourney& t, const std::vector<Action>& actions) {
    // One entry per action, so a test can tell which action made the snapshot appear, not only
    // that one exists at the end. The snapshot is taken by after_tournament_action, which
    // therefore has to follow each applied action.
    std::vector<bool> held;
    for (const Action a : actions) {
        EXPECT_FALSE(apply_action(t.game, a));
        after_tournament_action(t);
        held.push_back(t.allin_snapshot.has_value());
    }
    return held;
}

// Nine stacks of 15000, with the hero's at seat 0 and any listed seats replaced.
std::vector<Chips> table(Chips hero, std::vector<std::pair<std::size_t, Chips>> others = {}) {
    std::vector<Chips> stacks(9, 15000);
    stacks[0] = hero;
    for (const auto& [seat, stack] : others) stacks[seat] = stack;
    return stacks;
}

std::vector<Action> then(std::vector<Action> a, const std::vector<Action>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Action> folds(std::size_t n) {
    return std::vector<Action>(n, Action::fold());
}

} // namespace

TEST(TourneySnapshot, TheHeroShovesAndEveryoneFolds) {
    // The button is seat 6, so the hero is under the gun.
    const HoleCards hero = parse_hole("AhAc");
    Tourney t = testutil::tourney_spot(table(3000), 6, {&hero, 1});
    const auto held = play_actions(t, then({Action::raise(3000)}, folds(8)));
    // With no caller there is no contest to measure, so none of the nine actions leaves a snapshot
    // and the settle books nothing.
    EXPECT_EQ(held, std::vector<bool>(9, false));
    EXPECT_EQ(t.game.street, Street::Complete);
    tourney_next_hand(t);
    EXPECT_EQ(t.allin, AllInEv{});
}

TEST(TourneySnapshot, ACoveredCallBooksTheContestedChips) {
    // Hero shoves 3000 under the gun; the big blind (seat 8) calls all-in for 1000.
    const std::vector<HoleCards> holes = {
        parse_hole("AhAc"), parse_hole("2c3c"), parse_hole("4c5c"),
        parse_hole("6c7c"), parse_hole("8c9c"), parse_hole("TcJc"),
        parse_hole("2d3d"), parse_hole("4d5d"), parse_hole("KsKd")};
    Tourney t = testutil::tourney_spot(table(3000, {{8, 1000}}), 6, holes);
    const auto held =
        play_actions(t, then(then({Action::raise(3000)}, folds(7)), {Action::call()}));
    std::vector<bool> expected(9, false);
    expected.back() = true; // only once the call ends the betting
    EXPECT_EQ(held, expected);
    ASSERT_TRUE(t.allin_snapshot);
    const AllInSnapshot snap = *t.allin_snapshot;
    EXPECT_EQ(snap.villain_holes, std::vector<HoleCards>{parse_hole("KsKd")});
    EXPECT_TRUE(snap.board.empty()); // the run-out is not part of it
    EXPECT_EQ(t.game.board.size(), 5u);
    EXPECT_EQ(snap.at_stake, 50u + 1000 + 1000); // small blind, the call, the hero's matched part
    // The big blind can match only 1000 of the 3000, so 2000 comes back to the hero whatever the
    // cards do. It is kept apart from at_stake because equity must not be applied to it.
    EXPECT_EQ(snap.uncalled, 2000u);
    EXPECT_EQ(snap.hero_hole, parse_hole("AhAc"));
    // The hand has already been run out to five cards here, yet a snapshot taken now must equal
    // the one stored during play.
    EXPECT_EQ(snap, *take_allin_snapshot(t.game, 0)); // the coach's own snapshot

    // A later action of the same hand keeps the first snapshot.
    after_tournament_action(t);
    EXPECT_EQ(t.allin_snapshot, snap);

    // The equity is an estimate from random run-outs, so the twin has to be copied before the
    // settle, whose first draws are these.
    Rng twin = t.rng;
    const double equity =
        equity_vs_known_hands(snap.hero_hole, snap.villain_holes, snap.board, 3000, twin);
    // Read before the settle, which deals a new hand into the same seats.
    const Chips final_stack = t.game.seats[0].stack;
    tourney_next_hand(t);
    EXPECT_EQ(t.allin.count, 1u);
    // Equity applies to the 2050 contested chips only, and the returned 2000 is added in full. At
    // an equity of 0.8 that would be 1640 + 2000 = 3640.
    EXPECT_DOUBLE_EQ(t.allin.expected_chips, equity * 2050 + 2000);
    EXPECT_DOUBLE_EQ(t.allin.actual_chips, static_cast<double>(final_stack));
    EXPECT_FALSE(t.allin_snapshot);
}

TEST(TourneySnapshot, CallingACoveringShoveOnTheFlop) {
    // The hero limps under the gun, the big blind checks, then shoves the flop; the hero calls.
    const std::vector<HoleCards> holes = {parse_hole("AhKh")};
    const std::vector<Card> board = parse_cards("Ad 7s 2h 9c 4d");
    Tourney t = testutil::tourney_spot(table(2000), 6, holes, board);
    auto actions = then({Action::call()}, folds(7));
    actions.push_back(Action::check());
    play_actions(t, actions);
    ASSERT_EQ(t.game.street, Street::Flop);
    ASSERT_EQ(t.game.to_act, 8u);
    // The big blind put in 100 preflop, so 14900 is the rest of its stack. The hero has 1900 left
    // and is covered, so the snapshot appears with his call and not with the shove.
    const auto held = play_actions(t, {Action::raise(14900), Action::call()});
    EXPECT_EQ(held, (std::vector<bool>{false, true}));
    ASSERT_TRUE(t.allin_snapshot);
    EXPECT_EQ(t.allin_snapshot->board, parse_cards("Ad 7s 2h"));
    // The hero's 100 preflop and 1900 on the flop make 2000, matched by the same from the big
    // blind. With the folded small blind that is 4050; the shove's excess over the hero is left
    // out.
    EXPECT_EQ(t.allin_snapshot->at_stake, 50u + 2000 + 2000);
    EXPECT_EQ(t.allin_snapshot->uncalled, 0u);
    ASSERT_EQ(t.allin_snapshot->villain_holes.size(), 1u);
    EXPECT_EQ(t.allin_snapshot->villain_holes[0], *t.game.seats[8].hole);
}

TEST(TourneySnapshot, MultiwayWaitsUntilOneVillainIsLeftToBet) {
    // Hero shoves 1000 under the gun; seats 1 and 2 call with deep stacks and play on.
    const HoleCards hero = parse_hole("QhQc");
    Tourney t = testutil::tourney_spot(table(1000), 6, {&hero, 1});
    const auto preflop =
        play_actions(t, then({Action::raise(1000), Action::call(), Action::call()}, folds(6)));
    // The hero is all-in, but seats 1 and 2 can still bet against each other, so it is not yet
    // settled whom he will face.
    EXPECT_EQ(preflop, std::vector<bool>(9, false));
    ASSERT_EQ(t.game.street, Street::Flop);
    ASSERT_EQ(t.game.to_act, 1u);
    // The fold, not the bet, leaves a single villain and fixes the contest. Seat 1's cards are
    // then left out of the snapshot, though its 1000 stays in the pot and the unmatched bet of
    // 2000 does not count.
    const auto flop = play_actions(t, {Action::check(), Action::bet(2000), Action::fold()});
    EXPECT_EQ(flop, (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(t.allin_snapshot);
    EXPECT_EQ(t.allin_snapshot->villain_holes, std::vector<HoleCards>{*t.game.seats[2].hole});
    EXPECT_EQ(t.allin_snapshot->board.size(), 3u);
    // Both callers matched the hero's 1000, and so did the blinds' 150 in part.
    EXPECT_EQ(t.allin_snapshot->at_stake, 50u + 100 + 1000 + 1000 + 1000);
}
