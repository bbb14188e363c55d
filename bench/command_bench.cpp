// The commands as the page calls them: a real argument text through dispatch_command, the
// reply written. Each reports the reply's size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/dispatch.hpp"
#include "poker/cash/session.hpp"
#include "poker/tournament/tourney.hpp"
#include "records/json_value.hpp"
#include "records/session_history.hpp"
#include "testutil/summaries.hpp"

namespace {

namespace fs = std::filesystem;

// Keeps only the size of the answer and whether it was a success. An error leaves `ok` false,
// which `run` turns into an exception.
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
    // Held here as well as in the request, so the result can still be read after the dispatch. The
    // answer must have been delivered by the time dispatch_command returns, because `ok` is read
    // straight away.
    auto reply = std::make_shared<ReplySize>();
    // The argument text is parsed anew for each call, so parsing is part of every timed figure.
    app::Request request{std::string(name), records::parse_value(args), reply, state, handle};
    app::dispatch_command(request);
    // A refused command stops the run; otherwise a quick error answer would pass for a fast
    // command.
    if (!reply->ok) throw std::runtime_error(std::string(name) + " failed");
    return reply->bytes;
}

// Called after the timed loop with the size from its last iteration, so the counter is a plain
// size, neither a sum nor a rate.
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
    // The state outlives the loop, so each request after the first finds what the one before it
    // left behind.
    for (auto _ : state) bytes = run(app_state, handle, "drill_next", kDrillNext);
    report(state, bytes);
}
BENCHMARK(BM_CommandDrillNext)->Unit(benchmark::kMicrosecond);

void BM_CommandDrillAnswer(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Every answer gets a newly asked drill, dealt outside the timed region, so no iteration
        // answers the same one twice.
        state.PauseTiming();
        run(app_state, handle, "drill_next", kDrillNext);
        state.ResumeTiming();
        bytes = run(app_state, handle, "drill_answer", kDrillAnswer);
    }
    report(state, bytes);
}
BENCHMARK(BM_CommandDrillAnswer)->Unit(benchmark::kMicrosecond);

// ---- Cash and lab tables ---------------------------------------------------------------------

constexpr std::string_view kStartSession =
    R"({"config":{"num_seats":9,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200,)"
    R"("rake_bps":500,"rake_cap":6,"straddle":false},"heroSeat":0,"difficulty":"Medium"})";

// Plays a fresh 9-seat session with the services until `stop` holds (the hero calls or checks
// preflop, bots act); a new session when the hand ends first.
template <class Stop>
poker::Session nine_seat_spot(Stop stop) {
    // Each attempt starts over with its own state and session, because a hand may end, or reach
    // the hero after the flop, without meeting `stop`.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        app::AppState state;
        run(state, app::AppHandle{}, "start_session", kStartSession);
        // Moves the session out of the slot of a state that is about to be discarded; the lock is
        // held only for this statement.
        poker::Session s = std::move(**state.session_slot.lock());
        for (int step = 0; step < 200 && s.game.to_act && !stop(s); ++step) {
            if (*s.game.to_act != s.hero_seat) {
                poker::bot_step(s);
            } else if (s.game.street == poker::Street::Preflop) {
                // A result that tests true means the action was refused. The call is refused when
                // there is nothing to call, as in an unraised big blind, and the check then takes
                // its place.
                if (poker::coach_hero_action(s, poker::Action::call()))
                    (void)poker::coach_hero_action(s, poker::Action::check());
            } else {
                // After preflop the hero is never played on. With `bot_on_flop`, for instance, a
                // flop on which the hero is first to act ends the attempt here.
                break;
            }
        }
        // Tested again because the loop also ends when the hand is over, when the steps run out or
        // at the break above.
        if (s.game.to_act && stop(s)) return s;
    }
    throw std::runtime_error("no such spot");
}

bool hero_on_flop(const poker::Session& s) {
    return s.game.street == poker::Street::Flop && s.game.to_act == s.hero_seat;
}
// An empty `to_act` also compares unequal to the hero's seat, so this holds on a flop where nobody
// is to act. nine_seat_spot therefore checks `to_act` before it calls `stop`.
bool bot_on_flop(const poker::Session& s) {
    return s.game.street == poker::Street::Flop && s.game.to_act != s.hero_seat;
}

