/*
 * Pins down the preflop range texts: which classes the opener and caller columns list, at what
 * weights, and where the score bands cut. The tests take the comma-separated texts apart with
 * split and compare counts, ends or whole lists. expect_solver_text checks a text piece by piece
 * against all_hand_classes and then hands it whole to trelvane::parse_range; the last test runs it
 * over the opener texts of 1 to 10 seats, both caller columns and two band texts.
 */
#include "poker/preflop/advice.hpp"
#include "poker/preflop/scores.hpp"

#include <gtest/gtest.h>

#include "trelvane/range.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

using namespace poker;

namespace {

// Empty text gives no pieces instead of one empty piece, so an empty range counts as size 0.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last piece comma is npos; npos - start still exceeds what is left, and substr
        // clamps it to the end.
        out.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The size test comes first and keeps the indexing in range: "0.500" passes, "1.0" and "10.000" do
// not.
bool three_decimals(const std::string& w) {
    return w.size() == 5 && std::isdigit(static_cast<unsigned char>(w[0])) && w[1] == '.' &&
           std::all_of(w.begin() + 2, w.end(), [](char c) { return std::isdigit(c); });
}

// Every piece is a class text in generation order, weighted with three decimals in (0.001, 1],
// and the solver's own range grammar reads the whole text.
void expect_solver_text(const std::string& text, bool weighted) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find(' '), std::string::npos);
    std::vector<std::string> order;
    for (HandClass c : all_hand_classes()) order.push_back(hand_class_name(c));
    std::size_t last = 0;
    bool first = true;
    for (const auto& piece : split(text)) {
        const std::size_t colon = piece.find(':');
        const std::string cls = piece.substr(0, colon);
        const auto at = std::find(order.begin(), order.end(), cls);
        // A failed ASSERT leaves just this helper, so the loops of the calling test go on to the
        // next text.
        ASSERT_NE(at, order.end()) << piece;
        const std::size_t idx = static_cast<std::size_t>(at - order.begin());
        if (weighted) {
            // Strictly greater, so a repeated class fails too. `first` is needed because `last`
            // starts at 0, which is itself a valid index. Texts without weights skip this check:
            // the bands come in score order.
            EXPECT_TRUE(first || idx > last) << "generation order at " << piece;
            ASSERT_NE(colon, std::string::npos) << piece;
            const std::string w = piece.substr(colon + 1);
            ASSERT_TRUE(three_decimals(w)) << piece;
            const double v = std::stod(w);
            // With three decimals the smallest weight that passes is 0.002.
            EXPECT_GT(v, 0.001);
            EXPECT_LE(v, 1.0);
        } else {
            EXPECT_EQ(colon, std::string::npos) << piece;
        }
        last = idx;
        first = false;
    }
    const auto parsed = trelvane::parse_range(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
}

} // namespace

TEST(OpenerRangeText, ColumnsByPosition) {
    // The first argument counts seats from the button (0), the second is the table size.
    const std::string utg9 = opener_range_text(3, 9);
    auto entries = split(utg9);
    EXPECT_EQ(entries.size(), 21u);
    EXPECT_TRUE(utg9.starts_with("44:0.500,55:1.000,")) << utg9;
    EXPECT_TRUE(utg9.ends_with(",AKs:1.000,AKo:1.000,AA:1.000")) << utg9;

    const std::string widest = "22:1.000,33:1.000,43s:1.000,44:1.000,54s:1.000";
    EXPECT_TRUE(opener_range_text(0, 6).starts_with(widest));
    // At six seats the small blind (1) shares the button's column.
    EXPECT_EQ(opener_range_text(1, 6), opener_range_text(0, 6));
    // The big blind (players behind 0) takes the tightest column.
    EXPECT_EQ(opener_range_text(2, 6), utg9);
    // Offsets wrap around the table.
    EXPECT_EQ(opener_range_text(9, 6), opener_range_text(3, 6));
}

