#include "poker/equity.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace poker;

const HoleCards kHero = {Card{Rank::Ace, Suit::Hearts}, Card{Rank::Queen, Suit::Spades}};
const std::vector<Card> kFlop = {Card{Rank::Queen, Suit::Diamonds}, Card{Rank::Nine, Suit::Hearts},
                                 Card{Rank::Four, Suit::Clubs}};

// A range as the villain model narrows one: the strongest classes at full weight, the next
// band fading out, the rest absent (listed at weight 0, as the model keeps all 169).
ClassRange realistic_range(std::size_t strong, std::size_t fading) {
    ClassRange range;
    const std::vector<HandClass> order = hand_score_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        double weight = 0;
        if (i < strong)
            weight = 1.0;
        else if (i < strong + fading)
            weight = 1.0 - double(i - strong + 1) / double(fading + 1);
        range.emplace_back(order[i], weight);
    }
    return range;
}

void BM_EquityVsRanges(benchmark::State& state) {
    const auto opponents = static_cast<std::size_t>(state.range(0));
    std::vector<ClassRange> ranges;
    for (std::size_t i = 0; i < opponents; ++i) ranges.push_back(realistic_range(20 + 4 * i, 30));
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
