/*
 * Runs the drill commands through a Harness, a new one per test, and checks both the reply and the
 * drill left in state.drill_slot. That drill carries its format, seats and at most one pending
 * question from one command to the next. drill_next sets all three, drill_answer grades and clears
 * the question, and drill_reset drops it along with the counts. No test relies on a particular
 * hand being dealt.
 */
#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace {

using harness::Harness;

TEST(DrillCommands, StatsFirstCreatesTheDrillAndAnswersZeros) {
    Harness h;
    const auto stats = h.ok("drill_stats");
    for (const char* key : {"total", "optimal", "in_range", "mistakes", "streak", "best_streak"})
        EXPECT_EQ(harness::u64(stats, key), 0u) << key;
    EXPECT_EQ(harness::f64(stats, "accuracy_pct"), 0.0);
    EXPECT_EQ(harness::f64(stats, "optimal_pct"), 0.0);
    EXPECT_EQ(harness::length(harness::at(stats, "per_situation")), 0u);
    EXPECT_TRUE(h.state.drill_slot.lock()->has_value());
    EXPECT_EQ(h.epoch(), 0u);
}

TEST(DrillCommands, SeatSettingIsClampedAndNullMeansMixed) {
    struct Case {
        const char* args;
        std::optional<std::uint64_t> stored;
    };
    // 0 and 1 rise to 2, 12 drops to 10 and 6 passes unchanged. One Harness serves all the cases,
    // so the null that follows 6 must clear the stored 6, not keep it.
    const Case cases[] = {
        {R"({"seats":0})", 2}, {R"({"seats":1})", 2},     {R"({"seats":12})", 10},
        {R"({"seats":6})", 6}, {R"({"seats":null})", {}}, {"{}", {}},
    };
    Harness h;
    for (const auto& c : cases) {
        const auto question = h.ok("drill_next", c.args);
        EXPECT_EQ(h.state.drill_slot.lock()->value().seats, c.stored) << c.args;
        if (c.stored) {
            EXPECT_EQ(harness::u64(question, "num_seats"), *c.stored) << c.args;
        }
    }
}

TEST(DrillCommands, NullFormatAfterTourneySwitchesBackToCash) {
    Harness h;
    h.ok("drill_next", R"({"format":"Tourney","seats":9})");
    EXPECT_EQ(h.state.drill_slot.lock()->value().format, poker::DrillFormat::Tourney);
    // A null format selects Cash; it does not mean "keep the last one".
    h.ok("drill_next", R"({"bias":null,"format":null,"seats":9})");
    EXPECT_EQ(h.state.drill_slot.lock()->value().format, poker::DrillFormat::Cash);
}

TEST(DrillCommands, SecondQuestionReplacesThePendingOne) {
    Harness h;
    const auto first = h.ok("drill_next", R"({"seats":6})");
    auto second = h.ok("drill_next", R"({"seats":6})");
    // Two draws can give the same hand, and then the advice could not show which question was
    // graded, so ask again up to 50 times.
    for (int i = 0; i < 50 && harness::text(second, "hand") == harness::text(first, "hand"); ++i)
        second = h.ok("drill_next", R"({"seats":6})");
    ASSERT_NE(harness::text(second, "hand"), harness::text(first, "hand"));
    const auto result = h.ok("drill_answer", R"({"category":"fold","bias":null})");
    // Graded against the second question: its hand.
    EXPECT_EQ(harness::text(harness::at(result, "advice"), "hand"), harness::text(second, "hand"));
    EXPECT_FALSE(h.state.drill_slot.lock()->value().pending.has_value());
    EXPECT_EQ(harness::u64(harness::at(result, "stats"), "total"), 1u);
}

TEST(DrillCommands, AnswerWithNothingPendingGradesAFreshQuestion) {
    Harness h;
    // A category that matches no answer is a mistake whatever hand is drawn, so the verdict is
    // certain though the question is not known here.
    const auto result = h.ok("drill_answer", R"({"category":"no such answer"})");
    EXPECT_EQ(harness::text(result, "verdict"), "Mistake");
    EXPECT_EQ(harness::u64(harness::at(result, "stats"), "total"), 1u);
    EXPECT_EQ(harness::u64(harness::at(result, "stats"), "mistakes"), 1u);
    const auto& drill = h.state.drill_slot.lock()->value();
    EXPECT_EQ(drill.format, poker::DrillFormat::Cash);
    EXPECT_FALSE(drill.seats.has_value());
}

TEST(DrillCommands, ResetAnswersZerosAndKeepsFormatAndSeats) {
    Harness h;
    h.ok("drill_next", R"({"format":"Tourney","seats":4})");
    for (int i = 0; i < 5; ++i) h.ok("drill_answer", R"({"category":"fold"})");
    EXPECT_EQ(harness::u64(h.ok("drill_stats"), "total"), 5u);
    // Leaves a question pending, so that the reset has one to drop.
    h.ok("drill_next", R"({"format":"Tourney","seats":4})");
    const auto reset = h.ok("drill_reset");
    EXPECT_EQ(harness::u64(reset, "total"), 0u);
    EXPECT_EQ(harness::u64(reset, "best_streak"), 0u);
    EXPECT_EQ(harness::length(harness::at(reset, "per_situation")), 0u);
    {
        auto guard = h.state.drill_slot.lock();
        EXPECT_FALSE(guard->value().pending.has_value());
    }
    // With nothing pending, the answer grades a fresh question and the total restarts at 1.
    const auto after = h.ok("drill_answer", R"({"category":"fold"})");
    EXPECT_EQ(harness::u64(harness::at(after, "stats"), "total"), 1u);
    const auto& drill = h.state.drill_slot.lock()->value();
    EXPECT_EQ(drill.format, poker::DrillFormat::Tourney);
    EXPECT_EQ(drill.seats, std::optional<std::uint64_t>(4));
}

} // namespace