// The command over a copy of `spot` put back before every iteration (untimed).
void bench_on_spot(benchmark::State& state, const poker::Session& spot, std::string_view name,
                   std::string_view args) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Replaces whatever the previous iteration made of the session, so each command meets the
        // same position. Both the copy and the destruction of the old session stay out of the
        // timing.
        app_state.session_slot.lock()->emplace(spot);
        state.ResumeTiming();
        bytes = run(app_state, handle, name, args);
    }
    report(state, bytes);
}

void BM_CommandGetView(benchmark::State& state) {
    // The spot is built while the arguments are evaluated, before the timed loop begins.
    bench_on_spot(state, nine_seat_spot(hero_on_flop), "get_view", "{}");
}
BENCHMARK(BM_CommandGetView)->Unit(benchmark::kMicrosecond);

void BM_CommandHeroAction(benchmark::State& state) {
    const poker::Session spot = nine_seat_spot(hero_on_flop);
    // Picks an action that will be accepted, since a refusal would throw in `run`. With a current
    // bet of 4 and nothing committed by the hero this is a call; with both at 0 it is a check.
    const bool facing = spot.game.current_bet > spot.game.seats[spot.hero_seat].committed_street;
    bench_on_spot(state, spot, "hero_action",
                  facing ? R"({"action":{"kind":"Call"}})" : R"({"action":{"kind":"Check"}})");
}
BENCHMARK(BM_CommandHeroAction)->Unit(benchmark::kMicrosecond);

void BM_CommandStepBot(benchmark::State& state) {
    bench_on_spot(state, nine_seat_spot(bot_on_flop), "step_bot", "{}");
}
BENCHMARK(BM_CommandStepBot)->Unit(benchmark::kMicrosecond);

void BM_CommandNextHand(benchmark::State& state) {
    // The spot still has the hero to act, so this measures the command in mid-hand, not the
    // booking of a finished one.
    bench_on_spot(state, nine_seat_spot(hero_on_flop), "next_hand", "{}");
}
BENCHMARK(BM_CommandNextHand)->Unit(benchmark::kMicrosecond);

void BM_CommandRangeSnapshot(benchmark::State& state) {
    bench_on_spot(state, nine_seat_spot(hero_on_flop), "range_snapshot", "{}");
}
BENCHMARK(BM_CommandRangeSnapshot)->Unit(benchmark::kMicrosecond);

void BM_CommandStartSession(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle; // no folder: the archive of the unplayed session stores nothing
    std::size_t bytes = 0;
    // Only the first iteration finds the slot empty; the later ones replace the session that the
    // one before started.
    for (auto _ : state) bytes = run(app_state, handle, "start_session", kStartSession);
    report(state, bytes);
}
BENCHMARK(BM_CommandStartSession)->Unit(benchmark::kMicrosecond);

// 500 finished hands: real records of played hands, repeated up to the session's cap.
void BM_CommandHandHistory(benchmark::State& state) {
    poker::Session spot = nine_seat_spot(hero_on_flop);
    // Plays until 20 records are held, or for 60 hands at most. The hero calls, or checks where a
    // call is refused, so he never folds and hands run on to their end.
    for (int hand = 0; hand < 60 && spot.hand_records.size() < 20; ++hand) {
        for (int step = 0; step < 400 && spot.game.to_act; ++step) {
            if (*spot.game.to_act != spot.hero_seat) {
                poker::bot_step(spot);
            } else if (poker::coach_hero_action(spot, poker::Action::call())) {
                (void)poker::coach_hero_action(spot, poker::Action::check());
            }
        }
        poker::next_session_hand(spot);
    }
    if (spot.hand_records.empty()) throw std::runtime_error("no hand recorded");
    // A separate copy keeps the divisor below fixed while the list grows; taken from the growing
    // list itself, size % size would be 0 each time. With 20 records played, entry 20 repeats
    // record 0 and entry 499 repeats record 19.
    const auto played = spot.hand_records;
    while (spot.hand_records.size() < 500)
        spot.hand_records.push_back(played[spot.hand_records.size() % played.size()]);
    app::AppState app_state;
    app_state.session_slot.lock()->emplace(spot);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = run(app_state, app::AppHandle{}, "hand_history", "{}");
    report(state, bytes);
}
BENCHMARK(BM_CommandHandHistory)->Unit(benchmark::kMicrosecond);

