/*
 * Pins down how bet size texts become typed sizes, how lists of them are split and sorted, and
 * which tree settings are refused. Most tests walk a table whose rows hold an input and the
 * expected value or the complete error message, so a change of wording fails as surely as a change
 * of behaviour. Single sizes are tested first, then lists built from them, the number reader, and
 * last validate_tree_settings. Where a row contains two faults, it fixes which check comes first.
 */
#include "trelvane/action_tree.hpp"
#include "trelvane/bet_size.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trelvane;

namespace {

// The cap of a geometric size written without a percentage, meaning no limit.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The flag is part of the input because some forms, such as 2.5x and 100c3r, are accepted for
// raises and refused for bets.
struct SizeCase {
    const char* text;
    bool is_raise;
    BetSize expected;
};

struct SizeErrorCase {
    const char* text;
    bool is_raise;
    const char* message;
};

// Gives a braced list the vector type that the parsed lists are compared with; written bare inside
// EXPECT_EQ, its commas would split the macro's arguments.
std::vector<BetSize> sizes(std::initializer_list<BetSize> list) {
    return list;
}

} // namespace

TEST(BetSize, ParsesEveryForm) {
    // Percentages are stored as fractions, so 33% is 0.33. A 0 in the second field of AddChips or
    // the first of GeometricStreets stands for a part that was not written; it cannot be mistaken
    // for a written 0, since 100c0r and 0e are refused.
    const SizeCase cases[] = {
        {"33%", false, PotPercent{0.33}},
        {"0%", false, PotPercent{0.0}},
        {"1000%", false, PotPercent{10.0}},
        {".5%", false, PotPercent{0.005}},
        {"5.%", false, PotPercent{0.05}},
        {"2.5x", true, PrevBetRelative{2.5}},
        {"2.5X", true, PrevBetRelative{2.5}},
        {"100c", false, AddChips{100, 0}},
        {"100c", true, AddChips{100, 0}},
        {"100c3r", true, AddChips{100, 3}},
        {"100C3R", true, AddChips{100, 3}},
        {"2147483647c", false, AddChips{2147483647, 0}},
        {"100c100r", true, AddChips{100, 100}},
        {"e", false, GeometricStreets{0, kInf}},
        {"E", true, GeometricStreets{0, kInf}},
        {"2e", false, GeometricStreets{2, kInf}},
        {"2e150%", false, GeometricStreets{2, 1.5}},
        {"e50%", true, GeometricStreets{0, 0.5}},
        {"a", false, AllInSize{}},
        {"A", true, AllInSize{}},
    };
    for (const SizeCase& c : cases) {
        Result<BetSize> got = parse_bet_size(c.text, c.is_raise);
        // Ends the test at a refused text, so the dereference below is reached only with a value.
        ASSERT_TRUE(got.ok()) << c.text << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

TEST(BetSize, RefusesWithExactMessages) {
    // The same text can fail differently by flag: 1c2 is malformed as a raise, but as a bet the
    // characters after the c already count as a forbidden raise cap. Limits are tried one step
    // past the accepted value: 2147483648c against 2147483647c, and 100c101r against 100c100r.
    // Signs, inner spaces and a unit without its number are refused too.
    const SizeErrorCase cases[] = {
        {"", false, "Invalid bet size: "},
        {"2.5x", false, "Relative size to the previous bet is not allowed: 2.5x"},
        {"1x", true, "Multiplier must be greater than 1.0: 1x"},
        {"0.5X", true, "Multiplier must be greater than 1.0: 0.5X"},
        {"x", true, "Invalid bet size: x"},
        {"100c3r", false, "Raise cap is not allowed: 100c3r"},
        {"100.5c", true, "Additional size must be an integer: 100.5c"},
        {"2147483648c", true, "Additional size must be less than 2^31: 2147483648c"},
        {"100c0r", true, "Raise cap must be a positive integer: 100c0r"},
        {"100c1.5r", true, "Raise cap must be a positive integer: 100c1.5r"},
        {"100c101r", true, "Raise cap must be less than or equal to 100: 100c101r"},
        {"1cc", true, "Invalid bet size: 1cc"},
        {"1c2", true, "Invalid bet size: 1c2"},
        {"1c2", false, "Raise cap is not allowed: 1c2"},
        {"1c2r3", true, "Invalid bet size: 1c2r3"},
        {"c", false, "Invalid bet size: c"},
        {"0e", false, "Number of streets must be a positive integer: 0e"},
        {"1.5e", false, "Number of streets must be a positive integer: 1.5e"},
        {"101e", false, "Number of streets must be less than or equal to 100: 101e"},
        {"2e50", false, "Invalid bet size: 2e50"},
        {"2e50%e", false, "Invalid bet size: 2e50%e"},
        {"-50%", false, "Invalid bet size: -50%"},
        {"+50%", false, "Invalid bet size: +50%"},
        {"50", false, "Invalid bet size: 50"},
        {"x2", true, "Invalid bet size: x2"},
        {"50 %", false, "Invalid bet size: 50 %"},
        {"%", false, "Invalid bet size: %"},
        {"1.2.3%", false, "Invalid bet size: 1.2.3%"},
        {"aa", false, "Invalid bet size: aa"},
        {"inf%", false, "Invalid bet size: inf%"},
    };
    for (const SizeErrorCase& c : cases) {
        Result<BetSize> got = parse_bet_size(c.text, c.is_raise);
        ASSERT_FALSE(got.ok()) << c.text;
        EXPECT_EQ(got.error(), c.message) << c.text;
    }
}

TEST(BetSize, ListsAreSortedByKindThenValue) {
    Result<StreetBetSizes> a = parse_street_sizes("75%, 33%", "a, 60%, 2.5x, 100c2r, 100c, e");
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->bet, sizes({PotPercent{0.33}, PotPercent{0.75}}));
    // The order of kinds is pot percentage, multiple of the previous bet, chips, geometric,
    // all-in, whatever order the text has. Equal chip amounts are ordered by raise cap, so 100c
    // with cap 0 precedes 100c2r.
    EXPECT_EQ(a->raise, sizes({PotPercent{0.6}, PrevBetRelative{2.5}, AddChips{100, 0},
                               AddChips{100, 2}, GeometricStreets{0, kInf}, AllInSize{}}));

    Result<StreetBetSizes> b = parse_street_sizes("a, 50%, 50%", "");
    ASSERT_TRUE(b.ok());
    // Parsing keeps duplicates: both 50% entries survive.
    EXPECT_EQ(b->bet, sizes({PotPercent{0.5}, PotPercent{0.5}, AllInSize{}}));
    EXPECT_TRUE(b->raise.empty());

    // Trailing comma and white space around pieces.
    Result<DonkSizes> d = parse_donk_sizes(" 50% ,\t33%,");
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->donk, sizes({PotPercent{0.33}, PotPercent{0.5}}));
    // An empty text is an empty list, not a list with one empty piece, which would be an error.
    EXPECT_TRUE(parse_donk_sizes("")->donk.empty());
}

