/*
 * Checks that jobs given to a WorkerPool run on its named threads and hand back results or
 * exceptions, that parallel_for splits work among those threads, and that ScratchFrame reuses its
 * memory. A job enters through run, which blocks until its result is ready, and loops inside the
 * job share the pool's workers. Outside a pool the same loop runs on the calling thread. Scratch
 * frames nest like a stack, so an inner frame must end before the outer one.
 */
#include "trelvane/pool.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Ten characters long; the worker index is read from position 10 of the thread name, so changing
// the prefix means changing that offset too.
constexpr const char* kPrefix = "pool-test-";

std::string thread_name() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(WorkerPool, ZeroThreadsCountsAsOne) {
    trelvane::WorkerPool pool(0, kPrefix);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(WorkerPool, RunsJobOnANamedWorkerAndReturnsItsResult) {
    trelvane::WorkerPool pool(3, kPrefix);
    const auto caller = std::this_thread::get_id();
    const auto [name, other_thread, inside] = pool.run([&] {
        return std::tuple(thread_name(), std::this_thread::get_id() != caller,
                          trelvane::in_worker_pool());
    });
    EXPECT_TRUE(name.starts_with(kPrefix)) << name;
    const int index = std::stoi(name.substr(10));
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 3);
    EXPECT_TRUE(other_thread);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(trelvane::in_worker_pool());
}

// Both pools have two threads, so a pool looked up or shared by size alone would give the second
// one the first one's names.
TEST(WorkerPool, PoolsOfOneSizeKeepTheirCreatorsNames) {
    trelvane::WorkerPool first(2, "first-");
    trelvane::WorkerPool second(2, "second-");
    EXPECT_TRUE(first.run(thread_name).starts_with("first-"));
    EXPECT_TRUE(second.run(thread_name).starts_with("second-"));
}

TEST(WorkerPool, ReRaisesTheJobsExceptionAndStaysUsable) {
    trelvane::WorkerPool pool(2, kPrefix);
    try {
        // The explicit int return type is needed because the body only throws, and it would
        // otherwise be deduced as void.
        pool.run([]() -> int { throw std::logic_error("Game is not ready"); });
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Game is not ready");
    }
    EXPECT_EQ(pool.run([] { return 7; }), 7);
}

TEST(WorkerPool, ExceptionInsideAParallelLoopReachesTheCaller) {
    trelvane::WorkerPool pool(4, kPrefix);
    EXPECT_THROW(pool.run([] {
        trelvane::parallel_for(64, [](std::size_t i) {
            if (i == 37) throw std::runtime_error("stop");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(pool.run([] { return 1; }), 1);
}

// Nested loops with one worker: the waiting thread must run the inner work itself.
TEST(WorkerPool, NestedLoopsOnOneThreadDoNotDeadlock) {
    trelvane::WorkerPool pool(1, kPrefix);
    std::vector<int> cells(8 * 8, 0);
    pool.run([&] {
        // Each pair of indices writes its own cell, so the loops need no lock, and a skipped
        // iteration leaves a zero that the comparison finds, except in cell 0.
        trelvane::parallel_for(8, [&](std::size_t i) {
            trelvane::parallel_for(8, [&](std::size_t j) { cells[i * 8 + j] = int(i * 8 + j); });
        });
    });
    std::vector<int> expected(64);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(cells, expected);
}

TEST(WorkerPool, NestedRunFromAWorkerRunsInline) {
    trelvane::WorkerPool pool(1, kPrefix);
    // The only worker is busy with the outer job. If the inner run queued its job and waited,
    // nobody would be left to take it.
    EXPECT_EQ(pool.run([&] { return pool.run([] { return 5; }) + 1; }), 6);
}

TEST(WorkerPool, LoopUsesSeveralNamedWorkers) {
    trelvane::WorkerPool pool(4, kPrefix);
    std::mutex mutex;
    std::set<std::string> names;
    pool.run([&] {
        trelvane::parallel_for(256, [&](std::size_t) {
            // The pause keeps one worker from finishing the loop before the others join in. It
            // comes before the lock, so the workers sleep at the same time instead of in turn.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard lock(mutex);
            names.insert(thread_name());
        });
    });
    // Scheduling decides how many workers take part, so the test asks for two and not for all
    // four.
    EXPECT_GE(names.size(), 2u);
    EXPECT_LE(names.size(), 4u);
    for (const auto& n : names) EXPECT_TRUE(n.starts_with(kPrefix)) << n;
}

TEST(WorkerPool, LoopOutsideThePoolRunsInOrderOnTheCaller) {
    // Neither this vector nor the flag is guarded, which is fine only while the loop stays on the
    // calling thread.
    std::vector<std::size_t> order;
    const auto caller = std::this_thread::get_id();
    bool same_thread = true;
    trelvane::parallel_for(5, [&](std::size_t i) {
        order.push_back(i);
        same_thread = same_thread && std::this_thread::get_id() == caller;
    });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(same_thread);
}

TEST(ScratchFrame, BuffersAreAlignedAndReusedAfterTheFrameEnds) {
    // The frame has ended by the time the pointer is returned, so callers may compare the address
    // but must not read or write through it.
    const auto take = [](std::size_t count) {
        trelvane::ScratchFrame frame;
        return frame.take<float>(count).data();
    };
    float* first = nullptr;
    {
        trelvane::ScratchFrame outer;
        const auto a = outer.take<float>(3);
        const auto b = outer.take<double>(5);
        // Three floats take 12 bytes, so the second buffer lands on a 64-byte boundary only if the
        // start is rounded up.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 64, 0u);
        EXPECT_NE(static_cast<void*>(a.data()), static_cast<void*>(b.data()));
        first = a.data();
        // A nested frame stacks above the outer one's buffers.
        float* nested = take(10);
        EXPECT_GT(nested, reinterpret_cast<float*>(b.data()));
        EXPECT_EQ(take(10), nested);
        // Larger than a block: a block of its own, and the outer buffers stay put.
        {
            trelvane::ScratchFrame inner;
            // This is 4 MiB of floats; writing the first and last element touches both ends of the
            // block.
            const auto big = inner.take<float>(1 << 20);
            big[0] = 1.0f;
            big[big.size() - 1] = 2.0f;
        }
        a[2] = 3.0f;
        EXPECT_EQ(first, a.data());
    }
    EXPECT_EQ(take(3), first);
}

} // namespace
