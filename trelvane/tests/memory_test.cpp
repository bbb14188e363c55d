#include "trelvane/memory.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using trelvane::MemoryFigures;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Hand-worked: the reserve is half of what is free, at least 128 MiB and at most 2 GiB or a
// quarter of the whole (the physical memory, or the cgroup's limit), whichever is larger.
TEST(MemoryBudget, TheLeastOfTheThreeFigures) {
    struct Case {
        const char* what;
        MemoryFigures figures;
        std::uint64_t budget, free, reserve;
    };
    using Limit = MemoryFigures::Limit;
    // clang-format off
    const Case cases[] = {
        {"nothing known: three quarters of the assumed 8 GiB", {}, 6 * kGiB, 8 * kGiB, 2 * kGiB},
        {"physical only", {24 * kGiB, std::nullopt, std::nullopt}, 18 * kGiB, 24 * kGiB, 6 * kGiB},
        {"plenty available: three quarters of physical", {8 * kGiB, 8 * kGiB, std::nullopt}, 6 * kGiB, 8 * kGiB, 2 * kGiB},
        // Above twice the most a reserve can be, the whole of it is kept.
        {"available less a quarter of 24 GiB", {24 * kGiB, 12 * kGiB, std::nullopt}, 6 * kGiB, 12 * kGiB, 6 * kGiB},
        {"20 of 24 GiB available: a solve gets 14", {24 * kGiB, 20 * kGiB, std::nullopt}, 14 * kGiB, 20 * kGiB, 6 * kGiB},
        {"available less 2 GiB", {8 * kGiB, 5 * kGiB, std::nullopt}, 3 * kGiB, 5 * kGiB, 2 * kGiB},
        {"4 of 8 GiB available: half", {8 * kGiB, 4 * kGiB, std::nullopt}, 2 * kGiB, 4 * kGiB, 2 * kGiB},
        {"2 GiB available: half is 1 GiB", {8 * kGiB, 2 * kGiB, std::nullopt}, kGiB, 2 * kGiB, kGiB},
        // Below it, half of what is available is kept.
        {"1.5 GiB available", {8 * kGiB, 3 * kGiB / 2, std::nullopt}, 3 * kGiB / 4, 3 * kGiB / 2, 3 * kGiB / 4},
        {"an 8 GB laptop with a browser open", {8 * kGiB, 900'000'000, std::nullopt}, 450'000'000, 900'000'000, 450'000'000},
        {"4 GiB of a 24 GiB machine", {24 * kGiB, 4 * kGiB, std::nullopt}, 2 * kGiB, 4 * kGiB, 2 * kGiB},
        // Never less than 128 MiB: below that nothing can be spared.
        {"200 MiB available", {8 * kGiB, 200 * kMiB, std::nullopt}, 72 * kMiB, 200 * kMiB, 128 * kMiB},
        {"128 MiB available", {8 * kGiB, 128 * kMiB, std::nullopt}, 0, 128 * kMiB, 128 * kMiB},
        {"nothing available", {8 * kGiB, 0, std::nullopt}, 0, 0, 128 * kMiB},
        // A cgroup keeps the reserve of its headroom, out of its own limit.
        {"cgroup headroom", {24 * kGiB, 20 * kGiB, Limit{6 * kGiB, 2 * kGiB}}, 2 * kGiB, 4 * kGiB, 2 * kGiB},
        {"large cgroup limit", {64 * kGiB, 60 * kGiB, Limit{40 * kGiB, 0}}, 30 * kGiB, 40 * kGiB, 10 * kGiB},
        {"a 1000 MiB limit, 200 MiB used", {24 * kGiB, 20 * kGiB, Limit{1000 * kMiB, 200 * kMiB}}, 400 * kMiB, 800 * kMiB, 400 * kMiB},
        {"cgroup over its limit", {8 * kGiB, 6 * kGiB, Limit{kGiB, 2 * kGiB}}, 0, 0, 128 * kMiB},
        // So does an address-space limit, out of the process's virtual size.
        {"address space", {24 * kGiB, 20 * kGiB, std::nullopt, Limit{4 * kGiB, kGiB}}, 3 * kGiB / 2, 3 * kGiB, 3 * kGiB / 2},
        {"a 1000 MiB address space, 600 MiB mapped", {8 * kGiB, 6 * kGiB, std::nullopt, Limit{1000 * kMiB, 600 * kMiB}}, 200 * kMiB, 400 * kMiB, 200 * kMiB},
        {"the cgroup tighter than the address space", {24 * kGiB, 20 * kGiB, Limit{3 * kGiB, kGiB}, Limit{8 * kGiB, kGiB}}, kGiB, 2 * kGiB, kGiB},
    };
    // clang-format on
    for (const Case& c : cases) {
        const trelvane::MemoryBudget b = trelvane::memory_budget_for(c.figures);
        EXPECT_EQ(b.bytes, c.budget) << c.what;
        EXPECT_EQ(b.free, c.free) << c.what;
        EXPECT_EQ(b.reserve, c.reserve) << c.what;
    }
}

