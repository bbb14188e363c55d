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
#include <type_traits>

#include "game/scaled_rows.hpp"
#include "strategy_rows.hpp"

#ifndef TRELVANE_ROW_LEVEL
#define TRELVANE_ROW_LEVEL portable
#define TRELVANE_ROW_LEVEL_NAME "x86-64-v2"
#define TRELVANE_ROW_LEVEL_CHOICE 1
#endif

namespace trelvane {

namespace {

// The largest |x| of a row is taken over the bit patterns with the sign cleared, as unsigned
// integers: non-negative floats order like them, so this is an integer max the compiler
// vectorises, where a float max under strict semantics stays scalar. A NaN has the largest
// pattern of all and so wins, as does an infinity over every finite value.
std::uint32_t magnitude_bits(float x) {
    return std::bit_cast<std::uint32_t>(x) & 0x7FFF'FFFFu;
}

float largest_magnitude(const float* in, std::size_t n) {
    std::uint32_t top = 0;
    for (std::size_t i = 0; i < n; ++i) top = std::max(top, magnitude_bits(in[i]));
    return std::bit_cast<float>(top);
}

// Nodes of 16-bit parts and up to this many actions go in one pass over the hands, each hand's
// parts summed in registers and used straight away; wider ones, and f32 parts (whose selects g++
// vectorises only with AVX-512 masks), take the passes of the general loops.
//
// In the one-pass loops the loop over the actions is unrolled (`unroll`), so that g++ vectorises
// the loop over the hands, and `ivdep` tells it that the rows of one buffer, a × hands apart,
// never overlap: it would check each pair at run time and gives up on the loop past ten pairs.
constexpr std::size_t kOnePassActions = 6;

// Calls body(std::integral_constant<std::size_t, A>) for 1 <= actions = A <= kOnePassActions and
// returns true, else returns false.
template <class Part, std::size_t A = 1, class Body>
bool with_one_pass_actions(std::size_t actions, Body&& body) {
    if constexpr (A > kOnePassActions || !std::is_integral_v<Part>) {
        return false;
    } else {
        if (actions == A) {
            body(std::integral_constant<std::size_t, A>{});
            return true;
        }
        return with_one_pass_actions<Part, A + 1>(actions, body);
    }
}

// Hands a block of the one-pass loops at AVX-512: a register of 32 16-bit words. There the
// vectorised loop leaves up to 31 hands to a half-width and a scalar tail, which cost as much as
// several blocks; narrower levels leave shorter tails, and blocks measured no gain on them, so
// they run the loop as it is (no blocks).
#if defined(__AVX512BW__)
constexpr std::size_t kBlockHands = 32;
#else
constexpr std::size_t kBlockHands = 0;
#endif

// Calls run(first, count) over the hands [0, hands) in blocks of kBlockHands, a count g++
// vectorises without a tail. The last block ends at `hands` and so may repeat hands of the one
// before, which the one-pass loops (their outputs a function of their inputs alone) write again
// with the same bits. Fewer hands than a block, or no blocks, go in one run.
template <std::size_t kBlock = kBlockHands, class Run>
void for_hand_blocks(std::size_t hands, Run&& run) {
    if constexpr (kBlock == 0) {
        run(std::size_t{0}, hands);
    } else if (hands < kBlock) {
        run(std::size_t{0}, hands);
    } else {
        for (std::size_t first = 0; first + kBlock <= hands; first += kBlock) run(first, kBlock);
        if (hands % kBlock != 0) run(hands - kBlock, kBlock);
    }
}

// out[a][h] = σ[a][h] × reach[h] for the hands [first, first + count) of a node of kActions
// actions, `hands` the rows' length.
template <std::size_t kActions, class Part>
[[gnu::always_inline]] inline void
reach_hands(std::size_t first, std::size_t count, std::size_t hands, const Part* __restrict parts,
            const float* __restrict reach, float* __restrict out) {
#pragma GCC ivdep
    for (std::size_t h = first; h < first + count; ++h) {
        const HandQuotient hand = hand_quotient<kActions>(parts + h, hands);
#pragma GCC unroll 8
        for (std::size_t a = 0; a < kActions; ++a) {
            const std::size_t i = a * hands + h;
            out[i] = strategy_of(parts[i], hand.divisor, hand.fill) * reach[h];
        }
    }
}

// Out of line, one copy per count.
template <std::size_t kActions, class Part>
[[gnu::noinline]] void reach_one_pass(const Part* parts, std::size_t hands, const float* reach,
                                      float* out) {
    for_hand_blocks(hands, [&](std::size_t first, std::size_t count) {
        reach_hands<kActions>(first, count, hands, parts, reach, out);
    });
}

template <class Part>
void reach_rows(const Part* parts, std::size_t actions, std::size_t hands,
                const float* __restrict reach, float* divisor, float* fill, float* out) {
    if (with_one_pass_actions<Part>(
            actions, [&](auto a) { reach_one_pass<decltype(a)::value>(parts, hands, reach, out); }))
        return;
    strategy_parts(parts, actions, hands, divisor, fill);
    for (std::size_t a = 0; a < actions; ++a) {
        const Part* __restrict p = parts + a * hands;
        const float* __restrict d = divisor;
        const float* __restrict f = fill;
        float* __restrict row = out + a * hands;
        for (std::size_t h = 0; h < hands; ++h) row[h] = strategy_of(p[h], d[h], f[h]) * reach[h];
    }
}

// The own-node update of a node of kActions actions in one pass, for the hands [first, first +
// count), `hands` the rows' length: per hand its σ, out = Σ σ × v in action order, then each
// action's next cumulative strategy and next regret, and the largest magnitudes of both (as bits)
// as the pass goes. A zero regret keeps its value whichever factor it takes, so testing r < 0
// gives the same result as testing the sign bit.
template <std::size_t kActions, class Regret, class Cumulative>
[[gnu::always_inline]] inline void
update_hands(std::size_t first, std::size_t count, std::size_t hands, const Regret* __restrict r,
             const float* __restrict v, const Cumulative* __restrict c, float alpha, float beta,
             float gamma, float* __restrict out, float* __restrict next_regrets,
             float* __restrict next_cumulative, std::uint32_t& top_regrets,
             std::uint32_t& top_cumulative) {
    std::uint32_t top_r = 0;
    std::uint32_t top_c = 0;
#pragma GCC ivdep
    for (std::size_t h = first; h < first + count; ++h) {
        const HandQuotient hand = hand_quotient<kActions>(r + h, hands);
        float o = 0.0f;
#pragma GCC unroll 8
        for (std::size_t a = 0; a < kActions; ++a) {
            const std::size_t i = a * hands + h;
            const float sigma = strategy_of(r[i], hand.divisor, hand.fill);
            o = a == 0 ? sigma * v[i] : o + sigma * v[i];
            // next = c × gamma + σ
            const float next = static_cast<float>(c[i]) * gamma + sigma;
            next_cumulative[i] = next;
            top_c = std::max(top_c, magnitude_bits(next));
        }
        out[h] = o;
#pragma GCC unroll 8
        for (std::size_t a = 0; a < kActions; ++a) {
            const std::size_t i = a * hands + h;
            // next = r × (alpha or beta) + v − out
            const float discounted =
                static_cast<float>(r[i]) * (r[i] < Regret{0} ? beta : alpha) + v[i];
            const float next = discounted - o;
            next_regrets[i] = next;
            top_r = std::max(top_r, magnitude_bits(next));
        }
    }
    top_regrets = std::max(top_regrets, top_r);
    top_cumulative = std::max(top_cumulative, top_c);
}

template <std::size_t kActions, class Regret, class Cumulative>
[[gnu::noinline]] NextRowsLargest update_one_pass(const OwnRowsUpdate<Regret, Cumulative>& u) {
    std::uint32_t top_regrets = 0;
    std::uint32_t top_cumulative = 0;
    for_hand_blocks(u.hands, [&](std::size_t first, std::size_t count) {
        update_hands<kActions>(first, count, u.hands, u.regrets, u.values, u.cumulative, u.alpha,
                               u.beta, u.gamma, u.out, u.next_regrets, u.next_cumulative,
                               top_regrets, top_cumulative);
    });
    return {std::bit_cast<float>(top_regrets), std::bit_cast<float>(top_cumulative)};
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

template <class Regret, class Cumulative>
NextRowsLargest update_rows(const OwnRowsUpdate<Regret, Cumulative>& u) {
    const std::size_t hands = u.hands;
    NextRowsLargest largest{};
    if (with_one_pass_actions<Regret>(
            u.actions, [&](auto a) { largest = update_one_pass<decltype(a)::value>(u); }))
        return largest;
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
            // next = r × (alpha or beta) + v − out
            const float discounted =
                static_cast<float>(r[h]) * (r[h] < Regret{0} ? beta : alpha) + v[h];
            next[h] = discounted - out[h];
        }
    }
    const std::size_t n = u.actions * hands;
    return {largest_magnitude(u.next_regrets, n), largest_magnitude(u.next_cumulative, n)};
}

// slice_scale's own copy, not shared between the levels.
template <class Word>
float scale_of(const Word* slice) {
    float scale;
    std::memcpy(&scale, slice, sizeof scale);
    return scale;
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

// The slice of `in`, whose largest magnitude the caller has found (largest_magnitude's bits).
template <class Word, int kTop, int kLow>
void encode_largest(const float* in, std::size_t n, float largest, Word* slice) {
    constexpr float top = kTop;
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

template <class Word, int kTop, int kLow>
void encode(const float* in, std::size_t n, Word* slice) {
    encode_largest<Word, kTop, kLow>(in, n, largest_magnitude(in, n), slice);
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
    encode_largest<std::int16_t, 32767, -32767>,
    encode_largest<std::uint16_t, 65535, 0>,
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
