#include "trelvane/solver.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/game/interpreter.hpp"
#include "trelvane/pool.hpp"

#include "board_deals.hpp"
#include "game/node_rows.hpp"
#include "river_passes.hpp"
#include "row_kernels.hpp"
#include "strategy_rows.hpp"

namespace trelvane {

DiscountSchedule discount_for(std::uint32_t t) {
    // t − 1 wraps like a signed 32-bit subtraction; done unsigned so it cannot overflow.
    const std::int32_t x = t == 0 ? 0 : static_cast<std::int32_t>(t - 1u);
    const double xs = x * std::sqrt(static_cast<double>(x));
    // The largest power of 4 not above t: bit k − (k mod 2), k the highest set bit.
    std::uint32_t y = 0;
    if (t != 0) {
        const int k = std::bit_width(t) - 1;
        y = t - (std::uint32_t{1} << (k - k % 2));
    }
    const double g = static_cast<double>(y) / (static_cast<double>(y) + 1.0);
    return {static_cast<float>(xs / (xs + 1.0)), 0.5f, static_cast<float>(g * g * g)};
}

std::vector<float> regret_match(std::span<const float> regrets, std::size_t num_actions) {
    if (num_actions == 0) return {};
    const std::size_t hands = regrets.size() / num_actions;
    std::vector<float> divisor(hands);
    std::vector<float> fill(hands);
    strategy_parts(regrets.data(), num_actions, hands, divisor.data(), fill.data());
    std::vector<float> out(regrets.size());
    for (std::size_t a = 0; a < num_actions; ++a)
        strategy_row(regrets.data() + a * hands, divisor.data(), fill.data(), hands,
                     out.data() + a * hands);
    return out;
}

namespace {

// One iteration's walk for the traversing player. Buffers come from the thread's scratch stack,
// so the walk allocates nothing once warmed up.
struct RegretWalk {
    SolverGame& game;
    int p;
    DiscountSchedule discount;
    BoardDeals deals{};

    // A subtree the walk enters at its root or after a deal: the deals below it first, board by
    // board, then the walk, which reads their values.
    void enter(float* out, std::uint64_t index, const float* reach) const {
        ScratchFrame frame;
        const BoardDeals found = evaluate_board_deals(frame, game, p, *this, index, reach);
        RegretWalk{game, p, discount, found}.visit(out, index, reach);
    }

    void visit(float* out, std::size_t index, const float* reach) const {
        index = skip_single_action_nodes(game, index);
        const TreeNode& node = game.nodes[index];
        if (node.is_terminal()) {
            terminal_payoff({out, game.num_hands(p)}, game, node, p,
                            {reach, game.num_hands(1 - p)});
        } else if (node.is_chance()) {
            chance_node(out, index, reach);
        } else if (node.river != kNoCard) {
            river_subtree(out, index, reach);
        } else if (node.player_bits() == p) {
            own_node(out, index, node, reach);
        } else {
            opponent_node(out, index, node, reach);
        }
    }

    void chance_node(float* out, std::size_t index, const float* reach) const {
        if (const float* values = deals.find(index)) {
            std::copy(values, values + game.num_hands(p), out);
            return;
        }
        walk_chance_node({out, game.num_hands(p)}, game, index, p, {reach, game.num_hands(1 - p)},
                         [this](std::uint64_t child, std::span<float> o, std::span<const float> r) {
                             enter(o.data(), child, r.data());
                         });
    }

    void opponent_node(float* out, std::size_t index, const TreeNode& node,
                       const float* reach) const {
        const std::size_t actions = node.num_children;
        const std::size_t hands = game.num_hands(p);
        const std::size_t opp_hands = game.num_hands(1 - p);
        ScratchFrame frame;
        const float* reaches = opponent_reaches(frame, node, reach);
        float* values = frame.take<float>((actions - 1) * hands).data();
        for_each_child(node, [&](std::size_t a) {
            visit(a == 0 ? out : values + (a - 1) * hands,
                  node.child_index(index, std::uint32_t(a)), reaches + a * opp_hands);
        });
        river_passes::add_opponent_values(out, hands, node, values);
    }

    // The opponent's reach of each child, actions × its hands: σ from its regrets × reach.
    const float* opponent_reaches(ScratchFrame& frame, const TreeNode& node,
                                  const float* reach) const {
        const std::size_t actions = node.num_children;
        const std::size_t opp_hands = game.num_hands(1 - p);
        float* divisor = frame.take<float>(opp_hands).data();
        float* fill = frame.take<float>(opp_hands).data();
        float* reaches = frame.take<float>(actions * opp_hands).data();
        with_stored_rows(game, node, NodeRows::Regrets, [&](const auto* regrets, float) {
            row_kernels().reach(regrets, actions, opp_hands, reach, divisor, fill, reaches);
        });
        return reaches;
    }

    void own_node(float* out, std::size_t index, const TreeNode& node, const float* reach) const {
        const std::size_t actions = node.num_children;
        const std::size_t hands = game.num_hands(p);
        ScratchFrame frame;
        float* values = frame.take<float>(actions * hands).data();
        for_each_child(node, [&](std::size_t a) {
            visit(values + a * hands, node.child_index(index, std::uint32_t(a)), reach);
        });
        update_own_node(out, node, values);
    }

