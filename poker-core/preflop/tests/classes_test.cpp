/*
 * Checks the 169 starting-hand classes and the two scoring schemes built on them. Classes are
 * generated in one fixed order, and their index, name and combo count must agree with that order.
 * Scores are then checked three ways: as example values, as the share of the 1326 two-card combos
 * that rank strictly higher, and as a sorted list. Expected values are written out by hand or
 * recounted by brute force, so a change in the formula or the class order shows up here.
 */
#include "poker/preflop/scores.hpp"

#include <gtest/gtest.h>

#include "testutil/cards.hpp"

#include <numeric>
#include <stdexcept>

using namespace poker;
using testutil::card;

namespace {

// Stops at count or at the end of the list, whichever comes first, so the same helper prints all
// 169 classes or just the top of a ranking.
std::string joined_names(const std::vector<HandClass>& classes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < classes.size(); ++i) {
        if (i > 0) out += ", ";
        out += hand_class_name(classes[i]);
    }
    return out;
}

} // namespace

TEST(HandClasses, GenerationOrderIsFixed) {
    const auto classes = all_hand_classes();
    ASSERT_EQ(classes.size(), 169u);
    EXPECT_EQ(
        joined_names(classes, 169),
        "22, 32s, 32o, 33, 42s, 42o, 43s, 43o, 44, 52s, 52o, 53s, 53o, 54s, 54o, 55, 62s, 62o, "
        "63s, 63o, 64s, 64o, 65s, 65o, 66, 72s, 72o, 73s, 73o, 74s, 74o, 75s, 75o, 76s, 76o, 77, "
        "82s, 82o, 83s, 83o, 84s, 84o, 85s, 85o, 86s, 86o, 87s, 87o, 88, 92s, 92o, 93s, 93o, 94s, "
        "94o, 95s, 95o, 96s, 96o, 97s, 97o, 98s, 98o, 99, T2s, T2o, T3s, T3o, T4s, T4o, T5s, T5o, "
        "T6s, T6o, T7s, T7o, T8s, T8o, T9s, T9o, TT, J2s, J2o, J3s, J3o, J4s, J4o, J5s, J5o, J6s, "
        "J6o, J7s, J7o, J8s, J8o, J9s, J9o, JTs, JTo, JJ, Q2s, Q2o, Q3s, Q3o, Q4s, Q4o, Q5s, Q5o, "
        "Q6s, Q6o, Q7s, Q7o, Q8s, Q8o, Q9s, Q9o, QTs, QTo, QJs, QJo, QQ, K2s, K2o, K3s, K3o, K4s, "
        "K4o, K5s, K5o, K6s, K6o, K7s, K7o, K8s, K8o, K9s, K9o, KTs, KTo, KJs, KJo, KQs, KQo, KK, "
        "A2s, A2o, A3s, A3o, A4s, A4o, A5s, A5o, A6s, A6o, A7s, A7o, A8s, A8o, A9s, A9o, ATs, ATo, "
        "AJs, AJo, AQs, AQo, AKs, AKo, AA");
    std::uint32_t combos = 0;
    // A high card that is r ranks above the deuce starts its block at index r*r: 33 ends the block
    // 1 to 3, and AA is 168. The combos add up as 13 pairs * 6 + 78 suited * 4 + 78 offsuit * 12 =
    // 1326.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const HandClass c = classes[i];
        EXPECT_EQ(hand_class_index(c), i);
        EXPECT_LE(c.low, c.high);
        EXPECT_FALSE(is_pair(c) && c.suited);
        combos += class_combos(c);
    }
    EXPECT_EQ(combos, kTotalCombos);
}

TEST(HandClasses, NamesRoundTripAndSuffixOnlyNonPairs) {
    for (HandClass c : all_hand_classes()) {
        const std::string name = hand_class_name(c);
        EXPECT_EQ(name.size(), is_pair(c) ? 2u : 3u) << name;
        EXPECT_EQ(hand_class_from_name(name), c) << name;
    }
    // Ranks 15 and 1 lie outside the deck, and naming must print '?' for them rather than fail.
    EXPECT_EQ(hand_class_name({false, 15, 1}), "??o");
    EXPECT_EQ(class_combos(hand_class_from_name("77")), 6u);
    EXPECT_EQ(class_combos(hand_class_from_name("T9s")), 4u);
    EXPECT_EQ(class_combos(hand_class_from_name("T9o")), 12u);
    // Rejected forms include a missing suffix, the low card first, a suffix on a pair, an unknown
    // suffix or rank, and trailing text.
    for (std::string_view bad : {"", "A", "AK", "KAs", "77s", "AKx", "1Ks", "AKso"})
        EXPECT_THROW(hand_class_from_name(bad), std::invalid_argument) << bad;
}

