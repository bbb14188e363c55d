// The row kernels as a regret walk meets a node's rows: the biggest decision node of the river
// spot after twenty iterations (its regrets' mix of zeros and positive values as a solve under
// way has them), on each level the processor has. The own-node update with the encode of both
// rows, and the opponent's reach of each child.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <vector>

#include "game/scaled_rows.hpp"
#include "row_kernels.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/solver.hpp"

using namespace trelvane;

namespace {

// Builds the river spot and solves it in place, turning a failed build into an exception. Storage
// is allocated before the first walk, since the walks keep their results there. In each iteration
// player 0 is updated before player 1, with the other side's initial weights, and `t` selects the
// discount.
SolverGame solved_river_game(std::uint32_t iterations) {
    auto built = gto::build_spot_game(testutil::river_spot());
    if (!built) throw std::runtime_error(built.error());
    SolverGame game = std::move(*built);
    WorkerPool pool(1, "bench-rows-");
    // The lambda works on locals by reference, so this relies on `run` returning only when the
    // work is done.
    pool.run([&] {
        allocate_storage(game);
        std::array<std::vector<float>, 2> values{std::vector<float>(game.num_hands(0)),
                                                 std::vector<float>(game.num_hands(1))};
        for (std::uint32_t t = 0; t < iterations; ++t)
            for (int p = 0; p < 2; ++p)
                solve_node(values[p], game, 0, p, game.initial_weights[1 - p], discount_for(t));
    });
    return game;
}

// Wraps the reference in a pointer so that this level has the same signature as the other two; it
// is never null.
const RowKernels* portable_level() {
    return &portable_row_kernels();
}

// The game, built once for every benchmark and level, and its biggest decision node.
struct RiverNode {
    // `node` points into this game's own node list, so the object is built in place and handed out
    // by reference, not copied.
    SolverGame game;
    const TreeNode* node = nullptr;
    std::size_t actions = 0;
    std::size_t hands = 0;
    std::size_t n = 0; // actions × hands

    RiverNode() : game(solved_river_game(20)) {
        // Keeps the player node with the most elements among those with a real choice; on a tie
        // the first one stays, because the comparison is strict.
        for (const TreeNode& candidate : game.nodes)
            if (candidate.is_player_node() && candidate.num_children > 1 &&
                (!node || candidate.num_elements > node->num_elements))
                node = &candidate;
        // The benchmarks read the stored rows as 16-bit words with a scale, so another storage
        // format has to stop here.
        if (!node || game.storage_format != StorageFormat::Scaled16)
            throw std::runtime_error("no scaled decision node");
        actions = node->num_children;
        n = node->num_elements;
        hands = n / actions;
    }
    // The solve runs on the first call. Both benchmarks call this after checking the level and
    // before their loop, so the solve is not timed and a skipped level does not start it.
    static const RiverNode& get() {
        static const RiverNode built;
        return built;
    }
};

// The level's kernels, or null with the benchmark skipped.
const RowKernels* kernels_of(benchmark::State& state, const RowKernels* (*level)()) {
    const RowKernels* kernels = level();
    // Skipping only marks the run; the caller still has to return on null before it reaches its
    // loop.
    if (!kernels) state.SkipWithError("this processor has no such level");
    return kernels;
}

void report_rows(benchmark::State& state, const RiverNode& r) {
    state.counters["actions"] = double(r.actions);
    state.counters["hands"] = double(r.hands);
    state.SetItemsProcessed(state.iterations() * std::int64_t(r.n));
}

void BM_OwnNodeUpdate(benchmark::State& state, const RowKernels* (*level)()) {
    const RowKernels* kernels = kernels_of(state, level);
    if (!kernels) return;
    const RiverNode& r = RiverNode::get();
    const std::size_t actions = r.actions;
    const std::size_t hands = r.hands;
    const std::size_t n = r.n;
    // A slice begins with its scale, and the 16-bit values start kScaleWords further on.
    const std::int16_t* regret_slice = r.game.regret_words.data() + r.node->storage_offset;
    const std::uint16_t* cumulative_slice = r.game.strategy_words.data() + r.node->storage_offset;

    // Child values within a pot either way.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pot(-100.0f, 100.0f);
    std::vector<float> values(n);
    for (float& v : values) v = pot(rng);
    std::vector<float> out(hands), divisor(hands), fill(hands), next_regrets(n), next_cumulative(n);
    // Results go to separate buffers, so the game's rows stay unchanged and every pass starts from
    // the same input.
    std::vector<std::int16_t> regret_words(scaled_words(n));
    std::vector<std::uint16_t> cumulative_words(scaled_words(n));
    // The solve used t = 0 to 19, so this is the discount of the next iteration.
    const DiscountSchedule d = discount_for(20);
    const RowKernels& k = *kernels;
    for (auto _ : state) {
        // Multiplying the discount into the scale lets one factor do both jobs. The returned
        // maxima feed the two encoders, so this call has to come first.
        const NextRowsLargest largest = k.update(OwnRowsUpdate<std::int16_t, std::uint16_t>{
            actions, hands, values.data(), regret_slice + kScaleWords,
            slice_scale(regret_slice) * d.alpha, slice_scale(regret_slice) * d.beta,
            cumulative_slice + kScaleWords, slice_scale(cumulative_slice) * d.gamma, out.data(),
            divisor.data(), fill.data(), next_regrets.data(), next_cumulative.data()});
        k.encode_largest_u16(next_cumulative.data(), n, largest.cumulative,
                             cumulative_words.data());
        k.encode_largest_i16(next_regrets.data(), n, largest.regrets, regret_words.data());
        benchmark::DoNotOptimize(regret_words.data());
        benchmark::DoNotOptimize(cumulative_words.data());
        benchmark::ClobberMemory();
    }
    report_rows(state, r);
}
// The second argument becomes the name suffix, the third is the level function passed in.
BENCHMARK_CAPTURE(BM_OwnNodeUpdate, x86_64_v2, portable_level);
BENCHMARK_CAPTURE(BM_OwnNodeUpdate, x86_64_v3, avx2_row_kernels);
BENCHMARK_CAPTURE(BM_OwnNodeUpdate, x86_64_v4, avx512_row_kernels);

void BM_OpponentReach(benchmark::State& state, const RowKernels* (*level)()) {
    const RowKernels* kernels = kernels_of(state, level);
    if (!kernels) return;
    const RiverNode& r = RiverNode::get();
    // Skips the scale, and the kernel is not given one: shares of a sum do not change under a
    // common factor, as 2 and 6 split like 1 and 3.
    const std::int16_t* regrets = r.game.regret_words.data() + r.node->storage_offset + kScaleWords;
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> reach(r.hands);
    for (float& x : reach) x = unit(rng);
    // The result holds one row of hands per action, hence n values; the other two hold one value
    // per hand.
    std::vector<float> divisor(r.hands), fill(r.hands), reaches(r.n);
    for (auto _ : state) {
        kernels->reach(regrets, r.actions, r.hands, reach.data(), divisor.data(), fill.data(),
                       reaches.data());
        benchmark::DoNotOptimize(reaches.data());
        benchmark::ClobberMemory();
    }
    report_rows(state, r);
}
BENCHMARK_CAPTURE(BM_OpponentReach, x86_64_v2, portable_level);
BENCHMARK_CAPTURE(BM_OpponentReach, x86_64_v3, avx2_row_kernels);
BENCHMARK_CAPTURE(BM_OpponentReach, x86_64_v4, avx512_row_kernels);

} // namespace
