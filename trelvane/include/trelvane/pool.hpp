#pragma once
// The solver's worker pool: named work-stealing threads, blocking jobs and parallel loops.
//
// A fixed number of threads; a blocking call runs one job on them, and the tree walks use the
// parallel loop.
#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace trelvane {

// Type-erased unit of work handed to the arena.
struct PoolTask {
    virtual ~PoolTask() = default;
    virtual void run() noexcept = 0;
};

// Pools of one size and name share their workers, which live until the process ends.
class WorkerPool {
  public:
    struct Impl;

    // `threads` workers (0 counts as 1, at most 32,767), started lazily by the first job. Each
    // worker's thread name is `name_prefix` and its slot index, cut to the system's 15 bytes.
    WorkerPool(std::size_t threads, std::string_view name_prefix);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t size() const noexcept { return threads_; }

    // Runs `job` on one of the workers and blocks until it has finished; its result is returned
    // and its exception re-raised here. Called from one of this pool's own workers, the job
    // simply runs inline, so nested calls cannot deadlock.
    template <class Job>
    std::invoke_result_t<Job&> run(Job&& job);

  private:
    bool on_own_worker() const noexcept;
    // Enqueues the task, which the caller keeps alive until its run() has signalled the end;
    // the arena holds only a pointer, so nothing of ours outlives the call.
    void enqueue(PoolTask& task);

    std::size_t threads_;
    Impl* impl_;
};

template <class Job>
std::invoke_result_t<Job&> WorkerPool::run(Job&& job) {
    using Result = std::invoke_result_t<Job&>;
    if (on_own_worker()) return job();

    // A reference result travels as a pointer.
    using Stored = std::conditional_t<std::is_reference_v<Result>,
                                      std::add_pointer_t<std::remove_reference_t<Result>>, Result>;
    struct Empty {};
    struct Task final : PoolTask {
        explicit Task(Job& j) : job(j) {}
        Job& job;
        // Written by the worker before it signals `done`, read and destroyed by the caller after,
        // so the worker holds no reference to a thrown exception once the caller wakes.
        std::optional<std::conditional_t<std::is_void_v<Result>, Empty, Stored>> value;
        std::exception_ptr failure;
        std::promise<void> done;
        void run() noexcept override {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job();
                } else if constexpr (std::is_reference_v<Result>) {
                    value.emplace(&job());
                } else {
                    value.emplace(job());
                }
            } catch (...) {
                failure = std::current_exception();
            }
            done.set_value();
        }
    };
    Task task(job);
    std::future<void> finished = task.done.get_future();
    enqueue(task);
    finished.get();
    if (task.failure) std::rethrow_exception(task.failure);
    if constexpr (std::is_void_v<Result>) {
        return;
    } else if constexpr (std::is_reference_v<Result>) {
        return static_cast<Result>(**task.value);
    } else {
        return std::move(*task.value);
    }
}

// True on a thread that is currently one of some pool's workers.
bool in_worker_pool() noexcept;

namespace detail {
using LoopBody = void (*)(void* context, std::size_t index);
void parallel_for_impl(std::size_t count, LoopBody body, void* context);
} // namespace detail

// Calls body(i) for every i in [0, count). On a pool worker the calls are spread over the
// pool and the waiting thread helps with them; elsewhere they run in index order on the calling
// thread. The body must only write state owned by its index; an exception thrown by a body is
// re-raised here once all started calls have ended.
template <class Body>
void parallel_for(std::size_t count, Body&& body) {
    if (count == 0) return;
    if (count == 1 || !in_worker_pool()) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    using B = std::remove_reference_t<Body>;
    detail::parallel_for_impl(
        count, [](void* ctx, std::size_t i) { (*static_cast<B*>(ctx))(i); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

// Scratch memory of the tree walks: a per-thread stack. A frame takes buffers from the calling
// thread's stack and gives them all back when it ends. A thread that helps with other loop work
// while it waits only stacks frames above the waiting one and ends them before it resumes, so
// live buffers never overlap. Buffers are uninitialised and 64-byte aligned; after warm-up no
// frame allocates.
class ScratchFrame {
  public:
    ScratchFrame() noexcept;
    ~ScratchFrame();
    ScratchFrame(const ScratchFrame&) = delete;
    ScratchFrame& operator=(const ScratchFrame&) = delete;

    template <class T>
    std::span<T> take(std::size_t count) {
        return {static_cast<T*>(take_bytes(count * sizeof(T))), count};
    }

  private:
    void* take_bytes(std::size_t bytes);
    std::size_t block_;
    std::size_t used_;
};

} // namespace trelvane
