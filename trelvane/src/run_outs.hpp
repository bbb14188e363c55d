#pragma once
// The all-in run-outs of a subtree, evaluated board by board before the walk reaches them.
//
// Once both players are all in, a deal's children are showdowns (a river deal) or such river
// deals (a turn deal), and their values depend only on the opponent's reach. A turn subtree of
// the wide flop holds two to six run-outs over the same river cards, each showdown paid alone.
// So a first pass takes the opponent's reach down to every run-out by the walk's own rule (the
// same bits), and the showdowns the run-outs hold on one board go as the lanes of one
// showdown_batch. The deals' children stay a parallel loop, over the boards the run-outs share;
// each run-out is summed by sum_chance_children after all its children, as walk_chance_node
// does. The walk then reads the run-outs' values from the table.
//
// A walk supplies
//   const float* opponent_reaches(ScratchFrame&, const TreeNode&, const float* reach) const;
//       the opponent's reach of each child, actions × its hands, in the frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/pool.hpp"

#include "river_passes.hpp"
#include "showdown_batch.hpp"

namespace trelvane {

// The values of the run-outs below one flop or turn subtree, by node index.
class RunOuts {
  public:
    struct Entry {
        std::uint64_t index;
        const float* values;
    };

    RunOuts() = default;
    explicit RunOuts(std::span<const Entry> entries) : entries_(entries) {}

    // The run-out's values (p's hands), or null when `index` is not one of them.
    const float* find(std::uint64_t index) const {
        for (const Entry& e : entries_)
            if (e.index == index) return e.values;
        return nullptr;
    }

  private:
    std::span<const Entry> entries_;
};

namespace run_out_batch {

// A river deal whose every child is a showdown.
inline bool is_river_run_out(const SolverGame& g, std::uint64_t index) {
    const TreeNode& node = g.nodes[index];
    if (!node.is_chance() || node.turn == kNoCard || node.num_children == 0) return false;
    for (std::uint32_t k = 0; k < node.num_children; ++k) {
        const TreeNode& c = g.nodes[skip_single_action_nodes(g, node.child_index(index, k))];
        if (!c.is_terminal() || c.is_fold()) return false;
    }
    return true;
}

// A river run-out, or a turn deal whose every child is one.
inline bool is_run_out(const SolverGame& g, std::uint64_t index) {
    const TreeNode& node = g.nodes[index];
    if (!node.is_chance() || node.num_children == 0) return false;
    if (node.turn != kNoCard) return is_river_run_out(g, index);
    for (std::uint32_t k = 0; k < node.num_children; ++k)
        if (!is_river_run_out(g, skip_single_action_nodes(g, node.child_index(index, k))))
            return false;
    return true;
}

// A run-out and the opponent's reach at it; its values go to `out`.
struct Task {
    std::uint64_t index;
    const float* reach;
    float* out;
};

// Run-outs below `index` up to the next deal that is not one.
inline std::size_t count(const SolverGame& g, std::uint64_t index) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal() || node.river != kNoCard) return 0;
    if (node.is_chance()) return is_run_out(g, index) ? 1 : 0;
    std::size_t n = 0;
    for (std::uint32_t a = 0; a < node.num_children; ++a) n += count(g, node.child_index(index, a));
    return n;
}

// The opponent's reach down to each run-out, the node by node walk's reaches. Buffers stay in
// `frame`.
template <class Walk>
void collect(ScratchFrame& frame, const SolverGame& g, int p, const Walk& walk, std::uint64_t index,
             const float* reach, std::span<Task> tasks, std::size_t& n) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal() || node.river != kNoCard) return;
    if (node.is_chance()) {
        if (is_run_out(g, index))
            tasks[n++] = {index, reach, frame.take<float>(g.num_hands(p)).data()};
        return;
    }
    if (node.player_bits() == p) {
        for (std::uint32_t a = 0; a < node.num_children; ++a)
            collect(frame, g, p, walk, node.child_index(index, a), reach, tasks, n);
        return;
    }
    const std::size_t opp_hands = g.num_hands(1 - p);
    const float* reaches = walk.opponent_reaches(frame, node, reach);
    for (std::uint32_t a = 0; a < node.num_children; ++a)
        collect(frame, g, p, walk, node.child_index(index, a), reaches + a * opp_hands, tasks, n);
}

// Each task's chance reach and its children's value block (child k at k × hands).
struct Deal {
    std::span<float> reach;
    std::span<float> values;
};

inline std::span<Deal> open_deals(ScratchFrame& frame, const SolverGame& g, int p,
                                  std::span<const Task> tasks, std::size_t& children) {
    const std::span<Deal> deals = frame.take<Deal>(tasks.size());
    const std::size_t hands = g.num_hands(p);
    children = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TreeNode& node = g.nodes[tasks[i].index];
        deals[i].reach = frame.take<float>(g.num_hands(1 - p));
        fill_chance_reach(deals[i].reach, node, {tasks[i].reach, g.num_hands(1 - p)});
        deals[i].values = frame.take<float>(node.num_children * hands);
        children = std::max<std::size_t>(children, node.num_children);
    }
    return deals;
}

