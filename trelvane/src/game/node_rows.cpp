/*
 * Reads and writes the rows of values belonging to one tree node, hiding whether the game keeps
 * them as floats or as scaled words. For float storage, read_rows and open_rows return a span
 * straight into the game's buffer; otherwise they decode into memory from the scratch frame.
 * Changes made through open_rows therefore reach scaled storage only when the caller passes the
 * span to write_rows, which for float storage finds the values already in place.
 */
#include "game/node_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "game/scaled_rows.hpp"

namespace trelvane {

namespace {

// Only the IP values have a size and offset of their own. The other three kinds share one size and
// one offset, each applied to its own buffer.
std::size_t row_elements(const TreeNode& node, NodeRows rows) {
    return rows == NodeRows::IpValues ? node.num_ip_values : node.num_elements;
}

std::uint64_t row_offset(const TreeNode& node, NodeRows rows) {
    return rows == NodeRows::IpValues ? node.ip_value_offset : node.storage_offset;
}

// The deduced return type follows the constness of Game, so one body serves both readers and
// writers.
template <class Game>
auto* float_rows(Game& game, const TreeNode& node, NodeRows rows) {
    const std::uint64_t at = row_offset(node, rows);
    switch (rows) {
    case NodeRows::Strategy: return game.strategy_storage.data() + at;
    case NodeRows::Regrets: return game.regret_storage.data() + at;
    case NodeRows::IpValues: return game.ip_value_storage.data() + at;
    case NodeRows::Chance: break;
    }
    return game.chance_storage.data() + at;
}

// Calls body(slice) with the node's scaled slice, typed by its buffer.
template <class Game, class Body>
void with_scaled_slice(Game& game, const TreeNode& node, NodeRows rows, Body&& body) {
    const std::uint64_t at = row_offset(node, rows);
    switch (rows) {
    case NodeRows::Strategy: body(game.strategy_words.data() + at); return;
    case NodeRows::Regrets: body(game.regret_words.data() + at); return;
    case NodeRows::IpValues: body(game.ip_value_words.data() + at); return;
    case NodeRows::Chance: body(game.chance_words.data() + at); return;
    }
}

} // namespace

// Copies the rows into out, which must have exactly the row's length. That is checked before the
// empty case, so a non-empty out for an empty row also throws.
void load_rows(const SolverGame& game, const TreeNode& node, NodeRows rows, std::span<float> out) {
    const std::size_t n = row_elements(node, rows);
    if (out.size() != n) throw std::logic_error("Stored values differ in length");
    if (n == 0) return;
    if (game.storage_format == StorageFormat::Float32) {
        const float* slice = float_rows(game, node, rows);
        std::copy(slice, slice + n, out.begin());
        return;
    }
    with_scaled_slice(game, node, rows, [&](const auto* slice) { decode_row(slice, out); });
}

namespace {

// Span takes its element type from float_rows, const for a const game, so both returns have the
// same type although the scratch memory is writable.
template <class Game>
auto view_rows(ScratchFrame& frame, Game& game, const TreeNode& node, NodeRows rows) {
    using Span = std::span<std::remove_pointer_t<decltype(float_rows(game, node, rows))>>;
    if (game.storage_format == StorageFormat::Float32)
        return Span(float_rows(game, node, rows), row_elements(node, rows));
    const std::span<float> out = frame.take<float>(row_elements(node, rows));
    load_rows(game, node, rows, out);
    return Span(out);
}

} // namespace

std::span<const float> read_rows(ScratchFrame& frame, const SolverGame& game, const TreeNode& node,
                                 NodeRows rows) {
    return view_rows(frame, game, node, rows);
}

std::span<float> open_rows(ScratchFrame& frame, SolverGame& game, const TreeNode& node,
                           NodeRows rows) {
    return view_rows(frame, game, node, rows);
}

void prefetch_rows(const SolverGame& game, const TreeNode& node, NodeRows rows) {
    constexpr std::size_t kLine = 64;
    const std::size_t n = row_elements(node, rows);
    if (n == 0) return;
    const char* first = nullptr;
    std::size_t bytes = 0;
    if (game.storage_format == StorageFormat::Float32) {
        first = reinterpret_cast<const char*>(float_rows(game, node, rows));
        bytes = n * sizeof(float);
    } else {
        with_scaled_slice(game, node, rows, [&](const auto* slice) {
            first = reinterpret_cast<const char*>(slice);
            // The length in words comes from scaled_words, as an encoded row need not take one
            // word per value.
            bytes = scaled_words(n) * sizeof(*slice);
        });
    }
    // Every line the slice touches, from the line of its first byte.
    const char* line = first - reinterpret_cast<std::uintptr_t>(first) % kLine;
    for (; line < first + bytes; line += kLine) __builtin_prefetch(line, 0, 2);
}

namespace {

// Stores `values` in the node's rows: copied into f32 storage, else encode(slice).
template <class Encode>
void store_rows(SolverGame& game, const TreeNode& node, NodeRows rows,
                std::span<const float> values, Encode&& encode) {
    const std::size_t n = row_elements(node, rows);
    if (values.size() != n) throw std::logic_error("Stored values differ in length");
    if (n == 0) return;
    if (game.storage_format == StorageFormat::Float32) {
        float* slice = float_rows(game, node, rows);
        // The values may be the storage itself, handed out by open_rows. Nothing needs copying
        // then, and std::copy does not allow a destination that starts inside its source.
        if (slice != values.data()) std::copy(values.begin(), values.end(), slice);
        return;
    }
    with_scaled_slice(game, node, rows, encode);
}

} // namespace

void write_rows(SolverGame& game, const TreeNode& node, NodeRows rows,
                std::span<const float> values) {
    store_rows(game, node, rows, values, [&](auto* slice) { encode_row(values, slice); });
}

// Passes the caller's largest on to the encoder. Float storage ignores it and stores the values
// unchanged.
void write_rows(SolverGame& game, const TreeNode& node, NodeRows rows,
                std::span<const float> values, float largest) {
    store_rows(game, node, rows, values, [&](auto* slice) { encode_row(values, largest, slice); });
}

} // namespace trelvane
