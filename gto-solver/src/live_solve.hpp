#pragma once
// One live solve's control: its deadline planned at the iteration boundaries, its cutoff and
// memory watched by a thread of its own, and what ended it.
//
// The walks pay one atomic load for the watch (raised), asked where they already ask whether
// the request went stale; the storage's allocation asks it before each chunk of pages. The
// control starts before the game's build, so the watch covers all the solve takes. The plan times
// the first measurement, every iteration and every measurement as the solve goes, and ends the
// iterating while the last measurement and the answer's values still fit before the deadline; the
// speeds it saw are kept for the estimate of the next solve before its allocation.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "gto/service.hpp"
#include "trelvane/memory.hpp"
#include "trelvane/solver.hpp"

namespace gto {

class LiveSolve {
  public:
    using Clock = std::chrono::steady_clock;
    enum class End : std::uint8_t { Running, Cut, Hopeless, ShortOfMemory };

    explicit LiveSolve(const SolveStops& stops);
    ~LiveSolve();
    LiveSolve(const LiveSolve&) = delete;
    LiveSolve& operator=(const LiveSolve&) = delete;

    // Asked by the walks: the cutoff passed or the memory ran short.
    bool raised() const { return end_.load(std::memory_order_relaxed) != End::Running; }
    End end() const { return end_.load(std::memory_order_acquire); }

    // Before the allocation: true (and the end Hopeless) when the process's earlier solves show
    // that this one cannot finish a useful number of iterations by the deadline.
    bool hopeless_before_allocation(const trelvane::SolverGame& game);
    void allocated(const trelvane::SolverGame& game);
    // run_dcfr's progress and hook for the plan.
    void measured(std::uint32_t iterations);
    trelvane::IterationStep at_boundary(std::uint32_t iterations);
    // After a finished solve: its speeds kept for the next estimate.
    void solved();

  private:
    void watch();
    void raise(End why);

    SolveStops stops_;
    std::atomic<End> end_{End::Running};
    std::optional<trelvane::MemoryFloors> floors_;

    // The plan, on the solve's own worker only.
    double work_ = 0.0; // storage elements walked per pass
    double bytes_ = 0.0;
    Clock::time_point started_{};
    Clock::time_point allocated_at_{};
    Clock::time_point last_call_{};
    Clock::time_point iteration_start_{};
    Clock::time_point measured_at_time_{};
    std::optional<std::uint32_t> current_t_;
    std::uint32_t measured_at_ = 0;
    Clock::duration first_measure_{};
    Clock::duration measure_{};
    Clock::duration iteration_{};
    Clock::duration iterations_total_{};
    std::uint32_t iterations_timed_ = 0;
    bool start_planned_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watcher_;
};

} // namespace gto