// Each task's children summed as the node by node walk sums them.
inline void sum_deals(const SolverGame& g, int p, std::span<const Task> tasks,
                      std::span<const Deal> deals) {
    for (std::size_t i = 0; i < tasks.size(); ++i)
        sum_chance_children({tasks[i].out, g.num_hands(p)}, g, g.nodes[tasks[i].index], p,
                            deals[i].values);
}

// River run-outs: child k of every task in one batch where they share the board (a child on
// another board, or a raked showdown, is paid alone).
inline void river_deals(const SolverGame& g, int p, std::span<const Task> tasks) {
    ScratchFrame frame;
    std::size_t children = 0;
    const std::span<Deal> deals = open_deals(frame, g, p, tasks, children);
    const std::size_t hands = g.num_hands(p);
    const std::size_t opp_hands = g.num_hands(1 - p);
    parallel_for(children, [&](std::size_t k) {
        ScratchFrame lanes_frame;
        const std::span<ShowdownLane> lanes = lanes_frame.take<ShowdownLane>(tasks.size());
        std::size_t num_lanes = 0;
        CardId turn = kNoCard, river = kNoCard;
        const bool stopped = g.stop_raised();
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const TreeNode& node = g.nodes[tasks[i].index];
            if (k >= node.num_children) continue;
            const std::span<float> out = deals[i].values.subspan(k * hands, hands);
            if (stopped) {
                std::fill(out.begin(), out.end(), 0.0f);
                continue;
            }
            const TreeNode& leaf = g.nodes[skip_single_action_nodes(
                g, node.child_index(tasks[i].index, static_cast<std::uint32_t>(k)))];
            const TerminalStakes stakes = terminal_stakes(g, leaf);
            if (num_lanes == 0 && river_passes::batched_showdown(leaf, stakes)) {
                turn = leaf.turn;
                river = leaf.river;
            }
            if (river_passes::batched_showdown(leaf, stakes) && leaf.turn == turn &&
                leaf.river == river) {
                lanes[num_lanes++] = {out.data(), deals[i].reach.data(), stakes.win, stakes.lose};
            } else {
                terminal_payoff(out, g, leaf, p, {deals[i].reach.data(), opp_hands});
            }
        }
        if (num_lanes != 0) showdown_batch(g, p, turn, river, lanes.first(num_lanes));
    });
    sum_deals(g, p, tasks, deals);
}

// Turn run-outs: for each turn card, the river run-outs below it together.
inline void turn_deals(const SolverGame& g, int p, std::span<const Task> tasks) {
    ScratchFrame frame;
    std::size_t children = 0;
    const std::span<Deal> deals = open_deals(frame, g, p, tasks, children);
    const std::size_t hands = g.num_hands(p);
    parallel_for(children, [&](std::size_t k) {
        ScratchFrame below_frame;
        const std::span<Task> below = below_frame.take<Task>(tasks.size());
        std::size_t n = 0;
        const bool stopped = g.stop_raised();
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const TreeNode& node = g.nodes[tasks[i].index];
            if (k >= node.num_children) continue;
            float* out = deals[i].values.data() + k * hands;
            if (stopped) {
                std::fill(out, out + hands, 0.0f);
                continue;
            }
            below[n++] = {skip_single_action_nodes(
                              g, node.child_index(tasks[i].index, static_cast<std::uint32_t>(k))),
                          deals[i].reach.data(), out};
        }
        if (n != 0) river_deals(g, p, below.first(n));
    });
    sum_deals(g, p, tasks, deals);
}

} // namespace run_out_batch

// The run-outs below the flop or turn node `index`, which the walk enters with the opponent's
// `reach`, evaluated into `frame`.
template <class Walk>
RunOuts evaluate_run_outs(ScratchFrame& frame, const SolverGame& g, int p, const Walk& walk,
                          std::uint64_t index, const float* reach) {
    using namespace run_out_batch;
    const std::size_t n = count(g, index);
    if (n == 0) return {};
    const std::span<Task> tasks = frame.take<Task>(n);
    std::size_t found = 0;
    collect(frame, g, p, walk, index, reach, tasks, found);
    // Turn deals (below a flop node) and river deals (below a turn node) go apart.
    const std::span<Task> all = frame.take<Task>(found);
    std::size_t turns = 0;
    for (const Task& t : tasks.first(found))
        if (g.nodes[t.index].turn == kNoCard) all[turns++] = t;
    std::size_t rivers = turns;
    for (const Task& t : tasks.first(found))
        if (g.nodes[t.index].turn != kNoCard) all[rivers++] = t;
    if (turns != 0) turn_deals(g, p, all.first(turns));
    if (turns != found) river_deals(g, p, all.subspan(turns));
    const std::span<RunOuts::Entry> entries = frame.take<RunOuts::Entry>(found);
    for (std::size_t i = 0; i < found; ++i) entries[i] = {all[i].index, all[i].out};
    return RunOuts(entries);
}

} // namespace trelvane
