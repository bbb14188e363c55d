#pragma once
// The deals below a flop or turn node, evaluated board by board before the walk reaches them.
//
// Below a turn node every river deal shares the turn card, and child k of each deals the same
// river card, so the river subtrees of all the node's betting lines play on the same boards.
// Walked line by line, each river subtree pays its showdowns and folds as a batch of its own,
// 2 to 15 lanes; swept together, one board's subtrees give one batch of 10 to 85 lanes, and a
// batch's fixed cost (the gather over the strength lists, the transposes) is shared by all of
// them. The same holds for the all-in run-outs below a flop node: a turn deal whose children
// are river deals of showdowns only.
//
// So a first pass takes the opponent's reach down to every such deal by the walk's own rule
// (the same bits); then, as a parallel loop over the cards the deals share, each board's river
// subtrees go through the passes of river_passes.hpp together: every subtree's down pass, the
// board's folds, unraked and raked showdowns as one batch each, every subtree's up pass. Each deal
// is summed by sum_chance_children after all its children, as walk_chance_node does. The walk then
// reads the deals' values from the table; a task writes only its own board's subtrees.
//
// A walk supplies what river_passes.hpp asks of it; its node_value, if any, is also called
// with each deal's value once it is summed.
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

// The values of the deals evaluated below one flop or turn node, by node index.
class BoardDeals {
  public:
    struct Entry {
        std::uint64_t index;
        const float* values;
    };

    BoardDeals() = default;
    explicit BoardDeals(std::span<const Entry> entries) : entries_(entries) {}

    // The deal's values (p's hands), or null when `index` is not one of them.
    const float* find(std::uint64_t index) const {
        for (const Entry& e : entries_)
            if (e.index == index) return e.values;
        return nullptr;
    }

  private:
    std::span<const Entry> entries_;
};

namespace board_deals {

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

// A river deal, or a turn deal whose every child is a river run-out (dealt at once, so that
// no decision lies between the deals).
inline bool is_board_deal(const SolverGame& g, std::uint64_t index) {
    const TreeNode& node = g.nodes[index];
    if (!node.is_chance() || node.num_children == 0) return false;
    if (node.turn != kNoCard) return true;
    for (std::uint32_t k = 0; k < node.num_children; ++k)
        if (!is_river_run_out(g, node.child_index(index, k))) return false;
    return true;
}

// A deal and the opponent's reach at it; its values go to `out`.
struct Task {
    std::uint64_t index;
    const float* reach;
    float* out;
};

// Deals below `index` up to the next deal.
inline std::size_t count(const SolverGame& g, std::uint64_t index) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal() || node.river != kNoCard) return 0;
    if (node.is_chance()) return is_board_deal(g, index) ? 1 : 0;
    std::size_t n = 0;
    for (std::uint32_t a = 0; a < node.num_children; ++a) n += count(g, node.child_index(index, a));
    return n;
}

// The opponent's reach down to each deal, the node by node walk's reaches. Buffers stay in
// `frame`.
template <class Walk>
void collect(ScratchFrame& frame, const SolverGame& g, int p, const Walk& walk, std::uint64_t index,
             const float* reach, std::span<Task> tasks, std::size_t& n) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal() || node.river != kNoCard) return;
    if (node.is_chance()) {
        if (is_board_deal(g, index))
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
template <class Walk>
void sum_deals(const SolverGame& g, int p, const Walk& walk, std::span<const Task> tasks,
               std::span<const Deal> deals) {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TreeNode& node = g.nodes[tasks[i].index];
        sum_chance_children({tasks[i].out, g.num_hands(p)}, g, node, p, deals[i].values);
        if constexpr (requires { walk.node_value(node, tasks[i].out); })
            walk.node_value(node, tasks[i].out);
    }
}

// The tasks' children as a parallel loop over the cards they deal alike: card k goes to
// board(each), where each(body) calls body(deal, child index, out) for every task that deals
// it, in task order; once the game's stop is raised the children read as zero instead. Then
// every task is summed.
template <class Walk, class Board>
void deal_together(const SolverGame& g, int p, const Walk& walk, std::span<const Task> tasks,
                   Board&& board) {
    ScratchFrame frame;
    std::size_t children = 0;
    const std::span<Deal> deals = open_deals(frame, g, p, tasks, children);
    const std::size_t hands = g.num_hands(p);
    parallel_for(children, [&](std::size_t k) {
        const bool stopped = g.stop_raised();
        board([&](auto&& body) {
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                const TreeNode& node = g.nodes[tasks[i].index];
                if (k >= node.num_children) continue;
                float* out = deals[i].values.data() + k * hands;
                if (stopped) {
                    std::fill(out, out + hands, 0.0f);
                    continue;
                }
                body(deals[i], node.child_index(tasks[i].index, static_cast<std::uint32_t>(k)),
                     out);
            }
        });
    });
    sum_deals(g, p, walk, tasks, deals);
}

// River deals: child k of every task, river subtree or showdown, through the river passes
// together. Children on one board share the passes; a child on another board than the one
// before it closes them and opens its own.
template <class Walk>
void river_deals(const SolverGame& g, int p, const Walk& walk, std::span<const Task> tasks) {
    deal_together(g, p, walk, tasks, [&](auto&& each) {
        ScratchFrame board_frame;
        thread_local river_passes::Passes passes;
        passes.clear();
        CardId turn = kNoCard, river = kNoCard;
        each([&](const Deal&, std::uint64_t child, float*) {
            river_passes::prefetch(g, walk, child);
        });
        each([&](const Deal& deal, std::uint64_t child, float* out) {
            const TreeNode& top = g.nodes[child];
            if (top.turn != turn || top.river != river) {
                river_passes::finish(g, p, walk, turn, river, passes);
                turn = top.turn;
                river = top.river;
            }
            river_passes::down(board_frame, passes, g, p, walk, child, out, deal.reach.data());
        });
        river_passes::finish(g, p, walk, turn, river, passes);
    });
}

// Turn run-outs: for each turn card, the river run-outs below it together.
template <class Walk>
void turn_deals(const SolverGame& g, int p, const Walk& walk, std::span<const Task> tasks) {
    deal_together(g, p, walk, tasks, [&](auto&& each) {
        ScratchFrame below_frame;
        const std::span<Task> below = below_frame.take<Task>(tasks.size());
        std::size_t n = 0;
        each([&](const Deal& deal, std::uint64_t child, float* out) {
            below[n++] = {child, deal.reach.data(), out};
        });
        if (n != 0) river_deals(g, p, walk, below.first(n));
    });
}

} // namespace board_deals

// The deals below the flop or turn node `index`, which the walk enters with the opponent's
// `reach`, evaluated into `frame`.
template <class Walk>
BoardDeals evaluate_board_deals(ScratchFrame& frame, const SolverGame& g, int p, const Walk& walk,
                                std::uint64_t index, const float* reach) {
    using namespace board_deals;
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
    if (turns != 0) turn_deals(g, p, walk, all.first(turns));
    if (turns != found) river_deals(g, p, walk, all.subspan(turns));
    const std::span<BoardDeals::Entry> entries = frame.take<BoardDeals::Entry>(found);
    for (std::size_t i = 0; i < found; ++i) entries[i] = {all[i].index, all[i].out};
    return BoardDeals(entries);
}

} // namespace trelvane
