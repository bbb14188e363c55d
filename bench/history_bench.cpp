// The history files: a whole list read back, an archive at the cap, and a cold start of the
// command-line program over a large history. Files live on /dev/shm so that the figures are
// the program's work, not the disk's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/archive.hpp"
#include "app/history_store.hpp"
#include "testutil/summaries.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A fresh folder on the memory file system, removed with the benchmark's run.
class MemoryFolder {
  public:
    explicit MemoryFolder(std::string_view what)
        : root_(fs::path("/dev/shm") /
                ("veldrin-bench-" + std::string(what) + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(folder());
    }
    ~MemoryFolder() { fs::remove_all(root_); }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    const fs::path& root() const { return root_; }
    fs::path folder() const { return root_ / "com.brenhold.veldrin"; }
    app::AppHandle handle() const { return app::AppHandle(folder()); }

  private:
    fs::path root_;
};

// `n` realistic records, newest first, saved as the cash history.
void write_sessions(const app::AppHandle& handle, std::size_t n) {
    app::SessionList list;
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        records::SessionRecord r;
        r.id = r.ts_ms = 1'700'000'000'000 + n - i;
        r.summary = testutil::realistic_session_summary(i);
        list.push_back(std::move(r));
    }
    const app::HistoryLock lock(handle, app::HistoryAccess::Change);
    app::save_session_history(lock, handle, list, app::LoadState::Missing);
}

std::uintmax_t history_bytes(const MemoryFolder& dir) {
    return fs::file_size(dir.folder() / app::kSessionHistoryFile);
}

void BM_HistoryLoad(benchmark::State& state) {
    const MemoryFolder dir("load");
    const auto n = static_cast<std::size_t>(state.range(0));
    write_sessions(dir.handle(), n);
    for (auto _ : state) {
        const app::HistoryLock lock(dir.handle());
        auto loaded = app::load_session_history(lock, dir.handle());
        if (loaded.value.size() != n) state.SkipWithError("the list did not read whole");
        benchmark::DoNotOptimize(loaded.value.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * history_bytes(dir)));
}
BENCHMARK(BM_HistoryLoad)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// 100 records in the list: each archive inserts one, folds the oldest into the aggregate and
// saves both files atomically (temporary file, fsync, rename, folder fsync).
void BM_ArchiveSessionAtCap(benchmark::State& state) {
    const MemoryFolder dir("archive");
    write_sessions(dir.handle(), app::kHistoryCap);
    const poker::SessionSummary summary = testutil::realistic_session_summary(7);
    std::uint64_t ts = 1'800'000'000'000;
    for (auto _ : state) {
        if (app::archive_session_summary(dir.handle(), summary, ++ts))
            state.SkipWithError("the archive failed");
    }
    state.counters["list_bytes"] = static_cast<double>(history_bytes(dir));
}
BENCHMARK(BM_ArchiveSessionAtCap)->Unit(benchmark::kMillisecond);

// Spawn `veldrin --command get_view --args {}` over a history of `range(0)` records and wait
// for it to exit: the cost of a command from a cold process, which reads no history file.
void BM_StartupFirstCommand(benchmark::State& state) {
    const MemoryFolder dir("startup");
    write_sessions(dir.handle(), static_cast<std::size_t>(state.range(0)));
    ::setenv("XDG_DATA_HOME", dir.root().c_str(), 1);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char binary[] = VELDRIN_BINARY;
    char command[] = "--command", name[] = "get_view", args_flag[] = "--args", args[] = "{}";
    char* argv[] = {binary, command, name, args_flag, args, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, binary, &quiet, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            state.SkipWithError("veldrin did not run");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    ::unsetenv("XDG_DATA_HOME");
}
BENCHMARK(BM_StartupFirstCommand)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
