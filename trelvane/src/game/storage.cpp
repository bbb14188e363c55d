#include "trelvane/game/storage.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <utility>

#include "trelvane/pool.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace trelvane {
namespace {

constexpr std::size_t kPageBytes = std::size_t{4} << 10; // the smallest page we run on
constexpr std::size_t kTouchChunkBytes = std::size_t{8} << 20;
// Threads of its own that give storage back beside the pool's (no gain past about eight on an
// idle machine: the kernel's page freeing contends).
constexpr std::size_t kReleaseHelpers = 7;

#if defined(_WIN32)

// Committed pages read as zero.
void* map_zeroed(std::size_t length) {
    return VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap(void* p, std::size_t) {
    VirtualFree(p, 0, MEM_RELEASE);
}

bool populate(void*, std::size_t) {
    return false;
}

void discard(void*, std::size_t) {}

#else

// Anonymous mappings read as zero. No huge pages asked for: on a machine whose free memory is
// fragmented or handed back to a hypervisor, their first touch costs several times that of
// small pages, more than the iterations gain.
void* map_zeroed(std::size_t length) {
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap(void* p, std::size_t length) {
    munmap(p, length);
}

// Faults a page-aligned range in within one call, without a trap per page: about a fifth
// faster than touching. Kernels before 5.14 refuse it.
bool populate(void* first, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const std::size_t length = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    return madvise(first, length, MADV_POPULATE_WRITE) == 0;
#else
    (void)first;
    (void)bytes;
    return false;
#endif
}

// Chunks are page-aligned within page-aligned mappings; a chunk's tail page is the mapping's.
void discard(void* first, std::size_t bytes) {
    const std::size_t length = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    madvise(first, length, MADV_DONTNEED);
}

#endif

struct Chunk {
    char* first;
    std::size_t bytes;
};

std::vector<Chunk> chunks_of(std::span<const std::span<std::byte>> regions) {
    std::vector<Chunk> chunks;
    for (const std::span<std::byte> r : regions) {
        char* p = reinterpret_cast<char*>(r.data());
        const std::size_t bytes = r.size();
        for (std::size_t at = 0; at < bytes; at += kTouchChunkBytes)
            chunks.push_back({p + at, std::min(kTouchChunkBytes, bytes - at)});
    }
    return chunks;
}

} // namespace

namespace storage_detail {

void* map_zeroed_bytes(std::size_t bytes, std::size_t& mapped) {
    if (bytes > SIZE_MAX - kPageBytes) throw std::bad_alloc();
    const std::size_t length = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    void* p = map_zeroed(length);
    if (p == nullptr) throw std::bad_alloc();
    mapped = length;
    return p;
}

void unmap_bytes(void* p, std::size_t mapped) noexcept {
    unmap(p, mapped);
}

} // namespace storage_detail

bool touch_pages(std::span<const std::span<std::byte>> regions, const AbandonTest& stop) {
    const std::vector<Chunk> chunks = chunks_of(regions);
    std::atomic<bool> stopped{false};
    parallel_for(chunks.size(), [&](std::size_t i) {
        // One ask per chunk: an atomic load against milliseconds of faulting in.
        if (stop) {
            if (stopped.load(std::memory_order_relaxed)) return;
            if (stop()) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
        }
        const Chunk& c = chunks[i];
        if (populate(c.first, c.bytes)) return;
        // One store per page faults it in; the kernel has zeroed it, so a zero keeps it so.
        for (std::size_t at = 0; at < c.bytes; at += kPageBytes)
            *reinterpret_cast<volatile char*>(c.first + at) = 0;
    });
    return !stopped.load(std::memory_order_relaxed);
}

void discard_pages(std::span<const std::span<std::byte>> regions) {
    const std::vector<Chunk> chunks = chunks_of(regions);
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < chunks.size();)
            discard(chunks[i].first, chunks[i].bytes);
    };
    // The pool may be two threads on a busy machine, each getting a sliver of a processor: a
    // 2.1 GiB storage then went back in 0.7-1.7 s at load 100, behind programs growing at
    // 1.5-2.5 GB/s; with seven threads more beside it, in 0.25-0.5 s. A thread that cannot be
    // started only slows the release.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min({kReleaseHelpers, cores - 1, chunks.size() / 8});
    std::vector<std::jthread> helpers;
    try {
        helpers.reserve(wanted);
        for (std::size_t k = 0; k < wanted; ++k) helpers.emplace_back(drain);
    } catch (const std::exception&) {
    }
    parallel_for(chunks.size(), [&](std::size_t) { drain(); });
}

void touch_pages(std::span<StorageBuffer* const> buffers) {
    std::vector<std::span<std::byte>> regions;
    for (StorageBuffer* b : buffers) regions.push_back(b->bytes());
    touch_pages(regions);
}

} // namespace trelvane
