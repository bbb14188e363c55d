#pragma once
// One node's stored rows as f32 for a walk's visit, in either storage format: f32 storage is
// used in place, scaled rows are decoded into the visit's scratch frame and encoded back.
#include <span>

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

} // namespace trelvane
