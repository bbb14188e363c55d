// The cash session loop: creation and its refusals, seat and bot actions, the next hand and
// its top-ups.
#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"

#include "testutil/cards.hpp"
#include "testutil/games.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <utility>

namespace poker {
namespace {

TableConfig cash_table(std::size_t seats, Chips stack = 10000, Chips sb = 50, Chips bb = 100) {
    TableConfig c;
    c.num_seats = seats;
    c.small_blind = sb;
    c.big_blind = bb;
    c.starting_stack = stack;
    return c;
}

Session seeded(const TableConfig& config, std::size_t hero, std::uint64_t seed = 11) {
    return new_session(config, hero, Difficulty::Medium, Rng::from_u64(seed));
}

void expect_same_stream(const Rng& first, const Rng& second) {
    Rng a = first;
    Rng b = second;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(a.next_u64(), b.next_u64());
}

// Bots act until the hero is to act or the hand is over.
void run_bots(Session& s) {
    for (int guard = 0; guard < 1000 && bot_step(s); ++guard) {
    }
}

TEST(CashSession, NewSession) {
    const TableConfig config = cash_table(6);
    Rng rng = Rng::from_u64(11);
    Rng replay = rng;
    const Session s = new_session(config, 2, Difficulty::Hard, rng);
    EXPECT_EQ(s.hand_number, 1u);
    EXPECT_EQ(s.button, 0u);
    EXPECT_EQ(s.game.button, 0u);
    EXPECT_EQ(s.hero_seat, 2u);
    EXPECT_EQ(s.hero_buyin, 10000u);
    EXPECT_EQ(s.hero_hand_start_stack, 10000u);
    EXPECT_EQ(s.hand_start_stacks, std::vector<Chips>(6, 10000));
    for (const Seat& seat : s.game.seats) EXPECT_EQ(seat.stack + seat.committed_total, 10000u);
    EXPECT_EQ(s.read_levels, std::vector<ReadLevel>(6, ReadLevel::None));
    EXPECT_EQ(s.observed.size(), 6u);
    EXPECT_TRUE(s.hand_records.empty());
    EXPECT_EQ(s.difficulty, Difficulty::Hard);
    EXPECT_TRUE(s.short_stack_advice);
    EXPECT_FALSE(s.hand_recorded || s.feedback || s.allin_snapshot || s.preflop_aggressor ||
                 s.villain_skill || s.villain_style);
    // The lineup is the generator's first use, the deal its second.
    EXPECT_EQ(s.profiles, generate_lineup(6, Difficulty::Hard, replay));
    const Game dealt = deal_new_hand(config, 0, std::vector<Chips>(6, 10000), replay);
    EXPECT_EQ(s.game.deck, dealt.deck);
    expect_same_stream(s.rng, replay);
}

TEST(CashSession, RefusedSetupsInOrder) {
    struct Row {
        std::size_t seats;
        std::size_t hero;
        Chips stack;
        Chips bb;
        std::string text;
    };
    const Row rows[] = {
        {1, 0, 1000, 100, "table supports 2–10 seats (got 1)"},
        {11, 20, 0, 0, "table supports 2–10 seats (got 11)"},
        {0, 0, 1000, 100, "table supports 2–10 seats (got 0)"},
        {6, 6, 0, 0, "hero seat out of range"},
        {6, 5, 0, 0, "starting stack must be at least 1"},
        {2, 1, 1, 0, "big blind must be above 0"},
    };
    for (const Row& r : rows) {
        const SessionOrError result =
            start_cash_session(cash_table(r.seats, r.stack, 0, r.bb), r.hero, Difficulty::Easy);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << r.text;
        EXPECT_EQ(std::get<std::string>(result), r.text);
    }
    const SessionOrError ok = start_cash_session(cash_table(10, 1, 0, 1), 9, Difficulty::Easy);
    ASSERT_TRUE(std::holds_alternative<Session>(ok));
    EXPECT_EQ(std::get<Session>(ok).profiles.size(), 10u);
}

TEST(CashSession, ToppedUpStacksAndTheHerosBuyIns) {
    Session s = seeded(cash_table(4), 1);
    // Hand over with the hero below one big blind, one villain just below, one exactly at it.
    s.game.seats[1].stack = 0;
    s.game.seats[2].stack = 99;
    s.game.seats[3].stack = 100;
    s.game.seats[0].stack = 17000;
    next_session_hand(s);
    EXPECT_EQ(s.hand_start_stacks, (std::vector<Chips>{17000, 10000, 10000, 100}));
    EXPECT_EQ(s.hero_buyin, 20000u);
    EXPECT_EQ(s.hero_hand_start_stack, 10000u);
    EXPECT_EQ(s.button, 1u);
    // A villain's reset is no buy-in of the hero's.
    s.game.seats[0].stack = 3;
    next_session_hand(s);
    EXPECT_EQ(s.hand_start_stacks[0], 10000u);
    EXPECT_EQ(s.hero_buyin, 20000u);
}

TEST(CashSession, BigBlindZeroResetsOnlyEmptyStacks) {
    Session s = seeded(cash_table(3, 500, 0, 0), 0);
    s.game.seats[0].stack = 1;
    s.game.seats[1].stack = 0;
    s.game.seats[2].stack = 999;
    next_session_hand(s);
    EXPECT_EQ(s.hand_start_stacks, (std::vector<Chips>{1, 500, 999}));
    EXPECT_EQ(s.hero_buyin, 500u);
}

TEST(CashSession, NextHandTwiceInARow) {
    Session s = seeded(cash_table(3), 5); // the hero sits beyond the table: bots only
    run_bots(s);
    ASSERT_EQ(s.game.street, Street::Complete);
    EXPECT_TRUE(s.hand_recorded);
    next_session_hand(s);
    EXPECT_EQ(s.hand_number, 2u);
    EXPECT_FALSE(s.hand_recorded);
    // Nobody acts: the blinds of hand 2 are lost to hand 3.
    std::vector<Chips> left;
    for (const Seat& seat : s.game.seats) left.push_back(seat.stack);
    next_session_hand(s);
    EXPECT_EQ(s.hand_number, 3u);
    EXPECT_EQ(s.button, 2u);
    EXPECT_FALSE(s.hand_recorded);
    EXPECT_EQ(s.hand_start_stacks, left);
    EXPECT_EQ(std::accumulate(left.begin(), left.end(), Chips{0}), 30000u - 150u);
    EXPECT_EQ(s.hero_hand_start_stack, 0u);
    EXPECT_EQ(s.hero_buyin, 10000u);
}

TEST(CashSession, NextHandForgetsTheLastHandsVerdictAndVillain) {
    // The view would show the last hand's verdict and the next hand's result would be booked
    // against the last villain. The all-in snapshot stays: the recorder consumes it.
    Session s = seeded(cash_table(6), 2);
    s.feedback = Feedback{false, "Fold is a mistake here"};
    s.preflop_aggressor = 4;
    s.villain_style = Style::Lag;
    s.villain_skill = Skill::Elite;
    AllInSnapshot snapshot;
    snapshot.at_stake = 600;
    s.allin_snapshot = snapshot;
    next_session_hand(s);
    EXPECT_EQ(s.hand_number, 2u);
    EXPECT_FALSE(s.feedback);
    EXPECT_FALSE(s.preflop_aggressor);
    EXPECT_FALSE(s.villain_style);
    EXPECT_FALSE(s.villain_skill);
    EXPECT_EQ(s.allin_snapshot, snapshot);
}

TEST(CashSession, BotStepLeavesTheHerosTurnAlone) {
    Session s = seeded(cash_table(6), 3); // UTG: the first to act
    ASSERT_EQ(s.game.to_act, 3u);
    const Rng before = s.rng;
    const auto history = s.game.history.size();
    EXPECT_FALSE(bot_step(s));
    EXPECT_EQ(s.game.history.size(), history);
    EXPECT_EQ(s.game.to_act, 3u);
    expect_same_stream(s.rng, before);
    // After the hero's action the bots play on until he is asked again or the hand ends.
    ASSERT_FALSE(coach_hero_action(s, Action::fold()));
    EXPECT_TRUE(bot_step(s));
    run_bots(s);
    EXPECT_EQ(s.game.street, Street::Complete);
    EXPECT_FALSE(bot_step(s));
}

TEST(CashSession, ThePreflopAggressorStaysOnceTheFlopIsDealt) {
    // Seat 3 opens and the big blind calls; the big blind then leads the flop and the turn. The
    // solver's ranges follow who raised before the flop, not who bet after it.
    Session s = seeded(cash_table(6), 3);
    const std::pair<std::size_t, Action> preflop[] = {{3, Action::raise(300)}, {4, Action::fold()},
                                                      {5, Action::fold()},     {0, Action::fold()},
                                                      {1, Action::fold()},     {2, Action::call()}};
    for (const auto& [seat, action] : preflop) ASSERT_FALSE(seat_action(s, seat, action)) << seat;
    ASSERT_EQ(s.game.street, Street::Flop);
    EXPECT_EQ(s.preflop_aggressor, 3u);
    ASSERT_FALSE(seat_action(s, 2, Action::bet(400)));
    ASSERT_EQ(s.game.aggressor, 2u);
    EXPECT_EQ(s.preflop_aggressor, 3u);
    ASSERT_FALSE(seat_action(s, 3, Action::call()));
    ASSERT_FALSE(seat_action(s, 2, Action::bet(800)));
    ASSERT_EQ(s.game.street, Street::Turn);
    EXPECT_EQ(s.preflop_aggressor, 3u);
}

TEST(CashSession, SeatActionChecksTurnsAndKeepsRefusals) {
    Session s = seeded(cash_table(6), 0);
    ASSERT_EQ(s.game.to_act, 3u);
    EXPECT_EQ(seat_action(s, 4, Action::fold()), ActionError::NotYourTurn);
    EXPECT_EQ(coach_hero_action(s, Action::fold()), ActionError::NotYourTurn);
    const auto history = s.game.history.size();
    EXPECT_EQ(seat_action(s, 3, Action::raise(150)), ActionError::RaiseTooSmall);
    EXPECT_EQ(s.game.history.size(), history);
    EXPECT_FALSE(s.preflop_aggressor);
    // An accepted preflop action notes the aggressor: the big blind until somebody raises.
    ASSERT_FALSE(seat_action(s, 3, Action::call()));
    EXPECT_EQ(s.preflop_aggressor, 2u);
    ASSERT_FALSE(seat_action(s, 4, Action::raise(300)));
    EXPECT_EQ(s.preflop_aggressor, 4u);
    // Nobody is to act once the hand is over.
    ASSERT_FALSE(seat_action(s, 5, Action::fold()));
    ASSERT_FALSE(seat_action(s, 0, Action::fold()));
    ASSERT_FALSE(seat_action(s, 1, Action::fold()));
    ASSERT_FALSE(seat_action(s, 2, Action::fold()));
    ASSERT_FALSE(seat_action(s, 3, Action::fold()));
    EXPECT_EQ(s.game.street, Street::Complete);
    EXPECT_TRUE(s.hand_recorded);
    EXPECT_EQ(seat_action(s, 4, Action::check()), ActionError::NotYourTurn);
    EXPECT_EQ(coach_hero_action(s, Action::check()), ActionError::NotYourTurn);
}

TEST(CashSession, ABotsRefusedChoiceIsReplacedByACheckOrACall) {
    // Bots choose legal actions at any real table (the soak below): these spots have no raise
    // size left, so the bot's raise comes out at the current bet and is refused.
    struct Row {
        std::string name;
        TableConfig config;
        std::vector<Chips> stacks;
        std::size_t hero;
        std::size_t bot; // holds the aces, first to act after `before`
        std::function<void(Game&)> before;
        Action applied;
    };
    const Row rows[] = {
        {"an open of nothing at a table without blinds checks",
         cash_table(3, 100, 0, 0),
         {100, 100, 100},
         2,
         0,
         [](Game&) {},
         Action::check()},
        {"a raise to the bet, with no raise size left, calls",
         cash_table(3),
         {10000, 3000, 10000},
         0,
         1,
         [](Game& g) {
             ASSERT_FALSE(apply_action(g, Action::raise(2000)));
             g.min_raise = 0;
         },
         Action::call()},
    };
    for (const Row& row : rows) {
        std::vector<HoleCards> holes = {testutil::parse_hole("2c3d"), testutil::parse_hole("4c5d")};
        holes.insert(holes.begin() + static_cast<std::ptrdiff_t>(row.bot),
                     testutil::parse_hole("AsAh"));
        bool reached = false;
        for (std::uint64_t seed = 1; seed <= 40 && !reached; ++seed) {
            Session s = seeded(row.config, row.hero, seed);
            s.game = new_game(row.config, 0, row.stacks, testutil::stacked_deck(holes));
            s.hand_start_stacks = row.stacks;
            row.before(s.game);
            ASSERT_EQ(s.game.to_act, row.bot) << row.name;
            // The bot's own choice, replayed on copies: a seed whose choice is accepted does not
            // reach the replacement.
            Game copy = s.game;
            Rng rng = s.rng;
            if (!apply_action(copy, bot_decide(copy, s.profiles[row.bot], rng))) continue;
            reached = true;
            const std::size_t before = s.game.history.size();
            ASSERT_TRUE(bot_step(s)) << row.name;
            ASSERT_EQ(s.game.history.size(), before + 1) << row.name;
            EXPECT_EQ(s.game.history.back().seat, row.bot) << row.name;
            EXPECT_EQ(s.game.history.back().action, row.applied) << row.name;
            EXPECT_NE(s.game.seats[row.bot].status, SeatStatus::Folded) << row.name;
        }
        EXPECT_TRUE(reached) << row.name << ": no seed made the bot's choice a refused one";
    }
}

// ---- Soak ------------------------------------------------------------------------------------

TEST(CashSession, SoakOfBotsOnlyTables) {
    Rng tables = Rng::from_u64(2026);
    int refused = 0;
    for (int table = 0; table < 8; ++table) {
        TableConfig c;
        c.num_seats = 2 + uniform_below(tables, 9);
        c.big_blind = uniform_below(tables, 2) == 0 ? 2 : 100;
        c.small_blind = c.big_blind / 2;
        c.ante = uniform_below(tables, 3) == 0 ? c.big_blind : 0;
        c.straddle = uniform_below(tables, 3) == 0;
        const Chips depths[] = {3, 12, 40, 100, 300};
        c.starting_stack = c.big_blind * depths[uniform_below(tables, 5)];
        SCOPED_TRACE("table " + std::to_string(table) + ": " + std::to_string(c.num_seats) +
                     " seats, stack " + std::to_string(c.starting_stack) + ", straddle " +
                     std::to_string(c.straddle));
        Session s = new_session(c, c.num_seats, Difficulty::Hard, Rng::from_u64(table));
        for (int hand = 0; hand < 250; ++hand) {
            const Chips start =
                std::accumulate(s.hand_start_stacks.begin(), s.hand_start_stacks.end(), Chips{0});
            for (int step = 0; step < 500 && s.game.to_act; ++step) {
                // The bot's own choice is legal: replay it on copies.
                Game copy = s.game;
                Rng rng = s.rng;
                const BotProfile& p = s.profiles[*copy.to_act];
                if (apply_action(copy, bot_decide(copy, p, rng))) ++refused;
                ASSERT_TRUE(bot_step(s));
            }
            ASSERT_EQ(s.game.street, Street::Complete) << "hand " << hand;
            ASSERT_TRUE(s.hand_recorded);
            Chips end = 0;
            for (const Seat& seat : s.game.seats) end += seat.stack;
            ASSERT_EQ(end, start) << "hand " << hand;
            next_session_hand(s);
        }
        EXPECT_EQ(s.hand_number, 251u);
        EXPECT_EQ(s.hero_buyin, c.starting_stack);
    }
    EXPECT_EQ(refused, 0);
}

} // namespace
} // namespace poker
