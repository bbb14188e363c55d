#include "poker/engine/format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace poker {

namespace {

// The page writes a negative figure with the minus sign U+2212, not the hyphen.
constexpr const char* kMinusSign = "\u2212";

std::string drop_negative_zero(std::string text) {
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

// ---- The page's number texts, step by step as the page's engine computes them

// Every double is a binary fraction, so enough digits write it exactly: at most 767 significant
// digits, at most 1074 after the point.
constexpr int kExactScientific = 770;
constexpr int kExactFixed = 1080;

// Adds one unit in the last place of a string of decimal digits; may lengthen it ("99" -> "100").
void increment_digits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Number(x.toPrecision(12)) for a finite x: the nearest decimal of 12 significant digits, a half
// going away from zero, read back as a double.
double to_twelve_digits(double x) {
    if (x == 0.0 || !std::isfinite(x)) return x;
    std::string exact(kExactScientific + 16, '\0');
    exact.resize(static_cast<std::size_t>(std::to_chars(exact.data(), exact.data() + exact.size(),
                                                        std::abs(x), std::chars_format::scientific,
                                                        kExactScientific)
                                              .ptr -
                                          exact.data()));
    // "d.ddd…e±XX": the digits without the point, then the exponent.
    const std::size_t e = exact.find('e');
    std::string digits(1, exact[0]);
    digits.append(exact, 2, 11);
    if (exact[13] >= '5') increment_digits(digits);
    const int exponent = std::stoi(exact.substr(e + 1)) - 11;
    // No decimal point, so the locale plays no part; past the largest double it reads as infinity.
    const std::string text = digits + "e" + std::to_string(exponent);
    const double out = std::strtod(text.c_str(), nullptr);
    return x < 0 ? -out : out;
}

// Math.round: the nearest integer, a half going up.
double round_half_up(double x) {
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1.0 : down;
}

// The page's round_to: x rounded to `digits` decimals on the value written in 12 digits.
double page_round(double x, int digits) {
    const double scale = digits == 0 ? 1.0 : digits == 1 ? 10.0 : 100.0;
    return round_half_up(to_twelve_digits(x * scale)) / scale;
}

// String(x) of a finite x: the shortest digits that read back to x, spelled out up to 21
// integer digits and 6 leading zeros after the point, in exponent form beyond.
std::string number_text(double x) {
    if (x == 0.0) return "0";
    if (x < 0) return std::string("-").append(number_text(-x));
    std::array<char, 32> buf{};
    std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
    // "d.ddde±XX" or "de±XX": the digits without the point, then x = 0.digits × 10^n.
    std::string digits;
    const char* p = buf.data();
    for (; *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    const int n = std::atoi(p + 1) + 1;
    const int k = static_cast<int>(digits.size());
    std::string out;
    if (k <= n && n <= 21) {
        out = digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.assign(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out += n - 1 < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

// x.toFixed(digits) of a finite x: the nearest decimal with `digits` decimals, a half going away
// from zero; String(x) from 1e21 on.
std::string fixed_text(double x, int digits) {
    if (std::abs(x) >= 1e21) return number_text(x);
    std::string exact(32 + kExactFixed, '\0');
    exact.resize(
        static_cast<std::size_t>(std::to_chars(exact.data(), exact.data() + exact.size(),
                                               std::abs(x), std::chars_format::fixed, kExactFixed)
                                     .ptr -
                                 exact.data()));
    const std::size_t point = exact.find('.');
    const auto decimals = static_cast<std::size_t>(digits);
    std::string kept(exact, 0, point);
    kept.append(exact, point + 1, decimals);
    if (exact[point + 1 + decimals] >= '5') increment_digits(kept);
    std::string out(x < 0 ? "-" : "");
    out.append(kept, 0, kept.size() - decimals);
    if (decimals > 0) out.append(".").append(kept, kept.size() - decimals);
    return out;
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

std::string page_figure(double value, int digits) {
    if (digits < 0 || digits > 2) throw std::invalid_argument("page_figure: 0 to 2 decimals");
    // Rounding keeps what is not finite and may overflow to infinity (1.7e308 × 100).
    const double rounded = page_round(value, digits);
    if (std::isnan(rounded)) return "NaN";
    if (std::isinf(rounded)) return rounded > 0 ? "Infinity" : kMinusSign + std::string("Infinity");
    std::string text = digits == 0 ? number_text(rounded) : fixed_text(rounded, digits);
    if (text.starts_with('-')) text.replace(0, 1, kMinusSign);
    return text;
}

std::string signed_figure(double value, int digits) {
    if (digits < 0 || digits > 2) throw std::invalid_argument("signed_figure: 0 to 2 decimals");
    const double abs = std::isfinite(value) ? page_round(std::abs(value), digits) : 0.0;
    if (abs == 0.0) return page_figure(0.0, digits);
    return std::string(value > 0 ? "+" : kMinusSign).append(page_figure(abs, digits));
}

} // namespace poker
