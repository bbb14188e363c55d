// The tournament commands through the dispatcher.
#include <string>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/tournament/tourney.hpp"

namespace {

using harness::Harness;

// The numbers come in as text and are spliced in unquoted, so a case can send a value too large
// for an int, such as 18446744073709551615, and have the command's own decoding meet it.
std::string start_args(std::string_view field = "18", std::string_view stack = "15000",
                       std::string_view seats = "9") {
    return "{\"config\":{\"field_size\":" + std::string(field) +
           ",\"starting_stack\":" + std::string(stack) +
           ",\"seats_per_table\":" + std::string(seats) +
           ",\"minutes_per_level\":8},\"difficulty\":\"Medium\"}";
}

// Throws when the member holds another type than bool, so a reply of the wrong shape fails the
// test instead of reading as false.
bool flag(const records::Value& v, std::string_view key) {
    return std::get<bool>(harness::at(v, key).data);
}

TEST(TournamentCommands, StartAnswersTheFirstHandAndTheEpochStays) {
    Harness h;
    const auto view = h.ok("start_tournament", start_args());
    EXPECT_EQ(h.ok("tournament_view").data, view.data);
    EXPECT_EQ(h.epoch(), 0u);
    EXPECT_TRUE(h.state.tournament_slot.lock()->has_value());
}

TEST(TournamentCommands, RefusedSetUpsAnswerTextsAndKeepTheLiveTournament) {
    Harness h;
    h.ok("start_tournament", start_args());
    const auto view = h.ok("tournament_view");
    // Each case spoils one argument of a set-up that starts: the field (0, 1), the stack (0), the
    // seats (1, 11, 30), then two stacks too large, the last just one above the limit of
    // 2147483647.
    for (const auto& args :
         {start_args("0"), start_args("1"), start_args("18", "0"), start_args("18", "15000", "1"),
          start_args("18", "15000", "11"), start_args("18", "15000", "30"),
          start_args("18", "18446744073709551615"), start_args("18", "2147483648")}) {
        const auto reply = h.call("start_tournament", args);
        EXPECT_FALSE(reply.ok) << args;
        EXPECT_FALSE(reply.text.empty());
        EXPECT_EQ(reply.text.find("internal error"), std::string::npos) << reply.text;
        // Compared after each refusal, not once at the end, so a set-up that disturbs the running
        // tournament is named by its arguments.
        EXPECT_EQ(h.ok("tournament_view").data, view.data) << args;
    }
    EXPECT_EQ(h.call("start_tournament", start_args("18", "2147483648")).text,
              "chip amounts above 2147483647 are not supported");
}

TEST(TournamentCommands, HeroActsOnlyInTurnAndNextHandWaitsForTheHand) {
    Harness h;
    h.ok("start_tournament", start_args());
    {
        // The inner block drops the guard before the commands below run, since they work on the
        // same slot.
        auto guard = h.state.tournament_slot.lock();
        auto& t = guard->value();
        // Bots step until the hero is to act.
        for (int i = 0; i < 50 && t.game.to_act && *t.game.to_act != 0; ++i)
            poker::tourney_step_bot(t);
    }
    const auto view = h.ok("tournament_view");
    // In mid-hand, next_hand deals nothing but still moves the epoch.
    EXPECT_EQ(h.ok("tournament_next_hand").data, view.data);
    // The equal views alone can't show that the command did anything; the epoch's step from 0 to 1
    // does.
    EXPECT_EQ(h.epoch(), 1u);
    const auto folded = h.call("tournament_action", R"({"action":{"kind":"Fold"}})");
    ASSERT_TRUE(folded.ok) << folded.text;
    // The hero has folded: never his turn again in this hand.
    EXPECT_EQ(h.call("tournament_action", R"({"action":{"kind":"Fold"}})")
                  .text.rfind("it is not your turn: ", 0),
              0u);
    // Reads on seat 0 and beyond the table are wrong guesses.
    for (const char* args : {R"({"seat":0,"guess":"Nit"})", R"({"seat":99,"guess":"Reg"})"}) {
        // These count as answered guesses, not refusals: seat 0 is the hero's own and 99 lies past
        // the nine seats, yet both get the JSON of a miss.
        EXPECT_EQ(h.call("tournament_submit_read", args).text,
                  R"({"correct":false,"exploit":null})");
    }
    EXPECT_EQ(h.call("tournament_submit_read_coarse", R"({"seat":0,"guess":"Tight"})").text,
              R"({"correct":false,"exploit":null})");
}

TEST(TournamentCommands, OnceTheTournamentIsOverNothingMoves) {
    Harness h;
    h.ok("start_tournament", start_args("18"));
    {
        auto guard = h.state.tournament_slot.lock();
        auto& t = guard->value();
        // The bound turns a tournament that stops making progress into a failure of the assertion
        // below instead of an endless loop.
        for (int i = 0; i < 100000 && !t.over && !t.finish_place; ++i) {
            if (!t.game.to_act) {
                poker::tourney_next_hand(t);
            } else if (*t.game.to_act != 0) {
                poker::tourney_step_bot(t);
            } else {
                // The hero shoves every hand, so the tournament ends soon.
                const auto legal = poker::legal_actions(t.game);
                // The target for both a raise and a bet. The list below is tried in order until
                // one action is accepted, which an empty result signals; fold comes last.
                const poker::Chips all_in = legal ? legal->max_raise_to : 0;
                for (const poker::Action a :
                     {poker::Action{poker::ActionKind::Raise, all_in},
                      poker::Action{poker::ActionKind::Bet, all_in}, poker::Action::call(),
                      poker::Action::check(), poker::Action::fold()}) {
                    if (!poker::tourney_hero_action(t, a)) break;
                }
            }
        }
        ASSERT_TRUE(t.finish_place.has_value());
    }
    const auto view = h.ok("tournament_view");
    // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
    // and leaves the rest of the text free.
    EXPECT_EQ(h.call("tournament_action", R"({"action":{"kind":"Call"}})")
                  .text.rfind("it is not your turn: ", 0),
              0u);
    // Unlike the hero's action, a bot step after the end is not refused: it answers normally and
    // reports that nobody acted.
    EXPECT_FALSE(flag(h.ok("tournament_step_bot"), "acted"));
    EXPECT_EQ(h.ok("tournament_next_hand").data, view.data);
    EXPECT_EQ(h.ok("tournament_view").data, view.data);
}

} // namespace
