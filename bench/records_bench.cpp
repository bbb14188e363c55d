// JSON writer and readers: float text, a long FreqBucket list both ways, and a drill_answer
// argument payload. Peak heap comes from the counting operator new below.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "records/arguments.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"
#include "records/rows.hpp"

// ---- Counting allocator: live bytes of this thread while a measurement runs -----------------

namespace {
thread_local bool g_counting = false;
thread_local std::int64_t g_live = 0;
thread_local std::int64_t g_peak = 0;

void note_alloc(void* p) {
    if (!g_counting) return;
    g_live += static_cast<std::int64_t>(malloc_usable_size(p));
    if (g_live > g_peak) g_peak = g_live;
}

// Peak bytes held at once during `run`, above what was held before it.
template <class Run>
std::int64_t peak_heap(Run run) {
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    run();
    g_counting = false;
    return g_peak;
}
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p != nullptr && g_counting) g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

// ---- Fixtures -------------------------------------------------------------------------------

// Values of the kinds the records hold: percentages and big blinds with a few decimals, whole
// numbers, shares below one, sums of many small terms, and extremes.
std::vector<double> mixed_doubles(std::size_t count) {
    std::mt19937_64 gen(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double u = unit(gen);
        switch (i % 5) {
        case 0: values[i] = std::round(u * 10000.0) / 100.0; break; // 57.31
        case 1: values[i] = std::floor(u * 1e6); break;             // 123456.0
        case 2: values[i] = u; break;                               // 0.7345...
        case 3: values[i] = (u - 0.5) * std::pow(10.0, static_cast<int>(gen() % 40) - 20); break;
        default: values[i] = u * 1e-7; break;
        }
    }
    return values;
}

const char* const kSituations[] = {"Unopened (RFI)", "Facing a limp",  "Facing a raise",
                                   "Facing a 3-bet", "Blind vs blind", "Facing a 4-bet"};
const char* const kCategories[] = {"raise", "call", "check", "fold"};

std::vector<poker::FreqBucket> freq_rows(std::size_t count) {
    std::mt19937_64 gen(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<poker::FreqBucket> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t n = 1 + gen() % 900;
        const double p = unit(gen);
        rows[i] = {
            kSituations[i % 6],         kCategories[i % 4], n,
            p * static_cast<double>(n), gen() % (n + 1),    p * (1 - p) * static_cast<double>(n)};
    }
    return rows;
}

std::string freq_list_text(std::size_t count) {
    std::string text;
    records::write_freq_bucket_list(freq_rows(count), text);
    return text;
}

// ---- Benchmarks -----------------------------------------------------------------------------

void BM_JsonWriteFloat(benchmark::State& state) {
    const std::vector<double> values = mixed_doubles(1'000'000);
    for (auto _ : state) {
        std::string out = records::new_reply_buffer();
        for (double v : values) {
            records::write_float(out, v);
            out += ',';
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_JsonWriteFloat)->Unit(benchmark::kMillisecond);

void BM_JsonWriteFreqBucketList(benchmark::State& state) {
    const std::vector<poker::FreqBucket> rows = freq_rows(10'000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = records::new_reply_buffer();
        records::write_freq_bucket_list(rows, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const std::int64_t peak = peak_heap([&] {
        std::string out = records::new_reply_buffer();
        records::write_freq_bucket_list(rows, out);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_per_output"] = static_cast<double>(peak) / static_cast<double>(bytes);
}
BENCHMARK(BM_JsonWriteFreqBucketList)->Unit(benchmark::kMillisecond);

void BM_JsonReadFreqBucketList(benchmark::State& state) {
    const std::string text = freq_list_text(10'000);
    for (auto _ : state) {
        auto rows = records::read_document(text, records::read_freq_bucket_list);
        benchmark::DoNotOptimize(rows.data());
    }
    const std::int64_t peak = peak_heap([&] {
        benchmark::DoNotOptimize(records::read_document(text, records::read_freq_bucket_list));
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_per_text"] =
        static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_JsonReadFreqBucketList)->Unit(benchmark::kMillisecond);

// A drill_answer call: the chosen category and a 60-row bias, parsed and decoded.
void BM_JsonParseArgs(benchmark::State& state) {
    std::string payload = R"({"category":"raise","bias":)";
    records::write_freq_bucket_list(freq_rows(60), payload);
    payload += '}';
    for (auto _ : state) {
        const records::Value args = records::parse_value(payload);
        const records::ArgumentReader reader("drill_answer", args);
        auto category = reader.required("category", records::decode_text);
        auto bias = reader.optional("bias", records::decode_bias);
        benchmark::DoNotOptimize(category.data());
        benchmark::DoNotOptimize(bias->data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
}
BENCHMARK(BM_JsonParseArgs)->Unit(benchmark::kMicrosecond);

} // namespace
