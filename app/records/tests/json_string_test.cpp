// Strings: the writer's escapes, its U+FFFD for bad bytes, and the reader's UTF-8 and escapes.
#include <gtest/gtest.h>

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace {

// The writer appends to `out`, so each call starts from its own empty string and the result is
// exactly one JSON string, quotes included. Taking a view rather than a C string lets a case pass
// an embedded NUL with its length.
std::string written(std::string_view text) {
    std::string out;
    records::write_string(out, text);
    return out;
}

// The text is decoded first, then `finish` is called on the same reader, so a fault reported by
// either step reaches the caller as an exception.
std::string read(std::string_view json) {
    records::JsonReader reader(json);
    std::string out = reader.read_string();
    reader.finish();
    return out;
}

// Success yields the literal `read`, which is no error message, so a case that wrongly parses
// shows up as a mismatch in the comparison.
std::string read_error(std::string_view json) {
    try {
        read(json);
    } catch (const records::JsonError& e) {
        return e.what();
    }
    return "read";
}

TEST(JsonString, WriterEscapes) {
    // Bad input costs one U+FFFD per byte in these cases: the overlong pair gives two, the encoded
    // surrogate three. The NUL case needs its explicit length, since a view built from a bare
    // literal would stop at the NUL and be empty. `a\xFF` and `b` are separate literals because a
    // hex escape would otherwise swallow the `b`.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"tab\there", R"("tab\there")"},
        {"a\nb", R"("a\nb")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {std::string_view("\x01", 1), R"("\u0001")"},
        {std::string_view("\x1f\b\f\r", 4), R"("\u001f\b\f\r")"},
        {std::string_view("\0", 1), R"("\u0000")"},
        {"back\\slash", R"("back\\slash")"},
        {"a/b", R"("a/b")"},
        {"Café · vs ≤⅓-pot bet — ★", "\"Café · vs ≤⅓-pot bet — ★\""},
        {"\xF0\x9F\x82\xA1", "\"\xF0\x9F\x82\xA1\""}, // U+1F0A1, four bytes
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},                                                      // a byte that is never UTF-8
        {"\xC3", "\"\xEF\xBF\xBD\""},                                 // a cut sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // overlong "/"
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // encoded surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // > U+10FFFF
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(written(text), json) << json;
        // nothing written fails the reader
        EXPECT_NO_THROW(read(written(text))) << json;
    }
}

TEST(JsonString, ReaderDecodesEscapesAndUtf8) {
    // The surrogate pair joins to one code point: 0x10000 + (0x3C << 10) + 0xA1 = 0x1F0A1, four
    // bytes in UTF-8.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("plain")", "plain"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u2014")", "é—"},
        {R"("\uD83C\uDCA1")", "\xF0\x9F\x82\xA1"},
        {R"("x\u0000y")", std::string_view("x\0y", 3)},
        {"\"≤⅓\"", "≤⅓"},
    };
    for (const auto& [json, text] : cases) EXPECT_EQ(read(json), text) << json;
}

TEST(JsonString, ReaderRefusals) {
    // Columns count from 1 with the opening quote as column 1. A bad escape is reported at its
    // backslash, but a bad hex digit at the digit itself: `G` is the sixth character. Malformed
    // UTF-8 is reported at the first byte of the sequence, and an unclosed string one past its
    // last character.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("\uD83C")", "lone surrogate in \\u escape at line 1 column 2"},
        {R"("\uDCA1x")", "lone surrogate in \\u escape at line 1 column 2"},
        {R"("\uD83C\u0041")", "lone surrogate in \\u escape at line 1 column 2"},
        {R"("ab\q")", "invalid escape at line 1 column 4"},
        {R"("\u12G4")", "invalid escape at line 1 column 6"},
        {"\"a\tb\"", "control character in string at line 1 column 3"},
        {"\"a\xFF\"", "invalid UTF-8 at line 1 column 3"},
        {"\"\xC0\xAF\"", "invalid UTF-8 at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "invalid UTF-8 at line 1 column 2"},
        {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 at line 1 column 2"},
        {"\"\xE2\x89\"", "invalid UTF-8 at line 1 column 2"},
        {R"("open)", "end of input at line 1 column 6"},
    };
    for (const auto& [json, message] : cases) EXPECT_EQ(read_error(json), message) << json;
}

} // namespace
