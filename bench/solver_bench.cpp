// Solve speed, thread scaling and memory of fixed spots with the solve service's tree settings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/solve_requests.hpp"
#include "on_request.hpp"
#include "resident.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/memory.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/solver.hpp"

namespace {

using namespace testutil;

constexpr std::uint32_t kMaxIterations = 1000;
// The service pool's worker names: a pool of its size and name shares its workers.
constexpr const char* kServiceWorkers = "gto-solve-";

using bench::reset_resident_peak;
using bench::resident;

std::uint64_t storage_bytes(const trelvane::SolverGame& g) {
    return g.storage_bytes();
}

trelvane::SolverGame build(const gto::SpotRequest& request) {
    auto game = gto::build_spot_game(request);
    if (!game) throw std::runtime_error(game.error());
    return std::move(*game);
}

// Builds the spot's game, then times allocation and the solve on a pool of state.range(0)
// threads (0: the service's default size): to 0.5% of the pot, or a fixed number of iterations.
// The peak resident memory of build, allocation and solve is compared with the storage the
// game lays out; one untimed iteration first warms the pool's scratch stacks, which live as
// long as the pool and not with a game.
void solve_spot_benchmark(benchmark::State& state, const gto::SpotRequest& request,
                          std::uint32_t max_iterations = kMaxIterations,
                          float target = 0.005f * kPot) {
    const std::size_t threads =
        state.range(0) == 0 ? gto::solver_thread_count() : std::size_t(state.range(0));
    trelvane::WorkerPool pool(threads, kServiceWorkers);
    {
        trelvane::SolverGame warm = build(request);
        pool.run([&] {
            trelvane::allocate_storage(warm);
            trelvane::run_dcfr(warm, 1, -1.0f);
        });
    }
    std::uint32_t iterations = 0;
    float exploitability = 0.0f;
    std::uint64_t bytes = 0;
    double seconds = 0.0;
    double peak_ratio = 0.0;
    std::uint64_t runs = 0;
    for (auto _ : state) {
        reset_resident_peak();
        const std::uint64_t before = resident().now;
        trelvane::SolverGame game = build(request);
        const auto start = std::chrono::steady_clock::now();
        pool.run([&] {
            trelvane::allocate_storage(game);
            exploitability = trelvane::run_dcfr(game, max_iterations, target,
                                                [&](std::uint32_t i, float) { iterations = i; });
        });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
        bytes = storage_bytes(game);
        peak_ratio = std::max(peak_ratio, double(resident().peak - before) / double(bytes));
        ++runs;
    }
    state.counters["threads"] = double(threads);
    state.counters["iterations"] = iterations;
    state.counters["expl_pct_pot"] = 100.0 * exploitability / kPot;
    state.counters["storage_bytes"] = double(bytes);
    state.counters["peak_over_storage"] = peak_ratio;
    state.counters["storage_bytes_per_s"] = double(bytes) * iterations * double(runs) / seconds;
    state.counters["ms_per_iteration"] = 1000.0 * seconds / double(runs) / iterations;
}

void BM_SolveRiverSpot(benchmark::State& state) {
    solve_spot_benchmark(state, river_spot());
}
BENCHMARK(BM_SolveRiverSpot)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SolveTurnSpot(benchmark::State& state) {
    solve_spot_benchmark(state, turn_spot());
}
// The default pool size, then 1, 2, 4 and 8 threads.
void thread_counts(benchmark::internal::Benchmark* b) {
    for (int threads : {0, 1, 2, 4, 8}) b->Arg(threads);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SolveTurnSpot)->Apply(thread_counts)->Iterations(3);

// Thirty iterations, for the time per iteration and the thread scaling.
void BM_SolveFlopSpotSmall(benchmark::State& state) {
    solve_spot_benchmark(state, small_flop_spot(), 30, -1.0f);
}
BENCHMARK(BM_SolveFlopSpotSmall)->Apply(thread_counts)->Iterations(1);

// Each benchmark iteration runs `run` (seconds of one run) once without a stop test and once
// with `stop`, the order alternating so that neither kind always runs on the other's freed
// memory; the iteration's time is the watched run's. The plain and the watched seconds summed.
template <class Run>
std::pair<double, double> with_and_without(benchmark::State& state, const Run& run,
                                           const trelvane::AbandonTest& stop) {
    double plain = 0.0, watched = 0.0;
    bool watched_first = false;
    for (auto _ : state) {
        const double w = watched_first ? run(stop) : 0.0;
        plain += run(trelvane::AbandonTest{});
        const double v = watched_first ? w : run(stop);
        watched += v;
        state.SetIterationTime(v);
        watched_first = !watched_first;
    }
    return {plain, watched};
}

// What the live solves' stale test costs the walks, which ask it at every card they deal: the
// small flop's thirty iterations on the service's pool, in turn without an abandon test and
// with one like the solve commands' (an acquire load of the epoch, compared with the job's id).
// The time is the watched runs'; the counters give both, the difference, and the asks of one
// iteration, counted in the untimed warm-up run.
void BM_WalkStopCost(benchmark::State& state) {
    trelvane::WorkerPool pool(gto::solver_thread_count(), kServiceWorkers);
    const std::atomic<std::uint64_t> epoch{1};
    const std::uint64_t id = 1;
    const trelvane::AbandonTest stale = [&] { return epoch.load(std::memory_order_acquire) != id; };
    std::atomic<std::uint64_t> asks{0};
    const trelvane::AbandonTest counted = [&] {
        asks.fetch_add(1, std::memory_order_relaxed);
        return false;
    };
    const auto iterate = [&](const trelvane::AbandonTest& abandon) {
        trelvane::SolverGame game = build(small_flop_spot());
        double seconds = 0.0;
        pool.run([&] {
            trelvane::allocate_storage(game);
            const auto start = std::chrono::steady_clock::now();
            trelvane::run_dcfr(game, 30, -1.0f, {}, {}, abandon);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        return seconds;
    };
    iterate(counted); // also warms the pool's scratch stacks
    const auto [plain, watched] = with_and_without(state, iterate, stale);
    const double runs = double(state.iterations()) * 30.0;
    state.counters["plain_ms_per_iteration"] = 1000.0 * plain / runs;
    state.counters["watched_ms_per_iteration"] = 1000.0 * watched / runs;
    state.counters["overhead_pct"] = 100.0 * (watched - plain) / plain;
    state.counters["asks_per_iteration"] = double(asks.load()) / 30.0;
}
BENCHMARK(BM_WalkStopCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A turn spot whose stacks are a million pots deep: the service's sizes give a tree of many
// millions of nodes and a game of about a terabyte. The build must refuse it within the memory
// budget while the tree is still small; the counter is the peak resident memory the refusal
// adds, in MiB.
void BM_RefuseDeepTurnTree(benchmark::State& state) {
    const gto::SpotRequest request = spot("Td9d6hQc", kNarrowOop, kNarrowIp, 100'000'000);
    std::uint64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_resident_peak();
        const std::uint64_t before = resident().now;
        state.ResumeTiming();
        auto game = gto::build_spot_game(request);
        if (game) throw std::runtime_error("the deep turn spot was not refused");
        benchmark::DoNotOptimize(game);
        state.PauseTiming();
        peak = std::max(peak, resident().peak - before);
        state.ResumeTiming();
    }
    state.counters["peak_rss_added_mib"] = double(peak) / double(1 << 20);
}
BENCHMARK(BM_RefuseDeepTurnTree)->Unit(benchmark::kMillisecond);

// allocate_storage of the wide flop spot (1.7 GB) on a pool of the service's size, as a live
// solve calls it: asking a stop like the solve commands' (an atomic load) before each chunk of
// pages. Each run gets a freshly built game, as a solve does; building it and releasing it
// afterwards are not timed. The time is the watched runs'; the runs alternate with ones without
// a stop, whose time the counters give beside, with the difference.
void BM_AllocateFlopStorage(benchmark::State& state) {
    trelvane::WorkerPool pool(gto::solver_thread_count(), kServiceWorkers);
    const std::atomic<bool> raised{false};
    const trelvane::AbandonTest stop = [&] { return raised.load(std::memory_order_relaxed); };
    std::uint64_t bytes = 0;
    double peak_ratio = 0.0;
    const auto allocate = [&](const trelvane::AbandonTest& ask) {
        reset_resident_peak();
        trelvane::SolverGame game = build(wide_flop_spot());
        const std::uint64_t built = resident().now;
        const auto start = std::chrono::steady_clock::now();
        pool.run([&] {
            if (!trelvane::allocate_storage(game, ask)) throw std::logic_error("stopped");
        });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        bytes = storage_bytes(game);
        peak_ratio = std::max(peak_ratio, double(resident().peak - built) / double(bytes));
        return elapsed.count();
    };
    const auto [plain, watched] = with_and_without(state, allocate, stop);
    const double runs = double(state.iterations());
    state.counters["threads"] = double(pool.size());
    state.counters["storage_bytes"] = double(bytes);
    state.counters["peak_over_storage"] = peak_ratio;
    state.counters["storage_bytes_per_s"] = double(bytes) * runs / watched;
    state.counters["plain_ms"] = 1000.0 * plain / runs;
    state.counters["watched_ms"] = 1000.0 * watched / runs;
    state.counters["overhead_pct"] = 100.0 * (watched - plain) / plain;
}
BENCHMARK(BM_AllocateFlopStorage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The game's build of the two largest flops of the fixtures, before any storage: the wide flop
// (1.7 GB of storage) and the 50 bb limped flop (6.5 GB), on the calling thread as a solve
// builds it. A live solve's memory watch runs through the build, but only the allocation after
// it can stop on its word: the build must stay a small part of a second. The budget is a
// stand-in's 48 GiB, so that the build never depends on what the machine has free; the counters
// give the nodes built and the resident memory the build added.
void BM_BuildFlopGame(benchmark::State& state) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{64 * kGiB, 48 * kGiB, std::nullopt};
    });
    const gto::SpotRequest request =
        state.range(0) == 0 ? wide_flop_spot() : *app::build_spot_request(testutil::limped_flop());
    double nodes = 0.0, added = 0.0;
    for (auto _ : state) {
        reset_resident_peak();
        const std::uint64_t before = resident().now;
        auto game = gto::build_spot_game(request);
        if (!game) {
            state.SkipWithError(game.error().c_str());
            break;
        }
        state.PauseTiming();
        nodes = double(game->nodes.size());
        added = double(resident().peak - before);
        { trelvane::SolverGame gone = std::move(*game); }
        state.ResumeTiming();
    }
    trelvane::set_memory_source({});
    state.counters["nodes"] = nodes;
    state.counters["peak_added_bytes"] = added;
}
BENCHMARK(BM_BuildFlopGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The wide flop spot as a user of the solve service meets it: gto::solve_spot with the service's
// iteration limit and early stop, timed to its answer. The service does not report its
// iterations, so the same solve is run once more through the engine to count them and to time
// them alone. About half a minute and 1.7 GB: runs only when the filter names it.
void BM_SolveFlopSpotWide(benchmark::State& state) {
    const gto::SpotRequest request = wide_flop_spot();
    trelvane::WorkerPool pool(gto::solver_thread_count(), kServiceWorkers);
    std::uint32_t iterations = 0;
    double answer_seconds = 0.0;
    double allocate_seconds = 0.0;
    double iterate_seconds = 0.0;
    std::uint64_t peak = 0;
    float exploitability = 0.0f;
    for (auto _ : state) {
        reset_resident_peak();
        const std::uint64_t before = resident().now;
        const auto start = std::chrono::steady_clock::now();
        const auto answer = gto::solve_spot(request, kMaxIterations);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            return;
        }
        state.SetIterationTime(elapsed.count());
        answer_seconds = elapsed.count();
        peak = resident().peak - before;
        exploitability = float(answer->exploitability);

        trelvane::SolverGame game = build(request);
        pool.run([&] {
            const auto t0 = std::chrono::steady_clock::now();
            trelvane::allocate_storage(game);
            const auto t1 = std::chrono::steady_clock::now();
            trelvane::run_dcfr(game, kMaxIterations, 0.005f * kPot,
                               [&](std::uint32_t i, float) { iterations = i; });
            const auto t2 = std::chrono::steady_clock::now();
            allocate_seconds = std::chrono::duration<double>(t1 - t0).count();
            iterate_seconds = std::chrono::duration<double>(t2 - t1).count();
        });
    }
    state.counters["threads"] = double(pool.size());
    state.counters["answer_s"] = answer_seconds;
    state.counters["allocate_s"] = allocate_seconds;
    state.counters["iterations"] = iterations;
    state.counters["ms_per_iteration"] = 1000.0 * iterate_seconds / iterations;
    state.counters["expl_pct_pot"] = 100.0 * exploitability / kPot;
    state.counters["peak_resident_bytes"] = double(peak);
}
const bool kSolveFlopSpotWide = bench::add_on_request(
    "BM_SolveFlopSpotWide", BM_SolveFlopSpotWide, [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    });

} // namespace

namespace {

// Ten iterations of the wide flop on the service's pool, its storage allocated first: the
// per-iteration time of the spot whose answer the benchmark above times, in a tenth of its run
// (the measurements at iterations 0 and 10 included, as in a solve). Runs only when named.
void BM_SolveFlopSpotWideTen(benchmark::State& state) {
    trelvane::WorkerPool pool(gto::solver_thread_count(), kServiceWorkers);
    double seconds = 0.0;
    for (auto _ : state) {
        trelvane::SolverGame game = build(wide_flop_spot());
        pool.run([&] { trelvane::allocate_storage(game); });
        const auto start = std::chrono::steady_clock::now();
        pool.run([&] { trelvane::run_dcfr(game, 10, -1.0f); });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
    }
    state.counters["threads"] = double(pool.size());
    state.counters["ms_per_iteration"] = 1000.0 * seconds / double(state.iterations()) / 10.0;
}
const bool kSolveFlopSpotWideTen = bench::add_on_request(
    "BM_SolveFlopSpotWideTen", BM_SolveFlopSpotWideTen, [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    });

} // namespace
