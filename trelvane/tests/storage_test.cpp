#include "trelvane/game/storage.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "trelvane/pool.hpp"

namespace {

using trelvane::StorageBuffer;

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPerPage = kPage / sizeof(float);
constexpr std::size_t kPerMiB = (std::size_t{1} << 20) / sizeof(float);

bool all_zero(const StorageBuffer& b) {
    return std::all_of(b.begin(), b.end(), [](float x) { return x == 0.0f; });
}

std::size_t pages_of(const StorageBuffer& b) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (b.size() * sizeof(float) + page - 1) / page;
}

// How many of the buffer's pages are resident (mincore).
std::size_t resident_pages(const StorageBuffer& b) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = pages_of(b);
    std::vector<unsigned char> in_core(pages);
    if (mincore(const_cast<float*>(b.data()), pages * page, in_core.data()) != 0) return SIZE_MAX;
    return static_cast<std::size_t>(
        std::count_if(in_core.begin(), in_core.end(), [](unsigned char c) { return c & 1; }));
}

// Counts around page boundaries, where the mapped length changes.
const std::size_t kCounts[] = {1, kPerPage - 1, kPerPage, kPerPage + 1, 9 * kPerMiB + 5};

TEST(StorageBuffer, StartsAtZeroAlignedAndWritableToItsLastElement) {
    for (std::size_t count : kCounts) {
        StorageBuffer b(count);
        ASSERT_EQ(b.size(), count);
        EXPECT_TRUE(all_zero(b)) << count;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % kPage, 0u) << count;
        b[0] = 1.0f;
        b[count - 1] = 2.0f;
        EXPECT_EQ(b[count - 1], 2.0f);
    }
}

TEST(StorageBuffer, EmptyHoldsNothing) {
    StorageBuffer none;
    StorageBuffer zero(0);
    for (const StorageBuffer* b : {&none, &zero}) {
        EXPECT_TRUE(b->empty());
        EXPECT_EQ(b->begin(), b->end());
    }
    StorageBuffer* const buffers[] = {&none, &zero};
    trelvane::touch_pages(buffers);
}

TEST(StorageBuffer, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
    StorageBuffer a(kPerPage + 7);
    a[5] = 3.0f;
    StorageBuffer copy = a;
    copy[5] = 4.0f;
    EXPECT_EQ(a[5], 3.0f);
    EXPECT_FALSE(copy == a);
    copy = a;
    EXPECT_TRUE(copy == a);
    copy = std::as_const(copy);
    EXPECT_TRUE(copy == a);

    const std::vector<float> plain = a;
    EXPECT_EQ(plain.size(), a.size());
    EXPECT_TRUE(a == plain);

    const float* data = a.data();
    StorageBuffer moved = std::move(a);
    EXPECT_EQ(moved.data(), data);
    EXPECT_TRUE(a.empty());
    a = std::move(moved);
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a[5], 3.0f);
}

TEST(StorageBuffer, TouchOnThePoolMakesEveryPageResidentAndKeepsZeros) {
    // Sizes that end inside a page and inside a touch chunk, and one of a single page.
    StorageBuffer large(18 * kPerMiB + 1001);
    StorageBuffer medium(2 * kPerMiB + 3);
    StorageBuffer small(10);
    StorageBuffer* const buffers[] = {&large, &medium, &small};
    for (const StorageBuffer* b : buffers) EXPECT_EQ(resident_pages(*b), 0u);

    trelvane::WorkerPool pool(4, "storage-test-");
    pool.run([&] { trelvane::touch_pages(buffers); });
    for (const StorageBuffer* b : buffers) {
        EXPECT_EQ(resident_pages(*b), pages_of(*b)) << b->size();
        EXPECT_TRUE(all_zero(*b)) << b->size();
    }
}

// Off the pool the chunks (8 MiB) are touched in order, so a stop that turns true at its third
// ask leaves exactly the first two resident; it is not asked again. On the pool a stop true at
// once touches nothing. Discarded, every page leaves and the buffers read as zero.
TEST(StorageBuffer, TouchStopsAtItsStopAndDiscardGivesEveryPageBack) {
    StorageBuffer large(18 * kPerMiB + 1001);
    StorageBuffer small(10);
    const std::span<std::byte> regions[] = {large.bytes(), small.bytes()};
    int asked = 0;
    EXPECT_FALSE(trelvane::touch_pages(regions, [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(resident_pages(large), 2 * 8 * kPerMiB / kPerPage);
    EXPECT_EQ(resident_pages(small), 0u);

    StorageBuffer fresh(2 * kPerMiB + 3);
    const std::span<std::byte> one[] = {fresh.bytes()};
    trelvane::WorkerPool pool(4, "storage-test-");
    pool.run([&] { EXPECT_FALSE(trelvane::touch_pages(one, [] { return true; })); });
    EXPECT_EQ(resident_pages(fresh), 0u);
    pool.run([&] { EXPECT_TRUE(trelvane::touch_pages(regions, [] { return false; })); });
    EXPECT_EQ(resident_pages(large), pages_of(large));

    large[kPerMiB] = 5.0f;
    pool.run([&] { trelvane::discard_pages(regions); });
    EXPECT_EQ(resident_pages(large), 0u);
    EXPECT_EQ(resident_pages(small), 0u);
    EXPECT_TRUE(all_zero(large));
    EXPECT_TRUE(all_zero(small));
}

} // namespace
