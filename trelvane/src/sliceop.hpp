#pragma once
// Element-wise operations on per-hand f32 slices. A "rows" slice holds one row of `hands`
// values per action (action-major: element a × hands + h), `hands` being out.size().
#include <cstddef>
#include <span>

#include "trelvane/hand.hpp"

namespace trelvane {

// out[h] = rows[0][h] + rows[1][h] + … in action order.
void sum_rows(std::span<float> out, std::span<const float> rows);

// out[h] = weights[0][h] × rows[0][h] + weights[1][h] × rows[1][h] + … in action order.
void weighted_sum_rows(std::span<float> out, std::span<const float> weights,
                       std::span<const float> rows);

// out[h] = the largest of rows[a][h], taken in action order.
void max_rows(std::span<float> out, std::span<const float> rows);

// out[h] = in[h] × factor.
void scale_slice(std::span<float> out, std::span<const float> in, float factor);

// Divides each hand's column by its sum (taken in action order); a hand whose sum is exactly
// +0.0 gets 1/n for every action.
void normalize_rows(std::span<float> rows, std::size_t hands);

// Exchanges the values of every pair of positions in the list.
void apply_swaps(std::span<float> values, const SwapList& swaps);

// sum[h] += values[h], in f64.
void add_to_sum(std::span<double> sum, std::span<const float> values);

} // namespace trelvane
