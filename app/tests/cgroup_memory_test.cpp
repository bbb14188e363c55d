// A real memory limit: `veldrin --batch` solves a flop inside a memory cgroup of 3 GiB while
// other processes in the same group take memory until they and the solve together would pass
// the limit. Those processes are spared by the kernel's out-of-memory killer; the solve's watch
// stops the solve first, gives its storage back and answers the refusal, and `veldrin` lives on.
//
// Neither test races the machine's speed. `veldrin` is held (SIGSTOP) at a chosen point of the
// solve while the others grow, and let go once they hold what they take: the moment the solve
// meets the shortage is fixed by the test, not by how fast either side runs.
//
// Skipped, with the reason printed, where the machine gives no memory controller this test can
// make a group under.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = 1024 * kMiB;
constexpr std::uint64_t kLimit = 3 * kGiB;
// What the growing processes leave of the limit: far less than the rest of the solve's storage.
constexpr std::uint64_t kLeft = 200 * kMiB;
constexpr const char* kMemoryStop = "Stopped: this machine ran short of memory while solving.";

// A memory group of the process's own, under cgroup v2 or v1, removed at the end.
struct MemoryGroup {
    fs::path dir;
    const char* limit_file = nullptr;
    const char* usage_file = nullptr;

    MemoryGroup() = default;
    MemoryGroup(fs::path d, const char* limit, const char* usage)
        : dir(std::move(d)), limit_file(limit), usage_file(usage) {}
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;
    MemoryGroup(MemoryGroup&& other) noexcept
        : dir(std::exchange(other.dir, {})), limit_file(other.limit_file),
          usage_file(other.usage_file) {}
    ~MemoryGroup() {
        std::error_code ec;
        if (!dir.empty()) fs::remove(dir, ec);
    }

    std::uint64_t usage() const {
        std::ifstream in(dir / usage_file);
        std::uint64_t n = 0;
        in >> n;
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
    fs::path dir;
    const char* limit_file = nullptr;
    const char* usage_file = nullptr;
    std::error_code ec;
    if (!v1_path.empty() && fs::is_directory("/sys/fs/cgroup/memory")) {
        fs::path parent = fs::path("/sys/fs/cgroup/memory") / fs::path(v1_path).relative_path();
        if (!fs::is_directory(parent)) parent = "/sys/fs/cgroup/memory";
        dir = parent / name;
        limit_file = "memory.limit_in_bytes";
        usage_file = "memory.usage_in_bytes";
    } else if (std::ifstream controllers("/sys/fs/cgroup/cgroup.controllers"); controllers) {
        std::string all;
        std::getline(controllers, all);
        if ((" " + all + " ").find(" memory ") == std::string::npos) {
            why = "cgroup v2 without the memory controller";
            return std::nullopt;
        }
        dir = fs::path("/sys/fs/cgroup") / fs::path(v2_path).relative_path() / name;
        limit_file = "memory.max";
        usage_file = "memory.current";
    } else {
        why = "no memory controller under /sys/fs/cgroup";
        return std::nullopt;
    }
    if (!fs::create_directory(dir, ec)) {
        why = "cannot make a group at " + dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    MemoryGroup group(dir, limit_file, usage_file);
    if (!write_file(dir / limit_file, std::to_string(kLimit))) {
        why = "cannot limit the group at " + dir.string();
        return std::nullopt;
    }
    return group;
}

// Waits for `ready` (asked every millisecond) at most `most`; false when it never came.
bool wait_for(const std::function<bool()>& ready, Clock::duration most) {
    const Clock::time_point until = Clock::now() + most;
    while (!ready()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The solver's pool names its threads when it takes its first job: the solve, which starts by
// allocating the storage of the game just built.
bool solver_threads_named(pid_t pid) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("gto-solve-")) return true;
    }
    return false;
}

// Veldrin, which the test can hold (every thread stopped) and let go again. A failed check
// never leaves it held: it is let go and ended.
class Veldrin {
  public:
    // `threads`: POKER_SOLVER_THREADS for it, none for the machine's default.
    explicit Veldrin(const char* threads = nullptr)
        : child(threads ? subprocess::spawn({"--batch"}, std::nullopt,
                                            {{"POKER_SOLVER_THREADS", threads}})
                        : subprocess::spawn({"--batch"})) {}
    Veldrin(const Veldrin&) = delete;
    Veldrin& operator=(const Veldrin&) = delete;
    ~Veldrin() {
        if (finished_) return;
        kill(child.pid, SIGKILL);
        kill(child.pid, SIGCONT);
        subprocess::finish(child);
    }

    // True once the kernel reports it stopped.
    bool hold() const {
        if (kill(child.pid, SIGSTOP) != 0) return false;
        int status = 0;
        return waitpid(child.pid, &status, WUNTRACED) == child.pid && WIFSTOPPED(status);
    }
    void let_go() const { kill(child.pid, SIGCONT); }
    subprocess::Result finish() {
        finished_ = true;
        return subprocess::finish(child);
    }

    subprocess::Child child;

  private:
    bool finished_ = false;
};

// Processes in the group that take memory and hold it, spared by the out-of-memory killer so
// that only veldrin can give way. Each writes a byte to the pipe once it holds all it takes.
class Growers {
  public:
    Growers(const MemoryGroup& group, const subprocess::Child& veldrin)
        : group_(group), veldrin_(veldrin) {
        if (pipe(done_) != 0) done_[0] = done_[1] = -1;
    }
    Growers(const Growers&) = delete;
    Growers& operator=(const Growers&) = delete;
    ~Growers() {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : done_)
            if (fd >= 0) close(fd);
    }

