// The solve figures the README quotes: seeded cash sessions at the page's default table (nine
// seats, 1/2, 100 bb, Medium bots, the hero in seat 0 playing the coach's recommended action),
// played through the commands as the page plays them. Each heads-up spot the hero meets is
// requested as the page requests it: solve_postflop on every street, then solve_postflop_line on
// the turn and river. One row per request goes to stderr: its kind, pot, stack, the solver
// storage of its game (built but not allocated), whether a machine that can spare 1.5 GB refuses
// it, and, when solving, the time to the command's answer, the peak resident memory the solve
// adds, the exploitability reached, the answer's class (Solved, Close or Not solved in time) and
// what the estimate before the allocation said of it. The solves run with that estimate left
// out, so that each one shows whether the estimate would have been right: a spot it calls
// hopeless that answers Solved or Close is a wrong refusal, one it lets start that finishes no
// iteration a miss.
//
// Arguments: sessions (seeds 1, 2, …), hands per session, and solve (0: the storage and the
// refusal only, which allocates no storage; 1: every request solved through the command). The
// solver's budget is capped at 8 GiB so that a solve never takes more on a shared machine; a
// game above it is refused as on a machine that cannot spare more. Minutes per session when
// solving: runs only when the filter names it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/dispatch.hpp"
#include "app/solve_requests.hpp"
#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "gto/service.hpp"
#include "on_request.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"
#include "resident.hpp"
#include "testutil/sessions.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/memory.hpp"

