// Terminal payoffs of a river spot with two wide ranges (about 420 and 310 hands): the inner
// loop of every tree walk.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/range.hpp"

using namespace trelvane;

namespace {

constexpr const char* kOop =
    "AA:0.2,KK:0.5,QQ:0.8,JJ,TT,99,88,77,66,55,44:0.8,33:0.7,22:0.6,AKs:0.3,AQs:0.6,AJs,ATs,A9s,"
    "A8s,A7s,A6s,A5s,A4s,A3s,A2s,KQs:0.7,KJs,KTs,K9s,K8s,K7s:0.8,K6s:0.6,K5s:0.5,QJs,QTs,Q9s,"
    "Q8s:0.8,Q7s:0.4,JTs,J9s,J8s,J7s:0.5,T9s,T8s,T7s:0.7,98s,97s,96s:0.4,87s,86s,85s:0.3,76s,"
    "75s:0.6,65s,64s:0.5,54s,53s:0.4,43s:0.3,AKo:0.2,AQo:0.7,AJo,ATo,A9o:0.8,A8o:0.6,A7o:0.5,"
    "A5o:0.5,KQo,KJo,KTo,K9o:0.6,QJo,QTo,Q9o:0.5,JTo,J9o:0.6,T9o:0.7,T8o:0.4,98o:0.5,87o:0.3";
constexpr const char* kIp =
    "AA,KK,QQ,JJ,TT,99,88,77,66,55:0.9,44:0.7,33:0.6,22:0.5,AKs,AQs,AJs,ATs,A9s,A8s,A7s,A6s,A5s,"
    "A4s,A3s,A2s:0.8,KQs,KJs,KTs,K9s,K8s:0.8,K7s:0.6,K6s:0.5,QJs,QTs,Q9s,Q8s:0.6,JTs,J9s,J8s:0.6,"
    "T9s,T8s,97s:0.8,98s,87s,86s:0.5,76s,75s:0.4,65s,64s:0.3,54s,AKo,AQo,AJo,ATo,A9o:0.6,A8o:0.4,"
    "KQo,KJo,KTo:0.8,QJo,QTo:0.7,JTo:0.7,T9o:0.3";

template <class T>
T must(Result<T> r) {
    if (!r) throw std::runtime_error(r.error());
    return std::move(*r);
}

SolverGame river_game(double rake_rate, double rake_cap) {
    BoardSetup b;
    b.flop = must(parse_flop("Td9d6h"));
    b.turn = must(card_from_text("Qc"));
    b.river = must(card_from_text("2s"));
    b.ranges = {must(parse_range(kOop)), must(parse_range(kIp))};
    TreeSettings s;
    s.starting_pot = 100;
    s.effective_stack = 450;
    s.initial_street = TreeStreet::River;
    s.river_bet_sizes = {must(parse_street_sizes("50%", "")), must(parse_street_sizes("", ""))};
    s.rake_rate = rake_rate;
    s.rake_cap = rake_cap;
    return must(build_game(b, must(validate_tree_settings(s))));
}

// Reaches as they look mid-solve: a quarter of the hands never take the line.
std::vector<float> reach_of(std::size_t hands) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> reach(hands);
    for (float& r : reach) r = u(rng) < 0.25f ? 0.0f : u(rng);
    return reach;
}

void payoff_benchmark(benchmark::State& state, bool fold, double rake_rate, double rake_cap) {
    const SolverGame g = river_game(rake_rate, rake_cap);
    const TreeNode* node = nullptr;
    for (const TreeNode& n : g.nodes)
        if (n.is_terminal() && n.is_fold() == fold) node = &n;
    if (!node) throw std::runtime_error("no such terminal");
    const std::vector<float> reach = reach_of(g.num_hands(1));
    std::vector<float> out(g.num_hands(0));
    for (auto _ : state) {
        terminal_payoff(out, g, *node, 0, reach);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (g.num_hands(0) + g.num_hands(1)));
}

void BM_PayoffFold(benchmark::State& state) {
    payoff_benchmark(state, true, 0.0, 0.0);
}
BENCHMARK(BM_PayoffFold);

void BM_PayoffShowdown(benchmark::State& state) {
    payoff_benchmark(state, false, 0.0, 0.0);
}
BENCHMARK(BM_PayoffShowdown);

void BM_PayoffShowdownRaked(benchmark::State& state) {
    payoff_benchmark(state, false, 0.05, 3.0);
}
BENCHMARK(BM_PayoffShowdownRaked);

} // namespace
