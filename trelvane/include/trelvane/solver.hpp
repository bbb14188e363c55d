#pragma once
// Discounted counterfactual regret minimisation over a built game.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "trelvane/game/storage.hpp"

namespace trelvane {

struct SolverGame;

// Factors of one iteration: alpha multiplies regrets whose sign bit is clear, beta those whose
// sign bit is set, gamma the cumulative strategy.
struct DiscountSchedule {
    float alpha = 0.0f;
    float beta = 0.0f;
    float gamma = 0.0f;
};

// The schedule of iteration t (from 0). gamma is 0 at t = 0, 1, 4, 16, 64, 256 …, so the
// cumulative strategy restarts from the current strategy there.
DiscountSchedule discount_for(std::uint32_t t);

// The current strategy of a node: positive regrets normalised per hand, uniform where none is
// positive. Both lists are actions × hands, action-major.
std::vector<float> regret_match(std::span<const float> regrets, std::size_t num_actions);

// Called after every exploitability measurement with the iterations run so far.
using ProgressFn = std::function<void(std::uint32_t iterations, float exploitability)>;

// What a solve does next, asked at each iteration boundary with the iterations run so far.
// Finish stops iterating and keeps what was reached (measured and stored as at the end);
// Abandon returns at once, leaving the game unsolved for the caller to drop. Abandon is also
// asked between the two players' walks of an iteration.
enum class IterationStep : std::uint8_t { Continue, Finish, Abandon };
using IterationHook = std::function<IterationStep(std::uint32_t iterations)>;

// A solve's AbandonTest is asked from the walks' threads, several at once, before each card a
// chance node deals (once for all the deals below a turn node that deal the same card), and at
// each iteration boundary: once true, the solve is abandoned within the river lines each thread
// is in, during an iteration or a measurement alike. It is not asked again after its first true.

// Runs iterations until the measured exploitability (chips) is at most `target` or
// `max_iterations` have run, stores the final values and leaves the game Solved; returns the
// last exploitability. Measured before the first iteration, after every tenth and after the last
// (also after a Finish). On a pool worker the tree walks spread over the pool. An abandoned
// solve (by the hook or by `abandon`) returns NaN and leaves the game StorageReady, its storage
// holding whatever the interrupted walk left: for the caller to drop, never to answer from.
// A solve never abandoned is bit for bit the same with an abandon test as without.
float run_dcfr(SolverGame& game, std::uint32_t max_iterations, float target,
               const ProgressFn& progress = {}, const IterationHook& hook = {},
               const AbandonTest& abandon = {});

// One iteration's walk for player p from `node`: writes each of p's hands' counterfactual value
// into `output` and updates p's decision nodes below. `reach` holds the opponent's reach.
void solve_node(std::span<float> output, SolverGame& game, std::size_t node, int player,
                std::span<const float> reach, const DiscountSchedule& discount);

} // namespace trelvane
