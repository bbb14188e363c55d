/*
 * Checks the drill built on top of the generated spots: asking a question, grading the answer,
 * keeping statistics, and looking up the advice that serves as the answer key. All of it works on
 * one DrillState, which holds the generator, the pending question, the table settings and the
 * running counts. Asking stores a pending question and grading uses it up, so the normal order
 * alternates the two; grading with nothing pending draws a question first. Some tests plant their
 * own pending advice to control the key exactly, while others compare states with equal seeds.
 */
#include "poker/preflop/drill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace poker;

namespace {

using S = PreflopSituation;

// Only the rows matter to the grading cases, so the other fields are fixed fillers; the note is
// checked because it must be copied into the result.
PreflopAdvice advice_with(std::vector<PreflopActionRow> rows) {
    return PreflopAdvice{"AA", "CO", "Unopened (RFI)", std::move(rows), "The note."};
}

DrillResult answer_with(DrillState& st, const PreflopAdvice& a, std::string_view situation,
                        std::string_view category) {
    // Planting the pending question skips the random draw, so the grade depends only on the given
    // advice and category. The situation is passed separately and need not match the one inside
    // the advice.
    st.pending = PendingDrill{a, std::string(situation)};
    return grade_drill_answer(st, category, {});
}

// Compares field by field, so a field added to DrillQuestion goes unchecked until it is listed
// here too.
bool same_question(const DrillQuestion& a, const DrillQuestion& b) {
    return a.hand == b.hand && a.cards == b.cards && a.position == b.position &&
           a.situation == b.situation && a.scenario == b.scenario && a.num_seats == b.num_seats &&
           a.stack_bb == b.stack_bb && a.actions == b.actions && a.seats == b.seats &&
           a.bubble_factor == b.bubble_factor && a.icm_context == b.icm_context;
}

// Sorts the frequencies in descending order and takes the second, so the advice must yield at
// least two categories. A small result means that one action clearly dominates.
double second_largest(const PreflopAdvice& a) {
    std::vector<double> f;
    for (const auto& c : category_frequencies(a)) f.push_back(c.freq);
    std::sort(f.begin(), f.end(), std::greater<>());
    return f[1];
}

} // namespace

TEST(DrillGrading, Messages) {
    DrillState st = new_drill_state(1);
    const auto squeeze = advise_squeeze(hand_class_from_name("77"), "BTN", false, 1);
    struct Case {
        PreflopAdvice advice;
        const char* category;
        Verdict verdict;
        const char* message;
    };
    // Categories match by exact text, so "Call" fails where "call" is in range. A fold without a
    // row of its own gets whatever the rows leave over: 1 - 0.7 = 30%, but nothing when they add
    // up to 1 or to 1.02. The leftover must pass 0.001 to count, so 0.004 is in range although it
    // prints as 0%. In these cases, mistakes name the row flagged true, and show a dash when no
    // row is flagged.
    const std::vector<Case> cases = {
        {advise_unopened(hand_class_from_name("AA"), "CO", 3, 2.5), "raise", Verdict::Optimal,
         "Optimal — Raise 2.5bb"},
        {advise_unopened(hand_class_from_name("AA"), "CO", 3, 2.5), "check", Verdict::Mistake,
         "GTO prefers Raise 2.5bb"},
        {advise_unopened(hand_class_from_name("AA"), "CO", 3, 2.5), "fold", Verdict::Mistake,
         "GTO prefers Raise 2.5bb"},
        {squeeze, "fold", Verdict::Optimal, "Optimal — Fold"},
        {squeeze, "raise", Verdict::InRange, "In range — 8% Squeeze 3-bet"},
        {squeeze, "call", Verdict::InRange, "In range — 5% Call"},
        {squeeze, "Call", Verdict::Mistake, "GTO prefers Fold"},
        {advice_with({{"Raise 2.5bb", 0.7, true}}), "fold", Verdict::InRange,
         "In range — 30% fold (the unlisted remainder)"},
        {advice_with({{"Raise 2.5bb", 0.7, true}, {"Call", 0.3, false}}), "fold", Verdict::Mistake,
         "GTO prefers Raise 2.5bb"},
        // A remainder just above the 0.001 threshold counts, one just below does not.
        {advice_with({{"Raise 2.5bb", 0.996, true}}), "fold", Verdict::InRange,
         "In range — 0% fold (the unlisted remainder)"},
        {advice_with({{"Raise 2.5bb", 0.9995, true}}), "fold", Verdict::Mistake,
         "GTO prefers Raise 2.5bb"},
        {advice_with({{"Raise 2.5bb", 0.72, true}, {"Call", 0.3, false}}), "fold", Verdict::Mistake,
         "GTO prefers Raise 2.5bb"},
        {advice_with({{"Call", 0.6, false}}), "raise", Verdict::Mistake, "GTO prefers —"},
        {advice_with({}), "fold", Verdict::InRange,
         "In range — 100% fold (the unlisted remainder)"},
        {advice_with({}), "jam", Verdict::Mistake, "GTO prefers —"},
    };
    for (const auto& c : cases) {
        const DrillResult r = answer_with(st, c.advice, "Unopened", c.category);
        EXPECT_EQ(r.verdict, c.verdict) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.chosen, c.category);
        // An in-range answer counts as correct as well; only a mistake does not.
        EXPECT_EQ(r.correct, c.verdict != Verdict::Mistake);
        EXPECT_EQ(r.advice, c.advice);
        EXPECT_EQ(r.note, c.advice.note);
        // Grading must clear the pending question, or the next answer would be graded against it
        // again.
        EXPECT_FALSE(st.pending.has_value());
    }
}

