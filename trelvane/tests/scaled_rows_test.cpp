#include "game/scaled_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace trelvane;

// Encodes and decodes a row; returns the decoded values and the scale.
template <class Word>
std::pair<std::vector<float>, float> round_trip(const std::vector<float>& row) {
    std::vector<Word> slice(kScaleWords + row.size());
    encode_row(row, slice.data());
    std::vector<float> out(row.size(), -1.0f);
    decode_row(slice.data(), out);
    return {out, slice_scale(slice.data())};
}

// The scale puts the row's largest magnitude at the top of the range, and every element decodes
// within half a step of it (plus the f32 rounding of the product).
template <class Word>
void expect_within_half_a_step(const std::vector<float>& row, float top) {
    const auto [out, scale] = round_trip<Word>(row);
    float largest = 0.0f;
    for (float x : row) largest = std::max(largest, std::fabs(x));
    EXPECT_FLOAT_EQ(scale, largest / top);
    for (std::size_t i = 0; i < row.size(); ++i)
        EXPECT_LE(std::fabs(out[i] - row[i]), scale * 0.5f * 1.0001f + largest * 1e-7f)
            << i << ": " << row[i] << " decoded " << out[i];
}

TEST(ScaledRows, SignedRowsDecodeWithinHalfAStep) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    std::vector<float> random(1001);
    for (float& x : random) x = u(rng);
    const std::vector<std::vector<float>> rows = {
        {1.0f},                                // one element
        {-2.5f},                               // one negative element
        {1e30f, 1e-30f, -1e-30f},              // huge and tiny: the tiny ones become 0
        {-7.0f, -0.25f, -3.0f, 0.0f},          // negative regrets
        {0.1f, 0.2f, 0.3f, 0.4f, -0.5f, 0.5f}, // ties at half a step
        random,
    };
    for (const auto& row : rows) expect_within_half_a_step<std::int16_t>(row, 32767.0f);
}

TEST(ScaledRows, UnsignedRowsDecodeWithinHalfAStep) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 40.0f);
    std::vector<float> random(777);
    for (float& x : random) x = u(rng);
    const std::vector<std::vector<float>> rows = {
        {3.0f}, {1e20f, 1e-20f, 5.0f}, {0.25f, 0.5f, 0.75f, 1.0f}, random};
    for (const auto& row : rows) expect_within_half_a_step<std::uint16_t>(row, 65535.0f);
}

TEST(ScaledRows, TheLargestMagnitudeTakesTheTopWord) {
    std::vector<std::int16_t> s(kScaleWords + 3);
    encode_row(std::vector<float>{-4.0f, 1.0f, 2.0f}, s.data());
    EXPECT_EQ(s[kScaleWords], -32767);
    EXPECT_EQ(s[kScaleWords + 1], 8192); // 32767 / 4 = 8191.75, rounded to nearest
    EXPECT_EQ(s[kScaleWords + 2], 16384);
    std::vector<std::uint16_t> u(kScaleWords + 2);
    encode_row(std::vector<float>{0.5f, 2.0f}, u.data());
    EXPECT_EQ(u[kScaleWords], 16384); // 65535 / 4 = 16383.75
    EXPECT_EQ(u[kScaleWords + 1], 65535);
}

// A row whose largest magnitude is below about 1e-34 has no finite inverse of it: its words are
// still the elements at its scale, the same words as the row a million million times larger
// (a zero regret of such a row was stored as the bottom of the range).
TEST(ScaledRows, TinyRowsTakeTheWordsOfTheirShape) {
    const std::vector<float> shape = {1.0f, 0.0f, -0.5f, 0.25f};
    std::vector<float> tiny;
    for (float x : shape) tiny.push_back(x * 1e-35f);
    std::vector<std::int16_t> a(kScaleWords + 4), b(kScaleWords + 4);
    encode_row(shape, a.data());
    encode_row(tiny, b.data());
    EXPECT_EQ(std::vector<std::int16_t>(b.begin() + kScaleWords, b.end()),
              (std::vector<std::int16_t>{32767, 0, -16384, 8192}));
    EXPECT_TRUE(std::equal(a.begin() + kScaleWords, a.end(), b.begin() + kScaleWords));
    std::vector<std::uint16_t> u(kScaleWords + 4);
    encode_row(std::vector<float>{1e-35f, 0.0f, 0.5e-35f, 0.25e-35f}, u.data());
    EXPECT_EQ(std::vector<std::uint16_t>(u.begin() + kScaleWords, u.end()),
              (std::vector<std::uint16_t>{65535, 0, 32768, 16384}));
}

TEST(ScaledRows, ZeroRowsStayZeroWithScaleZero) {
    for (std::size_t n : {1u, 5u, 64u}) {
        const std::vector<float> zeros(n, 0.0f);
        const auto [signed_out, signed_scale] = round_trip<std::int16_t>(zeros);
        const auto [unsigned_out, unsigned_scale] = round_trip<std::uint16_t>(zeros);
        EXPECT_EQ(signed_scale, 0.0f);
        EXPECT_EQ(unsigned_scale, 0.0f);
        EXPECT_EQ(signed_out, zeros);
        EXPECT_EQ(unsigned_out, zeros);
    }
    // A negative zero is a zero.
    EXPECT_EQ(round_trip<std::int16_t>({-0.0f, 0.0f}).second, 0.0f);
}

TEST(ScaledRows, OutOfRangeInputsAreClampedNotUndefined) {
    // Unsigned rows hold no negatives: they decode as 0.
    const auto [out, scale] = round_trip<std::uint16_t>({-1.0f, 2.0f});
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_GT(scale, 0.0f);
    // A NaN is not hidden: its row's scale is NaN, so the whole row decodes as NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : round_trip<std::int16_t>({1.0f, nan}).first) EXPECT_TRUE(std::isnan(x));
    for (float x : round_trip<std::uint16_t>({nan, 1.0f}).first) EXPECT_TRUE(std::isnan(x));
}

// A caller that found the largest magnitude itself (the regret walk's update) stores the same
// words: zeros, one element, huge and tiny values, a row below the product's range, NaN.
TEST(ScaledRows, AKnownLargestMagnitudeGivesTheSameSlice) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> rows = {
        {0.0f, -0.0f},
        {-2.5f},
        {1e30f, 1e-30f, -1e-30f},
        {1e-36f, 0.0f, -5e-37f},
        {-7.0f, -0.25f, -3.0f, 0.0f},
        {1.0f, nan, -1.0f},
    };
    for (const auto& row : rows) {
        float largest = 0.0f; // a NaN over everything
        for (float x : row)
            if (std::isnan(x) || std::fabs(x) > largest) largest = std::fabs(x);
        std::vector<std::int16_t> s(kScaleWords + row.size()), sk(s.size());
        encode_row(row, s.data());
        encode_row(row, largest, sk.data());
        EXPECT_EQ(s, sk) << row.size();
        std::vector<std::uint16_t> u(kScaleWords + row.size()), uk(u.size());
        encode_row(row, u.data());
        encode_row(row, largest, uk.data());
        EXPECT_EQ(u, uk) << row.size();
    }
}

TEST(ScaledRows, SliceWords) {
    EXPECT_EQ(scaled_words(0), 0u);
    EXPECT_EQ(scaled_words(1), 3u);
    EXPECT_EQ(scaled_words(1326), 1328u);
}

} // namespace
