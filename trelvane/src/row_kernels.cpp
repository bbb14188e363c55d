// The row kernels of one processor level. Built as it is for the program's level, and once more
// for each wider level through row_kernels_avx2.cpp (-march=x86-64-v3) and
// row_kernels_avx512.cpp (-march=x86-64-v4), which set TRELVANE_ROW_LEVEL. Everything here has
// internal linkage but the level's table, so the builds share no code.
#include "row_kernels.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/scaled_rows.hpp"
#include "strategy_rows.hpp"

#ifndef TRELVANE_ROW_LEVEL
#define TRELVANE_ROW_LEVEL portable
#define TRELVANE_ROW_LEVEL_NAME "x86-64-v2"
#define TRELVANE_ROW_LEVEL_CHOICE 1
#endif

namespace trelvane {

namespace {

template <class Part>
void reach_rows(const Part* parts, std::size_t actions, std::size_t hands,
                const float* __restrict reach, float* divisor, float* fill, float* out) {
    strategy_parts(parts, actions, hands, divisor, fill);
    for (std::size_t a = 0; a < actions; ++a) {
        const Part* __restrict p = parts + a * hands;
        const float* __restrict d = divisor;
        const float* __restrict f = fill;
        float* __restrict row = out + a * hands;
        for (std::size_t h = 0; h < hands; ++h) row[h] = strategy_of(p[h], d[h], f[h]) * reach[h];
    }
}

// One action's row of an own-node update: σ, its share σ × v of out (the first action's
// product, or added to the earlier ones) and the next cumulative strategy c × gamma + σ, in one
// pass that keeps σ in a register. Parameters, not locals, carry the restrict: g++ vectorises
// the f32 form only so.
template <bool kFirst, class Regret, class Cumulative>
void own_action_row(std::size_t hands, const Regret* __restrict r, const float* __restrict divisor,
                    const float* __restrict fill, const float* __restrict v,
                    const Cumulative* __restrict c, float gamma, float* __restrict out,
                    float* __restrict next) {
    for (std::size_t h = 0; h < hands; ++h) {
        const float sigma = strategy_of(r[h], divisor[h], fill[h]);
        if constexpr (kFirst) {
            out[h] = sigma * v[h];
        } else {
            out[h] += sigma * v[h];
        }
        next[h] = static_cast<float>(c[h]) * gamma + sigma;
    }
}

// A zero regret keeps its value whichever factor it takes, so testing r < 0 gives the same
// result as testing the sign bit.
template <class Regret, class Cumulative>
void update_rows(const OwnRowsUpdate<Regret, Cumulative>& u) {
    const std::size_t hands = u.hands;
    float* __restrict out = u.out;
    strategy_parts(u.regrets, u.actions, hands, u.divisor, u.fill);
    for (std::size_t a = 0; a < u.actions; ++a) {
        const std::size_t at = a * hands;
        const auto row = a == 0 ? own_action_row<true, Regret, Cumulative>
                                : own_action_row<false, Regret, Cumulative>;
        row(hands, u.regrets + at, u.divisor, u.fill, u.values + at, u.cumulative + at, u.gamma,
            out, u.next_cumulative + at);
    }
    const float alpha = u.alpha;
    const float beta = u.beta;
    for (std::size_t a = 0; a < u.actions; ++a) {
        const Regret* __restrict r = u.regrets + a * hands;
        const float* __restrict v = u.values + a * hands;
        float* __restrict next = u.next_regrets + a * hands;
        for (std::size_t h = 0; h < hands; ++h) {
            const float discounted =
                static_cast<float>(r[h]) * (r[h] < Regret{0} ? beta : alpha) + v[h];
            next[h] = discounted - out[h];
        }
    }
}

// slice_scale's own copy, not shared between the levels.
template <class Word>
float scale_of(const Word* slice) {
    float scale;
    std::memcpy(&scale, slice, sizeof scale);
    return scale;
}

// The largest |x| of the row. Non-negative floats order like their bit patterns as unsigned
// integers, so the maximum is taken over the bits with the sign cleared: an integer max the
// compiler vectorises, where a float max under strict semantics stays scalar. A NaN has the
// largest pattern of all and so wins, as does an infinity over every finite value.
float largest_magnitude(const float* in, std::size_t n) {
    std::uint32_t top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(in[i]) & 0x7FFF'FFFFu;
        top = bits > top ? bits : top;
    }
    return std::bit_cast<float>(top);
}

// scaled(in[i]), the element at the scale of the words, rounded to nearest (ties to even) and
// clamped to [low, high]. Scaled elements are at most the top of the range in magnitude (by the
// choice of the scale), so the clamp only matters for NaN, which the first comparison sends to
// `low`. std::max(low, q) is q > low ? q : low and std::min(high, q) is q < high ? q : high:
// the vector max and min, one instruction each.
template <class Word, class Scaled>
void quantize(const float* __restrict in, std::size_t n, Scaled scaled, float low, float high,
              Word* __restrict out) {
    for (std::size_t i = 0; i < n; ++i) {
        float q = std::nearbyint(scaled(in[i]));
        q = std::max(low, q);
        q = std::min(high, q);
        out[i] = static_cast<Word>(static_cast<std::int32_t>(q));
    }
}

// x, as a value the compiler cannot see. With the bounds of quantize known, g++ 12 moves the
// clamp past the conversion and makes it compares and blends on the narrowed words: 40
// instructions per 16 elements at AVX2 width, 14 with the max and min.
float opaque(float x) {
    volatile float v = x;
    return v;
}

template <class Word, int kTop, int kLow>
void encode(const float* in, std::size_t n, Word* slice) {
    constexpr float top = kTop;
    const float largest = largest_magnitude(in, n);
    // A zero row keeps scale 0 and zero words. A row holding a NaN gets a NaN scale, so it
    // decodes as NaN and the fault stays visible.
    const float scale = largest / top;
    const float inverse = largest > 0.0f ? top / largest : 0.0f;
    std::memcpy(slice, &scale, sizeof scale);
    const float low = opaque(float(kLow));
    Word* words = slice + kScaleWords;
    // Below about 1e-34 the largest magnitude has no finite inverse, and x × inf would make
    // every zero NaN, so the bottom of the range (a zero regret stored as minus the largest).
    // Such a row divides by its largest instead; every other row keeps the product.
    if (inverse > std::numeric_limits<float>::max()) {
        quantize(
            in, n, [=](float x) { return x / largest * top; }, low, opaque(top), words);
        return;
    }
    quantize(
        in, n, [=](float x) { return x * inverse; }, low, opaque(top), words);
}

// out[i] = word[i] × scale.
template <class Word>
void decode(const Word* slice, std::size_t n, float* __restrict out) {
    const float scale = scale_of(slice);
    const Word* __restrict words = slice + kScaleWords;
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(words[i]) * scale;
}

void add_floats(double* __restrict sum, const float* __restrict values, std::size_t n) {
    for (std::size_t h = 0; h < n; ++h) sum[h] += static_cast<double>(values[h]);
}

} // namespace

