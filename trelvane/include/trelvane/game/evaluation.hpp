#pragma once
// Terminal payoffs, the two evaluation walks and the exploitability built from them.
//
// One walk plays both players on their average strategies, the other a best response. The walk
// helpers at the end are shared with the solve loop, whose regret updates run inside the same kind
// of walk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "trelvane/game/base.hpp"
#include "trelvane/pool.hpp"

namespace trelvane {

// Overwrites `out` (one value per hand of p) with each hand's counterfactual value at the
// terminal node against the opponent's `reach`; hands not valid on the node's board get 0.
void terminal_payoff(std::span<float> out, const SolverGame& game, const TreeNode& node, int p,
                     std::span<const float> reach);

// The cumulative strategy normalised per hand (uniform where a hand's sum is +0.0).
std::vector<float> average_strategy(std::span<const float> cumulative, std::size_t num_actions);

// Each hand's value when both players follow their average strategies. With `store`, the
// values the interpreter reads are written into the tree (action values into the regret
// slices, IP values, chance values).
void strategy_values(std::span<float> out, SolverGame& game, std::uint64_t node, int p,
                     std::span<const float> reach, bool store);

// Each hand's value when p answers the opponent's average strategy as well as possible.
void best_response_values(std::span<float> out, const SolverGame& game, std::uint64_t node, int p,
                          std::span<const float> reach);

// In chips. Needs storage: "Game is not ready" otherwise.
float measure_exploitability(const SolverGame& game);

// --- Walk helpers ------------------------------------------------------------------------

// The first node at or below `node` that is a chance node, a terminal or has more than one
// child (single-action decisions are passed through). Inline: every visit of both walks asks.
inline std::uint64_t skip_single_action_nodes(const SolverGame& game, std::uint64_t node) {
    while (true) {
        const TreeNode& n = game.nodes[node];
        if (!n.is_player_node() || n.num_children != 1) return node;
        node = n.child_index(node, 0);
    }
}

// Runs body(k) for every child k: as a parallel loop at chance nodes and at flop and turn
// decision nodes, in order at river decision nodes. Each body writes only its own slice.
template <class Body>
void for_each_child(const TreeNode& node, Body&& body) {
    if (node.is_chance() || node.river == kNoCard) {
        parallel_for(node.num_children, body);
    } else {
        for (std::size_t k = 0; k < node.num_children; ++k) body(k);
    }
}

// The opponent's reach handed to a chance node's children: × 1/45 for a turn deal, × 1/44 for
// a river deal.
std::vector<float> chance_reach(const TreeNode& node, std::span<const float> reach);
// The same into a caller's buffer of the reach's length.
void fill_chance_reach(std::span<float> out, const TreeNode& node, std::span<const float> reach);

// Sums the children's values (child k in `child_values` at k × hands) per hand in f64, adds
// the suit-isomorphic cards' values from their representatives' (positions exchanged) and
// writes the f32 result. The children's values are left as they were.
void sum_chance_children(std::span<float> out, const SolverGame& game, const TreeNode& node, int p,
                         std::span<float> child_values);

// A chance node's value: walk(child index, child's output slice, chance reach) for every
// child, then sum_chance_children. A child dealt after the game's stop was raised is not walked
// and reads as zero.
template <class Walk>
void walk_chance_node(std::span<float> out, const SolverGame& game, std::uint64_t index, int p,
                      std::span<const float> reach, Walk&& walk) {
    const TreeNode& node = game.nodes[index];
    const std::size_t hands = out.size();
    ScratchFrame frame;
    const std::span<float> reach_k = frame.take<float>(reach.size());
    fill_chance_reach(reach_k, node, reach);
    const std::span<float> values = frame.take<float>(node.num_children * hands);
    for_each_child(node, [&](std::size_t k) {
        const std::span<float> child = values.subspan(k * hands, hands);
        if (game.stop_raised()) {
            std::fill(child.begin(), child.end(), 0.0f);
            return;
        }
        walk(node.child_index(index, static_cast<std::uint32_t>(k)), child,
             std::span<const float>(reach_k));
    });
    sum_chance_children(out, game, node, p, values);
}

} // namespace trelvane
