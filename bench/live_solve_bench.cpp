// A live solve's two limits through the solve commands: the time limit on a flop too large to
// solve in it, and the memory watch stopping a running solve.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/dispatch.hpp"
#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "gto/service.hpp"
#include "on_request.hpp"
#include "records/json_value.hpp"
#include "resident.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/memory.hpp"

namespace {

using Clock = app::WaitingResponder::Clock;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

std::shared_ptr<app::WaitingResponder> send(app::AppState& state, const app::AppHandle& handle,
                                            const char* name) {
    auto answer = std::make_shared<app::WaitingResponder>();
    app::Request request{name, records::parse_value("{}"), answer, state, handle};
    app::dispatch_command(request);
    return answer;
}

double number_or_nan(const records::Value* v) {
    if (v == nullptr) return std::nan("");
    if (const auto* d = std::get_if<double>(&v->data)) return *d;
    if (const auto* u = std::get_if<std::uint64_t>(&v->data)) return double(*u);
    if (const auto* i = std::get_if<std::int64_t>(&v->data)) return double(*i);
    return std::nan("");
}

// The 50 bb limped flop (about 7.6 GB, the largest heads-up flop of the fixtures, as deep a
// flop as the default table's budget admits) through solve_postflop with the real live limits:
// from the request to the answer. Run it as `POKER_SOLVER_THREADS=1 veldrin-bench
// --benchmark_filter=BM_LiveSolveDeadline`; the bar is 65 s. The counters give the pool's size,
// the exploitability reached as a share of the pot (NaN: no iteration finished) and the peak
// resident memory the solve added. Minutes and 7.6 GB: runs only when the filter names it.
void BM_LiveSolveDeadline(benchmark::State& state) {
    app::set_solve_service({});
    app::AppState app_state;
    const app::AppHandle handle;
    double worst = 0.0, pct = 0.0, peak = 0.0;
    for (auto _ : state) {
        *app_state.session_slot.lock() = testutil::limped_flop();
        bench::reset_resident_peak();
        const std::uint64_t before = bench::resident().now;
        const Clock::time_point start = Clock::now();
        const app::WaitingResponder::Reply reply =
            send(app_state, handle, "solve_postflop")->wait();
        const double seconds = std::chrono::duration<double>(reply.at - start).count();
        if (!reply.ok) throw std::logic_error("the solve failed: " + reply.text.substr(0, 200));
        const records::Value out = records::parse_value(reply.text);
        pct = 100.0 * number_or_nan(out.find("exploitability")) /
              std::max(1.0, number_or_nan(out.find("starting_pot")));
        worst = std::max(worst, seconds);
        const std::uint64_t high = bench::resident().peak;
        peak = std::max(peak, double(high - std::min(high, before)) / 1e9);
        state.SetIterationTime(seconds);
    }
    state.counters["threads"] = double(gto::solver_thread_count());
    state.counters["worst_s"] = worst;
    state.counters["expl_pct_pot"] = pct;
    state.counters["peak_added_GB"] = peak;
}
const bool kLiveSolveDeadline = bench::add_on_request(
    "BM_LiveSolveDeadline", BM_LiveSolveDeadline, [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
    });

// The wide flop (1.7 GB) solved through solve_postflop in place of the session's spot, the
// memory figures a stand-in: at a random moment of the first three seconds after the walks
// begin, the available memory drops below the watch's floor. The time is from the drop to the
// refusal's answer, which comes once the storage is released; the counter gives the resident
// memory left of the solve's at the answer. The bar is 200 ms. Minutes of set-up and 1.7 GB:
// runs only when the filter names it.
void BM_MemoryWatchStops(benchmark::State& state) {
    const gto::SpotRequest wide = testutil::wide_flop_spot();
    auto available = std::make_shared<std::atomic<std::uint64_t>>(0);
    const std::uint64_t physical = trelvane::machine_memory_figures().physical.value_or(24 * kGiB);
    trelvane::set_memory_source([available, physical] {
        return trelvane::MemoryFigures{physical, available->load(), std::nullopt};
    });
    std::mutex mutex;
    std::condition_variable changed;
    bool walking = false;
    app::SolveService service;
    service.spot = [&](const gto::SpotRequest&, std::uint32_t iterations,
                       const gto::SolveStops& stops) {
        gto::SolveStops seen = stops;
        auto asked = std::make_shared<std::atomic<int>>(0);
        seen.stale = [&, asked, stale = stops.stale] {
            if (asked->fetch_add(1) == 1) {
                std::lock_guard lock(mutex);
                walking = true;
                changed.notify_all();
            }
            return stale();
        };
        return gto::solve_spot_live(wide, iterations, seen);
    };
    app::set_solve_service(service);
    app::AppState app_state;
    const app::AppHandle handle;
    std::mt19937 random(60);
    double worst = 0.0, left_gb = 0.0;
    for (auto _ : state) {
        *available = physical - physical / 8;
        *app_state.session_slot.lock() = testutil::limped_flop();
        {
            std::lock_guard lock(mutex);
            walking = false;
        }
        bench::reset_resident_peak();
        const std::uint64_t before = bench::resident().now;
        const auto solving = send(app_state, handle, "solve_postflop");
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return walking; });
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
            std::uniform_real_distribution<double>(0.0, 3000.0)(random)));
        const Clock::time_point dropped = Clock::now();
        *available = 64 << 20;
        const app::WaitingResponder::Reply reply = solving->wait();
        if (reply.ok || reply.text != gto::kMemoryStopText)
            throw std::logic_error("the solve answered " + reply.text.substr(0, 200));
        const double seconds = std::chrono::duration<double>(reply.at - dropped).count();
        worst = std::max(worst, seconds);
        const std::uint64_t now = bench::resident().now;
        left_gb = std::max(left_gb, double(now - std::min(now, before)) / 1e9);
        state.SetIterationTime(seconds);
    }
    app::set_solve_service({});
    trelvane::set_memory_source({});
    state.counters["worst_ms"] = 1000.0 * worst;
    state.counters["resident_left_GB"] = left_gb;
}
const bool kMemoryWatchStops = bench::add_on_request(
    "BM_MemoryWatchStops", BM_MemoryWatchStops, [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    });

} // namespace
