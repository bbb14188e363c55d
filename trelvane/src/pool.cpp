// The worker pool on oneTBB: arenas, worker names, the job queue and the parallel loop.
#include "trelvane/pool.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>

#include <pthread.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#if defined(VELDRIN_TSAN_ANNOTATE)
#include <sanitizer/tsan_interface.h>
#endif

namespace trelvane {
namespace {

// oneTBB is not built with ThreadSanitizer, which therefore cannot see the ordering the task
// queue, the observer list and the loop join give; these mark the same edges for it. Nothing in
// other builds.
#if defined(VELDRIN_TSAN_ANNOTATE)
void happens_before(const void* token) {
    __tsan_release(const_cast<void*>(token));
}
void happens_after(const void* token) {
    __tsan_acquire(const_cast<void*>(token));
}
#else
void happens_before(const void*) {}
void happens_after(const void*) {}
#endif

thread_local const void* t_current_arena = nullptr;

// The tree walks recurse once per node of a line, up to kMaxLineNodes deep (a few hundred bytes
// a level, a few kilobytes under the sanitizers). The scheduler lets a worker take another task
// only while less than half its stack is in use, so a worker holds two such lines. The pages are
// only reserved until a deep tree touches them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELVANE_ADDRESS_SANITIZER 1
#endif
#endif
// The thread sanitizer build compiles this file uninstrumented, but the walks are.
#if defined(__SANITIZE_ADDRESS__) || defined(TRELVANE_ADDRESS_SANITIZER) ||                        \
    defined(VELDRIN_TSAN_ANNOTATE)
constexpr std::size_t kWorkerStackBytes = std::size_t{256} << 20;
#else
constexpr std::size_t kWorkerStackBytes = std::size_t{64} << 20;
#endif

// The scheduler keeps one worker fewer than the processor count unless told otherwise, so a pool
// of that size or more would silently get fewer threads. Only ever raised: several controls alive
// at once would take the smallest value. The workers' stack size is set here too, before the
// first worker starts.
void allow_workers(std::size_t workers) {
    static std::mutex mutex;
    static const tbb::global_control stack_size(tbb::global_control::thread_stack_size,
                                                kWorkerStackBytes);
    static std::unique_ptr<tbb::global_control> control;
    static std::size_t allowed = 0;
    std::lock_guard lock(mutex);
    const std::size_t wanted =
        std::max<std::size_t>(workers + 1, std::thread::hardware_concurrency());
    if (wanted <= allowed) return;
    control.reset();
    control =
        std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, wanted);
    allowed = wanted;
}

class NamingObserver final : public tbb::task_scheduler_observer {
  public:
    NamingObserver(tbb::task_arena& arena, const void* owner, std::string name_prefix)
        : tbb::task_scheduler_observer(arena), owner_(owner), name_prefix_(std::move(name_prefix)) {
        observe(true);
        happens_before(this);
    }

    void on_scheduler_entry(bool) override {
        happens_after(this);
        t_current_arena = owner_;
        const int slot = tbb::this_task_arena::current_thread_index();
        const std::string name = name_prefix_ + std::to_string(slot);
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    }
    void on_scheduler_exit(bool) override { t_current_arena = nullptr; }

  private:
    const void* owner_;
    const std::string name_prefix_;
};

} // namespace

struct WorkerPool::Impl {
    Impl(std::size_t threads, std::string name_prefix)
        // No slot is kept for the caller: it only waits, the job runs on the workers.
        : arena(static_cast<int>(threads), 0),
          observer((arena.initialize(), arena), this, std::move(name_prefix)) {}

    tbb::task_arena arena;
    NamingObserver observer;
};

namespace {

// Arenas are kept until the process ends, one per size and name: the scheduler frees an
// observer's bookkeeping only once every worker has left the arena, which a destroyed pool cannot
// wait for.
WorkerPool::Impl& arena_of(std::size_t threads, std::string_view name_prefix) {
    using Key = std::pair<std::size_t, std::string>;
    static std::mutex mutex;
    static auto* arenas = new std::map<Key, std::unique_ptr<WorkerPool::Impl>>();
    std::lock_guard lock(mutex);
    auto& slot = (*arenas)[Key{threads, std::string(name_prefix)}];
    if (!slot) {
        allow_workers(threads);
        slot = std::make_unique<WorkerPool::Impl>(threads, std::string(name_prefix));
    }
    return *slot;
}

} // namespace

// The scheduler counts threads in an int; no machine comes near this.
constexpr std::size_t kMaxThreads = 32767;

WorkerPool::WorkerPool(std::size_t threads, std::string_view name_prefix)
    : threads_(std::clamp<std::size_t>(threads, 1, kMaxThreads)),
      impl_(&arena_of(threads_, name_prefix)) {}

WorkerPool::~WorkerPool() = default;

bool WorkerPool::on_own_worker() const noexcept {
    return t_current_arena == impl_;
}

void WorkerPool::enqueue(PoolTask& task) {
    happens_before(&task);
    impl_->arena.enqueue([t = &task] {
        happens_after(t);
        t->run();
    });
}

bool in_worker_pool() noexcept {
    return t_current_arena != nullptr;
}

namespace detail {

void parallel_for_impl(std::size_t count, LoopBody body, void* context) {
    // Two tokens, so that one chunk's end is never marked as ordered before another's start.
    // The marks are destructors, so a loop that throws keeps them.
    const char start = 0, join = 0;
    struct EndMark {
        const void* token;
        ~EndMark() { happens_before(token); }
    };
    struct JoinMark {
        const void* token;
        ~JoinMark() { happens_after(token); }
    };
    const JoinMark joined{&join};
    happens_before(&start);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          happens_after(&start);
                          const EndMark ended{&join};
                          for (std::size_t i = r.begin(); i != r.end(); ++i) body(context, i);
                      });
}

} // namespace detail

} // namespace trelvane
