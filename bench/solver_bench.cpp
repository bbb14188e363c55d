// Solve speed, thread scaling and memory of fixed spots with the solve service's tree settings.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <stdexcept>

#include "gto/service.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/solver.hpp"

namespace {

// Weighted ranges of a button open (in position) and a big-blind defence (out of position):
// about 420 and 310 hands on the river Td9d6h Qc 2s.
constexpr const char* kWideOop =
    "AA:0.2,KK:0.5,QQ:0.8,JJ,TT,99,88,77,66,55,44:0.8,33:0.7,22:0.6,AKs:0.3,AQs:0.6,AJs,ATs,A9s,"
    "A8s,A7s,A6s,A5s,A4s,A3s,A2s,KQs:0.7,KJs,KTs,K9s,K8s,K7s:0.8,K6s:0.6,K5s:0.5,QJs,QTs,Q9s,"
    "Q8s:0.8,Q7s:0.4,JTs,J9s,J8s,J7s:0.5,T9s,T8s,T7s:0.7,98s,97s,96s:0.4,87s,86s,85s:0.3,76s,"
    "75s:0.6,65s,64s:0.5,54s,53s:0.4,43s:0.3,AKo:0.2,AQo:0.7,AJo,ATo,A9o:0.8,A8o:0.6,A7o:0.5,"
    "A5o:0.5,KQo,KJo,KTo,K9o:0.6,QJo,QTo,Q9o:0.5,JTo,J9o:0.6,T9o:0.7,T8o:0.4,98o:0.5,87o:0.3";
constexpr const char* kWideIp =
    "AA,KK,QQ,JJ,TT,99,88,77,66,55:0.9,44:0.7,33:0.6,22:0.5,AKs,AQs,AJs,ATs,A9s,A8s,A7s,A6s,A5s,"
    "A4s,A3s,A2s:0.8,KQs,KJs,KTs,K9s,K8s:0.8,K7s:0.6,K6s:0.5,QJs,QTs,Q9s,Q8s:0.6,JTs,J9s,J8s:0.6,"
    "T9s,T8s,97s:0.8,98s,87s,86s:0.5,76s,75s:0.4,65s,64s:0.3,54s,AKo,AQo,AJo,ATo,A9o:0.6,A8o:0.4,"
    "KQo,KJo,KTo:0.8,QJo,QTo:0.7,JTo:0.7,T9o:0.3";
// About 100 hands each on the flop Td9d6h.
constexpr const char* kNarrowOop =
    "AA,KK,QQ,JJ,TT,99,88,AKs,AQs,AJs,KQs,QJs,JTs,T9s,98s,87s,AK:0.5";
constexpr const char* kNarrowIp =
    "QQ,JJ,TT,99,88,77,AQs,AJs,ATs,KQs,KJs,QJs,JTs,T9s,98s,76s,AQo:0.5,KQo:0.5";

constexpr std::int32_t kPot = 100;
constexpr std::uint32_t kMaxIterations = 1000;

std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

gto::SpotRequest spot(const char* board, const char* oop, const char* ip, std::int32_t stack) {
    gto::SpotRequest r;
    r.board = board;
    r.oop_range = oop;
    r.ip_range = ip;
    r.hero_hand = "AhKh";
    r.starting_pot = kPot;
    r.effective_stack = stack;
    r.hero_is_oop = true;
    return r;
}

std::uint64_t storage_bytes(const trelvane::SolverGame& g) {
    return (2 * g.num_strategy_elements + g.num_ip_value_elements + g.num_chance_elements) *
           trelvane::kStorageElementBytes;
}

// Builds the spot's game, then times allocation and the solve on a pool of state.range(0)
// threads (0: the service's default size): to 0.5% of the pot, or a fixed number of iterations.
void solve_spot_benchmark(benchmark::State& state, const gto::SpotRequest& request,
                          std::uint32_t max_iterations = kMaxIterations,
                          float target = 0.005f * kPot) {
    const std::size_t threads =
        state.range(0) == 0 ? gto::solver_thread_count() : std::size_t(state.range(0));
    trelvane::WorkerPool pool(threads);
    std::uint32_t iterations = 0;
    float exploitability = 0.0f;
    std::uint64_t bytes = 0;
    double seconds = 0.0;
    double memory_ratio = 0.0;
    std::uint64_t runs = 0;
    for (auto _ : state) {
        const std::size_t heap_before = heap_in_use();
        auto game = gto::build_spot_game(request);
        if (!game) throw std::runtime_error(game.error());
        const auto start = std::chrono::steady_clock::now();
        pool.run([&] {
            trelvane::allocate_storage(*game);
            exploitability = trelvane::run_dcfr(*game, max_iterations, target,
                                                [&](std::uint32_t i, float) { iterations = i; });
        });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
        bytes = storage_bytes(*game);
        memory_ratio = double(heap_in_use() - heap_before) / double(bytes);
        ++runs;
    }
    state.counters["threads"] = double(threads);
    state.counters["iterations"] = iterations;
    state.counters["expl_pct_pot"] = 100.0 * exploitability / kPot;
    state.counters["storage_bytes"] = double(bytes);
    state.counters["heap_over_storage"] = memory_ratio;
    state.counters["storage_bytes_per_s"] = double(bytes) * iterations * double(runs) / seconds;
    state.counters["ms_per_iteration"] = 1000.0 * seconds / double(runs) / iterations;
}

void BM_SolveRiverSpot(benchmark::State& state) {
    solve_spot_benchmark(state, spot("Td9d6hQc2s", kWideOop, kWideIp, 450));
}
BENCHMARK(BM_SolveRiverSpot)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SolveTurnSpot(benchmark::State& state) {
    solve_spot_benchmark(state, spot("Td9d6hQc", kWideOop, kWideIp, 450));
}
// The default pool size, then 1, 2, 4 and 8 threads.
void thread_counts(benchmark::internal::Benchmark* b) {
    for (int threads : {0, 1, 2, 4, 8}) b->Arg(threads);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SolveTurnSpot)->Apply(thread_counts)->Iterations(3);

// Thirty iterations, for the time per iteration and the thread scaling.
void BM_SolveFlopSpotSmall(benchmark::State& state) {
    solve_spot_benchmark(state, spot("Td9d6h", kNarrowOop, kNarrowIp, 200), 30, -1.0f);
}
BENCHMARK(BM_SolveFlopSpotSmall)->Apply(thread_counts)->Iterations(1);

} // namespace
