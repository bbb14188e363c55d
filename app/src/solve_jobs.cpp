/*
 * Runs submitted jobs on a fixed set of detached threads, started in the order they were queued.
 * submit appends under the mutex and wakes one thread; work takes the front job and runs it.
 */
#include "solve_jobs.hpp"

#include <string>
#include <thread>

#include <pthread.h>

namespace app {

SolveJobPool& SolveJobPool::shared() {
    // A pool whose second thread failed to start stays allocated: its first thread uses it.
    static SolveJobPool* pool = [] {
        auto* p = new SolveJobPool();
        p->start();
        return p;
    }();
    return *pool;
}

void SolveJobPool::start() {
    for (int i = 0; i < kThreads; ++i) {
        std::thread worker([this, i] {
            const std::string name = "veldrin-solve-" + std::to_string(i);
            // The prefix has 14 characters, so a one-digit index just fills the 15 Linux allows.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            work();
        });
        worker.detach();
    }
}

void SolveJobPool::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SolveJobPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            // Run with the mutex released, so a long job doesn't hold up submit or the other
            // threads.
            job();
        } catch (...) {
        }
    }
}

} // namespace app
