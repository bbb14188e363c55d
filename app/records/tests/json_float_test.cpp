// Float text: the worked layouts and a seeded sweep of bit patterns that must read back exact.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace {

// Checks how doubles are written, first against worked values and then over a seeded sweep. In the
// sweep each finite sample is written, read back through JsonReader and compared bit for bit. Its
// digits are then matched with the shortest form from std::to_chars, and its layout, plain or with
// an exponent, is judged by the place of its first significant digit.
std::string text_of(double v) {
    std::string out;
    records::write_float(out, v);
    return out;
}

TEST(JsonFloat, WorkedLayouts) {
    // The edges of the plain layout are here: 0.00001 is plain and 0.000001 becomes 1e-6, while
    // 1e15 is plain and 1e16 becomes 1e+16. Whole values keep ".0", and values without a JSON form
    // become null.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {9.9999e-6, "9.9999e-6"},
        {0.001234, "0.001234"},
        {0.05, "0.05"},
        {57.3, "57.3"},
        {-1234.56, "-1234.56"},
        {35184372088831.99, "35184372088831.99"},
        {35184372088832.0, "35184372088832.0"},
        {0.07 + 0.01, "0.08"},
        {0.1 + 0.2, "0.30000000000000004"},
        {12.34, "12.34"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e-7, "1.5e-7"},
        {123456.789, "123456.789"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.8446744073709552e19, "1.8446744073709552e+19"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {-1e-6, "-1e-6"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(text_of(value), text) << text;
}

// The decimal exponent of the first significant digit of a written number.
int first_digit_exponent(const std::string& text) {
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (mantissa[0] == '-') mantissa.erase(0, 1);
    int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    // For "0.001234" the whole part has 1 character and the first digit stands at index 4, or 3
    // without the point, giving 0 + 1 - 3 - 1 = -3. For "57.3" it is 0 + 2 - 0 - 1 = 1. For "0.0"
    // no digit is found, npos turns into -1 and the result is 2, which still counts as plain.
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_not_of("0.");
    const int whole = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    const int at = static_cast<int>(first) - (first > point ? 1 : 0);
    return exponent + whole - at - 1;
}

// Random bit patterns, then whole numbers and hundredths around the writer's short path
// (below 2^45) and just beyond it.
double sample(std::mt19937_64& gen, int i) {
    // Half of the samples are raw bit patterns, which may be NaN or infinite; the caller skips
    // those.
    switch (i % 4) {
    case 0:
    case 1: return std::bit_cast<double>(gen());
    case 2: {
        // Staying below 2^53 keeps k exact as a double, so the division by 100 is the only
        // rounding. Every second one is negative.
        const auto k = static_cast<std::int64_t>(gen() % (std::uint64_t{1} << 53));
        return static_cast<double>(i % 8 == 2 ? -k : k) / 100.0;
    }
    default: {
        // Keeps the top shift + 1 bits, 1 to 56 of them, so small and large magnitudes come up
        // equally often. Half stay whole numbers and half become hundredths.
        const int shift = static_cast<int>(gen() % 56);
        return static_cast<double>(gen() >> (63 - shift)) / (i % 8 == 3 ? 1.0 : 100.0);
    }
    }
}

TEST(JsonFloat, RandomValuesReadBackExactAndKeepTheLayout) {
    std::mt19937_64 gen(20261215);
    int checked = 0;
    for (int i = 0; i < 400000; ++i) {
        const double v = sample(gen, i);
        if (!std::isfinite(v)) continue;
        const std::string text = text_of(v);
        // read back by the reader's own number path
        records::JsonReader reader(text);
        records::Found found;
        ASSERT_TRUE(records::classify_number(reader.read_number(), found)) << text;
        // Even a whole value must come back as Float, which holds only if its text has a point or
        // an exponent.
        ASSERT_EQ(found.kind, records::Found::Kind::Float) << text;
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(found.f), std::bit_cast<std::uint64_t>(v)) << text;
        // the same digits as the shortest form
        char shortest[32];
        const auto end =
            std::to_chars(shortest, shortest + 32, v, std::chars_format::scientific).ptr;
        std::string digits(shortest, end);
        // Both texts are cut down to bare significant digits: 100.0 gives "1" from "100.0" and
        // from "1e+02" alike. A zero leaves both strings empty.
        digits = digits.substr(0, digits.find('e'));
        std::erase(digits, '.');
        std::erase(digits, '-');
        std::string written = text.substr(0, text.find('e'));
        std::erase(written, '.');
        std::erase(written, '-');
        written.erase(0, written.find_first_not_of('0'));
        written.erase(written.find_last_not_of('0') + 1);
        digits.erase(digits.find_last_not_of('0') + 1);
        ASSERT_EQ(written, digits) << text;
        // plain exactly when the first digit's exponent lies in [-5, 15]
        const int exponent = first_digit_exponent(text);
        const bool plain = text.find('e') == std::string::npos;
        ASSERT_EQ(plain, exponent >= -5 && exponent <= 15) << text;
        if (plain)
            ASSERT_NE(text.find('.'), std::string::npos) << text;
        else
            ASSERT_NE(text.find(exponent < 0 ? "e-" : "e+"), std::string::npos) << text;
        ++checked;
    }
    // About 1 in 2048 raw patterns is not finite, so roughly 100 of the 200000 are skipped, far
    // fewer than the 10000 this bound allows.
    EXPECT_GT(checked, 390000);
}

} // namespace
