// The solve commands: the request builders under the slot lock, a skipped job's round trip, a
// whole lab solve through the command against the same request solved directly, and the live
// solves' stops: a stale solve stopping, an oversized spot refused, the hero's hand checked first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dispatch.hpp"
#include "app/solve_requests.hpp"
#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "gto/service.hpp"
#include "on_request.hpp"
#include "poker/cash/session.hpp"
#include "records/json_value.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/card.hpp"
#include "trelvane/memory.hpp"
#include "trelvane/range.hpp"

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

// ---- Live solves that must not hold the program up ------------------------------------------

// The moments of one live solve, stamped by the service the command's job calls: the first ask
// after the allocation (its walks have begun), the first stale answer (asked from the solver's
// workers), and the end of the solve call (its storage released).
class SolveMoments {
  public:
    // Lock-free but for the two asks stamped: the walks ask at every card they deal.
    void asked(bool stale) {
        const std::uint64_t n = asks_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n != 2 && !(stale && !stale_seen_.load(std::memory_order_relaxed))) return;
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(mutex_);
        if (n == 2) walking_ = now;
        if (stale && !seen_) seen_ = now;
        stale_seen_ = seen_.has_value();
        changed_.notify_all();
    }
    void returned() {
        std::lock_guard lock(mutex_);
        returned_ = Clock::now();
        changed_.notify_all();
    }
    Clock::time_point wait_walking() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return walking_.has_value(); });
        return *walking_;
    }
    std::pair<Clock::time_point, Clock::time_point> wait_seen_and_returned() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return seen_ && returned_; });
        return {*seen_, *returned_};
    }
    void reset() {
        std::lock_guard lock(mutex_);
        asks_ = 0;
        stale_seen_ = false;
        walking_.reset();
        seen_.reset();
        returned_.reset();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::uint64_t> asks_{0};
    std::atomic<bool> stale_seen_{false};
    std::optional<Clock::time_point> walking_, seen_, returned_;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The wide flop spot (1.7 GB) solved through solve_postflop: the command's job runs the real
// service on that spot in place of the session's own, with the job's stops. At a random moment
// of the first five seconds after the storage is allocated (the first measurement and the first
// iterations), next_hand moves the epoch; the time is from that call to the job's null answer.
// The counters split it into the wait until a walk sees the stale test and the answer after
// it, and give the storage's release, which follows the answer, before the lock goes.
// Minutes of set-up and 1.7 GB: runs only when the filter names it.
void BM_StaleSolveStops(benchmark::State& state) {
    const gto::SpotRequest wide = testutil::wide_flop_spot();
    SolveMoments moments;
    app::SolveService service;
    service.spot = [&](const gto::SpotRequest&, std::uint32_t iterations,
                       const gto::SolveStops& stops) {
        gto::SolveStops stamped = stops;
        stamped.stale = [&, stale = stops.stale] {
            const bool is = stale();
            moments.asked(is);
            return is;
        };
        auto out = gto::solve_spot_live(wide, iterations, stamped);
        moments.returned();
        return out;
    };
    app::set_solve_service(service);
    app::AppState app_state;
    const app::AppHandle handle;
    std::mt19937 random(33);
    double worst = 0.0, detect = 0.0, answer = 0.0, release = 0.0;
    for (auto _ : state) {
        *app_state.session_slot.lock() = testutil::limped_flop();
        moments.reset();
        const auto solving = send(app_state, handle, "solve_postflop");
        moments.wait_walking();
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
            std::uniform_real_distribution<double>(0.0, 5000.0)(random)));
        const Clock::time_point moved = Clock::now();
        send(app_state, handle, "next_hand")->wait();
        const app::WaitingResponder::Reply stopped = solving->wait();
        if (stopped.text != "null")
            throw std::logic_error("the stale solve answered " + stopped.text);
        const auto [seen, returned] = moments.wait_seen_and_returned();
        const double seconds = std::chrono::duration<double>(stopped.at - moved).count();
        worst = std::max(worst, seconds);
        detect += ms_between(moved, seen);
        answer += ms_between(seen, stopped.at);
        release += ms_between(stopped.at, returned);
        state.SetIterationTime(seconds);
    }
    app::set_solve_service({});
    const double n = double(state.iterations());
    state.counters["worst_ms"] = 1000.0 * worst;
    state.counters["to_seen_ms"] = detect / n;
    state.counters["seen_to_answer_ms"] = answer / n;
    state.counters["release_after_answer_ms"] = release / n;
}
const bool kStaleSolveStops = bench::add_on_request(
    "BM_StaleSolveStops", BM_StaleSolveStops, [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    });

