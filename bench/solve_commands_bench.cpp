// The solve commands: the request builders under the slot lock, a skipped job's round trip, and
// a whole lab solve through the command against the same request solved directly.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/dispatch.hpp"
#include "app/solve_requests.hpp"
#include "app/waiting_responder.hpp"
#include "gto/service.hpp"
#include "poker/session_records.hpp"
#include "records/json_value.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/solver_spots.hpp"

namespace {

using Clock = app::WaitingResponder::Clock;

std::shared_ptr<app::WaitingResponder> send(app::AppState& state, const app::AppHandle& handle,
                                            std::string name) {
    auto answer = std::make_shared<app::WaitingResponder>();
    app::Request request{std::move(name), records::parse_value("{}"), answer, state, handle};
    app::dispatch_command(request);
    return answer;
}

poker::TableConfig six_max() {
    poker::TableConfig c;
    c.num_seats = 6;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 5000;
    c.rake_bps = 500;
    c.rake_cap = 300;
    return c;
}

// Six seats down to two on the river with 12 postflop samples: seat 2 opens, seats 3, 4 and the
// big blind call; on the flop seats 1 and 3 check and fold to seat 4's bet, the opener calls;
// the turn is bet and called, and on the river seat 4 bets into the opener (the hero).
poker::Session six_seat_river() {
    const poker::Chips stacks[] = {5000, 5000, 5000, 5000, 5000, 5000};
    poker::Session s = testutil::lab_hand(six_max(), 2, 5, stacks, "- - AhKd - QsQc", "Kc7d2hJs3c");
    testutil::play(s, "r300 c c f f c  k k k b600 f c f  k b1200 c  k b1500");
    return s;
}

void BM_BuildSpotRequest(benchmark::State& state) {
    const poker::Session s = six_seat_river();
    if (s.game.bet_samples.size() != 12 || !app::build_spot_request(s))
        throw std::logic_error("the river spot is not as described");
    for (auto _ : state) benchmark::DoNotOptimize(app::build_spot_request(s));
}
BENCHMARK(BM_BuildSpotRequest)->Unit(benchmark::kMicrosecond);

void BM_BuildLineRequest(benchmark::State& state) {
    const poker::Session s = six_seat_river();
    if (!app::build_line_request(s)) throw std::logic_error("the river line is not built");
    for (auto _ : state) benchmark::DoNotOptimize(app::build_line_request(s));
}
BENCHMARK(BM_BuildLineRequest)->Unit(benchmark::kMicrosecond);

// From dispatch to the null answer of a job that a newer request skipped. The solve lock is held
// while both requests are counted, as a running solve would hold it; the newer one is then
// skipped too (as by next_hand), so nothing is solved.
void BM_SolveCommandSkipped(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    *app_state.lab_slot.lock() = six_seat_river();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::shared_ptr<app::WaitingResponder> older, newer;
        {
            std::lock_guard busy(*app_state.solve_lock);
            older = send(app_state, handle, "solve_lab_postflop");
            newer = send(app_state, handle, "solve_lab_postflop");
            app_state.solve_epoch->fetch_add(1);
        }
        const app::WaitingResponder::Reply skipped = older->wait();
        newer->wait();
        if (skipped.text != "null") throw std::logic_error("the older job was not skipped");
        state.SetIterationTime(std::chrono::duration<double>(skipped.at - start).count());
    }
}
BENCHMARK(BM_SolveCommandSkipped)->UseManualTime()->Unit(benchmark::kMicrosecond);

// get_view through the dispatcher on the six-seat river while the turn spot of BM_SolveTurnSpot
// solves on the solver's pool (from a thread of its own, started again whenever it ends); the
// last solve is waited for after the timing.
void BM_CommandGetViewDuringSolve(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    *app_state.session_slot.lock() = six_seat_river();
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<bool> failed{false};
    std::thread solves([&] {
        const gto::SpotRequest turn = testutil::turn_spot();
        while (!stop.load()) {
            started.store(true);
            if (!gto::solve_spot(turn, 1000)) {
                failed.store(true);
                break;
            }
        }
    });
    while (!started.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // past the game's build
    for (auto _ : state) {
        const app::WaitingResponder::Reply view = send(app_state, handle, "get_view")->wait();
        if (!view.ok) throw std::runtime_error(view.text);
    }
    stop.store(true);
    solves.join();
    if (failed.load()) state.SkipWithError("the turn spot was refused");
}
BENCHMARK(BM_CommandGetViewDuringSolve)->Unit(benchmark::kMillisecond);

// A heads-up lab turn spot solved through solve_lab_postflop, each run followed by the same
// request through gto::solve_spot on this thread; the time is the command's, the counters
// compare the two.
void BM_SolveLabTurnCommand(benchmark::State& state) {
    poker::TableConfig c = six_max();
    c.num_seats = 2;
    const poker::Chips stacks[] = {1000, 1000};
    poker::Session s = testutil::lab_hand(c, 1, 0, stacks, "QhJh AsAd", "Td9d6hQc");
    testutil::play(s, "c k k k");
    const std::optional<gto::SpotRequest> request = app::build_spot_request(s);
    if (!request) throw std::logic_error("the lab turn offers no spot");
    app::AppState app_state;
    const app::AppHandle handle;
    *app_state.lab_slot.lock() = s;
    double command = 0.0, direct = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const app::WaitingResponder::Reply solved =
            send(app_state, handle, "solve_lab_postflop")->wait();
        if (!solved.ok || solved.text == "null") throw std::runtime_error(solved.text);
        const double through = std::chrono::duration<double>(solved.at - start).count();
        const Clock::time_point alone = Clock::now();
        auto out = gto::solve_spot(*request, 1000);
        const double by_hand = std::chrono::duration<double>(Clock::now() - alone).count();
        if (!out) throw std::runtime_error(out.error());
        state.SetIterationTime(through);
        command += through;
        direct += by_hand;
    }
    state.counters["direct_ms"] = 1000.0 * direct / double(state.iterations());
    state.counters["overhead_pct"] = 100.0 * (command - direct) / direct;
}
BENCHMARK(BM_SolveLabTurnCommand)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
