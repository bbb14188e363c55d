// The cash commands that answer a table view: the hero's action, a bot step, the view alone and
// the next hand, each followed by the view the command layer sends back.
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "testutil/sessions.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace poker;

// The command on a fresh copy of the prepared session (copied outside the timed region), then
// the view.
template <class Command>
void command_then_view(benchmark::State& state, const Session& prepared, Command command) {
    Session s = prepared;
    for (auto _ : state) {
        state.PauseTiming();
        s = prepared;
        state.ResumeTiming();
        command(state, s);
        benchmark::DoNotOptimize(build_game_view(s));
    }
}

// The hero calls UTG's turn bet: graded against an eight-villain range estimate.
void BM_CashCommandHeroAction(benchmark::State& state) {
    command_then_view(state, testutil::nine_seat_turn_spot(true),
                      [](benchmark::State& st, Session& s) {
                          if (coach_hero_action(s, Action::call())) st.SkipWithError("refused");
                      });
}
BENCHMARK(BM_CashCommandHeroAction)->Unit(benchmark::kMillisecond);

// The villain just before the hero acts; whatever he does, the hero then faces a bet.
void BM_CashCommandStepBot(benchmark::State& state) {
    command_then_view(state, testutil::nine_seat_turn_spot(false),
                      [](benchmark::State& st, Session& s) {
                          if (!bot_step(s)) st.SkipWithError("no bot to act");
                      });
}
BENCHMARK(BM_CashCommandStepBot)->Unit(benchmark::kMillisecond);

// The view with the hero to act: the defence math over eight villain ranges.
void BM_CashCommandGetView(benchmark::State& state) {
    const Session s = testutil::nine_seat_turn_spot(true);
    for (auto _ : state) benchmark::DoNotOptimize(build_game_view(s));
}
BENCHMARK(BM_CashCommandGetView)->Unit(benchmark::kMillisecond);

// Booking a four-way flop all-in (3000 rounds) with 500 records held, dealing the next hand.
void BM_CashCommandNextHand(benchmark::State& state) {
    command_then_view(state, testutil::flop_allin_showdown_spot(),
                      [](benchmark::State&, Session& s) { next_session_hand(s); });
}
BENCHMARK(BM_CashCommandNextHand)->Unit(benchmark::kMillisecond);

} // namespace
