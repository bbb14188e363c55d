#pragma once
// A walk's river subtree in three passes instead of node by node.
//
// Below a dealt river a walk runs in order on one thread and every terminal shares the board.
// So the subtree goes:
//   down  every node's opponent reach (by the walk's rule) and every terminal's lane;
//   lanes the folds, the unraked and the raked showdowns together (fold_batch, showdown_batch,
//         raked_showdown_batch);
//   up    in reverse visiting order, so children come before parents: each own node's value
//         from its children's (by the walk's rule), each opponent node's sum in action order.
// The opponent's strategy does not change during one walk of p, so the reaches are the ones the
// node by node walk sees, and every value is computed as it computes it.
//
// A walk supplies
//   const float* opponent_reaches(ScratchFrame&, const TreeNode&, const float* reach) const;
//       the opponent's reach of each child, actions × its hands, in the frame;
//   void own_node_value(float* out, const TreeNode&, const float* values) const;
//       the own node's value from its children's (child a at a × hands);
// and may supply
//   bool visits_single_actions() const;
//       true: a node with one action is a node of the passes, not passed through;
//   void node_value(const TreeNode&, const float* out) const;
//       called once each decision node's value is complete (in the up pass);
//   void prefetch(const TreeNode&) const;
//       asked for each decision node when the down pass reaches its parent (or, for a
//       subtree's root, before the subtrees' down passes start): the stored rows the walk will
//       read there. A row's first read otherwise waits on memory: an own node's rows are read
//       in the up pass, long after the node was passed, and no hardware prefetcher sees where
//       the next row starts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/pool.hpp"

#include "game/node_rows.hpp"
#include "showdown_batch.hpp"

namespace trelvane {

namespace river_passes {

// A decision node of the subtree: its output and its children's value block (an opponent
// node's child 0 writes straight into the output, the others from action 1 into the block).
struct Node {
    std::uint64_t index;
    float* out;
    float* values;
};

// The subtree's decision nodes and lanes in visiting order, grown as the down pass finds them
// (counting the subtree first to size them walked every node twice). One set per thread,
// reused: a subtree's passes run on one thread, and nothing in them walks another subtree.
struct Passes {
    std::vector<Node> nodes;
    std::vector<ShowdownLane> showdowns;
    std::vector<RakedShowdownLane> raked;
    std::vector<FoldLane> folds;

