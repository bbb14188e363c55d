// Terminal payoffs of the benchmarks' river spot (about 420 and 310 hands): the inner loop of
// every tree walk.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

#include "testutil/solver_spots.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"

using namespace trelvane;

namespace {

SolverGame river_game(double rake_rate, double rake_cap) {
    auto game = gto::build_spot_game(testutil::river_spot(rake_rate, rake_cap));
    if (!game) throw std::runtime_error(game.error());
    return std::move(*game);
}

// Reaches as they look mid-solve: in the small flop solve's thirty iterations 53 % of the
// opponent reaches at showdowns are exactly 0 (regret matching gives exact zeros), so about
// half the hands never take the line. Which ones changes from call to call: the benchmark
// cycles through several draws, so that no branch predictor learns one draw by heart.
constexpr std::size_t kReachDraws = 32;

std::vector<std::vector<float>> reaches_of(std::size_t hands) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::vector<float>> draws(kReachDraws, std::vector<float>(hands));
    for (auto& reach : draws)
        for (float& r : reach) r = u(rng) < 0.53f ? 0.0f : u(rng);
    return draws;
}

void payoff_benchmark(benchmark::State& state, bool fold, double rake_rate, double rake_cap) {
    const SolverGame g = river_game(rake_rate, rake_cap);
    const TreeNode* node = nullptr;
    for (const TreeNode& n : g.nodes)
        if (n.is_terminal() && n.is_fold() == fold) node = &n;
    if (!node) throw std::runtime_error("no such terminal");
    const std::vector<std::vector<float>> reaches = reaches_of(g.num_hands(1));
    std::vector<float> out(g.num_hands(0));
    std::size_t draw = 0;
    for (auto _ : state) {
        terminal_payoff(out, g, *node, 0, reaches[draw++ % kReachDraws]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (g.num_hands(0) + g.num_hands(1)));
}

void BM_PayoffFold(benchmark::State& state) {
    payoff_benchmark(state, true, 0.0, 0.0);
}
BENCHMARK(BM_PayoffFold);

void BM_PayoffShowdown(benchmark::State& state) {
    payoff_benchmark(state, false, 0.0, 0.0);
}
BENCHMARK(BM_PayoffShowdown);

void BM_PayoffShowdownRaked(benchmark::State& state) {
    payoff_benchmark(state, false, 0.05, 3.0);
}
BENCHMARK(BM_PayoffShowdownRaked);

} // namespace
