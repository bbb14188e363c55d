/*
 * Times the two equity estimates for one fixed hand and flop, against given ranges and against
 * random hands, and counts each sampled round as an item, so the rates compare despite different
 * round counts.
 */
#include "poker/engine/equity.hpp"

#include <benchmark/benchmark.h>

#include "testutil/ranges.hpp"

#include <vector>

namespace {

using namespace poker;

const HoleCards kHero = {Card{Rank::Ace, Suit::Hearts}, Card{Rank::Queen, Suit::Spades}};
const std::vector<Card> kFlop = {Card{Rank::Queen, Suit::Diamonds}, Card{Rank::Nine, Suit::Hearts},
                                 Card{Rank::Four, Suit::Clubs}};

void BM_EquityVsRanges(benchmark::State& state) {
    const auto opponents = static_cast<std::size_t>(state.range(0));
    std::vector<ClassRange> ranges;
    // Gives every opponent a different range: the first argument runs from 20 up to 52 for nine.
    for (std::size_t i = 0; i < opponents; ++i)
        ranges.push_back(testutil::score_range(20 + 4 * i, 30));
    // The fixed seed makes runs repeatable, while successive iterations go on drawing from the
    // same stream.
    Rng rng = Rng::from_u64(1109);
    for (auto _ : state)
        benchmark::DoNotOptimize(equity_vs_ranges(kHero, kFlop, ranges, 2000, rng));
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_EquityVsRanges)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_EquityVsRandomHands(benchmark::State& state) {
    Rng rng = Rng::from_u64(1108);
    for (auto _ : state)
        benchmark::DoNotOptimize(equity_vs_random_hands(kHero, kFlop, 3, 120, rng));
    state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(BM_EquityVsRandomHands)->Unit(benchmark::kMillisecond);

} // namespace
