#pragma once
// Benchmarks that run only when asked for: registered by main when the filter text contains
// their name, so a plain `make bench` skips them.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

using BenchmarkFn = void (*)(benchmark::State&);
using Configure = void (*)(benchmark::internal::Benchmark*);

struct OnRequest {
    const char* name;
    BenchmarkFn run;
    Configure configure;
};

inline std::vector<OnRequest>& on_request_list() {
    static std::vector<OnRequest> list;
    return list;
}

// Called at static initialisation; returns a value so it can initialise a namespace-scope flag.
inline bool add_on_request(const char* name, BenchmarkFn run, Configure configure) {
    on_request_list().push_back({name, run, configure});
    return true;
}

inline void register_requested(std::string_view filter) {
    for (const OnRequest& b : on_request_list()) {
        const std::string_view name = b.name;
        const std::string_view bare = name.starts_with("BM_") ? name.substr(3) : name;
        if (filter.find(bare) == std::string_view::npos) continue;
        b.configure(benchmark::RegisterBenchmark(b.name, b.run));
    }
}

} // namespace bench
