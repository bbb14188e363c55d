#include "trelvane/solver.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/game/interpreter.hpp"
#include "trelvane/pool.hpp"

#include "game/node_rows.hpp"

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

namespace {

// Per hand, the sum of the positive regrets in action order.
void positive_regret_sums(const float* regrets, std::size_t actions, std::size_t hands,
                          float* sums) {
    for (std::size_t h = 0; h < hands; ++h) sums[h] = regrets[h] > 0.0f ? regrets[h] : 0.0f;
    for (std::size_t a = 1; a < actions; ++a) {
        const float* r = regrets + a * hands;
        for (std::size_t h = 0; h < hands; ++h) sums[h] += r[h] > 0.0f ? r[h] : 0.0f;
    }
}

// One action's row of the current strategy from its regrets and the per-hand sums. The sums are
// never negative, so comparing with zero is the all-bits-zero test. Two passes, because the
// compiler will not vectorise a quotient and a select in one loop under strict FP semantics.
void strategy_row(const float* __restrict regrets, const float* __restrict sums, float uniform,
                  std::size_t hands, float* __restrict out) {
    for (std::size_t h = 0; h < hands; ++h)
        out[h] = (regrets[h] > 0.0f ? regrets[h] : 0.0f) / sums[h];
    for (std::size_t h = 0; h < hands; ++h) out[h] = sums[h] == 0.0f ? uniform : out[h];
}

} // namespace

