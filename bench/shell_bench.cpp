// The window's start-up and the embedded page's serving cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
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

// What an iteration's time is: process start to the script's answer line, the same with the
// answer's split into the bots' pacing and the rest (ToTable), the milliseconds the script
// measured inside the page and answered, or the page process's CPU time over the idle window the
// script answered ({"from":…,"to":…}, epoch milliseconds), scaled to one second.
enum class WindowTime { ToAnswer, ToTable, Answered, PageCpu };

// A number member of the script's one-line JSON answer ("key":value).
std::optional<double> answer_number(const std::string& answer, const char* key) {
    const std::string quoted = std::string("\"") + key + "\":";
    const auto at = answer.find(quoted);
    if (at == std::string::npos) return std::nullopt;
    const char* begin = answer.c_str() + at + quoted.size();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    return value;
}

// The CPU time (user + system, in seconds) of the window's page process: the child of `shell`
// named WebKitWebProcess (its name cut to 15 characters by the kernel).
std::optional<double> page_process_cpu(pid_t shell) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!in || !std::getline(in, stat)) continue;
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (stat.substr(open + 1, close - open - 1) != "WebKitWebProces") continue;
        // After the name: state, ppid, then 10 fields to utime and stime (fields 14 and 15).
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid != shell) continue;
        std::string skip;
        for (int i = 0; i < 9; ++i) rest >> skip;
        unsigned long long utime = 0, stime = 0;
        rest >> utime >> stime;
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return std::nullopt;
}

struct CpuSample {
    double epoch_ms;
    double cpu_s;
};

double epoch_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// The page's CPU share (one core = 1) between the answer's "from" and "to", from the samples
// taken inside that window; none when the answer or the samples do not cover it.
std::optional<double> idle_share(const std::string& answer, const std::vector<CpuSample>& samples) {
    const auto from = answer_number(answer, "from");
    const auto to = answer_number(answer, "to");
    if (!from || !to) return std::nullopt;
    const CpuSample* first = nullptr;
    const CpuSample* last = nullptr;
    for (const auto& s : samples) {
        if (s.epoch_ms < *from || s.epoch_ms > *to) continue;
        if (first == nullptr) first = &s;
        last = &s;
    }
    if (first == nullptr || last == first || last->epoch_ms - first->epoch_ms < 0.8 * (*to - *from))
        return std::nullopt;
    return (last->cpu_s - first->cpu_s) / ((last->epoch_ms - first->epoch_ms) / 1000);
}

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
        std::vector<CpuSample> samples;
        while (rc == 0) {
            // Sample the page process's CPU every 100 ms while waiting for the answer.
            if (timing == WindowTime::PageCpu) {
                pollfd wait{out[0], POLLIN, 0};
                if (::poll(&wait, 1, 100) == 0) {
                    if (auto cpu = page_process_cpu(pid)) samples.push_back({epoch_ms(), *cpu});
                    continue;
                }
            }
            if (::read(out[0], &c, 1) != 1) break;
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
        const double total_s = std::chrono::duration<double>(ready - start).count();
        if (timing == WindowTime::ToAnswer) {
            state.SetIterationTime(total_s);
            continue;
        }
        if (timing == WindowTime::ToTable) {
            const auto table = answer_number(answer, "table");
            const auto bar = answer_number(answer, "ready");
            if (!table || !bar || *bar < *table) {
                state.SkipWithError("the self-test answered no table times");
                break;
            }
            // From the first view's arrival to the hero's turn the page waits on the bots'
            // pacing (their "Fast" delays and steps); the rest is the window's own.
            state.SetIterationTime(total_s);
            state.counters["bots_wait_ms"] = *bar - *table;
            state.counters["window_ms"] = 1000 * total_s - (*bar - *table);
            continue;
        }
        if (timing == WindowTime::PageCpu) {
            const auto share = idle_share(answer, samples);
            if (!share) {
                state.SkipWithError("no CPU samples over the answered idle window");
                break;
            }
            // The time is the CPU seconds per second of idling: 20 ms is 2 % of a core.
            state.SetIterationTime(*share);
            state.counters["cpu_pct"] = 100 * *share;
            // A solve that ended inside the window leaves part of it truly idle: 1 only when
            // the solve was still running at the window's end (postflop).
            state.counters["solving"] = answer.find("\"solving\":true") != std::string::npos;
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
// as soon as the home screen is ready. Needs the backend's session commands. "bots_wait_ms" is
// the part spent waiting on the bots ahead of the hero, "window_ms" the rest.
void BM_WindowOpenToTable(benchmark::State& state) {
    time_window_self_test(state, VELDRIN_TABLE_SCRIPT, WindowTime::ToTable);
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

// At a cash table waiting on the hero: a size preset's click to the next painted frame (the
// script's median over 21 clicks).
void BM_WindowPresetClickToFrame(benchmark::State& state) {
    time_window_self_test(state, VELDRIN_PRESET_SCRIPT, WindowTime::Answered);
}
BENCHMARK(BM_WindowPresetClickToFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// At a cash table waiting on the hero, preflop or postflop with the coach's solve running: the
// page process's CPU over 10 s of idling, as CPU time per second (ms) and as "cpu_pct" of one
// core. The script learns which decision from a first line written before it.
void BM_TableIdleCpu(benchmark::State& state, const char* decision) {
    const auto script = std::filesystem::temp_directory_path() /
                        ("veldrin-idle-" + std::to_string(::getpid()) + ".js");
    {
        std::ifstream in(VELDRIN_IDLE_CPU_SCRIPT, std::ios::binary);
        std::ofstream out(script, std::ios::binary);
        out << "const kDecision = \"" << decision << "\";\n" << in.rdbuf();
        if (!in || !out) {
            state.SkipWithError("cannot write the idle script");
            return;
        }
    }
    time_window_self_test(state, script.c_str(), WindowTime::PageCpu);
    std::filesystem::remove(script);
}
BENCHMARK_CAPTURE(BM_TableIdleCpu, preflop, "preflop")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_TableIdleCpu, postflop_solving, "postflop")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
