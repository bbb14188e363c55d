#pragma once
// Strategies as per-hand quotients of non-negative parts: the current strategy of regret matching
// (the positive regrets) and the average strategy (the cumulative strategy). Rows are actions ×
// hands, action-major, as f32 or as a scaled slice's integers: one scale per slice cancels in
// every quotient, so the integers are divided as they are.
//
// Internal linkage throughout: the row kernels compile this header once per processor level, and
// an out-of-line copy must never be shared between the levels by the linker.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace trelvane {

template <class Part>
static float positive_part(Part x) {
    return static_cast<float>(x > Part{0} ? x : Part{0});
}

// Per hand, the sum of the positive parts in action order. Sums of at most a few hundred
// 16-bit integers are exact in f32.
template <class Part>
static void positive_sums(const Part* parts, std::size_t actions, std::size_t hands, float* sums) {
    for (std::size_t h = 0; h < hands; ++h) sums[h] = positive_part(parts[h]);
    for (std::size_t a = 1; a < actions; ++a) {
        const Part* row = parts + a * hands;
        for (std::size_t h = 0; h < hands; ++h) sums[h] += positive_part(row[h]);
    }
}

// Actions whose 16-bit parts the integer sums below may add: every partial f32 sum in action
// order of at most 256 parts below 2^16 is an integer below 2^24, so exact, and the f32 sums
// are the int32 ones, whatever the order.
inline constexpr std::size_t kExactIntegerParts = 256;

// A hand's divisor and fill from the int32 sum of its positive parts: the sum, or 1 and the
// uniform share when there is none.
struct HandQuotient {
    float divisor;
    float fill;
};

static HandQuotient quotient_of_sum(std::int32_t sum, float uniform) {
    const bool none = sum == 0;
    return {static_cast<float>(sum + std::int32_t{none}), none ? uniform : 0.0f}; // 1 for none
}

// strategy_parts of 16-bit parts: the sums in int32, two rows a pass, converted once in the
// pass that picks the divisor and the fill. While they are added the sums live in `divisor` as
// bit patterns; no float operation sees them before the conversion.
template <class Part>
static void integer_strategy_parts(const Part* parts, std::size_t actions, std::size_t hands,
                                   float uniform, float* __restrict divisor,
                                   float* __restrict fill) {
    const auto positive = [](Part x) { return std::int32_t{x > Part{0} ? x : Part{0}}; };
    const Part* __restrict first = parts;
    for (std::size_t h = 0; h < hands; ++h) divisor[h] = std::bit_cast<float>(positive(first[h]));
    std::size_t a = 1;
    for (; a + 1 < actions; a += 2) {
        const Part* __restrict r0 = parts + a * hands;
        const Part* __restrict r1 = r0 + hands;
        for (std::size_t h = 0; h < hands; ++h)
            divisor[h] = std::bit_cast<float>(std::bit_cast<std::int32_t>(divisor[h]) +
                                              positive(r0[h]) + positive(r1[h]));
    }
    if (a < actions) {
        const Part* __restrict r0 = parts + a * hands;
        for (std::size_t h = 0; h < hands; ++h)
            divisor[h] =
                std::bit_cast<float>(std::bit_cast<std::int32_t>(divisor[h]) + positive(r0[h]));
    }
    for (std::size_t h = 0; h < hands; ++h) {
        const HandQuotient q = quotient_of_sum(std::bit_cast<std::int32_t>(divisor[h]), uniform);
        fill[h] = q.fill;
        divisor[h] = q.divisor;
    }
}

// What each hand's strategy is made of: σ[a] = positive(part[a]) / divisor + fill. A hand with
// a positive part divides by their sum and adds +0.0, which keeps the quotient bit for bit (it is
// never -0.0); a hand without one has only zeros to divide, by 1, and adds 1/n. So one loop per
// action without a select gives the quotient-or-uniform, and no division sees a zero.
template <class Part>
static void strategy_parts(const Part* parts, std::size_t actions, std::size_t hands,
                           float* __restrict divisor, float* __restrict fill) {
    const float uniform = 1.0f / static_cast<float>(actions);
    if constexpr (std::is_integral_v<Part>) {
        if (actions <= kExactIntegerParts) {
            integer_strategy_parts(parts, actions, hands, uniform, divisor, fill);
            return;
        }
    }
    positive_sums(parts, actions, hands, divisor);
    for (std::size_t h = 0; h < hands; ++h) {
        const bool none = divisor[h] == 0.0f; // the sums are never negative
        fill[h] = none ? uniform : 0.0f;
        divisor[h] = none ? 1.0f : divisor[h];
    }
}

// One hand's divisor and fill of 16-bit parts, for a node of kActions actions: `parts` is the
// hand's part of the first action, `stride` apart from the next action's. The int32 sum of
// integer_strategy_parts, so the same bits.
template <std::size_t kActions, class Part>
static HandQuotient hand_quotient(const Part* parts, std::size_t stride) {
    static_assert(std::is_integral_v<Part> && kActions >= 1 && kActions <= kExactIntegerParts);
    constexpr float uniform = 1.0f / static_cast<float>(kActions);
    std::int32_t sum = 0;
#pragma GCC unroll 8
    for (std::size_t a = 0; a < kActions; ++a) {
        const Part x = parts[a * stride];
        sum += std::int32_t{x > Part{0} ? x : Part{0}};
    }
    return quotient_of_sum(sum, uniform);
}

template <class Part>
static float strategy_of(Part x, float divisor, float fill) {
    return positive_part(x) / divisor + fill;
}

// One action's row of the strategy.
template <class Part>
static void strategy_row(const Part* __restrict parts, const float* __restrict divisor,
                         const float* __restrict fill, std::size_t hands, float* __restrict out) {
    for (std::size_t h = 0; h < hands; ++h) out[h] = strategy_of(parts[h], divisor[h], fill[h]);
}

} // namespace trelvane
