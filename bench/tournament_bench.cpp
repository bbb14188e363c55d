#include "poker/tournament/tourney.hpp"

#include "testutil/cards.hpp"
#include "testutil/tourneys.hpp"

#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

namespace {

using namespace poker;

// Nine seated stacks drawn from a fixed seed.
std::vector<Chips> bench_table() {
    Rng rng = Rng::from_u64(9015);
    std::vector<Chips> stacks(9);
    for (auto& s : stacks) s = 8000 + uniform_below(rng, 40000);
    return stacks;
}

// A 90-player field (15,000 chips each) with `left` players remaining: the table as seated,
// the rest of the chips spread elsewhere.
void shape_field(Tourney& t, std::uint64_t left) {
    const Chips seated =
        std::accumulate(t.field.table_stacks.begin(), t.field.table_stacks.end(), Chips{0});
    t.field.players_remaining = left;
    t.field.players_elsewhere = left - t.field.table_stacks.size();
    t.field.chips_elsewhere = Chips{90} * 15000 - seated;
}

// The hero (under the gun) shoves and the big blind calls: the hand is over and its all-in
// snapshot waits to be booked. Without `called`, the big blind is still to act.
Tourney finished_allin(std::uint64_t left, bool called = true) {
    const std::vector<HoleCards> holes = {testutil::parse_hole("AhKd")};
    Tourney t = testutil::tourney_spot(bench_table(), 6, holes, {}, 7);
    shape_field(t, left);
    const Chips shove = t.game.seats[0].stack;
    (void)apply_action(t.game, Action::raise(shove));
    after_tournament_action(t);
    for (int i = 0; i < 7; ++i) {
        (void)apply_action(t.game, Action::fold());
        after_tournament_action(t);
    }
    if (!called) return t;
    (void)apply_action(t.game, Action::call());
    after_tournament_action(t);
    return t;
}

void BM_TournamentNextHand(benchmark::State& state) {
    const Tourney start = finished_allin(static_cast<std::uint64_t>(state.range(0)));
    if (!start.allin_snapshot || start.game.street != Street::Complete) {
        state.SkipWithError("the fixture is not a finished all-in hand");
        return;
    }
    for (auto _ : state) {
        Tourney t = start;
        tourney_next_hand(t);
        benchmark::DoNotOptimize(t.game.seats.data());
    }
}
BENCHMARK(BM_TournamentNextHand)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);

// The view of the hand above with the hand's memo filled: arg 1 = 0 before the big blind's call
// (the deal's figures, memoised), 1 once the hand is over (the stack, share and factor of the
// stacks it ended with, computed on every view until the settle).
void BM_TournamentView(benchmark::State& state) {
    Tourney start = finished_allin(static_cast<std::uint64_t>(state.range(0)), state.range(1) != 0);
    if ((start.game.street == Street::Complete) != (state.range(1) != 0)) {
        state.SkipWithError("the fixture is not at the wanted point of the hand");
        return;
    }
    (void)build_tournament_view(start);
    for (auto _ : state) benchmark::DoNotOptimize(build_tournament_view(start));
}
BENCHMARK(BM_TournamentView)
    ->ArgsProduct({{12, 60}, {0, 1}})
    ->ArgNames({"left", "ended"})
    ->Unit(benchmark::kMicrosecond);

// The first villain to act in a fresh hand, its bubble factor not yet memoised.
void BM_TournamentStepBot(benchmark::State& state) {
    Tourney start = testutil::tourney_spot(bench_table(), 0, {}, {}, 7);
    shape_field(start, static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        Tourney t = start;
        benchmark::DoNotOptimize(tourney_step_bot(t));
    }
}
BENCHMARK(BM_TournamentStepBot)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
