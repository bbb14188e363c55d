/*
 * Folds a slice of action rows into one value per hand, or rescales, swaps or accumulates such
 * slices in place. The folds take the hand count from the output's length and derive the number of
 * actions from it, so a wrongly sized output either throws or regroups the rows. They walk row by
 * row, which keeps the inner loops on contiguous memory. No state is kept between calls.
 */
#include "sliceop.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "row_kernels.hpp"

namespace trelvane {

namespace {

// Zero hands count as zero rows, which also avoids dividing by zero. With 4 hands, 12 elements
// give 3 rows and 10 throw.
std::size_t row_count(std::size_t elements, std::size_t hands) {
    if (hands == 0) return 0;
    if (elements % hands != 0) throw std::logic_error("Slice is not a whole number of rows");
    return elements / hands;
}

} // namespace

void sum_rows(std::span<float> out, std::span<const float> rows) {
    const std::size_t n = out.size();
    const std::size_t actions = row_count(rows.size(), n);
    if (actions == 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    // Starting from the first row means the old contents of out are never read.
    std::copy_n(rows.begin(), n, out.begin());
    for (std::size_t a = 1; a < actions; ++a) {
        const float* row = rows.data() + a * n;
        for (std::size_t h = 0; h < n; ++h) out[h] += row[h];
    }
}

void weighted_sum_rows(std::span<float> out, std::span<const float> weights,
                       std::span<const float> rows) {
    const std::size_t n = out.size();
    const std::size_t actions = row_count(rows.size(), n);
    if (weights.size() != rows.size()) throw std::logic_error("Strategy and values differ in size");
    if (actions == 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    for (std::size_t h = 0; h < n; ++h) out[h] = weights[h] * rows[h];
    for (std::size_t a = 1; a < actions; ++a) {
        const float* w = weights.data() + a * n;
        const float* row = rows.data() + a * n;
        for (std::size_t h = 0; h < n; ++h) out[h] += w[h] * row[h];
    }
}

void max_rows(std::span<float> out, std::span<const float> rows) {
    const std::size_t n = out.size();
    const std::size_t actions = row_count(rows.size(), n);
    // An empty out also lands here, since zero hands give zero rows; the sums accept that case.
    if (actions == 0) throw std::logic_error("No action to take the maximum over");
    std::copy_n(rows.begin(), n, out.begin());
    for (std::size_t a = 1; a < actions; ++a) {
        const float* row = rows.data() + a * n;
        for (std::size_t h = 0; h < n; ++h) out[h] = std::max(out[h], row[h]);
    }
}

void scale_slice(std::span<float> out, std::span<const float> in, float factor) {
    for (std::size_t h = 0; h < out.size(); ++h) out[h] = in[h] * factor;
}

// Works column by column in place: a hand with 3 and 1 ends with 0.75 and 0.25. Entries of 1 and
// -1 cancel to +0.0, so that hand becomes uniform too.
void normalize_rows(std::span<float> rows, std::size_t hands) {
    const std::size_t actions = row_count(rows.size(), hands);
    if (actions == 0) return;
    const float uniform = 1.0f / static_cast<float>(actions);
    for (std::size_t h = 0; h < hands; ++h) {
        float sum = rows[h];
        for (std::size_t a = 1; a < actions; ++a) sum += rows[a * hands + h];
        if (std::bit_cast<std::uint32_t>(sum) == 0) {
            for (std::size_t a = 0; a < actions; ++a) rows[a * hands + h] = uniform;
        } else {
            for (std::size_t a = 0; a < actions; ++a) rows[a * hands + h] /= sum;
        }
    }
}

void apply_swaps(std::span<float> values, const SwapList& swaps) {
    // Pairs are applied in list order, which matters if a position occurs in more than one.
    for (const auto& [i, k] : swaps) std::swap(values[i], values[k]);
}

void add_to_sum(std::span<double> sum, std::span<const float> values) {
    row_kernels().add_to_sum(sum.data(), values.data(), sum.size());
}

} // namespace trelvane