    void clear() {
        nodes.clear();
        showdowns.clear();
        raked.clear();
        folds.clear();
    }
};

template <class Walk>
bool visits_single_actions(const Walk& walk) {
    if constexpr (requires { walk.visits_single_actions(); })
        return walk.visits_single_actions();
    else
        return false;
}

// The node the passes visit for `index`.
template <class Walk>
std::uint64_t visited(const SolverGame& game, const Walk& walk, std::uint64_t index) {
    return visits_single_actions(walk) ? index : skip_single_action_nodes(game, index);
}

// The walk's prefetch of the decision node the passes visit for `index`, if it has one.
template <class Walk>
void prefetch(const SolverGame& game, const Walk& walk, std::uint64_t index) {
    if constexpr (requires(const TreeNode& n) { walk.prefetch(n); }) {
        const TreeNode& node = game.nodes[visited(game, walk, index)];
        if (node.is_player_node()) walk.prefetch(node);
    }
}

template <class Walk>
void down(ScratchFrame& frame, Passes& passes, const SolverGame& game, int p, const Walk& walk,
          std::uint64_t index, float* out, const float* reach) {
    index = visited(game, walk, index);
    const TreeNode& node = game.nodes[index];
    if (node.is_terminal()) {
        const TerminalStakes stakes = terminal_stakes(game, node);
        if (node.is_fold()) {
            const double payoff = node.player_bits() == p ? stakes.lose : stakes.win;
            passes.folds.push_back({out, reach, payoff});
        } else if (stakes.rake == 0.0) {
            passes.showdowns.push_back({out, reach, stakes.win, stakes.lose});
        } else {
            passes.raked.push_back({out, reach, stakes.win, stakes.lose, stakes.half_rake});
        }
        return;
    }
    const std::size_t hands = game.num_hands(p);
    const std::size_t actions = node.num_children;
    for (std::uint32_t a = 0; a < actions; ++a) prefetch(game, walk, node.child_index(index, a));
    if (node.player_bits() == p) {
        float* values = frame.take<float>(actions * hands).data();
        passes.nodes.push_back({index, out, values});
        for (std::uint32_t a = 0; a < actions; ++a)
            down(frame, passes, game, p, walk, node.child_index(index, a), values + a * hands,
                 reach);
        return;
    }
    const std::size_t opp_hands = game.num_hands(1 - p);
    const float* reaches = walk.opponent_reaches(frame, node, reach);
    float* values = frame.take<float>((actions - 1) * hands).data();
    passes.nodes.push_back({index, out, values});
    for (std::uint32_t a = 0; a < actions; ++a)
        down(frame, passes, game, p, walk, node.child_index(index, a),
             a == 0 ? out : values + (a - 1) * hands, reaches + a * opp_hands);
}

// An opponent node's value: child 0's (already in `out`) plus the others' in action order.
inline void add_opponent_values(float* __restrict out, std::size_t hands, const TreeNode& node,
                                const float* values) {
    for (std::size_t a = 1; a < node.num_children; ++a) {
        const float* __restrict v = values + (a - 1) * hands;
        for (std::size_t h = 0; h < hands; ++h) out[h] += v[h];
    }
}

// The lanes and the up pass of the subtrees whose down passes went into `passes`, all on the
// board (turn, river); the passes are empty afterwards.
template <class Walk>
void finish(const SolverGame& game, int p, const Walk& walk, CardId turn, CardId river,
            Passes& passes) {
    if (passes.folds.empty() && passes.showdowns.empty() && passes.raked.empty() &&
        passes.nodes.empty())
        return;
    fold_batch(game, p, turn, river, passes.folds);
    showdown_batch(game, p, turn, river, passes.showdowns);
    raked_showdown_batch(game, p, turn, river, passes.raked);
    const std::size_t hands = game.num_hands(p);
    // The down pass asked for an own node's rows when it passed the node's parent; the lanes
    // of every subtree of the board came since, and may have pushed them out. So they are asked
    // for again a few nodes ahead of the up pass.
    constexpr std::size_t kAhead = 2;
    const auto prefetch_own = [&](std::size_t k) {
        if (game.nodes[passes.nodes[k].index].player_bits() == p)
            prefetch(game, walk, passes.nodes[k].index);
    };
    const std::size_t n = passes.nodes.size();
    for (std::size_t k = n; k-- > 0 && k + kAhead >= n;) prefetch_own(k);
    for (std::size_t k = n; k-- > 0;) {
        if (k >= kAhead) prefetch_own(k - kAhead);
        const Node& r = passes.nodes[k];
        const TreeNode& node = game.nodes[r.index];
        if (node.player_bits() == p) {
            walk.own_node_value(r.out, node, r.values);
        } else {
            add_opponent_values(r.out, hands, node, r.values);
        }
        if constexpr (requires { walk.node_value(node, r.out); }) walk.node_value(node, r.out);
    }
    passes.clear();
}

} // namespace river_passes

// p's values at the river decision node `index` into `out`, against the opponent's `reach`.
template <class Walk>
void walk_river_subtree(const SolverGame& game, int p, const Walk& walk, std::uint64_t index,
                        float* out, const float* reach) {
    using namespace river_passes;
    ScratchFrame frame;
    thread_local Passes passes;
    passes.clear();
    prefetch(game, walk, index);
    down(frame, passes, game, p, walk, index, out, reach);
    const TreeNode& root = game.nodes[index];
    finish(game, p, walk, root.turn, root.river, passes);
}

} // namespace trelvane