// The benchmarks' machines that can spare exactly a budget: its free figure gives it back.
TEST(MemoryBudget, TheFreeFigureForABudgetGivesItBack) {
    for (const std::uint64_t whole : {8 * kGiB, 24 * kGiB})
        for (const std::uint64_t budget :
             {std::uint64_t{0}, std::uint64_t{1}, 100 * kMiB, 128 * kMiB,
              std::uint64_t{1'500'000'000}, kGiB, 3 * kGiB, 5 * kGiB}) {
            const std::uint64_t free = trelvane::memory_free_for_budget(budget, whole);
            EXPECT_EQ(trelvane::memory_budget_for({whole, free, std::nullopt}).bytes, budget)
                << budget << " of " << whole;
        }
}

// A fake root with proc and sys files, one per test.
class MemoryFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("trelvane-memory-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    MemoryFigures read() { return trelvane::read_memory_figures(root_.string()); }

    std::filesystem::path root_;
};

constexpr const char* kMeminfo = "MemTotal:       24682084 kB\n"
                                 "MemFree:         1234567 kB\n"
                                 "MemAvailable:   19550172 kB\n"
                                 "Buffers:          123456 kB\n";

TEST_F(MemoryFiles, MeminfoInKilobytes) {
    write("proc/meminfo", kMeminfo);
    const MemoryFigures f = read();
    EXPECT_EQ(f.physical, std::uint64_t{24682084} * 1024);
    EXPECT_EQ(f.available, std::uint64_t{19550172} * 1024);
    EXPECT_FALSE(f.cgroup.has_value());
}

TEST_F(MemoryFiles, NothingReadable) {
    const MemoryFigures f = read();
    EXPECT_FALSE(f.physical || f.available || f.cgroup);
    write("proc/meminfo", "MemTotal: lots\n");
    EXPECT_FALSE(read().physical.has_value());
}

// cgroup v2: the process's own group and its parents; "max" is no limit, and the tightest
// headroom wins, wherever it sits.
TEST_F(MemoryFiles, CgroupV2TakesTheTightestLevel) {
    write("proc/self/cgroup", "0::/user.slice/app.scope\n");
    write("sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n");
    write("sys/fs/cgroup/user.slice/app.scope/memory.current", "1000\n");
    write("sys/fs/cgroup/user.slice/memory.max", std::to_string(16 * kGiB) + "\n");
    write("sys/fs/cgroup/user.slice/memory.current", std::to_string(4 * kGiB) + "\n");
    auto f = read();
    ASSERT_TRUE(f.cgroup.has_value());
    EXPECT_EQ(f.cgroup->limit, 16 * kGiB);
    EXPECT_EQ(f.cgroup->used, 4 * kGiB);

    write("sys/fs/cgroup/user.slice/app.scope/memory.max", std::to_string(6 * kGiB) + "\n");
    write("sys/fs/cgroup/user.slice/app.scope/memory.current", std::to_string(kGiB) + "\n");
    f = read();
    ASSERT_TRUE(f.cgroup.has_value());
    EXPECT_EQ(f.cgroup->limit, 6 * kGiB);
    EXPECT_EQ(f.cgroup->used, kGiB);
}

// Inside a cgroup namespace the process's path is not under the mount: its files are the
// mount's own.
TEST_F(MemoryFiles, CgroupPathsTheMountDoesNotShowReadTheMountRoot) {
    write("proc/self/cgroup", "0::/elsewhere/job\n");
    write("sys/fs/cgroup/memory.max", std::to_string(2 * kGiB));
    write("sys/fs/cgroup/memory.current", std::to_string(kGiB / 2));
    const auto f = read();
    ASSERT_TRUE(f.cgroup.has_value());
    EXPECT_EQ(f.cgroup->limit, 2 * kGiB);
    EXPECT_EQ(f.cgroup->used, kGiB / 2);
}

// cgroup v1 keeps memory in its own hierarchy and writes "no limit" as about 2^63.
TEST_F(MemoryFiles, CgroupV1Memory) {
    write("proc/self/cgroup", "4:memory:/jobs/one\n3:cpu,cpuacct:/jobs/one\n0::/\n");
    write("sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
    write("sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "9223372036854771712\n");
    EXPECT_FALSE(read().cgroup.has_value());
    write("sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", std::to_string(3 * kGiB));
    write("sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", std::to_string(kGiB));
    const auto f = read();
    ASSERT_TRUE(f.cgroup.has_value());
    EXPECT_EQ(f.cgroup->limit, 3 * kGiB);
    EXPECT_EQ(f.cgroup->used, kGiB);
}

// The soft address-space limit, with the process's virtual size as its use.
TEST_F(MemoryFiles, AddressSpaceLimit) {
    const std::string header =
        "Limit                     Soft Limit           Hard Limit           Units     \n"
        "Max cpu time              unlimited            unlimited            seconds   \n";
    write("proc/self/limits", header +
                                  "Max address space         unlimited            unlimited    "
                                  "        bytes     \n");
    write("proc/self/status", "Name:\tveldrin\nVmPeak:\t  900000 kB\nVmSize:\t  819200 kB\n");
    EXPECT_FALSE(read().address_space.has_value());
    write("proc/self/limits", header +
                                  "Max address space         4294967296           unlimited    "
                                  "        bytes     \n");
    const auto f = read();
    ASSERT_TRUE(f.address_space.has_value());
    EXPECT_EQ(f.address_space->limit, 4 * kGiB);
    EXPECT_EQ(f.address_space->used, 800 * kMiB);
}

// default_memory_budget reads its source on every call.
TEST(DefaultMemoryBudget, ReadsTheSourceEachTime) {
    std::uint64_t available = 4 * kGiB;
    trelvane::set_memory_source([&] { return MemoryFigures{8 * kGiB, available, std::nullopt}; });
    EXPECT_EQ(trelvane::default_memory_budget(), 2 * kGiB);
    available = 2 * kGiB;
    EXPECT_EQ(trelvane::default_memory_budget(), kGiB);
    trelvane::set_memory_source({});
    // The machine's own figures again: never more than three quarters of its memory.
    const MemoryFigures machine = trelvane::machine_memory_figures();
    ASSERT_TRUE(machine.physical.has_value());
    EXPECT_LE(trelvane::default_memory_budget(), *machine.physical / 4 * 3);
}

} // namespace