    // The own node's value from its children's (actions × hands), and its regrets and cumulative
    // strategy updated.
    void update_own_node(float* out, const TreeNode& node, const float* values) const {
        const std::size_t actions = node.num_children;
        const std::size_t hands = game.num_hands(p);
        ScratchFrame frame;
        // The updated rows go to the frame and from there into storage (encoded when scaled),
        // so the loops read the stored elements once, integers converted on the way.
        const std::span<float> next_regrets = frame.take<float>(actions * hands);
        const std::span<float> next_cumulative = frame.take<float>(actions * hands);
        float* divisor = frame.take<float>(hands).data();
        float* fill = frame.take<float>(hands).data();
        NextRowsLargest largest{};
        with_stored_rows(game, node, NodeRows::Regrets, [&](const auto* regrets, float scale) {
            with_stored_rows(game, node, NodeRows::Strategy, [&](const auto* cumulative, float cs) {
                // Arguments spelt out: clang before 17 deduces none for an aggregate.
                using Regret = std::remove_cvref_t<decltype(*regrets)>;
                using Cumulative = std::remove_cvref_t<decltype(*cumulative)>;
                const OwnRowsUpdate<Regret, Cumulative> u{actions,
                                                          hands,
                                                          values,
                                                          regrets,
                                                          scale * discount.alpha,
                                                          scale * discount.beta,
                                                          cumulative,
                                                          cs * discount.gamma,
                                                          out,
                                                          divisor,
                                                          fill,
                                                          next_regrets.data(),
                                                          next_cumulative.data()};
                // Only the pairs of one storage format are ever called.
                if constexpr (requires { row_kernels().update(u); })
                    largest = row_kernels().update(u);
            });
        });
        // The update found the rows' largest magnitudes, so the encodes only round.
        write_rows(game, node, NodeRows::Strategy, next_cumulative, largest.cumulative);
        write_rows(game, node, NodeRows::Regrets, next_regrets, largest.regrets);
    }

    // The rows a visit reads: an own node's regrets and cumulative strategy, an opponent's
    // regrets.
    void prefetch(const TreeNode& node) const {
        prefetch_rows(game, node, NodeRows::Regrets);
        if (node.player_bits() == p) prefetch_rows(game, node, NodeRows::Strategy);
    }

    // Below a dealt river the subtree goes in the three passes of river_passes.hpp, its own
    // nodes updated on the way up.
    void own_node_value(float* out, const TreeNode& node, const float* values) const {
        update_own_node(out, node, values);
    }

    void river_subtree(float* out, std::uint64_t index, const float* reach) const {
        walk_river_subtree(game, p, *this, index, out, reach);
    }
};

void require_ready(const SolverGame& game) {
    if (game.state == GameState::Solved) throw std::logic_error("Game is already solved");
    if (game.state != GameState::StorageReady || game.storage_mode != 2)
        throw std::logic_error("Game is not ready");
}

} // namespace

void solve_node(std::span<float> output, SolverGame& game, std::size_t node, int player,
                std::span<const float> reach, const DiscountSchedule& discount) {
    if (output.size() != game.num_hands(player) || reach.size() != game.num_hands(1 - player))
        throw std::invalid_argument("solve_node: list lengths differ from the hand counts");
    RegretWalk{game, player, discount}.enter(output.data(), node, reach.data());
}

float run_dcfr(SolverGame& game, std::uint32_t max_iterations, float target,
               const ProgressFn& progress, const IterationHook& hook, const AbandonTest& abandon) {
    require_ready(game);
    const WalkStop stop(abandon);
    // The walks see the stop only while this call runs, however it ends.
    struct Attached {
        SolverGame& game;
        ~Attached() { game.stop = nullptr; }
    } const attached{game};
    if (abandon) game.stop = &stop;
    const auto next_step = [&](std::uint32_t t) {
        if (stop.raised()) return IterationStep::Abandon;
        return hook ? hook(t) : IterationStep::Continue;
    };
    constexpr float kAbandoned = std::numeric_limits<float>::quiet_NaN();
    float exploitability = measure_exploitability(game);
    if (stop.raised()) return kAbandoned;
    if (progress) progress(0, exploitability);
    std::array<std::vector<float>, 2> root_values{std::vector<float>(game.num_hands(0)),
                                                  std::vector<float>(game.num_hands(1))};
    std::uint32_t measured_at = 0;
    std::uint32_t t = 0;
    // A NaN exploitability never satisfies the target, so the loop runs on.
    for (; t < max_iterations && !(exploitability <= target); ++t) {
        const IterationStep step = next_step(t);
        if (step == IterationStep::Abandon) return kAbandoned;
        if (step == IterationStep::Finish) break;
        const DiscountSchedule d = discount_for(t);
        for (int p = 0; p < 2; ++p) {
            if (p == 1 && next_step(t) == IterationStep::Abandon) return kAbandoned;
            solve_node(root_values[p], game, 0, p, game.initial_weights[1 - p], d);
        }
        if ((t + 1) % 10 == 0 || t + 1 == max_iterations) {
            if (next_step(t + 1) == IterationStep::Abandon) return kAbandoned;
            exploitability = measure_exploitability(game);
            if (stop.raised()) return kAbandoned;
            measured_at = t + 1;
            if (progress) progress(t + 1, exploitability);
        }
    }
    // A solve finished early reports the exploitability of the strategy it answers with.
    if (measured_at != t) {
        exploitability = measure_exploitability(game);
        if (stop.raised()) return kAbandoned;
        if (progress) progress(t, exploitability);
    }
    require_ready(game);
    for (int p = 0; p < 2; ++p)
        strategy_values(root_values[p], game, 0, p, game.initial_weights[1 - p], true);
    if (stop.raised()) return kAbandoned;
    game.state = GameState::Solved;
    const std::vector<std::uint32_t> history = game.navigation.action_history;
    reset_to_root(game);
    replay_actions(game, history);
    return exploitability;
}

} // namespace trelvane
