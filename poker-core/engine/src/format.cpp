#include "poker/engine/format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace poker {

namespace {

std::string drop_negative_zero(std::string text) {
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace

std::string format_fixed(double value, int decimals) {
    if (decimals < 0) throw std::invalid_argument("format_fixed: negative number of decimals");
    // Large enough for any double in fixed notation (309 integer digits) plus the decimals.
    std::string out(340 + static_cast<std::size_t>(decimals), '\0');
    const auto result = std::to_chars(out.data(), out.data() + out.size(), value,
                                      std::chars_format::fixed, decimals);
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
    return drop_negative_zero(std::move(out));
}

std::string format_percent(double fraction, int decimals) {
    if (decimals < 0) throw std::invalid_argument("format_percent: negative number of decimals");
    if (!std::isfinite(fraction)) return format_fixed(fraction, decimals);
    // Round the fraction at two more decimals, then move the point two places right.
    std::string digits = format_fixed(fraction, decimals + 2);
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    digits.erase(digits.find('.'), 1);
    // digits now holds the value times 10^(decimals + 2); the percentage has `decimals` of them
    // after the point.
    const std::size_t int_digits = digits.size() - static_cast<std::size_t>(decimals);
    std::size_t first = digits.find_first_not_of('0');
    if (first > int_digits - 1) first = int_digits - 1; // keep one integer digit
    std::string out;
    if (negative) out.push_back('-');
    out.append(digits, first, int_digits - first);
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits, int_digits);
    }
    return drop_negative_zero(std::move(out));
}

std::string format_at_most(double value, int decimals) {
    std::string out = format_fixed(value, decimals);
    if (!std::isfinite(value) || out.find('.') == std::string::npos) return out;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return drop_negative_zero(std::move(out));
}

std::string format_shortest(double value) {
    std::array<char, 32> out{}; // the longest shortest form, "-2.2250738585072014e-308", is 24
    const auto result = std::to_chars(out.data(), out.data() + out.size(), value);
    return drop_negative_zero(std::string(out.data(), result.ptr));
}

} // namespace poker
