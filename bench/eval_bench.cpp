#include "poker/eval.hpp"
#include "poker/rng.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using Seven = std::array<poker::Card, 7>;

// Enough sets to defeat branch-history learning, few enough to stay in L2.
std::vector<Seven> random_sevens(std::size_t count) {
    poker::Rng rng = poker::Rng::from_u64(7);
    poker::Deck deck = poker::new_deck();
    std::vector<Seven> sets(count);
    for (Seven& set : sets) {
        poker::partial_shuffle(rng, std::span<poker::Card>(deck), 7);
        std::copy(deck.end() - 7, deck.end(), set.begin());
    }
    return sets;
}

void BM_EvaluateCards7Random(benchmark::State& state) {
    const std::vector<Seven> sets = random_sevens(1 << 14);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(poker::evaluate_cards(sets[i]));
        i = (i + 1) & (sets.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCards7Random);

} // namespace