TEST(DrillGrading, StatisticsAndStreaks) {
    DrillState st = new_drill_state(2);
    const auto squeeze = advise_squeeze(hand_class_from_name("77"), "BTN", false, 1);
    // All six answers use the same squeeze advice with different situation texts, which shows that
    // the per-situation rows follow the pending question's text and not the advice's own.
    const struct {
        const char* situation;
        const char* category;
    } answers[] = {
        {"Squeeze spot", "fold"},   // Optimal
        {"Squeeze spot", "raise"},  // InRange
        {"Facing a raise", "call"}, // InRange
        {"Unopened", "check"},      // Mistake
        {"Facing a raise", "fold"}, // Optimal
        {"BB option", "fold"},      // Optimal
    };
    DrillResult last;
    for (const auto& a : answers) last = answer_with(st, squeeze, a.situation, a.category);

    const DrillStats& s = last.stats;
    EXPECT_EQ(s.total, 6u);
    EXPECT_EQ(s.optimal, 3u);
    EXPECT_EQ(s.in_range, 2u);
    EXPECT_EQ(s.mistakes, 1u);
    // Accuracy counts optimal and in-range answers, 3 + 2 of 6, while optimal_pct counts just the
    // 3.
    EXPECT_DOUBLE_EQ(s.accuracy_pct, 5.0 / 6.0 * 100.0);
    EXPECT_DOUBLE_EQ(s.optimal_pct, 50.0);
    // The mistake in fourth place ends a run of three, which stays as the best; the two correct
    // answers after it make the current streak 2.
    EXPECT_EQ(s.streak, 2u);
    EXPECT_EQ(s.best_streak, 3u);

    ASSERT_EQ(s.per_situation.size(), 4u);
    // Rows are expected in alphabetical order, not in the order answered, which would put the
    // squeeze first.
    const struct {
        const char* situation;
        std::uint64_t total, correct, optimal;
    } want[] = {{"BB option", 1, 1, 1},
                {"Facing a raise", 2, 2, 1},
                {"Squeeze spot", 2, 2, 1},
                {"Unopened", 1, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& row = s.per_situation[i];
        EXPECT_EQ(row.situation, want[i].situation);
        EXPECT_EQ(row.total, want[i].total);
        EXPECT_EQ(row.correct, want[i].correct);
        EXPECT_EQ(row.optimal, want[i].optimal);
        EXPECT_DOUBLE_EQ(row.accuracy_pct, 100.0 * static_cast<double>(want[i].correct) /
                                               static_cast<double>(want[i].total));
        EXPECT_DOUBLE_EQ(row.optimal_pct, 100.0 * static_cast<double>(want[i].optimal) /
                                              static_cast<double>(want[i].total));
    }

    const DrillStats view = drill_stats_view(st);
    EXPECT_EQ(view.total, s.total);
    EXPECT_EQ(view.per_situation.size(), 4u);

    st.seats = 6;
    st.format = DrillFormat::Tourney;
    // Leaves a question pending, so the reset below has something to clear. The reset must drop
    // the counts and that question but keep the table size and format.
    next_drill_question(st, {}, DrillFormat::Tourney, 6);
    drill_reset_stats(st);
    const DrillStats zero = drill_stats_view(st);
    EXPECT_EQ(zero.total + zero.optimal + zero.in_range + zero.mistakes, 0u);
    // With no answers the percentages must be 0, not the result of dividing zero by zero.
    EXPECT_EQ(zero.accuracy_pct, 0.0);
    EXPECT_EQ(zero.optimal_pct, 0.0);
    EXPECT_EQ(zero.streak, 0u);
    EXPECT_EQ(zero.best_streak, 0u);
    EXPECT_TRUE(zero.per_situation.empty());
    EXPECT_FALSE(st.pending.has_value());
    EXPECT_EQ(st.seats, 6u);
    EXPECT_EQ(st.format, DrillFormat::Tourney);
}

TEST(DrillGrading, AnswerWithoutQuestionGradesAFreshOne) {
    DrillState st = new_drill_state(3);
    next_drill_question(st, {}, DrillFormat::Tourney, 2);
    grade_drill_answer(st, "fold", {});
    ASSERT_FALSE(st.pending.has_value());

    // The second answer is graded against a question generated with the stored settings.
    DrillState twin = st;
    // The copy above was taken before this call and carries the same generator state, so asking it
    // with the same settings has to draw the very question that this grading drew for itself.
    const DrillResult r = grade_drill_answer(st, "fold", {});
    const DrillQuestion unseen = next_drill_question(twin, {}, DrillFormat::Tourney, 2);
    EXPECT_EQ(r.advice, twin.pending->advice);
    EXPECT_EQ(unseen.num_seats, 2u);
    // The self-drawn question counts in the statistics like any other.
    EXPECT_EQ(r.stats.total, 2u);
    EXPECT_FALSE(st.pending.has_value());
}

TEST(DrillQuestions, SameSeedSameSequence) {
    DrillState a = new_drill_state(99), b = new_drill_state(99), c = new_drill_state(100);
    // By the rule tested in BoostBySituationText this bucket is about 4.2 deviations off, (9 - 3)
    // / sqrt(2), enough to reach the top boost of 4, so repeatability is also checked with a bias
    // in force.
    const std::vector<FreqBucket> bias = {{"Facing a 3-bet", "raise", 12, 3.0, 9, 2.0}};
    bool differs = false;
    for (int i = 0; i < 60; ++i) {
        // Every third question is a tournament one and every fourth leaves the table size open, so
        // the sequences must agree while settings keep changing.
        const DrillFormat f = i % 3 == 0 ? DrillFormat::Tourney : DrillFormat::Cash;
        const std::optional<std::uint64_t> seats =
            i % 4 == 0 ? std::nullopt : std::optional<std::uint64_t>(2 + i % 9);
        const DrillQuestion qa = next_drill_question(a, bias, f, seats);
        const DrillQuestion qb = next_drill_question(b, bias, f, seats);
        const DrillQuestion qc = next_drill_question(c, bias, f, seats);
        ASSERT_TRUE(same_question(qa, qb)) << i;
        // Another seed may happen to give the same question now and then, so one difference over
        // the whole run is enough.
        differs = differs || !same_question(qa, qc);
        const std::string_view cat = i % 2 ? "raise" : "fold";
        const DrillResult ra = grade_drill_answer(a, cat, bias);
        const DrillResult rb = grade_drill_answer(b, cat, bias);
        EXPECT_EQ(ra.message, rb.message);
        grade_drill_answer(c, cat, bias);
    }
    EXPECT_TRUE(differs);
}

TEST(DrillQuestions, TableSizeLimitsSituations) {
    DrillState st = new_drill_state(4);
    std::set<std::string> heads_up, three;
    for (int i = 0; i < 300; ++i) {
        auto q = next_drill_question(st, {}, DrillFormat::Cash, 2);
        EXPECT_EQ(q.num_seats, 2u);
        heads_up.insert(q.situation);
        q = next_drill_question(st, {}, DrillFormat::Cash, 3);
        three.insert(q.situation);
    }
    // Only three texts are possible with two seats, since the raise text heads-up comes from the
    // big blind's defense. Exact set equality also requires each of them to appear within the 300
    // draws.
    EXPECT_EQ(heads_up, (std::set<std::string>{"Unopened", "Facing a raise", "Facing a 5-bet"}));
    EXPECT_FALSE(three.count("Squeeze spot"));
    EXPECT_TRUE(three.count("Facing a limp"));
    // Out-of-range settings are clamped and kept.
    next_drill_question(st, {}, DrillFormat::Cash, 40);
    // A table size outside 2 to 10 is pulled to the nearest limit and stored that way, whereas an
    // open size stays open.
    EXPECT_EQ(st.seats, 10u);
    next_drill_question(st, {}, DrillFormat::Cash, 0);
    EXPECT_EQ(st.seats, 2u);
    next_drill_question(st, {}, DrillFormat::Cash, std::nullopt);
    EXPECT_FALSE(st.seats.has_value());
}

TEST(DrillQuestions, CardsScenarioAndAnswerKey) {
    DrillState st = new_drill_state(5);
    for (int i = 0; i < 200; ++i) {
        const bool tourney = i % 2 == 0;
        const auto q = next_drill_question(
            st, {}, tourney ? DrillFormat::Tourney : DrillFormat::Cash, std::nullopt);
        SCOPED_TRACE(q.scenario);
        EXPECT_EQ(hand_class_name(hand_class_of(q.cards[0], q.cards[1])), q.hand);
        // Cards are dealt with the higher rank first, matching the order of ranks in a class name.
        EXPECT_GE(rank_value(q.cards[0].rank), rank_value(q.cards[1].rank));
        EXPECT_NE(q.cards[0], q.cards[1]);
        EXPECT_EQ(q.scenario.starts_with("MTT · "), tourney);
        if (tourney) {
            // A tournament scenario names the payout pressure when there is any and otherwise the
            // antes, never leaving that part out.
            EXPECT_TRUE(q.scenario.starts_with(q.icm_context.empty()
                                                   ? "MTT · antes in play · "
                                                   : "MTT · " + q.icm_context + " · "));
        }

        ASSERT_TRUE(st.pending.has_value());
        EXPECT_EQ(st.pending->situation, q.situation);
        const PreflopAdvice& key = st.pending->advice;
        EXPECT_EQ(key.hand, q.hand);
        // Spots outside the mixed list only come from the full list, which asks clear hands.
        const bool limped = q.situation == "Facing a limp" || q.situation == "BB option";
        // With one action dominating, every other one stays under 12%, which the second-largest
        // frequency is enough to prove.
        if (limped || q.situation == "Unopened" || q.situation == "Facing a 5-bet") {
            EXPECT_LT(second_largest(key), 0.12) << q.hand;
        }
        // Tournament and 20 bb cash keys carry the depth regime; limped spots never do.
        const bool rewritten = key.situation.find(" · ") != std::string::npos;
        // Cash stacks are 100, 40 or 20, so below 40 means just the 20bb ones. The separator in
        // the key's situation text is the sign that a depth regime was added.
        EXPECT_EQ(rewritten, !limped && (tourney || q.stack_bb < 40)) << key.situation;
    }
}

TEST(DrillAdvice, BuilderAndAdjustmentsPerSpot) {
    // The same spot is altered step by step, so each check inherits every field not set again
    // since; moving a block changes what it tests.
    DrillSpot spot;
    spot.situation = S::FacingRaise;
    spot.position = "CO";
    spot.stack_bb = 100;
    spot.open_bb = 2.5;
    spot.size_bb = 2.5;
    spot.in_position = true;
    const HandClass jj = hand_class_from_name("JJ");

    auto a = drill_advice(jj, spot, DrillFormat::Cash);
    EXPECT_EQ(a.situation, "Facing a raise");
    EXPECT_EQ(a.actions[0].label, "3-bet to 8bb");

    // Only the position changes from the cut-off to the button, so the new opening of the note
    // comes from that alone.
    spot.position = "BTN";
    a = drill_advice(jj, spot, DrillFormat::Cash);
    EXPECT_TRUE(a.note.starts_with("Closing in position on the button")) << a.note;

    // Dropping to 20bb turns the sized 3-bet into a jam and adds the regime to the situation, even
    // in a cash game.
    spot.stack_bb = 20;
    spot.open_bb = spot.size_bb = 2.0;
    a = drill_advice(jj, spot, DrillFormat::Cash);
    EXPECT_EQ(a.situation, "Facing a raise · Reshove 20bb");
    EXPECT_EQ(a.actions[0].label, "3-bet jam");

    spot.stack_bb = 60;
    spot.bubble_factor = 2.2;
    a = drill_advice(jj, spot, DrillFormat::Tourney);
    EXPECT_EQ(a.situation, "Facing a raise · Deep 60bb");
    EXPECT_NE(a.note.find("Heavy ICM (bubble factor 2.2)"), std::string::npos) << a.note;

    spot.situation = S::BbDefense;
    spot.position = "BB";
    spot.stack_bb = 15;
    // Back to 1.0, so that the big blind's short-stack note is checked without payout pressure.
    spot.bubble_factor = 1.0;
    a = drill_advice(hand_class_from_name("84s"), spot, DrillFormat::Tourney);
    EXPECT_TRUE(a.note.ends_with("keep defending wide even this short.")) << a.note;

    spot.situation = S::FacingLimp;
    spot.limpers = 1;
    spot.players_behind = 2;
    a = drill_advice(jj, spot, DrillFormat::Tourney);
    // The stack is still 15bb in a tournament, yet a limped spot keeps its plain situation text.
    EXPECT_EQ(a.situation, "Facing a limp");
}

// Short cash stacks reshape the mix with the steal seats (cut-off, small blind, button) marked.
TEST(DrillAdvice, ShortStackStealSeats) {
    const std::pair<const char*, bool> seats[] = {
        {"UTG", false}, {"HJ", false}, {"CO", true}, {"BTN", true}, {"SB", true}};
    for (const auto& [position, steal] : seats) {
        DrillSpot spot;
        spot.situation = S::Unopened;
        spot.position = position;
        spot.stack_bb = 20;
        spot.open_bb = 2.0;
        spot.players_behind = 2;
        bool steal_matters = false;
        for (HandClass c : all_hand_classes()) {
            const PreflopAdvice base = advise_unopened(c, position, 2, 2.0);
            // The two variants differ in a single argument, the steal flag, so whichever one the
            // drill's advice equals shows how it classified the seat.
            const PreflopAdvice as_steal = advise_short_stack(base, 20, 1.0, false, true, false);
            const PreflopAdvice as_other = advise_short_stack(base, 20, 1.0, false, false, false);
            steal_matters = steal_matters || !(as_steal == as_other);
            EXPECT_EQ(drill_advice(c, spot, DrillFormat::Cash), steal ? as_steal : as_other)
                << position << " " << hand_class_name(c);
        }
        // If both variants were equal for every class, the comparisons above would pass with
        // either flag; at least one hand has to tell them apart.
        EXPECT_TRUE(steal_matters) << position;
    }
}

TEST(DrillBias, BoostBySituationText) {
    // The numbers after the category are the sample size, expected count, observed count and
    // variance. The boost is 1 + |observed - expected| / sqrt(variance), capped at 4: (11 - 5) / 2
    // = 3 gives 4, and |3 - 5| / 2 = 1 gives 2. Too few observations than expected count just like
    // too many.
    const std::vector<FreqBucket> bias = {
        {"Facing a raise", "call", 10, 5.0, 11, 4.0},  // z = 3 → clamp at 4
        {"Unopened", "raise", 0, 5.0, 11, 4.0},        // n = 0: skipped
        {"Facing a 3-bet", "fold", 10, 5.0, 6, 1e-12}, // var too small: skipped
        {"Facing a 4-bet", "raise", 10, 5.0, 6, 4.0},  // z = 0.5
        {"Facing a 4-bet", "fold", 10, 5.0, 3, 4.0},   // z = 1, the largest wins
        {"facing a 5-bet", "fold", 10, 5.0, 3, 4.0},   // text differs in case
        {"Squeeze spot", "call", 10, 5.0, 6, 1e-6},    // small but above 1e-9: z = 1000
    };
    EXPECT_EQ(bias_boost(S::FacingRaise, bias), 4.0);
    // The big blind's defense shares its text with the general raise, so one bucket boosts both
    // situations.
    EXPECT_EQ(bias_boost(S::BbDefense, bias), 4.0);
    // 1.0 is the neutral boost, used when no bucket qualifies: an empty sample, a near-zero
    // variance or a text that differs only in case.
    EXPECT_EQ(bias_boost(S::Unopened, bias), 1.0);
    EXPECT_EQ(bias_boost(S::Facing3Bet, bias), 1.0);
    EXPECT_EQ(bias_boost(S::Facing4Bet, bias), 2.0);
    EXPECT_EQ(bias_boost(S::Facing5Bet, bias), 1.0);
    EXPECT_EQ(bias_boost(S::Squeeze, bias), 4.0);
    EXPECT_EQ(bias_boost(S::Squeeze, {}), 1.0);
}

TEST(DrillVerdict, Names) {
    EXPECT_EQ(verdict_name(Verdict::Optimal), "Optimal");
    EXPECT_EQ(verdict_name(Verdict::InRange), "InRange");
    EXPECT_EQ(verdict_name(Verdict::Mistake), "Mistake");
}
