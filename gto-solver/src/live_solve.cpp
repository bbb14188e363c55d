#include "live_solve.hpp"

#include <algorithm>

#include "trelvane/game/base.hpp"

namespace gto {
namespace {

using Clock = LiveSolve::Clock;
using Seconds = std::chrono::duration<double>;

// A useful answer has come through the first measurement after the start: ten iterations.
constexpr std::uint32_t kUsefulIterations = 10;
// The plan's estimates are stretched by this much: a busy machine's iterations vary.
constexpr double kSlack = 1.25;
// How often the watch wakes for the cutoff, and how often it reads the memory figures (a
// /proc/meminfo read and the cgroup's files: tens of microseconds).
constexpr auto kWatchTick = std::chrono::milliseconds(10);
constexpr auto kMemoryPoll = std::chrono::milliseconds(40);
// Solves whose first measurement took less than this teach the estimate nothing reliable: a
// small spot's time is mostly what every solve costs whatever its size.
constexpr auto kLeastTimed = std::chrono::milliseconds(100);
// Speeds carry over from one spot to another only roughly (a line solve walks differently from
// a flop spot, the machine's load moves): a spot is judged hopeless before its allocation only
// when it needs twice the time left, and so after its first measurement. A spot judged worth
// starting still ends in time: the plan finishes it with what it measured.
constexpr double kEstimateMargin = 2.0;

// This process's speeds, from its last timed solve.
struct Speeds {
    double measure_seconds_per_element = 0.0;
    double allocation_seconds_per_byte = 0.0;
    double iteration_per_measure = 1.5; // an iteration walks as far and writes
    double values_per_measure = 1.0;
};

std::mutex g_speeds_mutex;
std::optional<Speeds> g_speeds;

std::optional<Speeds> known_speeds() {
    std::lock_guard lock(g_speeds_mutex);
    return g_speeds;
}

double work_of(const trelvane::SolverGame& game) {
    return double(game.num_strategy_elements + game.num_ip_value_elements +
                  game.num_chance_elements);
}

double bytes_of(const trelvane::SolverGame& game) {
    const double width = game.storage_format == trelvane::StorageFormat::Scaled16 ? 2.0 : 4.0;
    return width * double(2 * game.num_strategy_elements + game.num_ip_value_elements +
                          game.num_chance_elements);
}

// From the start: the allocation, the first measurement, the useful iterations with the
// measurement after them, and the answer's values.
double seconds_to_useful(const Speeds& s, double work, double bytes) {
    const double measure = s.measure_seconds_per_element * work;
    return s.allocation_seconds_per_byte * bytes +
           measure * (2.0 + kUsefulIterations * s.iteration_per_measure + s.values_per_measure);
}

} // namespace

bool SolveEstimate::hopeless(double seconds_left) const {
    return seconds_to_useful > kEstimateMargin * seconds_left;
}

std::optional<SolveEstimate> estimate_live_solve(const trelvane::SolverGame& game) {
    const auto speeds = known_speeds();
    if (!speeds) return std::nullopt;
    return SolveEstimate{seconds_to_useful(*speeds, work_of(game), bytes_of(game))};
}

LiveSolve::LiveSolve(const SolveStops& stops) : stops_(stops) {
    if (stops_.watch_memory) floors_ = trelvane::memory_floors(trelvane::current_memory_figures());
    if (stops_.cutoff || stops_.watch_memory) watcher_ = std::thread([this] { watch(); });
}

LiveSolve::~LiveSolve() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void LiveSolve::raise(End why) {
    End running = End::Running;
    end_.compare_exchange_strong(running, why, std::memory_order_acq_rel);
}

void LiveSolve::watch() {
    std::unique_lock lock(mutex_);
    Clock::time_point next_memory = Clock::now();
    while (!done_) {
        const Clock::time_point now = Clock::now();
        if (stops_.cutoff && now >= *stops_.cutoff) {
            raise(End::Cut);
            return;
        }
        if (floors_ && now >= next_memory) {
            lock.unlock();
            const bool short_now =
                trelvane::memory_below_floors(trelvane::current_memory_figures(), *floors_);
            lock.lock();
            if (short_now) {
                raise(End::ShortOfMemory);
                return;
            }
            next_memory = now + kMemoryPoll;
        }
        Clock::time_point wake = now + kWatchTick;
        if (stops_.cutoff) wake = std::min(wake, *stops_.cutoff);
        wake_.wait_until(lock, wake, [&] { return done_; });
    }
}

bool LiveSolve::hopeless_before_allocation(const trelvane::SolverGame& game) {
    work_ = work_of(game);
    bytes_ = bytes_of(game);
    started_ = Clock::now();
    if (!stops_.deadline || !stops_.estimate_first) return false;
    const auto speeds = known_speeds();
    if (!speeds) return false;
    const double left = Seconds(*stops_.deadline - Clock::now()).count();
    if (!SolveEstimate{seconds_to_useful(*speeds, work_, bytes_)}.hopeless(left)) return false;
    raise(End::Hopeless);
    return true;
}

void LiveSolve::allocated(const trelvane::SolverGame&) {
    allocated_at_ = Clock::now();
    last_call_ = allocated_at_;
}

void LiveSolve::measured(std::uint32_t iterations) {
    const Clock::time_point now = Clock::now();
    // The first measurement starts after the allocation, the others at the boundary before it.
    const Clock::duration took = now - last_call_;
    if (iterations == 0) first_measure_ = took;
    measure_ = std::max(measure_, took);
    measured_at_ = iterations;
    measured_at_time_ = now;
    iteration_start_ = now;
    last_call_ = now;
}

// Called at each iteration's start, between its two walks and before each measurement; only
// the first call with a new count ends an iteration, and a Finish counts only at an
// iteration's start (run_dcfr ignores it elsewhere), where the plan is made afresh.
trelvane::IterationStep LiveSolve::at_boundary(std::uint32_t t) {
    const Clock::time_point now = Clock::now();
    last_call_ = now;
    if (!current_t_ || *current_t_ != t) {
        if (current_t_) {
            const Clock::duration took = now - iteration_start_;
            iteration_ = std::max(iteration_, took);
            iterations_total_ += took;
            ++iterations_timed_;
        }
        current_t_ = t;
        iteration_start_ = now;
    }
    if (!stops_.deadline) return trelvane::IterationStep::Continue;
    const double left = Seconds(*stops_.deadline - now).count();
    const auto speeds = known_speeds().value_or(Speeds{});
    const double measure = Seconds(measure_).count();
    const double values = measure * speeds.values_per_measure;
    const double iteration = iterations_timed_ > 0 ? Seconds(iteration_).count()
                                                   : measure * speeds.iteration_per_measure;
    const bool first = !start_planned_;
    start_planned_ = true;
    // The first measurement also pays what a process's first solve pays once (the pool's
    // threads, their scratch): judged with the same margin as the estimate.
    if (first && SolveEstimate{measure + values + kUsefulIterations * iteration}.hopeless(left)) {
        raise(End::Hopeless);
        return trelvane::IterationStep::Abandon;
    }
    // One more iteration, then the measurement and the values of the answer.
    if (kSlack * (iteration + measure + values) > left) return trelvane::IterationStep::Finish;
    return trelvane::IterationStep::Continue;
}

void LiveSolve::solved() {
    const Clock::time_point now = Clock::now();
    if (first_measure_ < kLeastTimed || work_ <= 0.0) return;
    const double measure = Seconds(first_measure_).count();
    Speeds s;
    s.measure_seconds_per_element = measure / work_;
    s.allocation_seconds_per_byte =
        bytes_ > 0.0 ? Seconds(allocated_at_ - started_).count() / bytes_ : 0.0;
    if (iterations_timed_ > 0)
        s.iteration_per_measure = Seconds(iterations_total_).count() / iterations_timed_ / measure;
    s.values_per_measure = Seconds(now - measured_at_time_).count() / measure;
    std::lock_guard lock(g_speeds_mutex);
    g_speeds = s;
}

} // namespace gto
