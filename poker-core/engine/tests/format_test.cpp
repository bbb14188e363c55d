/*
 * Pins the text the number formatters produce: fixed decimals, percentages, shortest round-trip
 * text, a capped number of decimals, and the page's figures. The parameterized suites give one
 * value to one comparison, while the plain tests loop over local tables or over rows read from a
 * file beside this source. Expected texts follow the binary value a double really holds, so a
 * literal that looks like a half may round either way. The tests share no state and can run in any
 * order.
 */
#include "poker/engine/format.hpp"

#include <gtest/gtest.h>

#include "testutil/case_names.hpp"
#include "testutil/case_tables.hpp"

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

using namespace poker;

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << std::setprecision(12) << c.value << " to " << c.decimals << " places";
}

class FormatFixed : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixed, WritesTheNearestDecimal) {
    const auto& c = GetParam();
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFixed,
    ::testing::Values(FixedCase{0.5, 0, "0"}, FixedCase{1.5, 0, "2"}, FixedCase{2.5, 0, "2"},
                      FixedCase{3.5, 0, "4"}, FixedCase{0.125, 2, "0.12"},
                      FixedCase{0.375, 2, "0.38"}, FixedCase{1.005, 2, "1.00"}, // just below
                      FixedCase{2.675, 2, "2.67"}, FixedCase{1.01, 2, "1.01"},
                      FixedCase{12345.678, 1, "12345.7"}, FixedCase{-1.25, 1, "-1.2"},
                      FixedCase{-0.4, 0, "0"}, FixedCase{-0.0, 2, "0.00"},
                      FixedCase{1e20, 0, "100000000000000000000"}, FixedCase{7.0, 3, "7.000"}),
    testutil::CaseName{});

struct PercentCase {
    double fraction;
    int decimals;
    const char* text;
};

// The case in the test list and in a failure: what it is given.
static void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << std::setprecision(12) << c.fraction << " to " << c.decimals << " places";
}

class FormatPercent : public ::testing::TestWithParam<PercentCase> {};

// The expected text is the stored fraction times one hundred, rounded once to the given decimals
// and written without a percent sign: 0.397590 is 39.759 percent and gives 39.8 at one place.
TEST_P(FormatPercent, ShiftsTheExactValue) {
    const auto& c = GetParam();
    EXPECT_EQ(format_percent(c.fraction, c.decimals), c.text) << c.fraction;
}

// Fractions above one aren't clamped, so 12.5 gives 1250, and -0.001 rounds to a zero without a
// sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatPercent,
    ::testing::Values(PercentCase{0.125, 0, "12"}, // exact half: to even
                      PercentCase{0.135, 0, "14"}, // the double lies above 0.135
                      PercentCase{0.285, 0, "28"}, // the double lies below 0.285
                      PercentCase{0.5, 0, "50"}, PercentCase{1.0, 0, "100"},
                      PercentCase{0.0, 0, "0"}, PercentCase{0.004, 0, "0"},
                      PercentCase{0.00625, 1, "0.6"}, PercentCase{0.397590, 1, "39.8"},
                      PercentCase{12.5, 0, "1250"}, PercentCase{-0.256, 0, "-26"},
                      PercentCase{-0.001, 0, "0"}, PercentCase{0.6305, 2, "63.05"}),
    testutil::CaseName{});

TEST(Format, NonFiniteAndBadDecimals) {
    // Infinity comes back as a word, with no decimals or padding, whatever number of places is
    // asked for.
    EXPECT_EQ(format_fixed(std::numeric_limits<double>::infinity(), 1), "inf");
    EXPECT_EQ(format_percent(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_THROW(format_fixed(1.0, -1), std::invalid_argument);
}

TEST(Format, ShortestReadsBackTheSameDouble) {
    struct Case {
        double value;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {12.0, "12"}, {12.5, "12.5"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"},
        {7.999999999999999, "7.999999999999999"}, {0.0, "0"}, {-0.0, "0"}, {-2.25, "-2.25"},
        {150.0, "150"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(format_shortest(c.value), c.text) << c.value;
        // Negative zero prints as 0 and still passes here, because -0.0 and 0.0 compare equal.
        EXPECT_EQ(std::stod(format_shortest(c.value)), c.value);
    }
}

// The value is rounded first and then loses trailing zeros along with a bare point: 12.04 becomes
// 12.0 and then 12. Zeros before the point stay, so 150 at no decimals is still 150.
TEST(Format, AtMostSomeDecimalsDropsTrailingZeros) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {1.755, 1, "1.8"}, {12.04, 1, "12"}, {12.5, 1, "12.5"}, {12.0, 1, "12"}, {0.04, 1, "0"},
        {-0.04, 1, "0"}, {-1.25, 1, "-1.2"}, {150.0, 0, "150"}, {62.25254209933971, 1, "62.3"},
        {3.10, 2, "3.1"}, {7.999999999999999, 1, "8"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(format_at_most(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(format_at_most(std::numeric_limits<double>::infinity(), 1), "inf");
}

// The page's own table of its figures: the backend writes every one of them alike.
TEST(Format, PageFiguresReadAsThePageWritesThem) {
    // The table is looked up next to this source file, so the source tree must be present when the
    // test runs.
    const auto rows =
        testutil::case_table(std::filesystem::path(__FILE__).replace_filename("page_figures.tsv"));
    // Without a lower bound an empty table would skip the loop and the test would pass having
    // compared nothing.
    EXPECT_GE(rows.size(), 40u);
    for (const auto& row : rows) {
        // Must stop the test on a mismatch, since the lines below index columns 1 to 3.
        ASSERT_EQ(row.size(), 4u) << row[0];
        const double x = std::strtod(row[1].c_str(), nullptr);
        const int digits = std::stoi(row[2]);
        EXPECT_EQ(row[0] == "signed" ? signed_figure(x, digits) : page_figure(x, digits), row[3])
            << row[0] << " " << row[1] << " to " << digits << " places";
    }
    EXPECT_THROW(signed_figure(1.0, 3), std::invalid_argument);
    EXPECT_THROW(page_figure(1.0, -1), std::invalid_argument);
}