// The 50 bb limped flop (about 7.6 GB) through solve_postflop with 4 GiB available: from the
// call to the refusal's answer.
void BM_RefuseOversizedSolve(benchmark::State& state) {
    app::set_solve_service({});
    const trelvane::MemoryFigures machine = trelvane::machine_memory_figures();
    trelvane::set_memory_source([physical = machine.physical] {
        return trelvane::MemoryFigures{physical, std::uint64_t{4} << 30, std::nullopt};
    });
    app::AppState app_state;
    const app::AppHandle handle;
    *app_state.session_slot.lock() = testutil::limped_flop();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const app::WaitingResponder::Reply refused =
            send(app_state, handle, "solve_postflop")->wait();
        if (refused.ok || !refused.text.starts_with("game: Memory usage exceeds the budget"))
            throw std::logic_error("not refused: " + refused.text.substr(0, 200));
        state.SetIterationTime(std::chrono::duration<double>(refused.at - start).count());
    }
    trelvane::set_memory_source({});
}
BENCHMARK(BM_RefuseOversizedSolve)->UseManualTime()->Unit(benchmark::kMillisecond);

// The three-bet turn's line request, the hero holding 6c2h (outside his range, so the service
// adds the combo) against AcQc (inside): the time from the call to the solve's first walk (the
// game built and its storage allocated), where it is then abandoned. The counter is the outside
// hand's extra time.
double seconds_to_first_walk(const gto::LineRequest& request) {
    std::atomic<int> asked{0};
    std::atomic<Clock::rep> first{0};
    gto::SolveStops stops;
    // The first ask is before the allocation, the next ones at the first measurement's cards,
    // from the solver's workers.
    stops.stale = [&] {
        if (asked.fetch_add(1) < 1) return false;
        Clock::rep none = 0;
        first.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        return true;
    };
    const Clock::time_point start = Clock::now();
    const auto out = gto::solve_line_live(request, app::kSolveIterations, stops);
    if (!out || out->has_value()) throw std::logic_error("the line solve was not abandoned");
    return std::chrono::duration<double>(Clock::time_point(Clock::duration(first.load())) - start)
        .count();
}

gto::LineRequest three_bet_line(const char* hero) {
    const auto request = app::build_line_request(testutil::three_bet_turn(hero));
    if (!request) throw std::logic_error("the three-bet turn gives no line request");
    return *request;
}

void BM_HeroHandOutsideRange(benchmark::State& state) {
    const gto::LineRequest outside = three_bet_line("6c2h");
    const gto::LineRequest inside = three_bet_line("AcQc");
    const auto hero_range = trelvane::parse_range(outside.oop_range);
    const trelvane::HolePair off_chart{*trelvane::card_from_text("2h"),
                                       *trelvane::card_from_text("6c")};
    if (!outside.hero_is_oop || !hero_range || (*hero_range)[trelvane::pair_index(off_chart)] != 0)
        throw std::logic_error("6c2h is not outside the hero's range");
    double outside_total = 0.0, inside_total = 0.0;
    for (auto _ : state) {
        const double s = seconds_to_first_walk(outside);
        outside_total += s;
        inside_total += seconds_to_first_walk(inside);
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    state.counters["in_range_ms"] = 1000.0 * inside_total / n;
    state.counters["extra_pct"] = 100.0 * (outside_total - inside_total) / inside_total;
}
BENCHMARK(BM_HeroHandOutsideRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
