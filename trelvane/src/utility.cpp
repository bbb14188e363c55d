/*
 * Formats floating-point numbers as decimal text, and steps through, classifies and trims UTF-8
 * text that may be malformed. Trimming takes characters with next_utf8_char, or searches back for
 * their first byte, and has utf8_length confirm each one before decode_utf8 reads it, because the
 * decoder checks nothing itself. The text functions return views into the caller's bytes, so those
 * bytes must outlive the results.
 */
#include "trelvane/utility.hpp"

#include <charconv>
#include <cmath>

namespace trelvane {

namespace {

template <class F>
std::string shortest_decimal_of(F value) {
    // NaN and the infinities are spelled here, so they do not depend on to_chars; the sign of a
    // NaN is dropped.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400]; // the longest fixed-form double is about 330 characters
    // Without a precision, to_chars writes the fewest digits that read back as the same F. Fixed
    // form keeps exponents out, and a whole number gets no point: -1.0 gives "-1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) throw std::logic_error("shortest_decimal: buffer too small");
    return std::string(buffer, end);
}

// Length of a well-formed UTF-8 sequence starting at text[0], or 0 when it is not one.
std::size_t utf8_length(std::string_view text) {
    // Reads the first byte unconditionally, so text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
    // upwards lies beyond U+10FFFF: all give 0.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or code points beyond U+10FFFF: an overlong space
    // must not pass for white space.
    if (length < 3) return length;
    // The bytes E0 80 A0 would decode to U+0020; the second byte, below 0xA0, gives them away.
    const auto second = static_cast<unsigned char>(text[1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// Expects exactly one sequence that utf8_length accepted. E2 80 83 gives 2 << 12 | 0 << 6 | 3 =
// U+2003.
char32_t decode_utf8(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    switch (character.size()) {
    case 1: return byte(0);
    case 2: return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (char32_t{byte(0)} & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (char32_t{byte(0)} & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
               (byte(3) & 0x3F);
    }
}

} // namespace

std::string shortest_decimal(double value) {
    return shortest_decimal_of(value);
}
// Shortening as float matters: 0.1f gives "0.1", where widening to double first would give
// "0.10000000149011612".
std::string shortest_decimal(float value) {
    return shortest_decimal_of(value);
}

std::string_view next_utf8_char(std::string_view& cursor) {
    if (cursor.empty()) return {};
    std::size_t length = utf8_length(cursor);
    // A malformed byte is handed out alone, so the cursor moves on and a loop over any text ends.
    if (length == 0) length = 1;
    const std::string_view character = cursor.substr(0, length);
    cursor.remove_prefix(length);
    return character;
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    // Leading: step forward one character at a time.
    for (;;) {
        std::string_view rest = text;
        const std::string_view character = next_utf8_char(rest);
        // A stray byte 0x85 or 0xA0 would decode to a white space code point, so validity is
        // checked first.
        if (character.empty() || utf8_length(character) == 0 ||
            !is_unicode_space(decode_utf8(character)))
            break;
        text = rest;
    }
    // Trailing: a character ends where the byte before it is not a continuation byte.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        // Goes back at most to the fourth byte from the end, the longest sequence there is.
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const std::string_view character = text.substr(start);
        // The sequence must fill the whole tail: for a space followed by a stray 0x80 the length
        // is 1, not 2, and trimming stops.
        if (utf8_length(character) != character.size() || !is_unicode_space(decode_utf8(character)))
            break;
        text.remove_suffix(character.size());
    }
    return text;
}

} // namespace trelvane