std::vector<float> regret_match(std::span<const float> regrets, std::size_t num_actions) {
    if (num_actions == 0) return {};
    const std::size_t hands = regrets.size() / num_actions;
    std::vector<float> sums(hands);
    positive_regret_sums(regrets.data(), num_actions, hands, sums.data());
    const float uniform = 1.0f / static_cast<float>(num_actions);
    std::vector<float> out(regrets.size());
    for (std::size_t a = 0; a < num_actions; ++a)
        strategy_row(regrets.data() + a * hands, sums.data(), uniform, hands,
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

    void visit(float* out, std::size_t index, const float* reach) const {
        index = skip_single_action_nodes(game, index);
        const TreeNode& node = game.nodes[index];
        if (node.is_terminal()) {
            terminal_payoff({out, game.num_hands(p)}, game, node, p,
                            {reach, game.num_hands(1 - p)});
        } else if (node.is_chance()) {
            chance_node(out, index, node, reach);
        } else if (node.player_bits() == p) {
            own_node(out, index, node, reach);
        } else {
            opponent_node(out, index, node, reach);
        }
    }

    void chance_node(float* out, std::size_t index, const TreeNode& node,
                     const float* reach) const {
        const std::size_t hands = game.num_hands(p);
        const std::size_t opp_hands = game.num_hands(1 - p);
        ScratchFrame frame;
        float* chance_reach = frame.take<float>(opp_hands).data();
        const float factor = 1.0f / (node.turn == kNoCard ? 45.0f : 44.0f);
        for (std::size_t h = 0; h < opp_hands; ++h) chance_reach[h] = reach[h] * factor;
        const std::span<float> values = frame.take<float>(node.num_children * hands);
        for_each_child(node, [&](std::size_t k) {
            visit(values.data() + k * hands, node.child_index(index, std::uint32_t(k)),
                  chance_reach);
        });
        sum_chance_children({out, hands}, game, node, p, values);
    }

    void opponent_node(float* out, std::size_t index, const TreeNode& node,
                       const float* reach) const {
        const std::size_t actions = node.num_children;
        const std::size_t hands = game.num_hands(p);
        const std::size_t opp_hands = game.num_hands(1 - p);
        ScratchFrame frame;
        const float* regrets = read_rows(frame, game, node, NodeRows::Regrets).data();
        float* sums = frame.take<float>(opp_hands).data();
        positive_regret_sums(regrets, actions, opp_hands, sums);
        float* reaches = frame.take<float>(actions * opp_hands).data();
        const float uniform = 1.0f / static_cast<float>(actions);
        for (std::size_t a = 0; a < actions; ++a) {
            float* __restrict row = reaches + a * opp_hands;
            strategy_row(regrets + a * opp_hands, sums, uniform, opp_hands, row);
            for (std::size_t h = 0; h < opp_hands; ++h) row[h] *= reach[h];
        }
        // Child 0 writes straight into the output; the others are added in action order.
        float* values = frame.take<float>((actions - 1) * hands).data();
        const auto slot = [&](std::size_t a) { return a == 0 ? out : values + (a - 1) * hands; };
        for_each_child(node, [&](std::size_t a) {
            visit(slot(a), node.child_index(index, std::uint32_t(a)), reaches + a * opp_hands);
        });
        for (std::size_t a = 1; a < actions; ++a) {
            const float* __restrict v = slot(a);
            float* __restrict o = out;
            for (std::size_t h = 0; h < hands; ++h) o[h] += v[h];
        }
    }

    void own_node(float* out, std::size_t index, const TreeNode& node, const float* reach) const {
        const std::size_t actions = node.num_children;
        const std::size_t hands = game.num_hands(p);
        ScratchFrame frame;
        float* values = frame.take<float>(actions * hands).data();
        for_each_child(node, [&](std::size_t a) {
            visit(values + a * hands, node.child_index(index, std::uint32_t(a)), reach);
        });

        const std::span<float> regret_rows = open_rows(frame, game, node, NodeRows::Regrets);
        const std::span<float> cumulative_rows = open_rows(frame, game, node, NodeRows::Strategy);
        float* regrets = regret_rows.data();
        float* cumulative = cumulative_rows.data();
        float* sums = frame.take<float>(hands).data();
        positive_regret_sums(regrets, actions, hands, sums);
        const float uniform = 1.0f / static_cast<float>(actions);
        const float gamma = discount.gamma;
        float* __restrict sigma = frame.take<float>(hands).data();
        for (std::size_t a = 0; a < actions; ++a) {
            strategy_row(regrets + a * hands, sums, uniform, hands, sigma);
            const float* __restrict v = values + a * hands;
            float* __restrict c = cumulative + a * hands;
            float* __restrict o = out;
            if (a == 0) {
                for (std::size_t h = 0; h < hands; ++h) o[h] = sigma[h] * v[h];
            } else {
                for (std::size_t h = 0; h < hands; ++h) o[h] += sigma[h] * v[h];
            }
            for (std::size_t h = 0; h < hands; ++h) c[h] = c[h] * gamma + sigma[h];
        }
        // A zero regret keeps its value whichever factor it takes, so testing r < 0 gives the
        // same result as testing the sign bit.
        const float alpha = discount.alpha;
        const float beta = discount.beta;
        for (std::size_t a = 0; a < actions; ++a) {
            float* __restrict r = regrets + a * hands;
            const float* __restrict v = values + a * hands;
            const float* __restrict o = out;
            for (std::size_t h = 0; h < hands; ++h) {
                const float discounted = r[h] * (r[h] < 0.0f ? beta : alpha) + v[h];
                r[h] = discounted - o[h];
            }
        }
        write_rows(game, node, NodeRows::Strategy, cumulative_rows);
        write_rows(game, node, NodeRows::Regrets, regret_rows);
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
    RegretWalk{game, player, discount}.visit(output.data(), node, reach.data());
}

float run_dcfr(SolverGame& game, std::uint32_t max_iterations, float target,
               const ProgressFn& progress, const IterationHook& hook) {
    require_ready(game);
    const auto next_step = [&](std::uint32_t t) {
        return hook ? hook(t) : IterationStep::Continue;
    };
    constexpr float kAbandoned = std::numeric_limits<float>::quiet_NaN();
    float exploitability = measure_exploitability(game);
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
            measured_at = t + 1;
            if (progress) progress(t + 1, exploitability);
        }
    }
    // A solve finished early reports the exploitability of the strategy it answers with.
    if (measured_at != t) {
        exploitability = measure_exploitability(game);
        if (progress) progress(t, exploitability);
    }
    require_ready(game);
    for (int p = 0; p < 2; ++p)
        strategy_values(root_values[p], game, 0, p, game.initial_weights[1 - p], true);
    game.state = GameState::Solved;
    const std::vector<std::uint32_t> history = game.navigation.action_history;
    reset_to_root(game);
    replay_actions(game, history);
    return exploitability;
}

} // namespace trelvane
