#pragma once
// One node's stored rows as f32 for a walk's visit, in either storage format: f32 storage is
// used in place, scaled rows are decoded into the visit's scratch frame and encoded back.
#include <span>

#include "game/scaled_rows.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/pool.hpp"

namespace trelvane {

// Copies (or decodes) the node's rows into `out`, the slice's length.
void load_rows(const SolverGame& game, const TreeNode& node, NodeRows rows, std::span<float> out);

// The rows to read: the f32 storage itself, or a copy decoded into `frame`.
std::span<const float> read_rows(ScratchFrame& frame, const SolverGame& game, const TreeNode& node,
                                 NodeRows rows);

// The rows to update: the f32 storage itself, or a decoded copy in `frame` that write_rows
// stores back.
std::span<float> open_rows(ScratchFrame& frame, SolverGame& game, const TreeNode& node,
                           NodeRows rows);

// Overwrites the node's rows with `values` (the slice's length), encoding them when scaled;
// nothing to do for the f32 storage that open_rows handed out.
void write_rows(SolverGame& game, const TreeNode& node, NodeRows rows,
                std::span<const float> values);

// The same, for values whose largest magnitude the caller has already found (as encode_row with
// `largest` takes it): the encode then only rounds.
void write_rows(SolverGame& game, const TreeNode& node, NodeRows rows,
                std::span<const float> values, float largest);

// Asks the processor to fetch the node's stored rows into its cache ahead of a walk that will
// read them soon (one prefetch per cache line; nothing waits on it).
void prefetch_rows(const SolverGame& game, const TreeNode& node, NodeRows rows);

// Calls body(elements, scale) on the stored strategy or regret rows of a player node: the f32
// storage with scale 1, or the slice's integers with its scale. For loops that read the
// integers straight away instead of decoding them first.
template <class Body>
decltype(auto) with_stored_rows(const SolverGame& game, const TreeNode& node, NodeRows rows,
                                Body&& body) {
    const std::uint64_t at = node.storage_offset;
    const bool strategy = rows == NodeRows::Strategy;
    if (game.storage_format == StorageFormat::Float32)
        return body((strategy ? game.strategy_storage : game.regret_storage).data() + at, 1.0f);
    if (strategy) {
        const std::uint16_t* slice = game.strategy_words.data() + at;
        return body(slice + kScaleWords, slice_scale(slice));
    }
    const std::int16_t* slice = game.regret_words.data() + at;
    return body(slice + kScaleWords, slice_scale(slice));
}

} // namespace trelvane