// What the lab builder sends for a nine-seat spot: the hero's hole fixed in the big blind.
constexpr std::string_view kLabSpot =
    R"({"config":{"num_seats":9,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":2,"button":0,"stacks":[200,200,200,150,200,320,200,90,200],)"
    R"("deal":{"holes":[null,null,[{"rank":"Jack","suit":"Hearts"},)"
    R"({"rank":"Ten","suit":"Hearts"}],null,null,null,null,null,null],"board":[]}})";

void BM_CommandStartLab(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = run(app_state, handle, "start_lab", kLabSpot);
    report(state, bytes);
}
BENCHMARK(BM_CommandStartLab)->Unit(benchmark::kMicrosecond);

// The lab spot before its first action; the seat to act calls.
void BM_CommandLabAction(benchmark::State& state) {
    app::AppState app_state;
    const app::AppHandle handle;
    run(app_state, handle, "start_lab", kLabSpot);
    // Copied out of the slot so that it can be put back before each iteration.
    const poker::Session spot = **app_state.lab_slot.lock();
    // The seat is read from the dealt hand because it must be the one to act. With the big blind
    // in seat 2, that is seat 3 before the flop.
    const std::string args =
        "{\"seat\":" + std::to_string(*spot.game.to_act) + ",\"action\":{\"kind\":\"Call\"}}";
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find the hand moved on and the seat no longer to
        // act.
        app_state.lab_slot.lock()->emplace(spot);
        state.ResumeTiming();
        bytes = run(app_state, handle, "lab_action", args);
    }
    report(state, bytes);
}
BENCHMARK(BM_CommandLabAction)->Unit(benchmark::kMicrosecond);

// ---- Tournament ------------------------------------------------------------------------------

constexpr std::string_view kStartTournament =
    R"({"config":{"field_size":90,"starting_stack":15000,"seats_per_table":9,)"
    R"("minutes_per_level":8},"difficulty":"Medium"})";

// A 90-player tournament moved on to 12 players left: the hero's full table of nine and three
// elsewhere holding the rest of the chips, blinds at level 9; the bots play until the hero is
// to act.
poker::Tourney twelve_left() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        app::AppState state;
        run(state, app::AppHandle{}, "start_tournament", kStartTournament);
        poker::Tourney t = std::move(**state.tournament_slot.lock());
        // The chips must still add up to the whole field. With nine stacks of 15000 the table
        // holds 135000 of the 1350000, which leaves 1215000 for the three players elsewhere.
        poker::Chips at_table = 0;
        for (const poker::Chips c : t.field.table_stacks) at_table += c;
        t.field.players_remaining = 12;
        t.field.players_elsewhere = 12 - t.field.table_stacks.size();
        t.field.chips_elsewhere = 90 * 15000 - at_table;
        // The index counts from zero, so 8 is level 9.
        t.field.level_index = 8;
        for (int step = 0; step < 50 && t.game.to_act && *t.game.to_act != 0; ++step)
            poker::tourney_step_bot(t);
        // The bots may finish the hand before the hero's turn comes; an empty `to_act` compares
        // unequal to 0, and a new tournament is tried.
        if (t.game.to_act == std::size_t{0}) return t;
    }
    throw std::runtime_error("the hero was never to act");
}

void bench_on_tourney(benchmark::State& state, const poker::Tourney& spot, std::string_view name,
                      std::string_view args) {
    app::AppState app_state;
    const app::AppHandle handle;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The tournament counterpart of bench_on_spot: the position is restored untimed, so that
        // no iteration builds on the last.
        app_state.tournament_slot.lock()->emplace(spot);
        state.ResumeTiming();
        bytes = run(app_state, handle, name, args);
    }
    report(state, bytes);
}

// Built on first use and then shared, so the tournament benchmarks all measure the same position,
// and the library's repeated calls of a benchmark function don't build it again.
const poker::Tourney& twelve_left_spot() {
    static const poker::Tourney spot = twelve_left();
    return spot;
}

void BM_CommandTournamentView(benchmark::State& state) {
    bench_on_tourney(state, twelve_left_spot(), "tournament_view", "{}");
}
BENCHMARK(BM_CommandTournamentView)->Unit(benchmark::kMicrosecond);

void BM_CommandTournamentAction(benchmark::State& state) {
    bench_on_tourney(state, twelve_left_spot(), "tournament_action",
                     R"({"action":{"kind":"Fold"}})");
}
BENCHMARK(BM_CommandTournamentAction)->Unit(benchmark::kMicrosecond);