TEST(BetSize, ListsReportTheFirstFailure) {
    // The bet list is reported before the raise list, and within a list the leftmost bad piece
    // wins: 1c2 is named although zz follows. An empty piece leaves nothing after the colon.
    const struct {
        const char* bet;
        const char* raise;
        const char* message;
    } cases[] = {
        {",", "", "Invalid bet size: "},
        {"33%,,75%", "", "Invalid bet size: "},
        {"2.5x", "", "Relative size to the previous bet is not allowed: 2.5x"},
        {"33%, 1c2, zz", "", "Raise cap is not allowed: 1c2"},
        {"33%", "60%, 1x", "Multiplier must be greater than 1.0: 1x"},
        {"bad", "1x", "Invalid bet size: bad"},
    };
    for (const auto& c : cases) {
        Result<StreetBetSizes> got = parse_street_sizes(c.bet, c.raise);
        ASSERT_FALSE(got.ok()) << c.bet << " / " << c.raise;
        EXPECT_EQ(got.error(), c.message);
    }
    // Donk sizes follow the rules for bets, so a multiple of the previous bet is refused.
    EXPECT_EQ(parse_donk_sizes("2x").error(),
              "Relative size to the previous bet is not allowed: 2x");
    // One trailing comma is tolerated; a second one leaves an empty piece between the two.
    EXPECT_EQ(parse_donk_sizes("50%,,").error(), "Invalid bet size: ");
}

