#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace poker;

TableConfig nine_seat_table() {
    TableConfig c;
    c.num_seats = 9;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 10000;
    return c;
}

void act(Game& g, Action a) {
    if (apply_action(g, a)) throw std::logic_error("bench spot: action refused");
}

// An Elite Reg at the centre of its jitter.
BotProfile reg_profile() {
    return profile_from_draws(skill_weights(Difficulty::Hard), {0.99, 0.0, 0.5, 0.5, 0.5, 0.5});
}

// Nine seats 100 bb deep: UTG opens to 2.5 bb and four seats fold to the cutoff.
void BM_BotDecidePreflop(benchmark::State& state) {
    Rng deal = Rng::from_u64(3112);
    Game g = deal_new_hand(nine_seat_table(), 0, std::vector<Chips>(9, 10000), deal);
    act(g, Action::raise(250));
    for (int i = 0; i < 4; ++i) act(g, Action::fold());
    const BotProfile p = reg_profile();
    Rng rng = Rng::from_u64(1);
    for (auto _ : state) benchmark::DoNotOptimize(bot_decide(g, p, rng));
}
BENCHMARK(BM_BotDecidePreflop)->Unit(benchmark::kMicrosecond);

// Nine seats limp to the flop; the small blind, first to act, against eight opponents.
void BM_BotDecidePostflop(benchmark::State& state) {
    Rng deal = Rng::from_u64(3112);
    Game g = deal_new_hand(nine_seat_table(), 0, std::vector<Chips>(9, 10000), deal);
    for (int i = 0; i < 8; ++i) act(g, Action::call());
    act(g, Action::check());
    if (g.board.size() != 3 || g.to_act != 1u) throw std::logic_error("bench spot: not the flop");
    const BotProfile p = reg_profile();
    Rng rng = Rng::from_u64(1);
    for (auto _ : state) benchmark::DoNotOptimize(bot_decide(g, p, rng));
}
BENCHMARK(BM_BotDecidePostflop)->Unit(benchmark::kMicrosecond);

// Nine bots (the hero seated beyond the table) play one whole hand and deal the next.
void BM_SessionBotHand(benchmark::State& state) {
    Session s = new_session(nine_seat_table(), 9, Difficulty::Medium, Rng::from_u64(3101));
    for (auto _ : state) {
        while (bot_step(s)) {
        }
        next_session_hand(s);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionBotHand)->Unit(benchmark::kMicrosecond);

} // namespace