// The hand in play is finished first (the hero folds, the bots play it out), so the command
// settles it and deals the next.
void BM_CommandTournamentNextHand(benchmark::State& state) {
    // A copy, because the shared spot must stay as it is for the other benchmarks.
    poker::Tourney spot = twelve_left_spot();
    (void)poker::tourney_hero_action(spot, poker::Action::fold());
    // Once the hero is out of the hand only bots can be to act; the bound keeps a stuck hand from
    // looping for ever.
    for (int i = 0; i < 400 && spot.game.to_act; ++i) poker::tourney_step_bot(spot);
    bench_on_tourney(state, spot, "tournament_next_hand", "{}");
}
BENCHMARK(BM_CommandTournamentNextHand)->Unit(benchmark::kMicrosecond);

// ---- History ---------------------------------------------------------------------------------

// A data folder on a memory file system holding 100 realistic cash records.
class MemoryHistory {
  public:
    MemoryHistory() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps concurrent runs apart. Two objects within one process would share
        // the folder, and the first to be destroyed would remove it for both, so each benchmark
        // holds just one.
        dir_ = base / ("veldrin-bench-history-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~MemoryHistory() { fs::remove_all(dir_); }

    void write_sessions(std::size_t count) const {
        std::vector<records::SessionRecord> list;
        for (std::size_t i = 0; i < count; ++i) {
            records::SessionRecord r;
            // Newest first, one minute apart, with the time doubling as the id: record 50 gets
            // 1699997000000.
            r.id = r.ts_ms = 1'700'000'000'000 - i * 60'000;
            r.summary = testutil::realistic_session_summary(i);
            list.push_back(std::move(r));
        }
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        // An existing list is overwritten whole.
        std::ofstream(dir_ / "session_history.json") << records::session_history_to_json(list);
    }
    app::AppHandle handle() const { return app::AppHandle(dir_); }

  private:
    fs::path dir_;
};

void BM_CommandSessionHistory(benchmark::State& state) {
    const MemoryHistory history;
    history.write_sessions(100);
    app::AppState app_state;
    const app::AppHandle handle = history.handle();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = run(app_state, handle, "session_history", "{}");
    report(state, bytes);
}
BENCHMARK(BM_CommandSessionHistory)->Unit(benchmark::kMicrosecond);

// Load, change, save (fsync included) and the reply.
void BM_CommandRenameSession(benchmark::State& state) {
    const MemoryHistory history;
    history.write_sessions(100);
    app::AppState app_state;
    const app::AppHandle handle = history.handle();
    // Repeats the id formula of write_sessions for record 50, so the renamed record sits in the
    // middle of the list; the two must change together.
    const std::string args = "{\"id\":" + std::to_string(1'700'000'000'000 - 50 * 60'000) +
                             ",\"name\":\"  Friday night \"}";
    std::size_t bytes = 0;
    for (auto _ : state) bytes = run(app_state, handle, "rename_session", args);
    report(state, bytes);
}
BENCHMARK(BM_CommandRenameSession)->Unit(benchmark::kMicrosecond);

// A played session stored into a list at the cap: the fold, both saves and the reply.
void BM_CommandEndSession(benchmark::State& state) {
    const MemoryHistory history;
    app::AppState app_state;
    const app::AppHandle handle = history.handle();
    poker::Session played = nine_seat_spot(hero_on_flop);
    // Plays on until three hands count as played, within 40 deals, since a session without play
    // would leave nothing to store.
    for (int hand = 0; hand < 40 && played.stats.hands_played < 3; ++hand) {
        for (int step = 0; step < 400 && played.game.to_act; ++step) {
            if (*played.game.to_act != played.hero_seat) {
                poker::bot_step(played);
            } else if (poker::coach_hero_action(played, poker::Action::call())) {
                (void)poker::coach_hero_action(played, poker::Action::check());
            }
        }
        poker::next_session_hand(played);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the list back to 100 records, as the previous iteration changed it. Only this file
        // is rewritten; anything else the command saved in the folder stays from one iteration to
        // the next.
        history.write_sessions(100);
        app_state.session_slot.lock()->emplace(played);
        state.ResumeTiming();
        bytes = run(app_state, handle, "end_session", "{}");
    }
    report(state, bytes);
}
BENCHMARK(BM_CommandEndSession)->Unit(benchmark::kMicrosecond);

} // namespace
