// Whole cash sessions: random hero play through the coach, bots for the rest, a view after
// every command; and the prepared spots the cash benchmarks run.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"

#include "testutil/sessions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <set>

namespace poker {
namespace {

// A uniformly chosen legal action; raises to a uniform amount between the bounds.
Action random_action(const LegalActions& legal, Rng& rng) {
    // Folding is offered even when checking is free, so the list is never empty and the draw below
    // has at least one entry to pick.
    std::vector<Action> options{Action::fold()};
    if (legal.can_check) options.push_back(Action::check());
    if (legal.can_call) options.push_back(Action::call());
    if (legal.can_raise) {
        const Chips span = legal.max_raise_to - legal.min_raise_to;
        // The draw excludes its upper limit, hence the added 1. With bounds of 200 and 1000 the
        // span is 800, the draw gives 0 to 800, and both ends can come up.
        const Chips to = legal.min_raise_to + uniform_below_u64(rng, span + 1);
        options.push_back(Action::raise(to));
    }
    return options[uniform_below(rng, static_cast<std::uint32_t>(options.size()))];
}

// One table and the length of its run. The seed goes into the session's generator, so a failing
// case can be replayed from its row.
struct SoakCase {
    TableConfig config;
    std::size_t hero;
    Difficulty difficulty;
    std::uint64_t seed;
    int hands;
};

// Six seats with 5 % rake capped at 300 and an ante of 100.
TableConfig raked_table() {
    TableConfig raked = testutil::cash_table(6, 4000);
    // In basis points, 500 is 5 %: a pot of 6000 would owe 300, so the cap holds for pots above
    // that.
    raked.rake_bps = 500;
    raked.rake_cap = 300;
    raked.ante = 100;
    return raked;
}

// Nine seats at 25/50 with the straddle.
TableConfig straddled_table() {
    // A stack of 2500 at a big blind of 50 is 50 big blinds deep.
    TableConfig straddled = testutil::cash_table(9, 2500, 25, 50);
    straddled.straddle = true;
    return straddled;
}

// Plays random hands and keeps a second set of books beside the session's, then compares the two
// at the end of each case.
TEST(CashSoak, RandomHeroPlayKeepsTheBooksStraight) {
    const SoakCase cases[] = {
        {testutil::cash_table(2, 1500), 1, Difficulty::Easy, 1, 300},
        {raked_table(), 3, Difficulty::Medium, 2, 300},
        {straddled_table(), 8, Difficulty::Hard, 3, 200},
    };
    for (const SoakCase& c : cases) {
        SCOPED_TRACE(c.seed);
        Session s = new_session(c.config, c.hero, c.difficulty, Rng::from_u64(c.seed));
        // The hero draws from a generator of his own, so his random choices do not advance the one
        // the session uses for its deals and bots.
        Rng hero_rng = Rng::from_u64(c.seed * 7919);
        std::int64_t booked_net = 0;
        std::uint64_t booked = 0;
        for (int hand = 0; hand < c.hands; ++hand) {
            // The guard ends a hand that makes no progress, which the check for Complete after the
            // loop then reports instead of the test hanging.
            for (int guard = 0; guard < 1000 && s.game.street != Street::Complete; ++guard) {
                // A refused step means that it is the hero's turn, since the loop condition has
                // already ruled out a finished hand.
                if (!bot_step(s)) {
                    const auto legal = legal_actions(s.game);
                    ASSERT_TRUE(legal);
                    ASSERT_FALSE(coach_hero_action(s, random_action(*legal, hero_rng)));
                }
                const GameView v = build_game_view(s);
                ASSERT_EQ(v.hero_to_act, s.game.to_act == c.hero);
            }
            ASSERT_EQ(s.game.street, Street::Complete);
            ASSERT_TRUE(s.hand_recorded);
            // The net is taken before the next hand starts, while the last record is still that of
            // the hand just completed.
            booked_net += s.hand_records.back().net[c.hero];
            booked += 1;
            next_session_hand(s);
            (void)build_game_view(s);
        }
        const SessionStats& st = s.stats;
        // Each decision must land in exactly one of the three verdicts.
        EXPECT_EQ(st.optimal + st.in_range + st.mistakes, st.decisions);
        EXPECT_GT(st.decisions, static_cast<std::uint64_t>(c.hands) / 2);
        EXPECT_EQ(st.hands_played, booked);
        // No case plays more than 300 hands, fewer than the 500 records at which the list stays in
        // the flop all-in spot below, so every hand should still be listed.
        EXPECT_EQ(st.hands_played, s.hand_records.size());
        EXPECT_EQ(st.net_result_chips, booked_net);
        const std::int64_t listed = std::accumulate(
            s.hand_records.begin(), s.hand_records.end(), std::int64_t{0},
            [&](std::int64_t sum, const HandRecord& r) { return sum + r.net[c.hero]; });
        EXPECT_EQ(listed, st.net_result_chips);
        EXPECT_LE(st.recent.size(), 60u);
    }
}

// The chips a suggested bet or raise leaves behind once called, as a share of that pot.
double stub_share(const GameView& v, Action a) {
    const SeatView& hero = v.seats.at(v.hero_seat);
    // The pot once one opponent has called: the chips already in, what the hero adds and what the
    // caller adds. With 1000 in the pot, no bet yet and a bet to 500, that is 2000; a maximum of
    // 800 leaves 300 behind, a share of 0.15. The minimum keeps either difference from falling
    // below zero.
    const double called = static_cast<double>(v.total_pot) +
                          static_cast<double>(a.to - std::min(a.to, hero.committed_street)) +
                          static_cast<double>(a.to - std::min(a.to, v.current_bet));
    return static_cast<double>(v.legal->max_raise_to - a.to) / called;
}

// Follows the view's own suggestion at each decision and checks that the coach, judging the same
// spot, does not count it as a mistake.
TEST(CashPlayGto, TheSuggestionNeverLeavesAStubNorEarnsAMistake) {
    // The hero presses "Play GTO" at every decision: deep, short, raked and straddled tables.
    const SoakCase cases[] = {
        {testutil::cash_table(2, 1500), 1, Difficulty::Easy, 11, 250},
        {testutil::cash_table(6, 1200), 0, Difficulty::Medium, 12, 250},
        {raked_table(), 3, Difficulty::Hard, 13, 250},
        {straddled_table(), 8, Difficulty::Hard, 14, 150},
    };
    for (const SoakCase& c : cases) {
        SCOPED_TRACE(c.seed);
        Session s = new_session(c.config, c.hero, c.difficulty, Rng::from_u64(c.seed));
        std::uint64_t suggested_raises = 0, allins = 0;
        for (int hand = 0; hand < c.hands; ++hand) {
            for (int guard = 0; guard < 1000 && s.game.street != Street::Complete; ++guard) {
                if (bot_step(s)) continue;
                const GameView v = build_game_view(s);
                // Both values are dereferenced below, so the test has to stop here if either is
                // missing.
                ASSERT_TRUE(v.legal && v.recommended_action) << "hand " << s.hand_number;
                const Action a = *v.recommended_action;
                if (a.kind == ActionKind::Bet || a.kind == ActionKind::Raise) {
                    suggested_raises += 1;
                    allins += a.to == v.legal->max_raise_to ? 1 : 0;
                    // An all-in leaves nothing behind, so only smaller sizes are measured. The
                    // share must be strictly above 0.15.
                    if (a.to != v.legal->max_raise_to) {
                        EXPECT_GT(stub_share(v, a), 0.15)
                            << "hand " << s.hand_number << " to " << a.to << " of "
                            << v.legal->max_raise_to;
                    }
                }
                // Read before the action, so that the comparison afterwards concerns this decision
                // alone.
                const std::uint64_t mistakes = s.stats.mistakes;
                ASSERT_FALSE(coach_hero_action(s, a));
                EXPECT_EQ(s.stats.mistakes, mistakes)
                    << "hand " << s.hand_number << " " << action_label(a) << ": "
                    << s.stats.recent.back().note;
                // The expectations above do not stop the test by themselves; leaving at the first
                // failure avoids a flood of messages from later hands.
                if (HasFailure()) return;
            }
            ASSERT_EQ(s.game.street, Street::Complete);
            next_session_hand(s);
        }
        EXPECT_GT(s.stats.decisions, static_cast<std::uint64_t>(c.hands) / 2);
        // Without at least one suggested bet or raise the stub check would have passed without
        // testing anything.
        EXPECT_GT(suggested_raises, 0u);
        std::cout << "seed " << c.seed << ": " << s.stats.decisions << " decisions, "
                  << suggested_raises << " bets or raises, " << allins << " all-in\n";
    }
}

TEST(CashSpots, NineSeatTurnSpotIsAsDescribed) {
    const Session s = testutil::nine_seat_turn_spot(true);
    const Game& g = s.game;
    EXPECT_EQ(g.button, 0u);
    EXPECT_EQ(g.to_act, 0u);
    EXPECT_EQ(g.street, Street::Turn);
    ASSERT_EQ(g.board.size(), 4u);
    std::set<Suit> suits;
    for (const Card& c : g.board) suits.insert(c.suit);
    EXPECT_EQ(suits.size(), 2u);
    EXPECT_EQ(live_opponent_seats(g.seats, 0).size(), 8u);
    for (std::size_t seat = 1; seat < 9; ++seat) {
        bool flop = false, turn = false;
        // The conditional picks which of the two flags is set, so each opponent needs a bet sample
        // from both the flop and the turn.
        for (const BetSample& b : g.bet_samples)
            if (b.seat == seat) (b.street == Street::Flop ? flop : turn) = true;
        EXPECT_TRUE(flop && turn) << seat;
    }
    EXPECT_EQ(g.aggressor, 3u);
    EXPECT_EQ(s.stats.recent.size(), 60u);
    EXPECT_TRUE(build_game_view(s).defence);

    // The other variant has seat 8 to act, the last seat before the hero on the button.
    const Session before = testutil::nine_seat_turn_spot(false);
    EXPECT_EQ(before.game.to_act, 8u);
}

TEST(CashSpots, FlopAllInBooksItsSampleWithTheNextHand) {
    Session s = testutil::flop_allin_showdown_spot();
    EXPECT_EQ(s.hand_records.size(), 500u);
    // The hand is not booked yet, so the next call has to record it and use up the snapshot.
    EXPECT_FALSE(s.hand_recorded);
    ASSERT_TRUE(s.allin_snapshot);
    EXPECT_EQ(s.allin_snapshot->villain_holes.size(), 3u);
    EXPECT_EQ(s.allin_snapshot->board.size(), 3u);
    EXPECT_EQ(s.allin_snapshot->at_stake, 40000u);
    next_session_hand(s);
    EXPECT_EQ(s.allin.count, 1u);
    // The list was already at 500, so the new record at the back must not make it longer.
    EXPECT_EQ(s.hand_records.size(), 500u);
    EXPECT_EQ(s.hand_records.back().hand_number, 1u);
    EXPECT_EQ(s.hand_number, 2u);
}

} // namespace
} // namespace poker
