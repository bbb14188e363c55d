#pragma once
// The walks' elementwise loops over a node's rows, compiled for three processor levels.
//
// The program is built for x86-64-v2 (four f32 lanes); these loops are most of what a regret
// walk does outside the terminal payoffs, so they are compiled again for x86-64-v3 (AVX2, eight
// lanes) and x86-64-v4 (AVX-512, sixteen lanes), and the widest table the processor runs is
// chosen once. Every level does the same IEEE operations on each element in the same order (no
// contraction into fused multiply-adds, no reassociation), so every result is the same bit for
// bit on any.
//
// Rows are actions × hands, action-major (element a × hands + h), as f32 or as a scaled slice's
// integers (see game/scaled_rows.hpp); `divisor` and `fill` are the caller's scratch of `hands`
// floats (see strategy_rows.hpp), which the loops of a node with few actions do without.
#include <cstddef>
#include <cstdint>

namespace trelvane {

// One own-node update of the regret walk: σ from the regrets, out = Σ σ × v, the next
// cumulative strategy c × gamma + σ and the next regrets r × (alpha, or beta where negative) +
// v − out. The discount factors carry the stored rows' scales.
template <class Regret, class Cumulative>
struct OwnRowsUpdate {
    std::size_t actions;
    std::size_t hands;
    const float* values; // the children's values, actions × hands
    const Regret* regrets;
    float alpha;
    float beta;
    const Cumulative* cumulative;
    float gamma;
    float* out; // hands
    float* divisor;
    float* fill;
    float* next_regrets;
    float* next_cumulative;
};

// The largest magnitudes of an update's next rows, as the encode finds them (a NaN wins).
struct NextRowsLargest {
    float regrets;
    float cumulative;
};

struct RowKernels {
    template <class Part>
    using ReachFn = void (*)(const Part* parts, std::size_t actions, std::size_t hands,
                             const float* reach, float* divisor, float* fill, float* out);
    template <class Regret, class Cumulative>
    using UpdateFn = NextRowsLargest (*)(const OwnRowsUpdate<Regret, Cumulative>& u);
    template <class Word>
    using EncodeFn = void (*)(const float* in, std::size_t n, Word* slice);
    template <class Word>
    using EncodeLargestFn = void (*)(const float* in, std::size_t n, float largest, Word* slice);
    template <class Word>
    using DecodeFn = void (*)(const Word* slice, std::size_t n, float* out);

    const char* level;
    // out[a][h] = σ[a][h] × reach[h], σ the strategy of the parts: regret matching over
    // regrets, the average strategy over cumulative strategies.
    ReachFn<std::int16_t> reach_i16;
    ReachFn<std::uint16_t> reach_u16;
    ReachFn<float> reach_f32;
    UpdateFn<std::int16_t, std::uint16_t> update_scaled;
    UpdateFn<float, float> update_f32;
    EncodeFn<std::int16_t> encode_i16;
    EncodeFn<std::uint16_t> encode_u16;
    // The encode of a row whose largest magnitude is known (from the update).
    EncodeLargestFn<std::int16_t> encode_largest_i16;
    EncodeLargestFn<std::uint16_t> encode_largest_u16;
    DecodeFn<std::int16_t> decode_i16;
    DecodeFn<std::uint16_t> decode_u16;
    // sum[h] += values[h] in f64: a chance node's sum of its children.
    void (*add_to_sum)(double* sum, const float* values, std::size_t n);

    void reach(const std::int16_t* p, std::size_t a, std::size_t h, const float* r, float* d,
               float* f, float* o) const {
        reach_i16(p, a, h, r, d, f, o);
    }
    void reach(const std::uint16_t* p, std::size_t a, std::size_t h, const float* r, float* d,
               float* f, float* o) const {
        reach_u16(p, a, h, r, d, f, o);
    }
    void reach(const float* p, std::size_t a, std::size_t h, const float* r, float* d, float* f,
               float* o) const {
        reach_f32(p, a, h, r, d, f, o);
    }
    NextRowsLargest update(const OwnRowsUpdate<std::int16_t, std::uint16_t>& u) const {
        return update_scaled(u);
    }
    NextRowsLargest update(const OwnRowsUpdate<float, float>& u) const { return update_f32(u); }
};

// The table for this processor, chosen on the first call.
const RowKernels& row_kernels();

// Each level, for the tests and benchmarks; a wider one is null on a processor without it.
const RowKernels& portable_row_kernels();
const RowKernels* avx2_row_kernels();
const RowKernels* avx512_row_kernels();

} // namespace trelvane
