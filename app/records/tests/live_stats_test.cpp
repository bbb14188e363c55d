// The live statistics panel: the fresh session's nulls and a played session, typed by hand.
#include <gtest/gtest.h>

#include <limits>

#include "golden.hpp"
#include "record_fixtures.hpp"
#include "records/live_stats.hpp"

namespace {

using namespace poker;

// Returns the whole written text, so the tests compare every byte with the golden file, key order
// and number format included.
std::string live_stats_text(const LiveStats& stats) {
    std::string out;
    records::write_live_stats(stats, out);
    return out;
}

TEST(LiveStatsForm, FreshSessionWritesTheOpenIntervalAsNull) {
    EXPECT_EQ(live_stats_text(fixtures::fresh_live_stats()), golden("live_stats_fresh.json"));
}

TEST(LiveStatsForm, PlayedSessionWithNegativeResult) {
    EXPECT_EQ(live_stats_text(fixtures::played_live_stats()), golden("live_stats_played.json"));
}

// Infinite error and bounds become null while the finite fields keep their numbers, and a whole
// float keeps its `.0`. The second estimate is consistent in itself: 353.5 / √2 is about 250, and
// 250 ± 1.96 × 250 gives -240 and 740. The writer gets these values ready-made, so the test pins
// only their written form.
TEST(WinrateEstimateForm, OneHandStillHasNoIntervalTwoHandsDo) {
    const double inf = std::numeric_limits<double>::infinity();
    std::string one;
    records::write_winrate_estimate({-50.0, 0.0, inf, -inf, inf, 0.95, 1, false, false}, one);
    EXPECT_EQ(one, R"({"bb_per_100":-50.0,"std_dev_per_100":0.0,"std_error":null,"ci_low":null,)"
                   R"("ci_high":null,"ci_level":0.95,"hands":1,"is_significant_winner":false,)"
                   R"("is_significant_loser":false})");
    std::string two;
    records::write_winrate_estimate({250.0, 353.5, 250.0, -240.0, 740.0, 0.95, 2, false, false},
                                    two);
    EXPECT_EQ(two, R"({"bb_per_100":250.0,"std_dev_per_100":353.5,"std_error":250.0,)"
                   R"("ci_low":-240.0,"ci_high":740.0,"ci_level":0.95,"hands":2,)"
                   R"("is_significant_winner":false,"is_significant_loser":false})");
}

TEST(LeakRowForm, WrittenText) {
    std::string out;
    records::write_leak_row({"River · bluff-catch", 8, 3, 4.5, 0.5625}, out);
    EXPECT_EQ(out, R"({"category":"River · bluff-catch","decisions":8,"mistakes":3,)"
                   R"("ev_lost_bb":4.5,"ev_lost_per_decision_bb":0.5625})");
}

} // namespace
