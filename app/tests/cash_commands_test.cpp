// The cash-session commands through the dispatcher.
#include <string>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/cash/records.hpp"

namespace {

using harness::Harness;

// Builds the JSON by joining strings. The text in extra lands inside config right after
// starting_stack, so it must bring its own leading comma, as in ,"rake_cap":5. Nothing is checked
// here, which lets the tests send seat counts, hero seats and stacks that are out of range.
std::string start_args(std::size_t seats, std::size_t hero, std::string_view extra = "",
                       poker::Chips stack = 200) {
    return "{\"config\":{\"num_seats\":" + std::to_string(seats) +
           ",\"small_blind\":1,\"big_blind\":2,\"ante\":0,\"starting_stack\":" +
           std::to_string(stack) + std::string(extra) + "},\"heroSeat\":" + std::to_string(hero) +
           ",\"difficulty\":\"Medium\"}";
}

// std::get throws when the member holds another type, so a changed view format fails the test
// instead of reading as false.
bool hero_to_act(const records::Value& view) {
    return std::get<bool>(harness::at(view, "hero_to_act").data);
}
bool complete(const records::Value& view) {
    return std::get<bool>(harness::at(view, "hand_complete").data);
}

// Steps the bots until the hero is to act or the hand is over; the last view.
records::Value step_to_hero(Harness& h, records::Value view) {
    // The cap of 200 steps ends the loop even if neither condition is ever met. Callers therefore
    // have to check which one holds in the view they get back.
    for (int i = 0; i < 200 && !hero_to_act(view) && !complete(view); ++i)
        view = harness::at(h.ok("step_bot"), "view");
    return view;
}

// What a refused command must leave alone, compared member by member. History and recent decisions
// count by length only, so a change that keeps the length goes unnoticed.
struct Snapshot {
    std::size_t history = 0;
    std::uint64_t decisions = 0;
    std::size_t recent = 0;
    std::vector<poker::Chips> stacks;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
// Needs a started session. The values are copied out while the guard is held, so the result stays
// fixed when later commands change the game.
Snapshot snapshot(Harness& h) {
    auto guard = h.state.session_slot.lock();
    const auto& s = guard->value();
    Snapshot out{s.game.history.size(), s.stats.decisions, s.stats.recent.size(), {}};
    for (const auto& seat : s.game.seats) out.stacks.push_back(seat.stack);
    return out;
}

TEST(CashCommands, StartAnswersTheFirstHandAndLeavesTheEpoch) {
    Harness h;
    const auto view = h.ok("start_session", start_args(9, 0));
    EXPECT_EQ(harness::u64(view, "hand_number"), 1u);
    EXPECT_EQ(harness::u64(view, "hero_seat"), 0u);
    EXPECT_EQ(harness::length(harness::at(view, "seats")), 9u);
    EXPECT_EQ(h.epoch(), 0u);
    // Asking for the view again gives the same value, so reading it does not move the hand on.
    EXPECT_EQ(h.ok("get_view").data, view.data);
}

TEST(CashCommands, RefusedActionsChangeNothing) {
    // The bots may end a hand early or leave no raise open, so up to 20 fresh sessions are tried.
    // The first suitable one runs all the checks and returns; only if none is found does the test
    // fail.
    for (int round = 0; round < 20; ++round) {
        Harness h;
        auto view = step_to_hero(h, h.ok("start_session", start_args(6, 0)));
        if (!hero_to_act(view)) continue;
        const auto& legal = harness::at(view, "legal");
        ASSERT_FALSE(legal.is_null());
        if (!std::get<bool>(harness::at(legal, "can_raise").data)) continue;
        // A raise below the minimum: said with the minimum, nothing graded or changed.
        const Snapshot before = snapshot(h);
        const auto min_to = harness::u64(legal, "min_raise_to");
        // With no bet yet the action is a Bet, otherwise a Raise, and the expected wording
        // follows. If the minimum were 4, a raise to 3 would answer "a raise to 3 is too small:
        // the smallest raise is to 4".
        const auto kind = harness::u64(view, "current_bet") == 0 ? "Bet" : "Raise";
        const auto small =
            h.call("hero_action", "{\"action\":{\"kind\":\"" + std::string(kind) +
                                      "\",\"to\":" + std::to_string(min_to - 1) + "}}");
        EXPECT_FALSE(small.ok);
        const bool bet = std::string_view(kind) == "Bet";
        EXPECT_EQ(small.text, (bet ? "a bet of " : "a raise to ") + std::to_string(min_to - 1) +
                                  " is too small: the smallest " +
                                  (bet ? "bet is " : "raise is to ") + std::to_string(min_to));
        EXPECT_EQ(snapshot(h), before);
        EXPECT_EQ(h.ok("get_view").data, view.data);
        // Fold: afterwards the hero is never to act in this hand.
        view = h.ok("hero_action", R"({"action":{"kind":"Fold"}})");
        EXPECT_EQ(snapshot(h).decisions, before.decisions + 1);
        const Snapshot after_fold = snapshot(h);
        const auto refused = h.call("hero_action", R"({"action":{"kind":"Check"}})");
        // Only the start of the text is compared, because what follows the colon depends on how
        // far the hand has got.
        EXPECT_EQ(refused.text.rfind("it is not your turn: ", 0), 0u) << refused.text;
        EXPECT_EQ(snapshot(h), after_fold);
        // The hero has folded, so this should stop only at the end of the hand.
        view = step_to_hero(h, view);
        ASSERT_TRUE(complete(view));
        EXPECT_EQ(h.call("hero_action", R"({"action":{"kind":"Fold"}})").text,
                  "it is not your turn: the hand is over");
        // Stepping a finished hand is still an ok answer, with acted false.
        const auto step = h.ok("step_bot");
        EXPECT_FALSE(std::get<bool>(harness::at(step, "acted").data));
        return;
    }
    FAIL() << "the hero was never to act with a raise open";
}

TEST(CashCommands, StepBotWithTheHeroToActDoesNothing) {
    Harness h;
    auto view = step_to_hero(h, h.ok("start_session", start_args(6, 0)));
    if (!hero_to_act(view)) GTEST_SKIP() << "hand ended before the hero acted";
    const Snapshot before = snapshot(h);
    const auto step = h.ok("step_bot");
    EXPECT_FALSE(std::get<bool>(harness::at(step, "acted").data));
    EXPECT_EQ(harness::at(step, "view").data, view.data);
    EXPECT_EQ(snapshot(h), before);
}

TEST(CashCommands, NextHandMovesTheEpochFirstAndDealsInMidHand) {
    Harness h;
    EXPECT_EQ(h.call("next_hand").text, "no active session");
    // The epoch moves even though the command was refused for want of a session.
    EXPECT_EQ(h.epoch(), 1u);
    h.ok("start_session", start_args(6, 0));
    EXPECT_EQ(h.epoch(), 1u);
    // The refused call already took the epoch to 1, and the first hand is number 1, so both equal
    // n after each deal. The button is at seat 1 for hand 2 and seat 4 for hand 5.
    for (std::uint64_t n = 2; n <= 5; ++n) {
        const auto view = h.ok("next_hand");
        EXPECT_EQ(harness::u64(view, "hand_number"), n);
        EXPECT_EQ(harness::u64(view, "button"), (n - 1) % 6);
        EXPECT_EQ(h.epoch(), n);
    }
    // Hands dropped in mid-hand are not recorded.
    EXPECT_EQ(h.call("hand_history").text, "[]");
}

TEST(CashCommands, RefusedStartsAnswerTextsAndKeepTheLiveSession) {
    struct Case {
        std::string args;
        std::string text;
    };
    const Case cases[] = {
        {start_args(1, 0), "table supports 2–10 seats (got 1)"},
        {start_args(11, 0), "table supports 2–10 seats (got 11)"},
        {start_args(6, 6), "hero seat out of range"},
        {start_args(6, 0, "", 0), "starting stack must be at least 1"},
        {start_args(6, 0, "", 2147483648), "chip amounts above 2147483647 are not supported"},
        {start_args(6, 0, ",\"rake_cap\":18446744073709551615"),
         "chip amounts above 2147483647 are not supported"},
        // the service's own check comes first
        {start_args(11, 0, "", 18446744073709551615u), "table supports 2–10 seats (got 11)"},
    };
    Harness h;
    h.ok("start_session", start_args(6, 0));
    // Moves the live session to hand 2, so a session wrongly started anew would show in the view
    // as hand 1.
    h.ok("next_hand");
    const Snapshot live = snapshot(h);
    const auto view = h.ok("get_view");
    for (const auto& c : cases) {
        const auto reply = h.call("start_session", c.args);
        EXPECT_FALSE(reply.ok) << c.args;
        EXPECT_EQ(reply.text, c.text) << c.args;
        EXPECT_EQ(snapshot(h), live);
        EXPECT_EQ(h.ok("get_view").data, view.data);
    }
    // The largest supported stack is accepted, one chip below the refused 2147483648.
    EXPECT_TRUE(h.call("start_session", start_args(6, 0, "", 2147483647)).ok);
}

} // namespace