TEST(OpenerRangeText, HeadsUpButtonWidestBigBlindTightest) {
    EXPECT_EQ(opener_range_text(0, 2), opener_range_text(0, 6));
    EXPECT_EQ(opener_range_text(1, 2), opener_range_text(3, 9));
    // The two equalities above would still hold if both columns were one and the same; this tells
    // them apart.
    EXPECT_GT(split(opener_range_text(0, 2)).size(), split(opener_range_text(1, 2)).size());
    // Degenerate table sizes count as heads-up.
    EXPECT_EQ(opener_range_text(0, 1), opener_range_text(0, 2));
}

TEST(OpenerRangeText, EntriesMatchChart) {
    EXPECT_EQ(opener_range_entry(hand_class_from_name("44"), 0), "44:0.500");
    EXPECT_EQ(opener_range_entry(hand_class_from_name("AA"), 0), "AA:1.000");
    // A class outside the column has no entry at all, rather than one with weight 0.000, which
    // expect_solver_text would reject.
    EXPECT_EQ(opener_range_entry(hand_class_from_name("72o"), 5), std::nullopt);
    EXPECT_EQ(caller_range_entry(hand_class_from_name("A5s"), false), "A5s:0.050");
    EXPECT_EQ(caller_range_entry(hand_class_from_name("AKo"), false), "AKo:0.080");
    EXPECT_EQ(caller_range_entry(hand_class_from_name("JTo"), false), std::nullopt);
}

TEST(CallerRangeText, BothColumns) {
    // The flag chooses the in-position column, which is wider (56 classes against 49) and heavier:
    // 53s goes from 0.050 to 0.300.
    const std::string oop = caller_range_text(false), ip = caller_range_text(true);
    EXPECT_TRUE(oop.starts_with("22:0.450,33:0.450,44:0.450,53s:0.050,54s:0.100")) << oop;
    EXPECT_EQ(split(oop).size(), 49u);
    EXPECT_TRUE(ip.starts_with("22:0.700,33:0.700,44:0.700,53s:0.300,54s:0.450")) << ip;
    EXPECT_EQ(split(ip).size(), 56u);
}

TEST(BandRangeText, CutOffs) {
    const std::string all = band_range_text(0, 1);
    std::vector<std::string> want;
    for (HandClass c : hand_score_order()) want.push_back(hand_class_name(c));
    // Compared as ordered lists, so the full band must follow hand_score_order exactly.
    EXPECT_EQ(split(all), want);

    const auto def = split(default_range_text());
    ASSERT_EQ(def.size(), 73u);
    // The default band opens with QJo, not AA: it begins some way below the top of the score
    // order.
    EXPECT_EQ(std::vector<std::string>(def.begin(), def.begin() + 7),
              (std::vector<std::string>{"QJo", "KJo", "A8s", "K9s", "A7s", "ATo", "22"}));
    EXPECT_EQ(std::vector<std::string>(def.end() - 3, def.end()),
              (std::vector<std::string>{"Q6o", "K4o", "A2o"}));

    // Equal, reversed or wholly non-positive bounds give an empty text. Below, a NaN lower bound
    // acts as 0 and an infinite upper bound as 1.
    EXPECT_EQ(band_range_text(0.5, 0.5), "");
    EXPECT_EQ(band_range_text(0.6, 0.2), "");
    EXPECT_EQ(band_range_text(-1, 0), "");
    EXPECT_EQ(band_range_text(std::nan(""), 1), all);
    EXPECT_EQ(band_range_text(0, std::numeric_limits<double>::infinity()), all);
    // AA alone holds the first 6 combinations.
    EXPECT_EQ(band_range_text(0, 6.0 / 1326), "AA");
}

TEST(RangeTexts, AllParseUnderSolverGrammar) {
    for (std::uint32_t n = 1; n <= 10; ++n)
        for (std::uint32_t o = 0; o < std::max<std::uint32_t>(n, 2); ++o)
            expect_solver_text(opener_range_text(o, n), true);
    expect_solver_text(caller_range_text(false), true);
    expect_solver_text(caller_range_text(true), true);
    expect_solver_text(default_range_text(), false);
    expect_solver_text(band_range_text(0, 1), false);

    std::set<std::string> distinct;
    for (const auto& e : split(band_range_text(0, 1))) distinct.insert(e);
    // 13 pairs, 78 suited and 78 offsuit classes make 169; the set would shrink if one were listed
    // twice.
    EXPECT_EQ(distinct.size(), 169u);
}
