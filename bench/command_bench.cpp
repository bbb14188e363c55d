// The commands as the page calls them: a real argument text through dispatch_command, the
// reply written. Each reports the reply's size.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/dispatch.hpp"
#include "records/json_value.hpp"

namespace {

class ReplySize final : public app::Responder {
  public:
    std::size_t bytes = 0;
    bool ok = false;

  private:
    void deliver_ok(std::string json) override {
        ok = true;
        bytes = json.size();
    }
    void deliver_err(std::string text) override { bytes = text.size(); }
};

// One command from its argument text to its answer; the reply's size.
std::size_t run(app::AppState& state, const app::AppHandle& handle, std::string_view name,
                std::string_view args) {
    auto reply = std::make_shared<ReplySize>();
    app::Request request{std::string(name), records::parse_value(args), reply, state, handle};
    app::dispatch_command(request);
    if (!reply->ok) throw std::runtime_error(std::string(name) + " failed");
    return reply->bytes;
}

void report(benchmark::State& state, std::size_t bytes) {
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// What the drill screen sends: a bias of two rows, the format and a six-seat table.
constexpr std::string_view kDrillNext =
    R"({"bias":[{"situation":"Unopened","category":"raise","n":40,"expected":12.0,)"
    R"("actual":18,"var":8.4},{"situation":"Facing a limp","category":"call","n":25,)"
    R"("expected":5.0,"actual":2,"var":4.0}],"format":"Cash","seats":6})";
constexpr std::string_view kDrillAnswer = R"({"category":"raise","bias":null})";

void BM_CommandDrillNext(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = run(app_state, handle, "drill_next", kDrillNext);
    report(state, bytes);
}
BENCHMARK(BM_CommandDrillNext)->Unit(benchmark::kMicrosecond);

void BM_CommandDrillAnswer(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run(app_state, handle, "drill_next", kDrillNext);
        state.ResumeTiming();
        bytes = run(app_state, handle, "drill_answer", kDrillAnswer);
    }
    report(state, bytes);
}
BENCHMARK(BM_CommandDrillAnswer)->Unit(benchmark::kMicrosecond);

} // namespace
