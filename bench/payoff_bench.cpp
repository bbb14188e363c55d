// Terminal payoffs of the benchmarks' river spot (about 420 and 310 hands): the inner loop of
// every tree walk.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

#include "showdown_batch.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/range.hpp"
#include "trelvane/solver.hpp"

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

// The reaches of a batch's lanes: a hand the opponent does not reach at the turn node is 0 in
// every terminal below it, so the zeros of one batch's lanes largely coincide. In the wide flop
// solve the sweeps keep 59 % of the opponent's entries (some lane reaches them) in groups of
// 2 to 15 lanes, for about the same 53 % of zeros per lane: here 41 % of the hands are 0 in every
// lane and the others 0 in one lane of five.
std::vector<std::vector<float>> lane_reaches_of(std::size_t hands) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<bool> dead(hands);
    for (std::size_t h = 0; h < hands; ++h) dead[h] = u(rng) < 0.41f;
    std::vector<std::vector<float>> draws(kReachDraws, std::vector<float>(hands));
    for (auto& reach : draws)
        for (std::size_t h = 0; h < hands; ++h) reach[h] = dead[h] || u(rng) < 0.2f ? 0.0f : u(rng);
    return draws;
}

// The terminals the lane benchmarks sweep.
enum class Lanes { Folds, Showdowns, RakedShowdowns };

// A river board's terminals swept together, as the regret walk does: `lanes` showdowns (raked
// 5 %, capped at 5, for RakedShowdowns) or folds of the river spot, each with its own reach, on
// one processor level (0 portable, 1 AVX2, 2 AVX-512; the processor's best is the one the solver
// uses). The walks batch every river subtree of a turn node on one board, 17 to 85 showdowns
// and 10 to 70 folds: items_per_second is lanes per second, so the large batches show the cost
// of a lane.
template <Lanes kLanes>
void lanes_benchmark(benchmark::State& state) {
    constexpr bool kFold = kLanes == Lanes::Folds;
    const SolverGame g =
        kLanes == Lanes::RakedShowdowns ? river_game(0.05, 5.0) : river_game(0.0, 0.0);
    const TreeNode* node = nullptr;
    for (const TreeNode& n : g.nodes)
        if (n.is_terminal() && n.is_fold() == kFold) node = &n;
    if (!node) throw std::runtime_error("no such terminal");
    const std::size_t count = std::size_t(state.range(0));
    const auto level = static_cast<SweepLevel>(state.range(1));
    if (!sweep_level_supported(level)) {
        state.SkipWithError("the processor lacks this level");
        return;
    }
    const TerminalStakes stakes = terminal_stakes(g, *node);
    const std::vector<std::vector<float>> reaches = lane_reaches_of(g.num_hands(1));
    std::vector<std::vector<float>> outs(count, std::vector<float>(g.num_hands(0)));
    std::vector<ShowdownLane> showdowns(count);
    std::vector<RakedShowdownLane> raked(count);
    std::vector<FoldLane> folds(count);
    std::size_t draw = 0;
    for (auto _ : state) {
        for (std::size_t l = 0; l < count; ++l) {
            const float* reach = reaches[draw++ % kReachDraws].data();
            showdowns[l] = {outs[l].data(), reach, stakes.win, stakes.lose};
            raked[l] = {outs[l].data(), reach, stakes.win, stakes.lose, stakes.half_rake};
            folds[l] = {outs[l].data(), reach, l % 2 ? stakes.lose : stakes.win};
        }
        if constexpr (kLanes == Lanes::Folds)
            fold_batch_on(level, g, 0, node->turn, node->river, folds);
        else if constexpr (kLanes == Lanes::Showdowns)
            showdown_batch_on(level, g, 0, node->turn, node->river, showdowns);
        else
            raked_showdown_batch_on(level, g, 0, node->turn, node->river, raked);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
}

void BM_FoldLanes(benchmark::State& state) {
    lanes_benchmark<Lanes::Folds>(state);
}
BENCHMARK(BM_FoldLanes)->ArgsProduct({{4, 8, 16, 24, 32, 48, 64}, {0, 1, 2}});

void BM_ShowdownLanes(benchmark::State& state) {
    lanes_benchmark<Lanes::Showdowns>(state);
}
BENCHMARK(BM_ShowdownLanes)->ArgsProduct({{4, 8, 16, 24, 32, 48, 64}, {0, 1, 2}});

void BM_RakedShowdownLanes(benchmark::State& state) {
    lanes_benchmark<Lanes::RakedShowdowns>(state);
}
BENCHMARK(BM_RakedShowdownLanes)->ArgsProduct({{4, 8, 16, 24, 32, 48, 64}, {0, 1, 2}});

// A flop all-in called, with the benchmarks' wide ranges on Td9d6h (pot 100, stack 450): the
// run-out is every turn and river dealt and about 2000 showdown boards, no decision between them.
// The chance node is walked as the best-response walk walks it, on the calling thread.
SolverGame flop_all_in_game() {
    TreeSettings s;
    s.starting_pot = 100;
    s.effective_stack = 450;
    s.initial_street = TreeStreet::Flop;
    const Result<StreetBetSizes> all_in = parse_street_sizes("a", "");
    const Result<StreetBetSizes> none = parse_street_sizes("", "");
    if (!all_in || !none) throw std::runtime_error("bet sizes");
    s.flop_bet_sizes = {*all_in, *all_in};
    s.turn_bet_sizes = s.river_bet_sizes = {*none, *none};
    const Result<BettingTree> tree = validate_tree_settings(s);
    const Result<std::array<CardId, 3>> flop = parse_flop("Td9d6h");
    const Result<RangeWeights> oop = parse_range(testutil::kWideOop);
    const Result<RangeWeights> ip = parse_range(testutil::kWideIp);
    if (!tree || !flop || !oop || !ip) throw std::runtime_error("flop all-in spot");
    BoardSetup b;
    b.flop = *flop;
    b.ranges = {*oop, *ip};
    Result<SolverGame> game = build_game(b, *tree);
    if (!game) throw std::runtime_error(game.error());
    return std::move(*game);
}

// The turn deal after the call: the run-out's top.
std::uint64_t turn_deal(const SolverGame& g) {
    for (std::uint64_t i = 0; i < g.nodes.size(); ++i)
        if (g.nodes[i].is_chance() && g.nodes[i].turn == kNoCard) return i;
    throw std::runtime_error("no run-out");
}

void BM_PayoffFlopAllInRunOut(benchmark::State& state) {
    const SolverGame g = flop_all_in_game();
    const std::uint64_t chance = turn_deal(g);
    const std::vector<std::vector<float>> reaches = reaches_of(g.num_hands(1));
    std::vector<float> out(g.num_hands(0));
    std::size_t draw = 0;
    for (auto _ : state) {
        best_response_values(out, g, chance, 0, reaches[draw++ % kReachDraws]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PayoffFlopAllInRunOut)->Unit(benchmark::kMillisecond);

// The same run-out through the regret walk on a pool of the service's size, as a solve walks it.
void BM_PayoffFlopAllInRunOutPooled(benchmark::State& state) {
    SolverGame g = flop_all_in_game();
    const std::uint64_t chance = turn_deal(g);
    const std::vector<std::vector<float>> reaches = reaches_of(g.num_hands(1));
    std::vector<float> out(g.num_hands(0));
    WorkerPool pool(gto::solver_thread_count(), "gto-solve-");
    std::size_t draw = 0;
    for (auto _ : state) {
        pool.run([&] { solve_node(out, g, chance, 0, reaches[draw++ % kReachDraws], {}); });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PayoffFlopAllInRunOutPooled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
