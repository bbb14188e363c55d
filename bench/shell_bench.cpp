// The window's start-up and the embedded page's serving cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/assets.hpp"

extern char** environ;

namespace {

// The page's script: the largest .js entry.
const shell::EmbeddedAsset* page_script() {
    const shell::EmbeddedAsset* best = nullptr;
    for (const auto& asset : shell::embedded_assets())
        if (asset.path.ends_with(".js") &&
            (best == nullptr || asset.served_size > best->served_size))
            best = &asset;
    return best;
}

void BM_ServeEmbeddedScript(benchmark::State& state) {
    const auto* script = page_script();
    if (script == nullptr) {
        state.SkipWithError("no script embedded");
        return;
    }
    const std::string path(script->path);
    for (auto _ : state) {
        auto response = shell::serve_asset(shell::embedded_assets(), path);
        benchmark::DoNotOptimize(response.body.data());
    }
    std::size_t page_stored = 0;
    for (const auto& asset : shell::embedded_assets()) page_stored += asset.stored_size;
    state.counters["stored_bytes"] = static_cast<double>(script->stored_size);
    state.counters["served_bytes"] = static_cast<double>(script->served_size);
    state.counters["page_stored_bytes"] = static_cast<double>(page_stored);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(script->served_size));
}
BENCHMARK(BM_ServeEmbeddedScript)->Unit(benchmark::kMicrosecond);

// What an iteration's time is: process start to the script's answer line, or the milliseconds
// the script measured inside the page and answered.
enum class WindowTime { ToAnswer, Answered };

// Runs the window with one self-test script per iteration: the shell prints the script's answer
// line once the page has marked itself ready and the script resolved.
void time_window_self_test(benchmark::State& state, const char* self_test_script,
                           WindowTime timing = WindowTime::ToAnswer) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const auto data =
        std::filesystem::temp_directory_path() / ("veldrin-bench-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char binary[] = VELDRIN_BINARY;
        char flag[] = "--self-test";
        std::string script(self_test_script);
        char* argv[] = {binary, flag, script.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, binary, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char c = 0;
        bool line = false;
        std::string answer;
        while (rc == 0 && ::read(out[0], &c, 1) == 1) {
            if (c == '\n') {
                line = true;
                break;
            }
            answer += c;
        }
        const auto ready = std::chrono::steady_clock::now();
        ::close(out[0]);
        int status = 0;
        if (rc == 0) ::waitpid(pid, &status, 0);
        if (!line || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the window's self-test failed");
            break;
        }
        if (timing == WindowTime::ToAnswer) {
            state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
            continue;
        }
        char* end = nullptr;
        const double ms = std::strtod(answer.c_str(), &end);
        if (end == answer.c_str() || !(ms >= 0)) {
            state.SkipWithError("the self-test answered no time");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    std::filesystem::remove_all(data);
}

// Process start to the home screen's clickable tabs.
void BM_WindowOpenToHome(benchmark::State& state) {
    time_window_self_test(state, VELDRIN_READY_SCRIPT);
}
BENCHMARK(BM_WindowOpenToHome)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Process start to a cash table with its action bar clickable: the self-test clicks "Sit down →"
// as soon as the home screen is ready. Needs the backend's session commands.
void BM_WindowOpenToTable(benchmark::State& state) {
    time_window_self_test(state, VELDRIN_TABLE_SCRIPT);
}
BENCHMARK(BM_WindowOpenToTable)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// At a cash table from the real backend: a preflop hero action from its click to the first
// frame of the view that answered it (the script's median over 20 hands).
void BM_WindowHeroRoundTrip(benchmark::State& state) {
    time_window_self_test(state, VELDRIN_ROUND_TRIP_SCRIPT, WindowTime::Answered);
}
BENCHMARK(BM_WindowHeroRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
