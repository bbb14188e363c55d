// The drill's replies and the preflop advice, typed from the written forms.
#include <gtest/gtest.h>

#include "records/drill_records.hpp"

namespace {

using namespace poker;

// Pins the exact JSON the drill writers give: key order, spelling, number layout and how empty
// values look. The question tests start from one shared fixture, which the second copies and
// strips of its seats, while the stats, result and advice tests build their own records. Each test
// owns the record it changes, so none depends on another having run.
DrillQuestion question() {
    DrillQuestion q;
    q.hand = "AKo";
    q.cards = {Card{Rank::Ace, Suit::Spades}, Card{Rank::King, Suit::Hearts}};
    q.position = "CO";
    q.situation = "Facing a limp";
    q.scenario = "One limper — you are in the CO with AKo.";
    q.num_seats = 6;
    q.stack_bb = 100;
    q.actions = {{"raise", "Iso-raise", "r"}, {"call", "Over-limp", "c"}, {"fold", "Fold", "f"}};
    // Four rows stand beside a num_seats of 6. The expected text carries both as given, so the
    // writer neither pads the list nor adjusts the count.
    q.seats = {{"BTN", "pending", 0.0, true},
               {"UTG", "limper", 1.0, false},
               {"SB", "pending", 0.5, false},
               {"BB", "pending", 2.0, false}};
    // A whole double keeps its point and is written 1.0, while stack_bb above is written 100. The
    // empty icm_context still gets its key, with "" as value.
    q.bubble_factor = 1.0;
    q.icm_context = "";
    return q;
}

TEST(DrillQuestionForm, WrittenText) {
    EXPECT_EQ(records::drill_question_to_json(question()),
              R"({"hand":"AKo","cards":[{"rank":"Ace","suit":"Spades"},)"
              R"({"rank":"King","suit":"Hearts"}],"position":"CO","situation":"Facing a limp",)"
              R"("scenario":"One limper — you are in the CO with AKo.","num_seats":6,)"
              R"("stack_bb":100,"actions":[{"category":"raise","label":"Iso-raise","key":"r"},)"
              R"({"category":"call","label":"Over-limp","key":"c"},)"
              R"({"category":"fold","label":"Fold","key":"f"}],)"
              R"("seats":[{"label":"BTN","role":"pending","bet_bb":0.0,"btn":true},)"
              R"({"label":"UTG","role":"limper","bet_bb":1.0,"btn":false},)"
              R"({"label":"SB","role":"pending","bet_bb":0.5,"btn":false},)"
              R"({"label":"BB","role":"pending","bet_bb":2.0,"btn":false}],)"
              R"("bubble_factor":1.0,"icm_context":""})");
}

TEST(DrillQuestionForm, NoSeatRows) {
    DrillQuestion q = question();
    q.seats.clear();
    const std::string text = records::drill_question_to_json(q);
    // The fragment runs on into the next key, so it also shows that the empty list is closed and
    // followed by a single comma.
    EXPECT_NE(text.find(R"("seats":[],"bubble_factor":1.0,)"), std::string::npos);
}

TEST(DrillStatsForm, NoAnswersYet) {
    // With nothing answered the percentages must read 0.0, not the null that write_float gives for
    // a NaN.
    EXPECT_EQ(records::drill_stats_to_json(DrillStats{}),
              R"({"total":0,"optimal":0,"in_range":0,"mistakes":0,"accuracy_pct":0.0,)"
              R"("optimal_pct":0.0,"streak":0,"best_streak":0,"per_situation":[]})");
}

TEST(DrillResultForm, AdviceIsAlwaysAnObject) {
    DrillResult r;
    r.verdict = Verdict::InRange;
    r.chosen = "call";
    r.correct = true;
    r.advice = PreflopAdvice{"AKo",
                             "CO",
                             "Facing a limp",
                             {{"Iso-raise", 0.85, true}, {"Over-limp", 0.15, false}},
                             "Iso to 4bb + 1bb per limper"};
    r.message = "In range — a mixed spot";
    // Two keys are called note, one inside the advice and one beside it. Leaving this one empty
    // and the other filled shows that they are not mixed up.
    r.note = "";
    r.stats.total = 3;
    r.stats.optimal = 1;
    r.stats.in_range = 1;
    r.stats.mistakes = 1;
    // One optimal and one in-range answer make 2 correct out of 3, so 200/3 gives
    // 66.66666666666667 and 100/3 gives 33.333333333333336, the shortest digits that read back to
    // the same double.
    r.stats.accuracy_pct = 200.0 / 3.0;
    r.stats.optimal_pct = 100.0 / 3.0;
    r.stats.streak = 2;
    r.stats.best_streak = 2;
    // The row is filled by position: situation, total, correct, optimal, then the two percentages.
    // Swapping two counts would still compile and only show in the text.
    r.stats.per_situation = {{"Facing a limp", 3, 2, 1, 200.0 / 3.0, 100.0 / 3.0}};
    EXPECT_EQ(records::drill_result_to_json(r),
              R"({"verdict":"InRange","chosen":"call","correct":true,)"
              R"("advice":{"hand":"AKo","position":"CO","situation":"Facing a limp",)"
              R"("actions":[{"label":"Iso-raise","freq":0.85,"primary":true},)"
              R"({"label":"Over-limp","freq":0.15,"primary":false}],)"
              R"("note":"Iso to 4bb + 1bb per limper"},"message":"In range — a mixed spot",)"
              R"("note":"","stats":{"total":3,"optimal":1,"in_range":1,"mistakes":1,)"
              R"("accuracy_pct":66.66666666666667,"optimal_pct":33.333333333333336,)"
              R"("streak":2,"best_streak":2,"per_situation":[{"situation":"Facing a limp",)"
              R"("total":3,"correct":2,"optimal":1,"accuracy_pct":66.66666666666667,)"
              R"("optimal_pct":33.333333333333336}]}})");
    // an advice without rows still writes its list
    r.advice.actions.clear();
    // The situation text also occurs in per_situation, but there total follows it, so this
    // fragment can match only the advice.
    EXPECT_NE(records::drill_result_to_json(r).find(R"("situation":"Facing a limp","actions":[],)"),
              std::string::npos);
}

TEST(PreflopAdviceForm, AbsentAdviceIsNull) {
    std::string out;
    records::write_optional_preflop_advice(std::nullopt, out);
    EXPECT_EQ(out, "null");
}

} // namespace