TEST(HandClasses, ClassOfHoleCards) {
    struct Case {
        const char* a;
        const char* b;
        const char* name;
    };
    // Swapped cards (Kh Ah, 2c 3c) must give the same class as the high-first order.
    for (const Case& t : {Case{"Ah", "Kh", "AKs"}, Case{"Kh", "Ah", "AKs"}, Case{"Td", "9c", "T9o"},
                          Case{"7s", "7h", "77"}, Case{"2c", "3c", "32s"}})
        EXPECT_EQ(hand_class_name(hand_class_of(card(t.a), card(t.b))), t.name) << t.a << t.b;
}

TEST(HandScores, Examples) {
    struct Case {
        const char* name;
        double score;
    };
    // The listed pairs climb by 6 per rank from 40, so AA is 40 + 12 * 6 = 112. In the AK and KQ
    // examples being suited adds 6.
    for (const Case& t :
         {Case{"22", 40}, Case{"33", 46}, Case{"KK", 106}, Case{"AA", 112}, Case{"AKs", 54},
          Case{"AKo", 48}, Case{"KQs", 51}, Case{"AQs", 51}, Case{"KQo", 45}, Case{"54s", 24},
          Case{"72o", 16}, Case{"JTs", 45}, Case{"T8o", 30}, Case{"96s", 31}, Case{"T6o", 26}})
        EXPECT_EQ(hand_score(hand_class_from_name(t.name)), t.score) << t.name;
}

TEST(HandScores, PercentileCountsStrictlyStrongerCombos) {
    struct Case {
        const char* name;
        double combos_above;
    };
    // Ties are left out of the count: KQs and AQs both score 51, so both have the same 70 combos
    // above them, ten pairs (60), AKs (4) and 44 (6).
    for (const Case& t : {Case{"AA", 0}, Case{"AKs", 60}, Case{"AKo", 82}, Case{"22", 212},
                          Case{"72o", 1230}, Case{"KK", 6}, Case{"KQs", 70}, Case{"AQs", 70}})
        EXPECT_DOUBLE_EQ(hand_score_pct(hand_class_from_name(t.name)), t.combos_above / 1326)
            << t.name;
}

TEST(HandScores, PercentileOfEveryClassMatchesACountOverAllClasses) {
    const std::vector<HandClass> all = all_hand_classes();
    for (const HandClass c : all) {
        std::uint32_t above = 0;
        for (const HandClass o : all)
            if (hand_score(o) > hand_score(c)) above += class_combos(o);
        // This comparison is exact, not within a tolerance, so the percentile must equal a single
        // division of the whole combo count by 1326.
        EXPECT_EQ(hand_score_pct(c), static_cast<double>(above) / 1326.0) << hand_class_name(c);
    }
}

TEST(HandScores, OrderIsStableByScoreDescending) {
    const auto order = hand_score_order();
    ASSERT_EQ(order.size(), 169u);
    // The list of 18 ends inside a tie on purpose-built ground: QJs, KJs and AKo all score 48 and
    // appear in class index order.
    EXPECT_EQ(joined_names(order, 18),
              "AA, KK, QQ, JJ, TT, 99, 88, 77, 66, 55, AKs, 44, KQs, AQs, AJs, QJs, KJs, AKo");
    for (std::size_t i = 1; i < order.size(); ++i) {
        const double prev = hand_score(order[i - 1]);
        const double cur = hand_score(order[i]);
        EXPECT_GE(prev, cur);
        // Equal scores must keep generation order, which is what makes the ranking repeatable.
        if (prev == cur) {
            EXPECT_LT(hand_class_index(order[i - 1]), hand_class_index(order[i]));
        }
    }
}

TEST(PushFoldScores, PercentileOfHoleCards) {
    struct Case {
        const char* a;
        const char* b;
        double combos_above;
    };
    // Every pair outranks every unpaired hand here: 22 has only the 12 higher pairs above it (72
    // combos), and AKs has all 13 (78).
    for (const Case& t :
         {Case{"Ac", "Ad", 0}, Case{"2c", "2d", 72}, Case{"As", "Ks", 78}, Case{"Ks", "As", 78},
          Case{"Ah", "Kd", 98}, Case{"Kd", "Qh", 206}, Case{"3c", "3h", 66}})
        EXPECT_DOUBLE_EQ(push_fold_hand_pct(card(t.a), card(t.b)), t.combos_above / 1326)
            << t.a << t.b;
}

TEST(PushFoldScores, Formula) {
    struct Case {
        const char* name;
        double score;
    };
    for (const Case& t : {Case{"22", 108}, Case{"AA", 156}, Case{"AKs", 93}, Case{"AKo", 75},
                          Case{"KQo", 59.5}, Case{"QJs", 72}, Case{"T8s", 55}, Case{"96o", 35.5},
                          Case{"72o", 21.5}, Case{"KTo", 48.5}, Case{"A2o", 45}})
        EXPECT_DOUBLE_EQ(push_fold_score(hand_class_from_name(t.name)), t.score) << t.name;
    // The overload taking two cards must agree with the class-based QJs score above.
    EXPECT_EQ(push_fold_score(card("Qs"), card("Js")), 72);
}
