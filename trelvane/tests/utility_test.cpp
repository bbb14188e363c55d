/*
 * Pins down the contracts of the text and error helpers: which accessor of a result throws, how
 * numbers print, and how UTF-8 is split and trimmed. The number and trimming tests walk tables of
 * input and expected text, while the splitting test calls one function repeatedly on a shrinking
 * view.
 */
#include "trelvane/utility.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trelvane;

namespace {

TEST(Result, HoldsAValueOrAnError) {
    const Result<int> value(7);
    // ASSERT stops the test here on failure, so the dereference below never runs on a result
    // without a value.
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 7);
    EXPECT_THROW((void)value.error(), std::logic_error);

    const Result<int> error(make_error("Unexpected end"));
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), "Unexpected end");
    EXPECT_THROW((void)error.value(), std::logic_error);
    // The prefix is joined as given, so the caller supplies the colon and space.
    EXPECT_EQ(prefixed_error("flop: ", error).message, "flop: Unexpected end");
    EXPECT_TRUE(ok_status().ok());
}

TEST(ShortestDecimal, PlainShortestForms) {
    const std::pair<double, const char*> doubles[] = {
        {1.5, "1.5"},
        {0.33, "0.33"},
        {2.0, "2"},
        {0.0, "0"},
        {-0.25, "-0.25"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [value, text] : doubles) EXPECT_EQ(shortest_decimal(value), text);
    // Widened to double, 1.1f is about 1.10000002384, so the argument must stay a float to print
    // as 1.1.
    EXPECT_EQ(shortest_decimal(1.1f), "1.1"); // the float's own shortest form
    EXPECT_EQ(shortest_decimal(0.3f), "0.3");
}

TEST(UnicodeText, SplitsCharactersAndTrimsWhiteSpace) {
    // Each call removes the character it returns from the front of cursor, here 1, 2, 3 and 1
    // bytes, so the order of the checks matters.
    std::string_view cursor = "a\u00e9\u3000\xff";
    EXPECT_EQ(next_utf8_char(cursor), "a");
    EXPECT_EQ(next_utf8_char(cursor), "\u00e9");
    EXPECT_EQ(next_utf8_char(cursor), "\u3000");
    EXPECT_EQ(next_utf8_char(cursor), "\xff");
    EXPECT_EQ(next_utf8_char(cursor), "");
    // Ill-formed sequences split byte by byte: overlong, surrogate, beyond U+10FFFF.
    for (const std::string_view bad : {"\xe0\x80\xa0", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        // The call advances its argument, so it needs a mutable copy of the const loop variable.
        std::string_view rest = bad;
        EXPECT_EQ(next_utf8_char(rest).size(), 1u);
    }

    // Literals are split after \xa0, \x80 and the like because a hex escape would otherwise absorb
    // the A of AKs.
    const std::pair<const char*, const char*> trims[] = {
        {"  AKs\t", "AKs"},
        {"\u00a0\u2028AKs\u3000\u0085", "AKs"},
        {"\v\f\r\nA K\n", "A K"},
        {"\u200bAKs", "\u200bAKs"}, // a zero-width space is not white space
        {"\xa0"
         "AKs",
         "\xa0"
         "AKs"}, // a stray byte is not a no-break space
        {"\xe0\x80\xa0"
         "AKs",
         "\xe0\x80\xa0"
         "AKs"},                                // an overlong space is not white space
        {"AKs\xe0\x81\x85", "AKs\xe0\x81\x85"}, // nor an overlong U+0085
        {" \u00a0 ", ""},
        {"", ""},
    };
    for (const auto& [text, trimmed] : trims) EXPECT_EQ(trim_unicode_space(text), trimmed) << text;
}

} // namespace
