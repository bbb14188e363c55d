#include "poker/tournament/icm.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace poker;

// Stacks of a 90-player field drawn once from a fixed seed (14 paid places).
std::vector<Chips> bench_stacks(std::size_t n) {
    Rng rng = Rng::from_u64(9014);
    std::vector<Chips> stacks(n);
    for (auto& s : stacks) s = 2000 + uniform_below(rng, 40000);
    return stacks;
}

void BM_IcmEquities(benchmark::State& state) {
    const auto stacks = bench_stacks(static_cast<std::size_t>(state.range(0)));
    const auto payouts = payout_weights(90);
    for (auto _ : state) benchmark::DoNotOptimize(icm_equities(stacks, payouts));
}
BENCHMARK(BM_IcmEquities)->Arg(9)->Arg(12)->Arg(18)->Arg(60)->Unit(benchmark::kMicrosecond);

// Seat 0 of a 9-seat table risking its whole stack, the rest of the field elsewhere.
void BM_BubbleFactor(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto stacks = bench_stacks(9);
    FieldState field = field_state_new({90, 15000, 9, 8});
    field.table_stacks = stacks;
    field.players_remaining = n;
    field.players_elsewhere = n - stacks.size();
    field.chips_elsewhere = field.players_elsewhere * 15000;
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_bubble_factor(field, 0, field.table_stacks[0]));
}
BENCHMARK(BM_BubbleFactor)->Arg(12)->Arg(18)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