    // `bytes` in steps of 32 MiB, one every `pace` (zero: as fast as the pages fault in).
    void start(std::uint64_t bytes, std::chrono::microseconds pace = {}) {
        constexpr std::uint64_t kStep = 32 * kMiB;
        const pid_t pid = fork();
        if (pid != 0) {
            if (pid > 0) pids_.push_back(pid);
            return;
        }
        // Not holding veldrin's input open: it must see its end.
        for (int fd : {veldrin_.in, veldrin_.out, veldrin_.err, done_[0]}) close(fd);
        group_.join(::getpid());
        write_file("/proc/self/oom_score_adj", "-1000");
        for (std::uint64_t taken = 0; taken < bytes; taken += kStep) {
            const std::uint64_t step = std::min(kStep, bytes - taken);
            void* p =
                mmap(nullptr, step, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) break;
            std::memset(p, 1, step);
            if (pace.count() > 0) usleep(static_cast<useconds_t>(pace.count()));
        }
        const char byte = 1;
        if (write(done_[1], &byte, 1) != 1) _exit(1);
        for (;;) pause();
    }

    // True once every grower started holds its memory (a guard of two minutes against one
    // that never gets there).
    bool wait_until_grown() {
        std::size_t grown = 0;
        while (grown < pids_.size()) {
            pollfd p{done_[0], POLLIN, 0};
            if (poll(&p, 1, 120'000) <= 0) return false;
            char bytes[16];
            const ssize_t n = read(done_[0], bytes, sizeof bytes);
            if (n <= 0) return false;
            grown += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    const MemoryGroup& group_;
    const subprocess::Child& veldrin_;
    int done_[2] = {-1, -1};
    std::vector<pid_t> pids_;
};

using subprocess::batch_line;

// The button raises to 300 and the big blind, the hero, calls: a flop of about 1.1 GB at stacks
// of 2000, which the group's budget admits and which solves for tens of seconds.
std::string solve_script() {
    std::string script = batch_line(1, "start_lab", subprocess::heads_up_lab_args(2000));
    script += batch_line(2, "lab_action", R"({"seat":0,"action":{"kind":"Raise","to":300}})");
    script += batch_line(3, "lab_action", R"({"seat":1,"action":{"kind":"Call"}})");
    script += batch_line(4, "solve_lab_postflop");
    script += batch_line(5, "lab_view");
    return script;
}

// The solve answers the refusal and the program goes on to answer the view.
void expect_refused_and_alive(const subprocess::Result& r) {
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
    EXPECT_EQ(std::get<std::string>(solved->data), kMemoryStop);
    EXPECT_NE(by_id[5]->find("ok"), nullptr) << r.out;
}

class CgroupMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (std::optional<MemoryGroup> made = make_group(why)) group_.emplace(std::move(*made));
        if (!group_) {
            std::cout << "skipped: " << why << "\n";
            GTEST_SKIP() << why;
        }
    }

    // Veldrin in the group, sent the solve (`threads` as Veldrin takes it).
    void start_solving(const char* threads = nullptr) {
        veldrin_.emplace(threads);
        ASSERT_TRUE(group_->join(veldrin_->child.pid));
        subprocess::send(veldrin_->child, solve_script());
    }

    std::optional<MemoryGroup> group_;
    std::optional<Veldrin> veldrin_;
};

// The allocation race: growers start as the solve's storage is being allocated (the pool has
// just named its threads) and take all but 200 MiB of the limit while veldrin is held. Let go,
// the allocation, which needs most of a gigabyte more, stops at the watch's word, gives back
// what it took and answers the refusal. Two solver threads, as a laptop gives them; four
// growers, as four programs of a desktop.
TEST_F(CgroupMemory, GrowthWhileTheStorageIsAllocatedStopsItAndVeldrinLives) {
    ASSERT_NO_FATAL_FAILURE(start_solving("2"));
    Growers growers(*group_, veldrin_->child);
    const pid_t pid = veldrin_->child.pid;
    const bool allocating = wait_for([&] { return solver_threads_named(pid); }, 300s);
    ASSERT_TRUE(allocating && veldrin_->hold()) << "the solve never started";
    const std::uint64_t used = group_->usage();
    ASSERT_LT(used + kLeft, kLimit);
    for (int i = 0; i < 4; ++i) growers.start((kLimit - kLeft - used) / 4);
    ASSERT_TRUE(growers.wait_until_grown());
    veldrin_->let_go();
    expect_refused_and_alive(veldrin_->finish());
}

// The storage is in the group and the solve walking, when a second program grows past the
// watch's floor, at about 800 MB/s, towards all but 200 MiB of the limit. Veldrin is held
// while the program takes all but 1 GiB of the limit (just above the floor, about 0.7 GiB): a
// machine too slow for the spot can no longer answer before the growth reaches it (a solve is
// judged hopeless at its first measurement only when that took seconds).
TEST_F(CgroupMemory, ASecondProgramGrowingStopsTheSolveAndVeldrinLives) {
    ASSERT_NO_FATAL_FAILURE(start_solving());
    Growers growers(*group_, veldrin_->child);
    const bool stored = wait_for([&] { return group_->usage() >= 900 * kMiB; }, 300s);
    ASSERT_TRUE(stored && veldrin_->hold()) << "the solve's storage never came";
    const std::uint64_t near_floor = kLimit - kGiB;
    const std::uint64_t used = group_->usage();
    const std::uint64_t first = near_floor > used ? near_floor - used : 0;
    growers.start(first);
    ASSERT_TRUE(growers.wait_until_grown());
    veldrin_->let_go();
    growers.start(kLimit - kLeft - first, 40ms);
    expect_refused_and_alive(veldrin_->finish());
}

} // namespace
