// The benchmark runner: the library's own main, plus benchmarks too long for every run, which
// are registered only when the filter names them.
#include <benchmark/benchmark.h>

#include "on_request.hpp"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::register_requested(benchmark::GetBenchmarkFilter());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
