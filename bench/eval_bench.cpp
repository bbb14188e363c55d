#include "poker/engine/eval.hpp"
#include "poker/engine/rng.hpp"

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

// One evaluation per iteration, walking the sets in order.
template <class Set, class Evaluate>
void evaluate_each(benchmark::State& state, const std::vector<Set>& sets, Evaluate evaluate) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(sets[i]));
        i = (i + 1) & (sets.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateCards7Random(benchmark::State& state) {
    evaluate_each(state, random_sevens(1 << 14),
                  [](const Seven& set) { return poker::evaluate_cards(set); });
}
BENCHMARK(BM_EvaluateCards7Random);

// The same sets already in bit form, as the equity loops keep them.
void BM_EvaluateBits7Random(benchmark::State& state) {
    std::vector<poker::CardBits> sets;
    for (const Seven& set : random_sevens(1 << 14)) {
        poker::CardBits bits = 0;
        for (poker::Card c : set) bits |= poker::card_bits(c);
        sets.push_back(bits);
    }
    evaluate_each(state, sets, [](poker::CardBits bits) { return poker::evaluate_bits(bits); });
}
BENCHMARK(BM_EvaluateBits7Random);

} // namespace
