// A real memory limit: `veldrin --batch` solves a flop inside a memory cgroup of 3 GiB while a
// second process in the same group takes memory until the two together would pass the limit.
// The second process is spared by the kernel's out-of-memory killer; the solve's watch stops
// the solve first, gives its storage back and answers the refusal, and `veldrin` lives on.
// Skipped, with the reason printed, where the machine gives no memory controller this test can
// make a group under.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kLimit = 3072 * kMiB;

// A memory group of the process's own, under cgroup v2 or v1, removed at the end.
struct MemoryGroup {
    fs::path dir;
    const char* limit_file = nullptr;
    const char* usage_file = nullptr;

    std::optional<std::uint64_t> usage() const {
        std::ifstream in(dir / usage_file);
        std::uint64_t n = 0;
        if (!(in >> n)) return std::nullopt;
        return n;
    }
    bool join(pid_t pid) const {
        std::ofstream out(dir / "cgroup.procs");
        out << pid << std::flush;
        return bool(out);
    }
};

bool write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text << std::flush;
    return bool(out);
}

// The group, or the reason there is none.
std::optional<MemoryGroup> make_group(std::string& why) {
    std::ifstream self("/proc/self/cgroup");
    std::string v2_path, v1_path;
    for (std::string line; std::getline(self, line);) {
        const auto a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        if (controllers.empty()) v2_path = path;
        if (("," + controllers + ",").find(",memory,") != std::string::npos) v1_path = path;
    }
    const std::string name = "veldrin-memory-test-" + std::to_string(::getpid());
    MemoryGroup g;
    std::error_code ec;
    if (!v1_path.empty() && fs::is_directory("/sys/fs/cgroup/memory")) {
        fs::path parent = fs::path("/sys/fs/cgroup/memory") / fs::path(v1_path).relative_path();
        if (!fs::is_directory(parent)) parent = "/sys/fs/cgroup/memory";
        g = {parent / name, "memory.limit_in_bytes", "memory.usage_in_bytes"};
    } else if (std::ifstream controllers("/sys/fs/cgroup/cgroup.controllers"); controllers) {
        std::string all;
        std::getline(controllers, all);
        if ((" " + all + " ").find(" memory ") == std::string::npos) {
            why = "cgroup v2 without the memory controller";
            return std::nullopt;
        }
        const fs::path parent = fs::path("/sys/fs/cgroup") / fs::path(v2_path).relative_path();
        g = {parent / name, "memory.max", "memory.current"};
    } else {
        why = "no memory controller under /sys/fs/cgroup";
        return std::nullopt;
    }
    if (!fs::create_directory(g.dir, ec)) {
        why = "cannot make a group at " + g.dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (!write_file(g.dir / g.limit_file, std::to_string(kLimit))) {
        why = "cannot limit the group at " + g.dir.string();
        fs::remove(g.dir, ec);
        return std::nullopt;
    }
    return g;
}

// Takes memory in steps of 32 MiB every 40 ms up to `most` bytes, then holds it; spared by the
// out-of-memory killer.
pid_t start_hog(const MemoryGroup& group, const subprocess::Child& veldrin, std::uint64_t most) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Not holding veldrin's input open: it must see its end.
    for (int fd : {veldrin.in, veldrin.out, veldrin.err}) close(fd);
    group.join(::getpid());
    write_file("/proc/self/oom_score_adj", "-1000");
    for (std::uint64_t taken = 0; taken + 32 * kMiB <= most; taken += 32 * kMiB) {
        void* p =
            mmap(nullptr, 32 * kMiB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) break;
        std::memset(p, 1, 32 * kMiB);
        usleep(40'000);
    }
    for (;;) pause();
}

using subprocess::batch_line;

TEST(CgroupMemory, ASecondProgramGrowingStopsTheSolveAndVeldrinLives) {
    std::string why;
    const std::optional<MemoryGroup> group = make_group(why);
    if (!group) {
        std::cout << "skipped: " << why << "\n";
        GTEST_SKIP() << why;
    }
    subprocess::Child child = subprocess::spawn({"--batch"});
    ASSERT_TRUE(group->join(child.pid));
    // The button raises to 300 and the big blind, the hero, calls: a flop of about 1.1 GB,
    // which the group's budget admits and which solves for tens of seconds.
    std::string script = batch_line(1, "start_lab", subprocess::heads_up_lab_args(2000));
    script += batch_line(2, "lab_action", R"({"seat":0,"action":{"kind":"Raise","to":300}})");
    script += batch_line(3, "lab_action", R"({"seat":1,"action":{"kind":"Call"}})");
    script += batch_line(4, "solve_lab_postflop");
    script += batch_line(5, "lab_view");
    subprocess::send(child, script);
    // The hog starts once the solve's storage is in the group.
    const auto start = std::chrono::steady_clock::now();
    while (group->usage().value_or(0) < 900 * kMiB &&
           std::chrono::steady_clock::now() - start < 60s)
        std::this_thread::sleep_for(20ms);
    const pid_t hog = start_hog(*group, child, kLimit - 200 * kMiB);
    const subprocess::Result r = subprocess::finish(child);
    kill(hog, SIGKILL);
    waitpid(hog, nullptr, 0);
    std::error_code ec;
    fs::remove(group->dir, ec);

    ASSERT_EQ(r.status, 0) << "veldrin ended with " << r.status << " (137: killed)\n" << r.err;
    std::vector<std::optional<records::Value>> by_id(6);
    std::size_t from = 0;
    for (std::size_t end; (end = r.out.find('\n', from)) != std::string::npos; from = end + 1) {
        records::Value answer = records::parse_value(r.out.substr(from, end - from));
        const auto* id = std::get_if<std::uint64_t>(&answer.find("id")->data);
        if (id && *id < by_id.size()) by_id[*id] = std::move(answer);
    }
    ASSERT_TRUE(by_id[4] && by_id[5]) << r.out << r.err;
    const records::Value* solved = by_id[4]->find("err");
    ASSERT_NE(solved, nullptr) << r.out;
    EXPECT_EQ(std::get<std::string>(solved->data),
              "Stopped: this machine ran short of memory while solving.");
    EXPECT_NE(by_id[5]->find("ok"), nullptr) << r.out;
}

} // namespace
