#include "trelvane/game/storage.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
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
    parallel_for(chunks.size(), [&](std::size_t i) { discard(chunks[i].first, chunks[i].bytes); });
}

void touch_pages(std::span<StorageBuffer* const> buffers) {
    std::vector<std::span<std::byte>> regions;
    for (StorageBuffer* b : buffers) regions.push_back(b->bytes());
    touch_pages(regions);
}

} // namespace trelvane