TEST(BetSize, ReadSizeNumber) {
    EXPECT_EQ(read_size_number("50"), 50.0);
    EXPECT_EQ(read_size_number("2.5"), 2.5);
    EXPECT_EQ(read_size_number(".5"), 0.5);
    EXPECT_EQ(read_size_number("5."), 5.0);
    // Digits with at most one point are accepted, and at least one digit is needed. Exponents,
    // signs, spaces, hexadecimal and the word nan are refused, and the last entry is a digit
    // outside ASCII.
    for (const char* bad : {"", ".", "1e5", "+1", "-1", "1 ", "0x10", "1..2", "nan", "١"})
        EXPECT_FALSE(read_size_number(bad).has_value()) << bad;
}

TEST(TreeSettingsCheck, RefusesInOrderWithTheValue) {
    // Every row changes a fresh copy of these settings, so changes do not carry over from row to
    // row.
    TreeSettings base;
    base.starting_pot = 100;
    base.effective_stack = 500;
    base.rake_rate = 0.05;
    base.rake_cap = 3.0;

    struct Case {
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*mutate)(TreeSettings&);
        const char* message;
    };
    // The messages show the offending value in its shortest form, so -1.0 reads -1 and -0.25 stays
    // as it is.
    const Case cases[] = {
        {[](TreeSettings& s) { s.starting_pot = 0; }, "Starting pot must be positive: 0"},
        {[](TreeSettings& s) {
             // Both values are invalid, and the message names the pot: it is checked before the
             // stack.
             s.starting_pot = -5;
             s.effective_stack = 0;
         },
         "Starting pot must be positive: -5"},
        {[](TreeSettings& s) { s.effective_stack = 0; }, "Effective stack must be positive: 0"},
        {[](TreeSettings& s) { s.min_bet = 0; }, "Minimum bet must be positive: 0"},
        {[](TreeSettings& s) {
             // Likewise the minimum bet is checked before the rake rate.
             s.min_bet = -2;
             s.rake_rate = -1.0;
         },
         "Minimum bet must be positive: -2"},
        {[](TreeSettings& s) { s.rake_rate = -0.25; }, "Rake rate must be non-negative: -0.25"},
        {[](TreeSettings& s) { s.rake_rate = 1.5; },
         "Rake rate must be less than or equal to 1.0: 1.5"},
        {[](TreeSettings& s) { s.rake_cap = -1.0; }, "Rake cap must be non-negative: -1"},
        {[](TreeSettings& s) { s.add_allin_threshold = -0.1; },
         "Add all-in threshold must be non-negative: -0.1"},
        {[](TreeSettings& s) { s.force_allin_threshold = -2.0; },
         "Force all-in threshold must be non-negative: -2"},
        {[](TreeSettings& s) { s.merging_threshold = -0.5; },
         "Merging threshold must be non-negative: -0.5"},
        {[](TreeSettings& s) {
             // The sum is 3 × 2147483647 = 6442450941, which a 32-bit integer cannot hold, so the
             // exact figure in the message requires wider arithmetic.
             s.starting_pot = 2147483647;
             s.effective_stack = 2147483647;
         },
         "Starting pot plus both stacks must be at most 2147483647: 6442450941"},
        {[](TreeSettings& s) {
             // 1 + 2 × 1073741824 = 2147483649, two above the limit. A stack one chip smaller
             // lands exactly on it and is accepted in the next test.
             s.starting_pot = 1;
             s.effective_stack = 1073741824;
         },
         "Starting pot plus both stacks must be at most 2147483647: 2147483649"},
    };
    for (const Case& c : cases) {
        TreeSettings s = base;
        c.mutate(s);
        Result<BettingTree> got = validate_tree_settings(s);
        // Stops before error() is asked of a result that succeeded.
        ASSERT_FALSE(got.ok()) << c.message;
        EXPECT_EQ(got.error(), c.message);
    }
}

TEST(TreeSettingsCheck, AcceptsBoundaryValuesAndNaN) {
    TreeSettings s;
    s.starting_pot = 1;
    s.effective_stack = 1073741823; // 1 + 2 × stack is exactly the largest 32-bit value
    s.rake_rate = 1.0;
    s.initial_street = TreeStreet::River;
    EXPECT_TRUE(validate_tree_settings(s).ok());

    // NaN compares false with every number, so it is neither below 0 nor above 1. The test fixes
    // that such rakes and merging thresholds are accepted and that a tree is still built.
    s.rake_rate = std::nan("");
    s.rake_cap = std::nan("");
    s.merging_threshold = std::nan("");
    Result<BettingTree> tree = validate_tree_settings(s);
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(tree->root.street, TreeStreet::River);
    EXPECT_EQ(tree->root.player, 0);
    EXPECT_EQ(tree->root.amount, 0);
}
