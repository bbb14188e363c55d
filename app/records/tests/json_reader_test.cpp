// The pull reader and the value tree: structure, numbers, depth, positions.
#include <gtest/gtest.h>

#include <string>

#include "records/json_reader.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"

namespace {

using records::Found;
using records::JsonError;
using records::Value;

// Tests the pull reader and the value tree on syntax errors, nesting depth, number kinds, keys and
// a walk by hand. Rejected text is turned into its error message so that tables can compare it,
// and accepted text gives "parsed", which no expected message equals. Two builders make deeply
// nested input for the depth limit, which is checked for parsing and for skipping.
std::string parse_error(std::string_view text) {
    try {
        records::parse_value(text);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "parsed";
}

// Gives "[[]]" for depth 2. This is valid JSON only for arrays, since an object needs a key before
// its inner value.
std::string nested(int depth, char open, char close) {
    return std::string(static_cast<std::size_t>(depth), open) +
           std::string(static_cast<std::size_t>(depth), close);
}

// Gives {"a":{"a":1}} for depth 2; the innermost value is a number and adds no level.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    for (int i = 0; i < depth; ++i) text += '}';
    return text;
}

TEST(JsonReader, SyntaxErrorsNameThePlace) {
    // Lines and columns count from 1. Input that ends early is reported one past its last
    // character, so "[1,2" gives column 5, while a number out of range is reported where it
    // starts. Only a line feed begins a new line; a carriage return does not.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "end of input at line 1 column 1"},
        {"[1,2", "end of input at line 1 column 5"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1] x", "trailing characters at line 1 column 5"},
        {"\xEF\xBB\xBF[]", "expected value at line 1 column 1"}, // a byte-order mark
        {"nul", "end of input at line 1 column 4"},
        {"tru e", "expected value at line 1 column 4"},
        {"[\n  01]", "invalid number at line 2 column 4"},
        {"-", "invalid number at line 1 column 2"},
        {"1.", "invalid number at line 1 column 3"},
        {"1e+", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 1"},
        {"[\r\n\t1,\n\n  x]", "expected value at line 4 column 3"},
        {"\v1", "expected value at line 1 column 1"}, // only SP, TAB, LF and CR are blanks
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(parse_error(text), message) << text;
}

TEST(JsonReader, DepthAllowanceIs128InBothReaders) {
    EXPECT_NO_THROW(records::parse_value(nested(127, '[', ']')));
    EXPECT_NO_THROW(records::parse_value(nested_objects(127)));
    // 127 levels pass and the 128th opening bracket fails, which with one character per level is
    // column 128.
    EXPECT_EQ(parse_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
    // Each object level takes five characters, so the column no longer equals the depth and only
    // the message is looked for.
    EXPECT_NE(parse_error(nested_objects(128)).find("recursion limit exceeded"), std::string::npos);
    // skipping a value counts levels too
    const std::string ok_text = nested(127, '[', ']');
    records::JsonReader ok(ok_text);
    EXPECT_NO_THROW(ok.skip_value());
    const std::string deep_text = nested(128, '[', ']');
    records::JsonReader deep(deep_text);
    EXPECT_THROW(deep.skip_value(), JsonError);
    // far deeper input fails the same way instead of running out of stack
    EXPECT_NE(parse_error(nested(1'000'000, '[', ']')).find("recursion limit"), std::string::npos);
}

TEST(JsonValue, NumbersKeepTheKindTheirTextShows) {
    struct Case {
        std::string_view text;
        Value expected;
    };
    // Whole numbers from 0 up are unsigned, "-0" included, and negative ones are signed. One step
    // past either 64-bit range turns the value into a double, as does any point or exponent, so
    // "3.0" and "1E2" are floats. Values too small to hold become zero, but
    // 2.4703282292062328e-324 lies just above half of the smallest double and rounds up to it.
    const Case cases[] = {
        {"0", Value{std::uint64_t{0}}},
        {"-0", Value{std::uint64_t{0}}},
        {"18446744073709551615", Value{std::uint64_t{18446744073709551615u}}},
        {"18446744073709551616", Value{1.8446744073709552e19}},
        {"-1", Value{std::int64_t{-1}}},
        {"-9223372036854775808", Value{std::int64_t{INT64_MIN}}},
        {"-9223372036854775809", Value{-9.223372036854776e18}},
        {"3.0", Value{3.0}},
        {"1E2", Value{100.0}},
        {"-0.0", Value{-0.0}},
        {"1e-400", Value{0.0}},
        {"-1e-400", Value{-0.0}},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000001",
         Value{0.0}},
        {"2.4703282292062328e-324", Value{5e-324}},
    };
    for (const auto& c : cases) EXPECT_EQ(records::parse_value(c.text), c.expected) << c.text;
    // The largest double is about 1.7977e308, so this overflows. That is an error and not
    // infinity, unlike the underflow above, which is accepted.
    EXPECT_EQ(parse_error("1.8e308"), "number out of range at line 1 column 1");
}

TEST(JsonValue, RepeatedKeyKeepsItsLastValueAndKeysSortByBytes) {
    const Value v = records::parse_value(R"({"b":1,"a":[true,null],"b":"x","\u00e9":{},"B":2})");
    std::string out;
    records::write_value(out, v);
    EXPECT_EQ(out, R"({"B":2,"a":[true,null],"b":"x","é":{}})");
    // Parsing the written text again must give an equal tree, so sorting and decoding lose
    // nothing.
    EXPECT_EQ(records::parse_value(out), v);
}

TEST(JsonReader, PullReaderWalksObjectsAndArrays) {
    records::JsonReader r(" { \"k\" : [ 1 , \"t\" ] , \"e\" : { } } ");
    // The calls follow the text: open a container, ask for the next key or element, then take its
    // value before asking again.
    r.begin_object();
    std::string_view key;
    ASSERT_TRUE(r.next_key(key));
    EXPECT_EQ(key, "k");
    r.begin_array();
    ASSERT_TRUE(r.next_element());
    EXPECT_EQ(r.read_number().text, "1");
    ASSERT_TRUE(r.next_element());
    EXPECT_EQ(r.read_string(), "t");
    // The false answer also moves past the closing bracket, so the next call can go straight on
    // with the outer object's keys.
    EXPECT_FALSE(r.next_element());
    ASSERT_TRUE(r.next_key(key));
    EXPECT_EQ(key, "e");
    // The value of "e" has to be consumed even though it is not wanted; skipping takes the whole
    // empty object.
    r.skip_value();
    EXPECT_FALSE(r.next_key(key));
    // Only blanks are left after the outer brace, and finish accepts them.
    EXPECT_NO_THROW(r.finish());
}

TEST(JsonReader, EscapedKeysDecode) {
    // In a raw literal the reader itself sees the escape, so the key must come back decoded for
    // callers to compare it with plain names.
    records::JsonReader r(R"({"a\u0062":1})");
    r.begin_object();
    std::string_view key;
    ASSERT_TRUE(r.next_key(key));
    EXPECT_EQ(key, "ab");
}

} // namespace
