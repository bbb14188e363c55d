// The command boundary: one start_lab request from its text to its answer (parse, table lookup,
// the five arguments decoded in order, the body's answer).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/dispatch.hpp"
#include "records/json_value.hpp"

namespace {

class CountingResponder final : public app::Responder {
  public:
    std::size_t bytes = 0;

  private:
    void deliver_ok(std::string json) override { bytes += json.size(); }
    void deliver_err(std::string text) override { bytes += text.size(); }
};

// What the page's lab builder sends for a six-seat spot: two fixed holes and a flop.
constexpr std::string_view kStartLab =
    R"({"config":{"num_seats":6,"small_blind":50,"big_blind":100,"ante":0,)"
    R"("starting_stack":10000,"rake_bps":500,"rake_cap":300,"straddle":false},)"
    R"("heroSeat":0,"button":5,"stacks":[10000,8500,12000,10000,6400,20000],)"
    R"("deal":{"holes":[[{"rank":"Ace","suit":"Spades"},{"rank":"King","suit":"Spades"}],)"
    R"(null,[{"rank":"Queen","suit":"Hearts"},{"rank":"Queen","suit":"Diamonds"}],null,null,)"
    R"(null],"board":[{"rank":"Ten","suit":"Spades"},{"rank":"Seven","suit":"Clubs"},)"
    R"({"rank":"Two","suit":"Spades"}]}})";

void BM_DispatchDecodeStartLab(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    for (auto _ : state) {
        auto responder = std::make_shared<CountingResponder>();
        app::Request request{"start_lab", records::parse_value(kStartLab), responder, app_state,
                             handle};
        benchmark::DoNotOptimize(app::dispatch_command(request));
        benchmark::DoNotOptimize(responder->bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStartLab.size()));
}
BENCHMARK(BM_DispatchDecodeStartLab)->Unit(benchmark::kMicrosecond);

} // namespace