namespace {

using Clock = app::WaitingResponder::Clock;

constexpr std::uint64_t kSolverCap = std::uint64_t{8} << 30;
constexpr std::uint64_t kSmallMachine = 1'500'000'000; // "1.50 GB" as the refusal writes it

// The page's default cash table: cash_start_args of the setup's default choices.
poker::TableConfig default_table() {
    return testutil::cash_table(9, 200, 1, 2);
}

app::WaitingResponder::Reply send(app::AppState& state, std::string name, std::string args) {
    auto answer = std::make_shared<app::WaitingResponder>();
    const app::AppHandle no_history;
    app::Request request{std::move(name), records::parse_value(args), answer, state, no_history};
    app::dispatch_command(request);
    return answer->wait();
}

std::string action_args(poker::Action a) {
    std::string json = R"({"action":)";
    records::write_action(json, a);
    return json + "}";
}

// The coach's recommendation; without one, a check where it is free, else a fold.
poker::Action hero_choice(const poker::GameView& view) {
    if (view.recommended_action) return *view.recommended_action;
    return view.legal && view.legal->can_check ? poker::Action::check() : poker::Action::fold();
}

// Budgets: the machine's own, held to at most `cap`; or exactly `spare`, as on a machine that
// can give that much now.
void cap_budget(std::uint64_t cap) {
    trelvane::set_memory_source([cap] {
        trelvane::MemoryFigures f = trelvane::machine_memory_figures();
        const std::uint64_t most = trelvane::memory_free_for_budget(cap, f.physical.value_or(cap));
        f.available = std::min(f.available.value_or(most), most);
        return f;
    });
}
void spare_exactly(std::uint64_t spare) {
    trelvane::set_memory_source([spare] {
        const std::uint64_t physical = trelvane::machine_memory_figures().physical.value_or(0);
        return trelvane::MemoryFigures{physical, trelvane::memory_free_for_budget(spare, physical),
                                       std::nullopt};
    });
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

double number(const records::Value* v) {
    if (v == nullptr) return 0.0;
    if (const auto* d = std::get_if<double>(&v->data)) return *d;
    if (const auto* u = std::get_if<std::uint64_t>(&v->data)) return double(*u);
    if (const auto* i = std::get_if<std::int64_t>(&v->data)) return double(*i);
    return 0.0;
}

struct Row {
    std::string kind; // "flop", "turn", "river", "turn line", "river line"
    std::int32_t pot = 0;
    std::int32_t stack = 0;
    std::optional<double> facing;
    std::uint64_t storage = 0; // 0 when the capped budget refused the game
    std::string over_cap;      // that refusal
    bool refused_small = false;
    std::string answer; // "solved", "null", the error text; empty when not solved
    double seconds = 0.0;
    std::uint64_t peak = 0;
    double expl_pct = 0.0;
    bool limited = false;
    std::string quality; // "solved", "close", "not solved": the reply's verdict
    std::string by_pot;  // the same by the exploitability alone, as before the decision's test
    bool off_path = false;
    double reach = 1.0;     // the opponent's reach at the decision
    double shortfall = 0.0; // gto::row_gap as a percentage of the decision's pot
    // The answer shows every EV 0 beside a row other than Fold, or plays a row at 10 % or more
    // below its best by more than the larger of 1 bb and 5 % of the decision's pot.
    bool dubious = false;
    std::string estimate; // "hopeless", "go", or empty before any speed is known
    std::string load;
};

Row request_row(std::string kind, std::int32_t pot, std::int32_t stack,
                std::optional<double> facing) {
    Row r;
    r.kind = std::move(kind);
    r.pot = pot;
    r.stack = stack;
    r.facing = facing;
    return r;
}

// What the live solve's estimate before the allocation says of the game, at the whole limit.
std::string estimate_of(const trelvane::SolverGame& game) {
    const auto e = gto::estimate_live_solve(game);
    if (!e) return "";
    const double limit = std::chrono::duration<double>(app::kLiveSolveTimeLimit).count();
    return e->hopeless(limit) ? "hopeless" : "go";
}

template <class Request, class Build>
void size_up(Row& row, const Request& request, Build build) {
    cap_budget(kSolverCap);
    if (auto game = build(request)) {
        row.estimate = estimate_of(*game);
        const trelvane::BettingTree tree{game->tree_config, game->action_root};
        const trelvane::RunoutCounts runouts =
            trelvane::count_runouts(game->card_config, game->isomorphism);
        row.storage = trelvane::estimate_game_memory(tree, {game->num_hands(0), game->num_hands(1)},
                                                     runouts.turn_copies, runouts.river_runouts,
                                                     game->storage_format)
                          .total_bytes();
    } else {
        row.over_cap = game.error();
    }
    spare_exactly(kSmallMachine);
    row.refused_small = !build(request);
    cap_budget(kSolverCap);
}

void solve(Row& row, app::AppState& state, const char* command) {
    bench::reset_resident_peak();
    const std::uint64_t before = bench::resident().now;
    row.load = load_average();
    const Clock::time_point start = Clock::now();
    const app::WaitingResponder::Reply reply = send(state, command, "{}");
    row.seconds = std::chrono::duration<double>(reply.at - start).count();
    const std::uint64_t peak = bench::resident().peak;
    row.peak = peak - std::min(before, peak);
    if (!reply.ok) {
        row.answer = reply.text.substr(0, 120);
        return;
    }
    if (reply.text == "null") {
        row.answer = "null";
        return;
    }
    row.answer = "solved";
    const records::Value out = records::parse_value(reply.text);
    const records::Value* expl = out.find("exploitability");
    gto::SolveOutput classed;
    classed.exploitability = expl == nullptr || expl->is_null() ? std::nan("") : number(expl);
    classed.starting_pot = std::int32_t(number(out.find("starting_pot")));
    row.expl_pct = gto::solve_quality_pct(classed);
    const gto::SolveQualityLimits limits = gto::solve_quality_limits();
    row.by_pot = row.expl_pct <= limits.solved_pct  ? "solved"
                 : row.expl_pct <= limits.close_pct ? "close"
                                                    : "not solved";
    const records::Value* quality = out.find("quality");
    const std::string* name = quality ? std::get_if<std::string>(&quality->data) : nullptr;
    row.quality = !name               ? "?"
                  : *name == "Solved" ? "solved"
                  : *name == "Close"  ? "close"
                                      : "not solved";
    const records::Value* reason = out.find("quality_reason");
    row.off_path = reason && !reason->is_null();
    row.reach = number(out.find("opponent_reach"));
    classed.decision_pot = std::int32_t(number(out.find("decision_pot")));
    if (const auto* rows = out.find("actions") ? out.find("actions")->array() : nullptr) {
        bool all_zero = !rows->empty(), non_fold = false;
        double best = -1e300;
        for (const records::Value& r : *rows) {
            const std::string* label = std::get_if<std::string>(&r.find("label")->data);
            classed.actions.push_back(
                {label ? *label : "", number(r.find("freq")), number(r.find("ev"))});
            best = std::max(best, classed.actions.back().ev);
            all_zero = all_zero && classed.actions.back().ev == 0.0;
            non_fold = non_fold || (label && *label != "Fold");
        }
        const double bb = double(default_table().big_blind);
        const double gap = std::max(bb, 0.05 * classed.decision_pot);
        row.dubious = all_zero && non_fold;
        for (const gto::ActionRow& r : classed.actions)
            row.dubious = row.dubious || (r.freq >= 0.1 && best - r.ev > gap);
        row.shortfall = 100.0 * gto::row_gap(classed) / std::max(classed.decision_pot, 1);
    }
    // The limit counts from the job taking the solve lock: an answer this late came at it.
    row.limited =
        row.seconds >= 0.9 * std::chrono::duration<double>(app::kLiveSolveTimeLimit).count();
}

const char* street_kind(poker::Street s, bool line) {
    switch (s) {
    case poker::Street::Flop: return "flop";
    case poker::Street::Turn: return line ? "turn line" : "turn";
    default: return line ? "river line" : "river";
    }
}

void print(const Row& r, std::uint64_t seed, std::uint64_t hand) {
    std::fprintf(stderr, "solve-figures seed %2llu hand %3llu %-10s pot %4d stack %4d facing %5s",
                 (unsigned long long)seed, (unsigned long long)hand, r.kind.c_str(), r.pot, r.stack,
                 r.facing ? std::to_string(*r.facing).substr(0, 5).c_str() : "-");
    std::fprintf(stderr, " storage %s refused@1.5GB %s",
                 r.storage ? trelvane::format_gigabytes(r.storage).c_str()
                           : ("over cap: " + r.over_cap).c_str(),
                 r.refused_small ? "yes" : "no");
    if (!r.answer.empty())
        std::fprintf(stderr, " | %s %.1f s peak %.2f GB expl %.2f%% pot%s %s estimate %s load %s",
                     r.answer.c_str(), r.seconds, double(r.peak) / 1e9, r.expl_pct,
                     r.limited ? " at-limit" : "", r.quality.c_str(),
                     r.estimate.empty() ? "-" : r.estimate.c_str(), r.load.c_str());
    if (r.answer == "solved")
        std::fprintf(stderr, " | by pot %s%s reach %.4f%% row gap %.3f%%%s", r.by_pot.c_str(),
                     r.off_path ? " off-path" : "", 100.0 * r.reach, r.shortfall,
                     r.dubious ? " dubious" : "");
    std::fprintf(stderr, "\n");
}

// Every request of the hero's turn, sized up and (when `solving`) solved, in the page's order.
void hero_requests(app::AppState& state, bool solving, std::uint64_t seed, std::vector<Row>& rows) {
    std::optional<gto::SpotRequest> spot;
    std::optional<gto::LineRequest> line;
    poker::Street street;
    std::uint64_t hand = 0;
    {
        auto slot = state.session_slot.lock();
        spot = app::build_spot_request(**slot);
        line = app::build_line_request(**slot);
        street = (*slot)->game.street;
        hand = (*slot)->hand_number;
    }
    const auto ask = [&](Row r, const auto& request, auto build, const char* command) {
        size_up(r, request, build);
        if (solving) solve(r, state, command);
        print(r, seed, hand);
        rows.push_back(std::move(r));
    };
    if (spot)
        ask(request_row(street_kind(street, false), spot->starting_pot, spot->effective_stack,
                        spot->facing_bet),
            *spot, gto::build_spot_game, "solve_postflop");
    if (line)
        ask(request_row(street_kind(street, true), line->flop_pot, line->effective_stack,
                        std::nullopt),
            *line, gto::build_line_game, "solve_postflop_line");
}

void play_session(app::AppState& state, std::uint64_t seed, std::int64_t hands, bool solving,
                  std::vector<Row>& rows) {
    constexpr std::size_t kHero = 0;
    *state.session_slot.lock() = poker::new_session(
        default_table(), kHero, poker::Difficulty::Medium, poker::Rng::from_u64(seed));
    for (std::int64_t played = 0; played < hands; ++played) {
        for (int step = 0; step < 500; ++step) {
            poker::GameView view;
            {
                auto slot = state.session_slot.lock();
                view = poker::build_game_view(**slot);
            }
            if (view.hand_complete) break;
            if (!view.hero_to_act) {
                const auto stepped = send(state, "step_bot", "{}");
                if (!stepped.ok) throw std::runtime_error("step_bot: " + stepped.text);
                continue;
            }
            if (view.stage != poker::Street::Preflop) hero_requests(state, solving, seed, rows);
            const auto acted = send(state, "hero_action", action_args(hero_choice(view)));
            if (!acted.ok) throw std::runtime_error("hero_action: " + acted.text);
        }
        const auto next = send(state, "next_hand", "{}");
        if (!next.ok) throw std::runtime_error("next_hand: " + next.text);
    }
}

void BM_DefaultTableSolves(benchmark::State& state) {
    const std::int64_t sessions = state.range(0);
    const std::int64_t hands = state.range(1);
    const bool solving = state.range(2) != 0;
    app::SolveService judged_after;
    judged_after.estimate_first = false;
    app::set_solve_service(judged_after);
    std::vector<Row> rows;
    const std::string load_before = load_average();
    for (auto _ : state) {
        rows.clear();
        app::AppState app_state;
        for (std::int64_t seed = 1; seed <= sessions; ++seed)
            play_session(app_state, std::uint64_t(seed), hands, solving, rows);
    }
    trelvane::set_memory_source({});
    app::set_solve_service({});
    std::fprintf(stderr, "solve-figures load before %s, after %s\n", load_before.c_str(),
                 load_average().c_str());

    double flops = 0, refused = 0, limited = 0, over_cap = 0;
    double flop_gb_min = 1e9, flop_gb_max = 0, flop_s_min = 1e9, flop_s_max = 0;
    double later_s_max = 0, line_s_max = 0, peak_gb_max = 0, answer_s_max = 0;
    double flop_solved = 0, flop_close = 0, flop_not_solved = 0;
    double judged = 0, wrong_refusals = 0, misses = 0;
    // Every answer, the reply's verdict against the exploitability's alone.
    double solved_n = 0, close_n = 0, not_solved_n = 0, off_path_n = 0, dubious_usable = 0;
    double by_pot_solved = 0, by_pot_close = 0, by_pot_not_solved = 0, by_pot_dubious = 0;
    for (const Row& r : rows) {
        const bool solved = r.answer == "solved";
        if (solved) {
            solved_n += r.quality == "solved";
            close_n += r.quality == "close";
            not_solved_n += r.quality == "not solved";
            off_path_n += r.off_path;
            dubious_usable += r.dubious && r.quality != "not solved";
            by_pot_solved += r.by_pot == "solved";
            by_pot_close += r.by_pot == "close";
            by_pot_not_solved += r.by_pot == "not solved";
            by_pot_dubious += r.dubious && r.by_pot != "not solved";
        }
        if (!r.answer.empty()) answer_s_max = std::max(answer_s_max, r.seconds);
        if (solved && !r.estimate.empty()) {
            ++judged;
            const bool usable = r.quality != "not solved";
            wrong_refusals += r.estimate == "hopeless" && usable;
            misses += r.estimate == "go" && std::isnan(r.expl_pct);
        }
        if (solved) peak_gb_max = std::max(peak_gb_max, double(r.peak) / 1e9);
        if (r.kind == "flop") {
            ++flops;
            refused += r.refused_small;
            limited += r.limited;
            over_cap += r.storage == 0;
            if (r.storage) {
                flop_gb_min = std::min(flop_gb_min, double(r.storage) / 1e9);
                flop_gb_max = std::max(flop_gb_max, double(r.storage) / 1e9);
            }
            if (solved) {
                flop_s_min = std::min(flop_s_min, r.seconds);
                flop_s_max = std::max(flop_s_max, r.seconds);
                flop_solved += r.quality == "solved";
                flop_close += r.quality == "close";
                flop_not_solved += r.quality == "not solved";
            }
        } else if (solved) {
            double& most = r.kind.ends_with("line") ? line_s_max : later_s_max;
            most = std::max(most, r.seconds);
        }
    }
    state.counters["flop_spots"] = flops;
    state.counters["flop_refused_at_1_5GB"] = refused;
    state.counters["flop_over_8GiB"] = over_cap;
    state.counters["flop_storage_GB_min"] = flops > over_cap ? flop_gb_min : 0;
    state.counters["flop_storage_GB_max"] = flop_gb_max;
    if (solving) {
        state.counters["flop_s_min"] = flop_s_min < 1e9 ? flop_s_min : 0;
        state.counters["flop_s_max"] = flop_s_max;
        state.counters["flop_time_limited"] = limited;
        state.counters["turn_river_spot_s_max"] = later_s_max;
        state.counters["line_s_max"] = line_s_max;
        state.counters["peak_resident_GB_max"] = peak_gb_max;
        state.counters["flop_solved"] = flop_solved;
        state.counters["flop_close"] = flop_close;
        state.counters["flop_not_solved"] = flop_not_solved;
        state.counters["request_to_answer_s_max"] = answer_s_max;
        state.counters["answers_solved"] = solved_n;
        state.counters["answers_close"] = close_n;
        state.counters["answers_not_solved"] = not_solved_n;
        state.counters["answers_off_path"] = off_path_n;
        state.counters["answers_usable_dubious"] = dubious_usable;
        state.counters["by_pot_solved"] = by_pot_solved;
        state.counters["by_pot_close"] = by_pot_close;
        state.counters["by_pot_not_solved"] = by_pot_not_solved;
        state.counters["by_pot_usable_dubious"] = by_pot_dubious;
        state.counters["estimate_judged"] = judged;
        state.counters["estimate_wrong_refusals"] = wrong_refusals;
        state.counters["estimate_misses"] = misses;
    }
}
const bool kDefaultTableSolves = bench::add_on_request(
    "BM_DefaultTableSolves", BM_DefaultTableSolves, [](benchmark::internal::Benchmark* b) {
        b->ArgNames({"sessions", "hands", "solve"});
        b->Args({1, 20, 1})->Args({12, 100, 0})->Args({2, 100, 1})->Args({1, 100, 1});
        b->Unit(benchmark::kSecond)->Iterations(1);
    });

} // namespace
