// The tournament commands as the application runs them: the operation, then the view.
#include "poker/tournament/tourney.hpp"

#include <benchmark/benchmark.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using namespace poker;

// A 90-player field (14 paid) at a full 9-seat table with `left` players remaining, the level
// and stacks of that stage, the rest of the chips spread over the other tables.
Tourney field_of(std::uint64_t left) {
    Tourney t = tourney_new({90, 15000, 9, 10}, Difficulty::Medium, Rng::from_u64(9016 + left));
    FieldState& f = t.field;
    const Chips total = 90 * 15000;
    const Chips average = total / left;
    f.level_index = left <= 12 ? 8 : 3; // about 80 big blinds a player
    Rng rng = Rng::from_u64(left);
    for (Chips& s : f.table_stacks) s = average / 2 + uniform_below_u64(rng, average);
    f.players_remaining = left;
    f.players_elsewhere = left - f.table_stacks.size();
    f.chips_elsewhere =
        total - std::accumulate(f.table_stacks.begin(), f.table_stacks.end(), Chips{0});
    const BlindLevel level = current_blind_level(f);
    const TableConfig config{9, level.small_blind, level.big_blind, level.ante, 15000, 0, 0, false};
    t.button = 4;
    t.game = deal_new_hand(config, t.button, f.table_stacks, t.rng);
    t.bubble_factor_cache.clear();
    return t;
}

void play(Tourney& t, Action a) {
    if (apply_action(t.game, a)) throw std::logic_error("bench script refused");
    after_tournament_action(t);
}

// The turn, the hero facing a bet: the under-the-gun raiser bet the flop and the turn, three
// villains called the flop, one the turn too (button 4, the blinds folded).
Tourney turn_facing_bet(std::uint64_t left) {
    Tourney t = field_of(left);
    const Chips bb = current_blind_level(t.field).big_blind;
    // Preflop from seat 7: raise, call, hero calls, call, fold, fold, button calls, blinds fold.
    play(t, Action::raise(5 * bb / 2));
    for (const Action a : {Action::call(), Action::call(), Action::call(), Action::fold(),
                           Action::fold(), Action::call(), Action::fold(), Action::fold()}) {
        if (t.game.to_act == std::size_t{0}) {
            if (tourney_hero_action(t, a)) throw std::logic_error("bench script refused");
        } else {
            play(t, a);
        }
    }
    // Flop: seat 7 bets, everyone calls.
    play(t, Action::bet(6 * bb));
    play(t, Action::call());
    if (tourney_hero_action(t, Action::call())) throw std::logic_error("bench script refused");
    play(t, Action::call());
    play(t, Action::call());
    // Turn: seat 7 bets, seat 8 calls, the hero is to act.
    play(t, Action::bet(15 * bb));
    play(t, Action::call());
    if (t.game.to_act != std::size_t{0} || t.game.street != Street::Turn)
        throw std::logic_error("bench spot not reached");
    t.bubble_factor_cache.clear(); // the first view of the decision
    return t;
}

// The first bot of a fresh hand to act.
Tourney first_bot(std::uint64_t left) {
    return field_of(left);
}

// A hand folded round to the big blind, ready to be settled.
Tourney finished_hand(std::uint64_t left) {
    Tourney t = field_of(left);
    while (t.game.street != Street::Complete) {
        if (t.game.to_act == std::size_t{0}) {
            if (tourney_hero_action(t, Action::fold())) throw std::logic_error("refused");
        } else {
            play(t, Action::fold());
        }
    }
    return t;
}

enum class Command { View, HeroAction, StepBot, NextHand };

void run(benchmark::State& state, Command command) {
    const auto left = static_cast<std::uint64_t>(state.range(0));
    const Tourney fixed = command == Command::StepBot    ? first_bot(left)
                          : command == Command::NextHand ? finished_hand(left)
                                                         : turn_facing_bet(left);
    for (auto _ : state) {
        state.PauseTiming();
        Tourney t = fixed;
        state.ResumeTiming();
        switch (command) {
        case Command::View: break;
        case Command::HeroAction:
            benchmark::DoNotOptimize(tourney_hero_action(t, Action::call()));
            break;
        case Command::StepBot: benchmark::DoNotOptimize(tourney_step_bot(t)); break;
        case Command::NextHand: tourney_next_hand(t); break;
        }
        benchmark::DoNotOptimize(build_tournament_view(t));
    }
}

void BM_TournamentCommand_view(benchmark::State& state) {
    run(state, Command::View);
}
void BM_TournamentCommand_hero_action(benchmark::State& state) {
    run(state, Command::HeroAction);
}
void BM_TournamentCommand_step_bot(benchmark::State& state) {
    run(state, Command::StepBot);
}
void BM_TournamentCommand_next_hand(benchmark::State& state) {
    run(state, Command::NextHand);
}

// 12 left: exact ICM; 60 left: the slowest sampled field.
BENCHMARK(BM_TournamentCommand_view)
    ->Name("BM_TournamentCommand/view")
    ->Arg(12)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TournamentCommand_hero_action)
    ->Name("BM_TournamentCommand/hero_action")
    ->Arg(12)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TournamentCommand_step_bot)
    ->Name("BM_TournamentCommand/step_bot")
    ->Arg(12)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TournamentCommand_next_hand)
    ->Name("BM_TournamentCommand/next_hand")
    ->Arg(12)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);

} // namespace