namespace TRELVANE_ROW_LEVEL {

extern const RowKernels kRowKernels;
const RowKernels kRowKernels = {
    TRELVANE_ROW_LEVEL_NAME,
    reach_rows<std::int16_t>,
    reach_rows<std::uint16_t>,
    reach_rows<float>,
    update_rows<std::int16_t, std::uint16_t>,
    update_rows<float, float>,
    encode<std::int16_t, 32767, -32767>,
    encode<std::uint16_t, 65535, 0>,
    decode<std::int16_t>,
    decode<std::uint16_t>,
    add_floats,
};

} // namespace TRELVANE_ROW_LEVEL

#ifdef TRELVANE_ROW_LEVEL_CHOICE
namespace avx2 {
extern const RowKernels kRowKernels;
}
namespace avx512 {
extern const RowKernels kRowKernels;
}

const RowKernels& portable_row_kernels() {
    return portable::kRowKernels;
}

const RowKernels* avx2_row_kernels() {
    static const bool supported = [] {
        // The level's features one by one: clang before 19 knows no "x86-64-v3" here. Every
        // processor with AVX2, FMA and BMI2 also has the level's LZCNT, MOVBE and F16C.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
               __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    }();
    return supported ? &avx2::kRowKernels : nullptr;
}

const RowKernels* avx512_row_kernels() {
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }();
    return supported && avx2_row_kernels() ? &avx512::kRowKernels : nullptr;
}

const RowKernels& row_kernels() {
    static const RowKernels& chosen = []() -> const RowKernels& {
        if (const RowKernels* widest = avx512_row_kernels()) return *widest;
        const RowKernels* wide = avx2_row_kernels();
        return wide ? *wide : portable::kRowKernels;
    }();
    return chosen;
}
#endif

} // namespace trelvane
