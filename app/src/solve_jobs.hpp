#pragma once
// The solve commands' own two job threads, apart from the solver's pool: a job waits here for
// the solve lock and for its solve while the solver's workers do the numeric work, so a waiting
// job never holds a thread a solve needs.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace app {

class SolveJobPool {
  public:
    using Job = std::function<void()>;
    static constexpr int kThreads = 2;

    // The process's pool, started by the first call. Never destroyed and its threads never
    // joined: nothing at exit waits for a running solve.
    static SolveJobPool& shared();

    // Runs `job` on a pool thread, jobs in the order given as threads come free. A job's
    // exception is swallowed; jobs answer their own failures.
    void submit(Job job);

  private:
    SolveJobPool() = default;
    void start();
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
};

} // namespace app
