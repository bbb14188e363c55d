// The solver, step, read and range replies: exact texts, absent values and non-finite numbers.
#include <gtest/gtest.h>

#include <limits>

#include "golden.hpp"
#include "record_fixtures.hpp"
#include "records/advice_records.hpp"
#include "records/game_view.hpp"
#include "records/replies.hpp"

namespace {

// NaN compares unequal even to itself, so the tests check the written text, where it appears as
// null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SolveReply, WrittenForms) {
    // Only the first four members are given; the rest come from defaults, which is why the pot
    // prints as 1. The quality is set nowhere in this test, so it is derived: an exploitability of
    // 0.8 on a pot of 1 gives `NotSolved`, while 0.0 further down gives `Solved`.
    const gto::SolveOutput checked{{{"Check", 1.0, 41.5}}, 0.57, 0.8, std::nullopt};
    EXPECT_EQ(records::solve_output_to_json(checked),
              R"({"actions":[{"label":"Check","freq":1.0,"ev":41.5}],"hero_equity":0.57,)"
              R"("exploitability":0.8,"facing_bet":null,"starting_pot":1,"quality":"NotSolved",)"
              R"("quality_reason":null,"opponent_reach":1.0,"decision_pot":1})");
    const gto::SolveOutput facing{
        {{"Fold", 0.25, 0.0}, {"Call", 0.5, 12.0}, {"Raise 150", 0.25, -3.5}}, kNaN, 2.0, 0.5};
    EXPECT_EQ(records::solve_output_to_json(facing),
              R"({"actions":[{"label":"Fold","freq":0.25,"ev":0.0},{"label":"Call","freq":0.5,)"
              R"("ev":12.0},{"label":"Raise 150","freq":0.25,"ev":-3.5}],"hero_equity":null,)"
              R"("exploitability":2.0,"facing_bet":0.5,"starting_pot":1,"quality":"NotSolved",)"
              R"("quality_reason":null,"opponent_reach":1.0,"decision_pot":1})");
    // A bet that is present but NaN prints as null, the same text as an absent one, so a reader of
    // the reply cannot tell the two apart.
    const gto::SolveOutput nothing{{}, 0.5, 0.0, kNaN};
    EXPECT_EQ(records::solve_output_to_json(nothing),
              R"({"actions":[],"hero_equity":0.5,"exploitability":0.0,"facing_bet":null,)"
              R"("starting_pot":1,"quality":"Solved","quality_reason":null,"opponent_reach":1.0,)"
              R"("decision_pot":1})");
    // The street solved to 0.1 % of its pot, the decision one its opponent reaches with 0.2 %
    // of his range.
    gto::SolveOutput off_path{{{"Call", 1.0, 3.0}}, 0.4, 0.1, 0.25, 100};
    off_path.opponent_reach = 0.002;
    off_path.decision_pot = 125;
    EXPECT_EQ(records::solve_output_to_json(off_path),
              R"({"actions":[{"label":"Call","freq":1.0,"ev":3.0}],"hero_equity":0.4,)"
              R"("exploitability":0.1,"facing_bet":0.25,"starting_pot":100,"quality":"NotSolved",)"
              R"("quality_reason":"OffPath","opponent_reach":0.002,"decision_pot":125})");
    // No iteration finished in the time: no rows, no exploitability, the pot still given.
    EXPECT_EQ(records::solve_output_to_json(gto::unfinished_answer(250, 0.5)),
              R"({"actions":[],"hero_equity":0.0,"exploitability":null,"facing_bet":0.5,)"
              R"("starting_pot":250,"quality":"NotSolved","quality_reason":null,)"
              R"("opponent_reach":1.0,"decision_pot":250})");
    // No answer at all is the bare word null, not an object with null fields.
    EXPECT_EQ(records::solve_output_to_json(std::nullopt), "null");
}

TEST(StepReply, ActedAndViewAsTheViewWriterWritesIt) {
    for (bool acted : {false, true}) {
        // The reply must embed the view exactly as the stand-alone writer gives it. Checking both
        // against the same golden file shows whether a failure lies in the view or in the wrapper
        // around it.
        const records::StepReply<poker::GameView> reply{acted, fixtures::full_game_view()};
        std::string view;
        records::write_game_view(reply.view, view);
        EXPECT_EQ(records::step_reply_to_json(reply),
                  std::string(acted ? R"({"acted":true,"view":)" : R"({"acted":false,"view":)") +
                      golden("game_view_full.json") + "}");
        EXPECT_EQ(view, golden("game_view_full.json"));
    }
}

// A wrong guess still writes the `exploit` key, as null. For the right guess the expected text is
// made with the advice writer, so this test covers the wrapping and not the advice format.
TEST(ReadReply, WrongAndRightGuess) {
    EXPECT_EQ(records::read_result_to_json({false, std::nullopt}),
              R"({"correct":false,"exploit":null})");
    const poker::SeatView villain = fixtures::villain_seat_view();
    std::string advice;
    records::write_exploit_advice(*villain.exploit, advice);
    EXPECT_EQ(records::read_result_to_json({true, villain.exploit}),
              R"({"correct":true,"exploit":)" + advice + "}");
}

TEST(RangeReply, PairsInOrderAndNonFiniteWeights) {
    // The seats 3, 0, 5 are out of order so that any sorting would show. Weights are written as
    // label and number pairs in an array, which keeps their order; NaN and infinity both become
    // null, and an empty range stays as `[]`.
    const std::vector<poker::RangeEntry> entries = {
        {3, false, {{"AA", 1.0}, {"AKs", 0.85}, {"77", 0.4}}},
        {0, true, {{"AKo", kNaN}, {"T9s", std::numeric_limits<double>::infinity()}}},
        {5, false, {}},
    };
    std::string out;
    records::write_range_entry_list(entries, out);
    EXPECT_EQ(out, R"([{"seat":3,"is_hero":false,"range":[["AA",1.0],["AKs",0.85],["77",0.4]]},)"
                   R"({"seat":0,"is_hero":true,"range":[["AKo",null],["T9s",null]]},)"
                   R"({"seat":5,"is_hero":false,"range":[]}])");
    std::string none;
    records::write_range_entry_list({}, none);
    EXPECT_EQ(none, "[]");
}

} // namespace
