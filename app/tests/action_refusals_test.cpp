// Every refusal a play command can answer, as the sentence the caller reads, through the
// dispatcher: lab hands played to the spot seat by seat, then the refused action.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/tournament/tourney.hpp"

namespace {

using harness::Harness;

struct Step {
    std::size_t seat;
    const char* kind;
    poker::Chips to = 0;

    std::string args() const {
        return "{\"seat\":" + std::to_string(seat) + ",\"action\":" + action() + "}";
    }
    std::string action() const {
        const std::string k = kind;
        if (k != "Bet" && k != "Raise") return "{\"kind\":\"" + k + "\"}";
        return "{\"kind\":\"" + k + "\",\"to\":" + std::to_string(to) + "}";
    }
};

// Blinds 1/2, no ante; the hero in seat 0 (the page's "Seat 1").
std::string lab_args(std::size_t button, const std::vector<poker::Chips>& stacks) {
    std::string list, holes;
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        if (i > 0) {
            list += ',';
            holes += ',';
        }
        list += std::to_string(stacks[i]);
        holes += "null";
    }
    return "{\"config\":{\"num_seats\":" + std::to_string(stacks.size()) +
           ",\"small_blind\":1,\"big_blind\":2,\"ante\":0,\"starting_stack\":100},\"heroSeat\":0,"
           "\"button\":" +
           std::to_string(button) + ",\"stacks\":[" + list + "],\"deal\":{\"holes\":[" + holes +
           "],\"board\":[]}}";
}

// Three-handed with the button first to act preflop: seat 1 the small blind, seat 2 the big.
const std::vector<poker::Chips> kDeep = {100, 100, 100};
const std::vector<Step> kLimpedToTheFlop = {
    {0, "Call"}, {1, "Call"}, {2, "Check"}, {1, "Check"}, {2, "Check"}};
const std::vector<Step> kShortFacingTheBet = {
    {0, "Call"}, {1, "Call"}, {2, "Check"}, {1, "Bet", 100}, {2, "Call"}};

struct Case {
    const char* what;
    std::size_t button;
    std::vector<poker::Chips> stacks;
    std::vector<Step> before;
    Step refused;
    std::string text;
};

void play(Harness& h, const Case& c) {
    h.ok("start_lab", lab_args(c.button, c.stacks));
    for (const Step& step : c.before) {
        const auto reply = h.call("lab_action", step.args());
        ASSERT_TRUE(reply.ok) << c.what << ": " << step.args() << ": " << reply.text;
    }
}

