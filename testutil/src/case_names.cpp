/*
 * Turns free text into a valid test name in one pass, looking one character ahead and at the last
 * character written.
 */
#include "testutil/case_names.hpp"

namespace testutil {

namespace {

// Plain ASCII ranges do not depend on the locale, and the bytes of a UTF-8 sign simply count as
// separators.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_word(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string case_identifier(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit_next = i + 1 < text.size() && is_digit(text[i + 1]);
        if (is_word(c)) {
            out += c;
        } else if (c == '-' && digit_next) {
            if (!out.empty() && out.back() != '_') out += '_';
            out += "minus";
        } else if (c == '.' && digit_next && !out.empty() && is_digit(out.back())) {
            // Needs a digit on both sides: "0.5" gives "0p5", but ".5" gives "5".
            out += 'p';
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}

} // namespace testutil
