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
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trelvane {
namespace {

thread_local const void* t_current_arena = nullptr;

// The scheduler keeps one worker fewer than the processor count unless told otherwise, so a pool
// of that size or more would silently get fewer threads. Only ever raised: several controls alive
// at once would take the smallest value.
void allow_workers(std::size_t workers) {
    static std::mutex mutex;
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
    }

    void on_scheduler_entry(bool) override {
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
    impl_->arena.enqueue([t = &task] { t->run(); });
}

bool in_worker_pool() noexcept {
    return t_current_arena != nullptr;
}

namespace detail {

void parallel_for_impl(std::size_t count, LoopBody body, void* context) {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t i = r.begin(); i != r.end(); ++i) body(context, i);
                      });
}

} // namespace detail

namespace {

class ScratchStack {
  public:
    static constexpr std::size_t kAlign = 64;
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    std::size_t block = 0; // the block being filled
    std::size_t used = 0;  // bytes taken from it

    void* take(std::size_t bytes) {
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        if (blocks_.empty()) blocks_.push_back(make_block(std::max(bytes, kBlockBytes)));
        if (used + bytes > blocks_[block].size) {
            // Blocks above the current one hold nothing live, so one too small is replaced.
            ++block;
            used = 0;
            if (block == blocks_.size())
                blocks_.push_back(make_block(std::max(bytes, kBlockBytes)));
            else if (blocks_[block].size < bytes)
                blocks_[block] = make_block(bytes);
        }
        void* p = blocks_[block].data.get() + used;
        used += bytes;
        return p;
    }

  private:
    struct Deleter {
        void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t{kAlign}); }
    };
    struct Block {
        std::unique_ptr<std::byte[], Deleter> data;
        std::size_t size = 0;
    };
    static Block make_block(std::size_t bytes) {
        return {std::unique_ptr<std::byte[], Deleter>(
                    static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{kAlign}))),
                bytes};
    }
    std::vector<Block> blocks_;
};

thread_local ScratchStack t_scratch;

} // namespace

ScratchFrame::ScratchFrame() noexcept : block_(t_scratch.block), used_(t_scratch.used) {}

ScratchFrame::~ScratchFrame() {
    t_scratch.block = block_;
    t_scratch.used = used_;
}

void* ScratchFrame::take_bytes(std::size_t bytes) {
    return t_scratch.take(bytes);
}

} // namespace trelvane