TEST(ActionRefusals, EveryRefusalIsASentenceWithTheSpotsFigures) {
    // clang-format off
    const std::vector<Case> cases = {
        {"check facing the big blind", 0, kDeep, {}, {0, "Check"},
         "you cannot check facing a bet: 2 to call"},
        {"a villain's check facing the rest of the big blind", 0, kDeep, {{0, "Call"}},
         {1, "Check"}, "Seat 2 cannot check facing a bet: 1 to call"},
        {"call with nothing to call", 0, kDeep, {{0, "Call"}, {1, "Call"}}, {2, "Call"},
         "there is no bet to call: check instead"},
        {"raise below the minimum", 0, kDeep, {}, {0, "Raise", 3},
         "a raise to 3 is too small: the smallest raise is to 4"},
        {"raise to the current bet", 0, kDeep, {}, {0, "Raise", 2},
         "a raise to 2 does not go above the current bet of 2: the smallest raise is to 4"},
        {"raise beyond the stack", 0, kDeep, {}, {0, "Raise", 101},
         "a raise to 101 is more than your chips: all in is a raise to 100"},
        {"a villain's raise beyond its stack", 0, {100, 40, 100}, {{0, "Call"}},
         {1, "Raise", 60}, "a raise to 60 is more than Seat 2's chips: all in is a raise to 40"},
        {"bet below the big blind", 0, kDeep, kLimpedToTheFlop, {0, "Bet", 1},
         "a bet of 1 is too small: the smallest bet is 2"},
        {"bet of nothing", 0, kDeep, kLimpedToTheFlop, {0, "Bet", 0},
         "a bet of 0 is no bet: the smallest bet is 2"},
        {"a raise sent with nothing bet is a bet", 0, kDeep, kLimpedToTheFlop, {0, "Raise", 99},
         "a bet of 99 is more than your chips: all in is a bet of 98"},
        // Heads-up, the hero in the big blind: 9 chips in all, after a raise to 6 the next full
        // raise would be to 10.
        {"short of a full raise, only all in is left", 1, {9, 100}, {{1, "Raise", 6}},
         {0, "Raise", 8}, "a raise to 8 is too small: the only raise left is all in, to 9"},
        // The small blind's all-in to 15 over a raise to 10 is short of the full 8.
        {"raise after a short all-in", 0, {100, 15, 100},
         {{0, "Raise", 10}, {1, "Raise", 15}, {2, "Call"}}, {0, "Raise", 40},
         "the betting is not reopened: the all-in after your last action was less than a full "
         "raise, so call or fold"},
        {"raise over a lone all-in", 0, {100, 20}, {{0, "Call"}, {1, "Raise", 20}},
         {0, "Raise", 60},
         "nobody can answer a raise: every other player in the hand is all in, so call or fold"},
        // Short of the call, nothing the seat sends is a raise: all in is a call of the rest.
        // Limped to the flop, seat 1 bets 100 and seat 2 calls; the hero keeps 28 of 30.
        {"a raise to the stack, short of the call", 0, {30, 200, 200}, kShortFacingTheBet,
         {0, "Raise", 28},
         "no raise is possible: your 28 chips do not cover the 100 to call, so all in is a call "
         "of 28"},
        {"a raise above the bet, short of the call", 0, {30, 200, 200}, kShortFacingTheBet,
         {0, "Raise", 200},
         "no raise is possible: your 28 chips do not cover the 100 to call, so all in is a call "
         "of 28"},
        {"a bet sent facing the bet, short of the call", 0, {30, 200, 200}, kShortFacingTheBet,
         {0, "Bet", 50},
         "no raise is possible: your 28 chips do not cover the 100 to call, so all in is a call "
         "of 28"},
        {"the stack just covers the call", 0, {102, 200, 200}, kShortFacingTheBet,
         {0, "Raise", 150},
         "no raise is possible: your 100 chips only cover the 100 to call, so all in is a call "
         "of 100"},
        {"one chip left", 0, {3, 200, 200}, kShortFacingTheBet, {0, "Raise", 101},
         "no raise is possible: your 1 chip does not cover the 100 to call, so all in is a call "
         "of 1"},
        // Seat 3 limps with 30 and keeps 28; seat 2 bets 100 into it.
        {"a villain short of the call", 0, {200, 200, 30},
         {{0, "Call"}, {1, "Call"}, {2, "Check"}, {1, "Bet", 100}}, {2, "Raise", 300},
         "no raise is possible: Seat 3's 28 chips do not cover the 100 to call, so all in is a "
         "call of 28"},
        // Heads-up preflop, the hero in the big blind with 28: 2 in, 26 behind, 38 to call.
        {"short of the call before the flop", 1, {28, 200}, {{1, "Raise", 40}}, {0, "Raise", 28},
         "no raise is possible: your 26 chips do not cover the 38 to call, so all in is a call "
         "of 26"},
        {"a villain's seat out of turn", 0, kDeep, {}, {1, "Fold"},
         "it is not Seat 2's turn: you are to act"},
        {"the hero's seat out of turn", 0, kDeep, {{0, "Call"}}, {0, "Fold"},
         "it is not your turn: Seat 2 is to act"},
        {"a seat beyond the table", 0, kDeep, {{0, "Call"}}, {7, "Fold"},
         "it is not Seat 8's turn: Seat 2 is to act"},
        {"a villain after the hand", 0, kDeep, {{0, "Fold"}, {1, "Fold"}}, {2, "Check"},
         "it is not Seat 3's turn: the hand is over"},
        {"the hero after the hand", 0, kDeep, {{0, "Fold"}, {1, "Fold"}}, {0, "Check"},
         "it is not your turn: the hand is over"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Harness h;
        play(h, c);
        const auto view = h.ok("lab_view");
        const auto reply = h.call("lab_action", c.refused.args());
        EXPECT_FALSE(reply.ok) << c.what;
        EXPECT_EQ(reply.text, c.text) << c.what;
        EXPECT_EQ(h.ok("lab_view").data, view.data) << c.what; // nothing moved
    }
}

// The sentence's way out holds: the call goes in as all in, with exactly what was left.
TEST(ActionRefusals, ShortOfTheCallTheCallIsTheAllIn) {
    Harness h;
    play(h, {"short", 0, {30, 200, 200}, kShortFacingTheBet, {0, "Call"}, ""});
    ASSERT_FALSE(h.call("lab_action", Step{0, "Raise", 200}.args()).ok);
    h.ok("lab_action", Step{0, "Call"}.args());
    auto lab = h.state.lab_slot.lock();
    const poker::Seat& hero = (**lab).game.seats.at(0);
    EXPECT_EQ(hero.stack, 0u);
    EXPECT_EQ(hero.status, poker::SeatStatus::AllIn);
    EXPECT_EQ(hero.committed_total, 30u);
}

TEST(ActionRefusals, TheCashHeroHearsTheSameSentence) {
    Harness h;
    // clang-format off
    const Case lone{"raise over a lone all-in", 0, {100, 20}, {{0, "Call"}, {1, "Raise", 20}},
                    {0, "Raise", 60}, ""};
    // clang-format on
    play(h, lone);
    { // The lab's hand becomes the live cash session: the hero's own command refuses it.
        auto lab = h.state.lab_slot.lock();
        h.state.session_slot.lock()->emplace(std::move(**lab));
        lab->reset();
    }
    const auto view = h.ok("get_view");
    const auto refused = h.call("hero_action", "{\"action\":" + lone.refused.action() + "}");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(
        refused.text,
        "nobody can answer a raise: every other player in the hand is all in, so call or fold");
    EXPECT_EQ(h.ok("get_view").data, view.data);
    h.ok("hero_action", R"({"action":{"kind":"Call"}})");
    EXPECT_EQ(h.call("hero_action", R"({"action":{"kind":"Fold"}})").text,
              "it is not your turn: the hand is over");
}

TEST(ActionRefusals, TheTournamentHeroHearsTheSameSentences) {
    Harness h;
    h.ok("start_tournament",
         R"({"config":{"field_size":18,"starting_stack":15000,)"
         R"("seats_per_table":9,"minutes_per_level":8},"difficulty":"Medium"})");
    poker::LegalActions legal;
    {
        auto guard = h.state.tournament_slot.lock();
        auto& t = guard->value();
        // Bots act until the hero is to act; a hand he is not asked in is dealt again.
        for (int i = 0; i < 2000 && t.game.to_act != std::size_t{0}; ++i) {
            if (t.game.to_act)
                poker::tourney_step_bot(t);
            else
                poker::tourney_next_hand(t);
        }
        ASSERT_EQ(t.game.to_act, std::size_t{0});
        legal = *poker::legal_actions(t.game);
        // Nobody has raised the big blind, or somebody has: either way a raise exists.
        ASSERT_TRUE(legal.can_raise);
        ASSERT_LT(legal.min_raise_to, legal.max_raise_to);
    }
    const auto view = h.ok("tournament_view");
    const auto small = h.call(
        "tournament_action",
        "{\"action\":{\"kind\":\"Raise\",\"to\":" + std::to_string(legal.max_raise_to + 1) + "}}");
    EXPECT_EQ(small.text, "a raise to " + std::to_string(legal.max_raise_to + 1) +
                              " is more than your chips: all in is a raise to " +
                              std::to_string(legal.max_raise_to));
    EXPECT_EQ(h.ok("tournament_view").data, view.data);
    h.ok("tournament_action", R"({"action":{"kind":"Fold"}})");
    const auto late = h.call("tournament_action", R"({"action":{"kind":"Fold"}})");
    EXPECT_EQ(late.text.rfind("it is not your turn: ", 0), 0u) << late.text;
}

} // namespace
