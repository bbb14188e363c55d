/*
 * Exercises the running statistics of a cash session: hands, decisions and discipline samples go
 * into a tally through the record functions, and build_live_stats turns that tally into win rates,
 * confidence intervals and sorted rows. Expected figures are worked by hand from chips, the big
 * blind and the number of hands. session_summary is checked against the same report, so the two
 * must agree on every shared figure tested here. The last tests compare the one-row insertion
 * sorts with the full stable sorts, because both must give the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "poker/cash/stats.hpp"

namespace poker {
namespace {

// Stands for a spread that cannot be estimated yet. Infinities of the same sign compare equal, so
// EXPECT_EQ works on them, while a difference of two would be NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Street and situation together form the leak key, as in "Flop · fold vs bet", and the position
// feeds a row of its own. The hand number matters only to the test of the decision log, so the
// others leave it at 1.
DecisionRecord decision(std::string street, std::string position, std::string situation,
                        Verdict verdict, double ev_lost_bb, std::uint64_t hand = 1) {
    DecisionRecord d;
    d.hand_number = hand;
    d.street = std::move(street);
    d.position = std::move(position);
    d.situation = std::move(situation);
    d.action = "Call";
    d.verdict = verdict;
    d.ev_lost_bb = ev_lost_bb;
    return d;
}

// The fixed seed makes each session start the same. A big blind of 0 is allowed and gives a small
// blind of 0 too.
Session session_with_bb(Chips bb) {
    Session s(Rng::from_u64(7));
    s.config.big_blind = bb;
    s.config.small_blind = bb / 2;
    return s;
}

// A count of zero used as a divisor would show up here as NaN or infinity. The interval bounds of
// the live report are not among the values checked, since they may rightly be infinite.
bool all_finite(const SessionSummary& s) {
    auto fin = [](double x) { return std::isfinite(x); };
    bool ok = fin(s.accuracy_pct) && fin(s.optimal_pct) && fin(s.ev_lost_bb) && fin(s.bb_per_100) &&
              fin(s.ev_bb_per_100) && fin(s.allin.expected_chips) && fin(s.allin.actual_chips);
    // Once ok is false it stays false, so one bad row in any of the three lists fails the whole
    // summary.
    for (const auto& r : s.by_style) ok = ok && fin(r.accuracy_pct) && fin(r.bb_per_100);
    for (const auto& r : s.by_skill) ok = ok && fin(r.accuracy_pct) && fin(r.bb_per_100);
    for (const auto& r : s.by_position) ok = ok && fin(r.accuracy_pct) && fin(r.bb_per_100);
    return ok;
}

TEST(SessionStats, FreshTallyReportsZerosAndAnInfiniteInterval) {
    const Session s = session_with_bb(10);
    const LiveStats live = build_live_stats(s);
    EXPECT_EQ(live.hands_played, 0u);
    EXPECT_EQ(live.decisions, 0u);
    // With no decisions and no hands the ratios would be 0/0; the report must give 0 for them
    // instead of NaN.
    EXPECT_EQ(live.accuracy_pct, 0.0);
    EXPECT_EQ(live.optimal_pct, 0.0);
    EXPECT_EQ(live.bb_per_100, 0.0);
    EXPECT_EQ(live.winrate.bb_per_100, 0.0);
    EXPECT_EQ(live.winrate.std_dev_per_100, 0.0);
    // A sample variance divides by n − 1, so below two hands there is no estimate. The error is
    // then infinite and the interval covers the whole line, which also keeps both significance
    // flags off.
    EXPECT_EQ(live.winrate.std_error, kInf);
    EXPECT_EQ(live.winrate.ci_low, -kInf);
    EXPECT_EQ(live.winrate.ci_high, kInf);
    EXPECT_EQ(live.winrate.ci_level, 0.95);
    EXPECT_EQ(live.winrate.hands, 0u);
    EXPECT_FALSE(live.winrate.is_significant_winner);
    EXPECT_FALSE(live.winrate.is_significant_loser);
    EXPECT_TRUE(live.recent.empty() && live.by_villain.empty() && live.by_position.empty() &&
                live.by_skill.empty() && live.leaks.empty() && live.freq_discipline.empty() &&
                live.mdf_discipline.empty());
    EXPECT_EQ(live.ev_bb_per_100, 0.0);
    EXPECT_TRUE(all_finite(session_summary(s)));
}

TEST(SessionStats, IntervalTurnsFiniteAtTheSecondHand) {
    Session s = session_with_bb(10);
    record_hand_result(s.stats, 100, std::nullopt, std::nullopt, "BTN");
    LiveStats live = build_live_stats(s);
    EXPECT_EQ(live.winrate.std_error, kInf);
    EXPECT_EQ(live.winrate.ci_low, -kInf);
    // 100 chips / 10 per big blind / 1 hand × 100 = 1000. The mean is known after one hand even
    // though its error is not.
    EXPECT_EQ(live.bb_per_100, 1000.0);
    EXPECT_TRUE(all_finite(session_summary(s)));

    // +100 and −100 at a big blind of 10: variance 20,000 chips², sd √200 bb.
    record_hand_result(s.stats, -100, std::nullopt, std::nullopt, "BB");
    live = build_live_stats(s);
    EXPECT_EQ(live.bb_per_100, 0.0);
    // The deviations are +100 and −100, so the variance is 20,000 / (2 − 1) and the sd is 141.42
    // chips, or 14.142 bb a hand. Over 100 hands a spread grows by √100 = 10, giving 141.42 bb.
    EXPECT_NEAR(live.winrate.std_dev_per_100, 10.0 * std::sqrt(200.0), 1e-9);
    // The error belongs to the mean rate per 100 hands, so it is 100 × 14.142 / √2 = 1000, not the
    // 100-hand spread divided by √2.
    EXPECT_NEAR(live.winrate.std_error, 1000.0, 1e-9);
    // Two hands leave one degree of freedom, whose 95% factor is 12.706: 0 − 12.706 × 1000.
    EXPECT_NEAR(live.winrate.ci_low, -12706.0, 1e-6);
    EXPECT_NEAR(live.winrate.ci_high, 12706.0, 1e-6);
    EXPECT_EQ(live.winrate.hands, 2u);
    EXPECT_FALSE(live.winrate.is_significant_winner);
    EXPECT_FALSE(live.winrate.is_significant_loser);
}

TEST(SessionStats, StudentTableAndNormalBeyondThirty) {
    // The argument is the number of hands, not the degrees of freedom: 2 hands look up the value
    // for 1 degree. The table ends at 30 hands, and from 31 on the normal factor 1.96 is used.
    const std::vector<std::pair<std::uint64_t, double>> cases = {
        {2, 12.706}, {3, 4.303},  {10, 2.262}, {11, 2.228}, {21, 2.086},
        {29, 2.048}, {30, 2.045}, {31, 1.96},  {1000, 1.96}};
    for (const auto& [n, t] : cases) EXPECT_EQ(student_t_95(n), t) << n;

    // Through the report: 30 hands against 31, alternating +20/−10 chips at bb 2.
    for (const std::uint64_t n : {30u, 31u}) {
        // A fresh tally for each n, or the 31-hand case would also hold the 30 hands before it.
        SessionStats stats;
        // The results must differ from hand to hand: with no spread the error would be 0 and the
        // two checks below would pass whatever factor was used.
        for (std::uint64_t i = 0; i < n; ++i)
            record_hand_result(stats, i % 2 == 0 ? 20 : -10, std::nullopt, std::nullopt, "CO");
        const WinrateEstimate w = build_live_stats(stats, {}, 2).winrate;
        const double t = n == 30 ? 2.045 : 1.96;
        // Each half of the interval is measured from the mean, so a wrong factor or a lopsided
        // interval fails here whatever the mean itself is.
        EXPECT_NEAR(w.ci_high - w.bb_per_100, t * w.std_error, 1e-9) << n;
        EXPECT_NEAR(w.bb_per_100 - w.ci_low, t * w.std_error, 1e-9) << n;
    }
}

TEST(SessionStats, SignificantWinnerAndLoser) {
    SessionStats win;
    SessionStats lose;
    // The one-chip wobble keeps the spread above zero. The winner averages 100.5 chips, or 1005 bb
    // per 100; its sd is about 0.0506 bb a hand, its error 0.80, and its low bound about 1003.4.
    // The loser is the mirror image.
    for (int i = 0; i < 40; ++i) {
        record_hand_result(win, 100 + (i % 2), std::nullopt, std::nullopt, "BTN");
        record_hand_result(lose, -100 - (i % 2), std::nullopt, std::nullopt, "BTN");
    }
    const WinrateEstimate w = build_live_stats(win, {}, 10).winrate;
    const WinrateEstimate l = build_live_stats(lose, {}, 10).winrate;
    EXPECT_TRUE(w.is_significant_winner);
    EXPECT_FALSE(w.is_significant_loser);
    EXPECT_TRUE(l.is_significant_loser);
    EXPECT_FALSE(l.is_significant_winner);
}

TEST(SessionStats, BreakingEvenEveryHandIsNeitherWinnerNorLoser) {
    // Every hand at 0: no spread, so the interval is the single point 0, which is no proof of
    // winning or losing.
    SessionStats even;
    for (int i = 0; i < 5; ++i) record_hand_result(even, 0, std::nullopt, std::nullopt, "CO");
    const WinrateEstimate w = build_live_stats(even, {}, 10).winrate;
    EXPECT_EQ(w.ci_low, 0.0);
    EXPECT_EQ(w.ci_high, 0.0);
    // Both comparisons with 0 have to be strict. If a bound of exactly 0 counted, this player
    // would be a significant winner and loser at once.
    EXPECT_FALSE(w.is_significant_winner);
    EXPECT_FALSE(w.is_significant_loser);
}

TEST(SessionStats, SignificanceFollowsTheIntervalNotTheMean) {
    // 20 hands of `up` and 20 of `down` chips at a big blind of 1: mean m = (up + down)/2,
    // every hand m ± d with d = (up − down)/2, so sd = d × √(40/39) and the interval is
    // 100 × (m ± 1.96 × sd/√40).
    struct Row {
        std::int64_t up;
        std::int64_t down;
        bool winner;
        bool loser;
    };
    // The first row worked through: m = 10 and d = 20, so sd = 20.25 and the error is 100 × 20.25
    // / √40 = 320.3. The last two rows are the first two with the signs turned, so the rule must
    // treat winning and losing alike.
    const Row rows[] = {
        {30, -10, true, false},  // 1000 ± 1.96 × 320.3: low 372
        {30, -20, false, false}, // 500 ± 1.96 × 400.3: a positive mean, low −285
        {-30, 20, false, false}, // −500 ± 784.6: a negative mean, high 285
        {-30, 10, false, true},  // −1000 ± 627.7: high −372
    };
    for (const Row& r : rows) {
        SessionStats stats;
        // Each pass records one hand of either kind, which makes 40 hands in all and puts the
        // factor at 1.96.
        for (int i = 0; i < 20; ++i) {
            record_hand_result(stats, r.up, std::nullopt, std::nullopt, "BTN");
            record_hand_result(stats, r.down, std::nullopt, std::nullopt, "BTN");
        }
        const WinrateEstimate w = build_live_stats(stats, {}, 1).winrate;
        EXPECT_EQ(w.is_significant_winner, r.winner) << r.up << " " << r.down;
        EXPECT_EQ(w.is_significant_loser, r.loser) << r.up << " " << r.down;
    }
}

TEST(SessionStats, HandResultsBySkill) {
    // Each skill with a decision gets a row; hand results go to the skill of the villain the
    // hero last faced, and none to a hand without one.
    Session s = session_with_bb(10);
    record_decision(s.stats, decision("Flop", "BTN", "call vs bet", Verdict::Mistake, 2.0),
                    Style::Station, Skill::Weak);
    record_decision(s.stats, decision("Turn", "BTN", "call vs bet", Verdict::Optimal, 0.0),
                    Style::Reg, Skill::Elite);
    // A decision in range counts as accurate even when it cost something: Elite ends at 2 of 2, or
    // 100%, with 0.5 bb lost.
    record_decision(s.stats, decision("River", "BB", "fold vs bet", Verdict::InRange, 0.5),
                    Style::Reg, Skill::Elite);
    record_hand_result(s.stats, 300, Style::Station, Skill::Weak, "BTN");
    record_hand_result(s.stats, -120, Style::Reg, Skill::Elite, "BTN");
    // Skill rows ignore the style, so this hand joins the one against the Reg: −120 − 60 = −180
    // over 2 hands.
    record_hand_result(s.stats, -60, Style::Tag, Skill::Elite, "BB");
    record_hand_result(s.stats, 500, std::nullopt, std::nullopt, "BB");
    record_hand_result(s.stats, 40, Style::Nit, Skill::Solid, "CO"); // Solid: no decision, no row
    const LiveStats live = build_live_stats(s);
    // The values after the name are decisions, accuracy, bb lost, hands, net chips and bb per 100.
    // Weak comes before Elite.
    const std::vector<SkillPerf> expected = {
        {"Weak", 1, 0.0, 2.0, 1, 300, 3000.0},     // 300 / 10 / 1 × 100
        {"Elite", 2, 100.0, 0.5, 2, -180, -900.0}, // −180 / 10 / 2 × 100
    };
    EXPECT_EQ(live.by_skill, expected);
    EXPECT_EQ(live.hands_played, 5u);
    // The totals take in every hand, including those without a villain or a skill row: 300 − 120 −
    // 60 + 500 + 40.
    EXPECT_EQ(live.net_result_chips, 660);
}

TEST(SessionStats, DecisionsFeedTotalsVillainPositionAndLeakRows) {
    Session s = session_with_bb(20);
    record_decision(s.stats, decision("Preflop", "BTN", "open / RFI", Verdict::Optimal, 0.0),
                    Style::Lag, Skill::Elite);
    record_decision(s.stats, decision("Flop", "BTN", "fold vs bet", Verdict::Mistake, 1.5),
                    Style::Lag, Skill::Elite);
    // A style without a skill feeds the Nit row but no skill row, which is why only Elite appears
    // in by_skill below.
    record_decision(s.stats, decision("Flop", "BB", "fold vs bet", Verdict::InRange, 0.0),
                    Style::Nit, std::nullopt);
    // No villain named: totals, position and leak only.
    record_decision(s.stats, decision("Turn", "SB", "check", Verdict::Mistake, 0.5), std::nullopt,
                    std::nullopt);
    record_hand_result(s.stats, 200, Style::Lag, Skill::Elite, "BTN");
    record_hand_result(s.stats, -40, Style::Station, Skill::Weak, "BB");

    const LiveStats live = build_live_stats(s);
    EXPECT_EQ(live.decisions, 4u);
    EXPECT_EQ(live.optimal, 1u);
    EXPECT_EQ(live.in_range, 1u);
    EXPECT_EQ(live.mistakes, 2u);
    // Accuracy counts optimal and in-range decisions, (1 + 1) / 4, while the optimal share counts
    // 1 / 4.
    EXPECT_DOUBLE_EQ(live.accuracy_pct, 50.0);
    EXPECT_DOUBLE_EQ(live.optimal_pct, 25.0);
    EXPECT_DOUBLE_EQ(live.ev_lost_bb, 2.0);
    EXPECT_EQ(live.net_result_chips, 160);
    EXPECT_DOUBLE_EQ(live.bb_per_100, 160.0 / 20.0 / 2.0 * 100.0);

    // Styles in their order, only with decisions: the Station has a hand but no decision.
    ASSERT_EQ(live.by_villain.size(), 2u);
    // The Nit comes first although the Lag was recorded earlier, so the rows do not follow the
    // order of recording.
    EXPECT_EQ(live.by_villain[0].style, "Nit");
    EXPECT_EQ(live.by_villain[0].decisions, 1u);
    EXPECT_DOUBLE_EQ(live.by_villain[0].accuracy_pct, 100.0);
    EXPECT_EQ(live.by_villain[0].hands, 0u);
    // A row with decisions but no hands reports 0, not a division by its zero hands.
    EXPECT_EQ(live.by_villain[0].bb_per_100, 0.0);
    EXPECT_EQ(live.by_villain[1].style, "LAG");
    EXPECT_EQ(live.by_villain[1].decisions, 2u);
    EXPECT_DOUBLE_EQ(live.by_villain[1].accuracy_pct, 50.0);
    EXPECT_DOUBLE_EQ(live.by_villain[1].ev_lost_bb, 1.5);
    EXPECT_EQ(live.by_villain[1].hands, 1u);
    EXPECT_EQ(live.by_villain[1].net_chips, 200);
    EXPECT_DOUBLE_EQ(live.by_villain[1].bb_per_100, 1000.0);
    ASSERT_EQ(live.by_skill.size(), 1u);
    EXPECT_EQ(live.by_skill[0].skill, "Elite");
    EXPECT_EQ(live.by_skill[0].decisions, 2u);

    // A decision or a hand is enough for a position row: SB has only a decision, while BTN and BB
    // have both.
    ASSERT_EQ(live.by_position.size(), 3u);
    EXPECT_EQ(live.by_position[0].position, "BTN");
    EXPECT_EQ(live.by_position[1].position, "SB");
    EXPECT_EQ(live.by_position[2].position, "BB");
    EXPECT_EQ(live.by_position[1].decisions, 1u);
    EXPECT_EQ(live.by_position[1].hands, 0u);
    EXPECT_EQ(live.by_position[2].net_chips, -40);
    // −40 chips / 20 / 1 hand × 100.
    EXPECT_DOUBLE_EQ(live.by_position[2].bb_per_100, -200.0);

    // Leak rows: only categories that cost more than 0.001 bb, costliest first.
    ASSERT_EQ(live.leaks.size(), 2u);
    // The key leaves out the position, so the folds from BTN and BB share one row. The preflop
    // open cost nothing and has no row.
    EXPECT_EQ(live.leaks[0].category, "Flop · fold vs bet");
    EXPECT_EQ(live.leaks[0].decisions, 2u);
    EXPECT_EQ(live.leaks[0].mistakes, 1u);
    EXPECT_DOUBLE_EQ(live.leaks[0].ev_lost_bb, 1.5);
    // The cost is spread over all decisions in the category, not just the mistakes: 1.5 / 2.
    EXPECT_DOUBLE_EQ(live.leaks[0].ev_lost_per_decision_bb, 0.75);
    EXPECT_EQ(live.leaks[1].category, "Turn · check");
}

TEST(SessionStats, HandsWithoutDecisionsGivePositionRowsOnly) {
    Session s = session_with_bb(10);
    record_hand_result(s.stats, 50, Style::Reg, Skill::Solid, "CO");
    record_hand_result(s.stats, -30, Style::Reg, Skill::Solid, "CO");
    const LiveStats live = build_live_stats(s);
    EXPECT_EQ(live.accuracy_pct, 0.0);
    // Villain and skill rows need at least one decision, so these two hands reach only the totals
    // and the position row.
    EXPECT_TRUE(live.by_villain.empty());
    EXPECT_TRUE(live.by_skill.empty());
    ASSERT_EQ(live.by_position.size(), 1u);
    EXPECT_EQ(live.by_position[0].decisions, 0u);
    EXPECT_EQ(live.by_position[0].accuracy_pct, 0.0);
    EXPECT_EQ(live.by_position[0].hands, 2u);
    EXPECT_EQ(live.by_position[0].net_chips, 20);
    // 20 chips / 10 / 2 hands × 100.
    EXPECT_DOUBLE_EQ(live.by_position[0].bb_per_100, 100.0);
}

TEST(SessionStats, LeaksKeepTheEightCostliestTiesInKeyOrder) {
    SessionStats stats;
    // Twelve categories; "d" and "c" tie at 2.0, "zero" cost nothing, "tiny" only 0.001.
    const std::vector<std::pair<std::string, double>> costs = {
        {"a", 5.0}, {"b", 0.2}, {"d", 2.0}, {"c", 2.0},    {"e", 3.0},      {"f", 0.5},
        {"g", 4.0}, {"h", 0.1}, {"i", 1.0}, {"zero", 0.0}, {"tiny", 0.001}, {"j", 0.05}};
    // "zero" is recorded as Optimal and "tiny" as a Mistake, yet neither gets a row, so the
    // verdict alone does not earn one.
    for (const auto& [situation, cost] : costs)
        record_decision(stats,
                        decision("River", "BTN", situation,
                                 cost > 0 ? Verdict::Mistake : Verdict::Optimal, cost),
                        std::nullopt, std::nullopt);
    const LiveStats live = build_live_stats(stats, {}, 10);
    std::vector<std::string> got;
    // The prefix is measured with the same literal, because size() counts bytes and the middle dot
    // takes more than one in UTF-8.
    for (const auto& row : live.leaks)
        got.push_back(row.category.substr(std::string("River · ").size()));
    // Ten categories pass the threshold and the limit of eight drops "h" at 0.1 and "j" at 0.05.
    // "c" stands before "d" although "d" was recorded first.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "g", "e", "c", "d", "i", "f", "b"}));
}

TEST(SessionStats, LeakRowsFromAThousandthOfABigBlind) {
    // Only a cost above 0.001 bb makes a leak row.
    SessionStats stats;
    for (const auto& [situation, cost] : std::vector<std::pair<std::string, double>>{
             {"at", 0.001}, {"above", 0.0011}, {"below a hundredth", 0.009}})
        record_decision(stats, decision("River", "BTN", situation, Verdict::Mistake, cost),
                        std::nullopt, std::nullopt);
    const LiveStats live = build_live_stats(stats, {}, 10);
    std::vector<std::string> got;
    for (const auto& row : live.leaks) got.push_back(row.category);
    // The threshold is strict, so "at" with exactly 0.001 is out. The other two would show as 0.00
    // or 0.01 at two decimals, but they are kept by their unrounded cost.
    EXPECT_EQ(got, (std::vector<std::string>{"River · below a hundredth", "River · above"}));
}

TEST(SessionStats, DecisionLogKeepsTheNewestSixty) {
    Session s = session_with_bb(10);
    for (std::uint64_t hand = 1; hand <= 61; ++hand)
        record_decision(s.stats,
                        decision("Preflop", "BTN", "open / RFI", Verdict::Optimal, 0.0, hand),
                        std::nullopt, std::nullopt);
    // Must hold before front() and back() are read, since those are undefined on an empty
    // container.
    ASSERT_EQ(s.stats.recent.size(), 60u);
    EXPECT_EQ(s.stats.recent.front().hand_number, 2u);
    EXPECT_EQ(s.stats.recent.back().hand_number, 61u);
    // Dropping hand 1 from the log does not take it out of the totals.
    EXPECT_EQ(s.stats.decisions, 61u);
    const LiveStats live = build_live_stats(s);
    ASSERT_EQ(live.recent.size(), 60u);
    // The tally keeps its log oldest first, and the report turns it round to newest first.
    EXPECT_EQ(live.recent.front().hand_number, 61u);
    EXPECT_EQ(live.recent.back().hand_number, 2u);
}

TEST(SessionStats, FrequencyAndMdfSamplesAccumulate) {
    SessionStats stats;
    record_frequency_sample(stats, "vs raise", "call", 0.25, true);
    record_frequency_sample(stats, "vs raise", "call", 0.5, false);
    record_frequency_sample(stats, "vs raise", "fold", 0.75, false);
    record_mdf_sample(stats, "Flop · vs ≤⅓-pot bet", 0.75, true);
    record_mdf_sample(stats, "Flop · vs ≤⅓-pot bet", 0.6, false);
    const LiveStats live = build_live_stats(stats, {}, 10);
    ASSERT_EQ(live.freq_discipline.size(), 2u);
    // After the two keys come the samples, the summed frequencies 0.25 + 0.5, how often the action
    // was taken, and the summed p × (1 − p), here 0.4375. That last sum is the variance of the
    // count if each sample is an independent yes-or-no trial.
    EXPECT_EQ(live.freq_discipline[0],
              (FreqBucket{"vs raise", "call", 2, 0.75, 1, 0.75 * 0.25 + 0.5 * 0.5}));
    EXPECT_EQ(live.freq_discipline[1], (FreqBucket{"vs raise", "fold", 1, 0.75, 0, 0.25 * 0.75}));
    ASSERT_EQ(live.mdf_discipline.size(), 1u);
    // The same sums under a single key: 0.75 + 0.6 = 1.35 expected and 1 seen, with a variance of
    // 0.1875 + 0.24 = 0.4275.
    EXPECT_EQ(live.mdf_discipline[0],
              (MdfBucket{"Flop · vs ≤⅓-pot bet", 2, 1, 1.35, 0.25 * 0.75 + 0.4 * 0.6}));
}

TEST(SessionStats, RowsComeOutInSeatStreetAndSizeOrder) {
    SessionStats stats;
    for (const char* p :
         {"XYZ", "BB", "CO", "UTG+2", "ABC", "MP+1", "SB", "UTG", "LJ", "BTN", "HJ", "MP", "UTG+1"})
        record_hand_result(stats, 1, std::nullopt, std::nullopt, p);
    // Streets and sizes are listed backwards, so rows left in the order of recording would fail.
    const std::vector<std::string> streets = {"River", "Turn", "Flop"};
    const std::vector<std::string> sizes = {"vs >1×-pot bet", "vs ⅔–1×-pot bet", "vs ⅓–⅔-pot bet",
                                            "vs ≤⅓-pot bet"};
    for (const auto& street : streets)
        for (const auto& size : sizes) record_mdf_sample(stats, street + " · " + size, 0.5, true);

    const LiveStats live = build_live_stats(stats, {}, 10);
    std::vector<std::string> positions;
    for (const auto& row : live.by_position) positions.push_back(row.position);
    // Names outside the known seats go after BB in alphabetical order: ABC before XYZ, although
    // XYZ was recorded first.
    EXPECT_EQ(positions, (std::vector<std::string>{"UTG", "UTG+1", "UTG+2", "MP", "MP+1", "LJ",
                                                   "HJ", "CO", "BTN", "SB", "BB", "ABC", "XYZ"}));
    std::vector<std::string> buckets;
    for (const auto& row : live.mdf_discipline) buckets.push_back(row.bucket);
    std::vector<std::string> want;
    // Walking both lists from the end builds the wanted order, with the street as the outer key:
    // the first is "Flop · vs ≤⅓-pot bet", and all four Flop sizes come before the Turn.
    for (auto street = streets.rbegin(); street != streets.rend(); ++street)
        for (auto size = sizes.rbegin(); size != sizes.rend(); ++size)
            want.push_back(*street + " · " + *size);
    EXPECT_EQ(buckets, want);
}

TEST(SessionStats, ZeroBigBlindCountsAsOne) {
    Session s = session_with_bb(0);
    record_hand_result(s.stats, 30, std::nullopt, std::nullopt, "BTN");
    record_hand_result(s.stats, -10, std::nullopt, std::nullopt, "BTN");
    // The fields are the count, the expected chips and the actual chips.
    s.allin = {1, 50.0, 40.0};
    const LiveStats live = build_live_stats(s);
    EXPECT_DOUBLE_EQ(live.bb_per_100, 1000.0);
    // The all-in luck is taken out by adding what was expected and subtracting what was won: (20 +
    // 50 − 40) / 2 hands × 100 = 1500.
    EXPECT_DOUBLE_EQ(live.ev_bb_per_100, (20.0 + 50.0 - 40.0) / 2.0 * 100.0);
    EXPECT_TRUE(std::isfinite(live.winrate.std_error));
    const SessionSummary summary = session_summary(s);
    // The fallback to 1 applies only to the division; the summary still reports the configured 0.
    EXPECT_EQ(summary.big_blind, 0u);
    EXPECT_DOUBLE_EQ(summary.bb_per_100, 1000.0);
}

TEST(SessionStats, SummaryCopiesTheReport) {
    Session s = session_with_bb(10);
    s.difficulty = Difficulty::Hard;
    record_decision(s.stats, decision("Preflop", "CO", "vs raise", Verdict::Mistake, 2.0),
                    Style::Station, Skill::Weak);
    record_frequency_sample(s.stats, "vs raise", "raise", 0.3, false);
    record_mdf_sample(s.stats, "Turn · vs >1×-pot bet", 0.4, false);
    record_hand_result(s.stats, -80, Style::Station, Skill::Weak, "CO");
    s.allin = {1, 30.0, 0.0};
    const LiveStats live = build_live_stats(s);
    const SessionSummary sum = session_summary(s);
    EXPECT_EQ(sum.hands_played, 1u);
    EXPECT_EQ(sum.decisions, 1u);
    // Checked against the live report rather than a number, so a summary worked out by a different
    // rule would fail.
    EXPECT_EQ(sum.accuracy_pct, live.accuracy_pct);
    EXPECT_EQ(sum.ev_lost_bb, 2.0);
    EXPECT_EQ(sum.net_result_chips, -80);
    EXPECT_EQ(sum.bb_per_100, live.bb_per_100);
    EXPECT_EQ(sum.big_blind, 10u);
    EXPECT_EQ(sum.difficulty, "Hard");
    EXPECT_EQ(sum.by_style, live.by_villain);
    EXPECT_EQ(sum.by_skill, live.by_skill);
    EXPECT_EQ(sum.by_position, live.by_position);
    EXPECT_EQ(sum.freq, live.freq_discipline);
    EXPECT_EQ(sum.mdf, live.mdf_discipline);
    EXPECT_EQ(sum.allin, s.allin);
    // The all-ins expected 30 chips and won 0, so the adjusted result is −50 chips: −50 / 10 / 1
    // hand × 100 = −500.
    EXPECT_DOUBLE_EQ(sum.ev_bb_per_100, (-80.0 + 30.0) / 10.0 * 100.0);
    EXPECT_TRUE(all_finite(sum));
}

// ---- Insertion steps against the stable sort -----------------------------------------------

template <class Row, class Make, class Step, class Full>
void check_insert_matches_stable(Make make, Step step, Full full) {
    // One generator with a fixed seed serves all 200 trials, so a failing trial number comes up
    // again on the same standard library.
    std::mt19937 gen(12);
    for (int trial = 0; trial < 200; ++trial) {
        // Lengths 0 and 1 are included; the step loop below then never runs and the rows must
        // already equal the sorted copy.
        const std::size_t len = std::uniform_int_distribution<std::size_t>(0, 24)(gen);
        std::vector<Row> rows;
        // make also gets the index i, which the callers store in a field that is not a sort key.
        // Without it, rows with equal keys would look the same and a swap of two ties would go
        // unseen.
        for (std::size_t i = 0; i < len; ++i) rows.push_back(make(gen, i));
        std::vector<Row> want = rows;
        full(want);
        // Step i puts row i in its place among the rows before it, which must already be sorted.
        // So i has to start at 1 and rise by one.
        for (std::size_t i = 1; i < rows.size(); ++i) step(rows, i);
        // A failed ASSERT leaves only this helper, so the checks for the other row types still
        // run.
        ASSERT_EQ(rows, want) << "trial " << trial;
    }
}

TEST(SessionStats, InsertionStepsGiveTheStableOrder) {
    // With seven names and up to 24 rows ties are frequent, and "Seat 7" and "A" bring in
    // positions outside the known order.
    const std::vector<std::string> positions = {"BB", "UTG", "CO", "Seat 7", "BTN", "MP+1", "A"};
    const std::vector<std::string> texts = {"vs raise", "open / RFI", "vs 3-bet", "limp", ""};
    const std::vector<std::string> cats = {"raise", "call", "check", "fold"};
    const std::vector<std::string> labels = {"Flop · vs ≤⅓-pot bet",
                                             "River · vs >1×-pot bet",
                                             "Turn · vs ⅓–⅔-pot bet",
                                             "Turn · vs ⅔–1×-pot bet",
                                             "Other",
                                             "Flop · vs ⅔–1×-pot bet"};
    // Needs a non-empty list: size() − 1 would wrap round at 0.
    auto pick = [](std::mt19937& g, const std::vector<std::string>& v) {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(g)];
    };
    check_insert_matches_stable<PositionPerf>(
        [&](std::mt19937& g, std::size_t i) {
            PositionPerf r;
            r.position = pick(g, positions);
            r.decisions = i; // tells equal keys apart
            return r;
        },
        sort_position_rows_insert, sort_position_rows);
    check_insert_matches_stable<FreqBucket>(
        [&](std::mt19937& g, std::size_t i) {
            // Braces evaluate their parts from left to right, so the situation is drawn before the
            // category on any compiler. Function arguments would not promise that.
            return FreqBucket{pick(g, texts), pick(g, cats), i, 0.0, 0, 0.0};
        },
        sort_freq_rows_insert, sort_freq_rows);
    check_insert_matches_stable<MdfBucket>(
        [&](std::mt19937& g, std::size_t i) {
            return MdfBucket{pick(g, labels), i, 0, 0.0, 0.0};
        },
        sort_mdf_rows_insert, sort_mdf_rows);
    check_insert_matches_stable<LeakRow>(
        [&](std::mt19937& g, std::size_t i) {
            // The category is left unset, so equal costs can be told apart only by their original
            // order, kept in decisions.
            LeakRow r;
            r.decisions = i;
            // Whole numbers halved give six exact values from 0 to 2.5, so equal costs come up
            // often.
            r.ev_lost_bb = static_cast<double>(std::uniform_int_distribution<int>(0, 5)(g)) / 2.0;
            return r;
        },
        [](std::vector<LeakRow>& rows, std::size_t i) {
            // The leak routine is the whole pass from its start index.
            if (i == 1) sort_cash_leaks_insert(rows, 1);
        },
        sort_cash_leaks);
}

TEST(SessionStats, InsertionStepIgnoresAnIndexPastTheEnd) {
    std::vector<FreqBucket> rows = {{"b", "x", 0, 0, 0, 0}, {"a", "x", 1, 0, 0, 0}};
    // Index 2 is the first past the end and 99 is far beyond it. Both must leave the rows as they
    // are, with "b" still first though it sorts after "a".
    sort_freq_rows_insert(rows, 2);
    sort_freq_rows_insert(rows, 99);
    EXPECT_EQ(rows[0].situation, "b");
    sort_freq_rows_insert(rows, 1);
    EXPECT_EQ(rows[0].situation, "a");
}

TEST(SessionStats, ManyFrequencyRowsTakeTheFullSortWithTheSameOrder) {
    SessionStats stats;
    // Ten spots with four actions each make 40 rows, more than the 24 the random trials reach. The
    // spots are recorded from 9 down to 0, so the order must come from the sort.
    for (int i = 0; i < 10; ++i)
        for (const char* c : {"raise", "call", "check", "fold"})
            record_frequency_sample(stats, "spot " + std::to_string(9 - i), c, 0.25, false);
    const LiveStats live = build_live_stats(stats, {}, 10);
    ASSERT_EQ(live.freq_discipline.size(), 40u);
    // The expected list is made from the same tally with the full sort called directly.
    std::vector<FreqBucket> want = collect_stat_rows(stats.freq);
    sort_freq_rows(want);
    EXPECT_EQ(live.freq_discipline, want);
    // Situations sort as text, then categories within them: call, check, fold, raise. That puts
    // "call" at index 0 and "raise" at 3, although "raise" was recorded first.
    EXPECT_EQ(live.freq_discipline[0].situation, "spot 0");
    EXPECT_EQ(live.freq_discipline[0].category, "call");
    EXPECT_EQ(live.freq_discipline[3].category, "raise");
}

} // namespace
} // namespace poker
