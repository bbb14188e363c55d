// What keeping the live game costs a hand: the command that finishes a hand at hand 5,000 of a
// cash session (the bot's last action, then next_hand) and tournament_next_hand late in a
// tournament, through the dispatcher. Arg 0: no data folder, so nothing is kept (the work of a
// build without keeping); Arg 1: a data folder on disk, so the record is handed to the keeper.
// The previous hand's write is waited for untimed, as play leaves seconds between hands.
// BM_KeptWrite is the keeper's own write of that record (off the command's thread). The file
// also builds in a tree without the keeper (the two benchmarks of the commands only), for an
// A/B of the same calls against such a build.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/dispatch.hpp"
#if __has_include("app/kept_games.hpp")
#include "app/history_files.hpp"
#include "app/kept_games.hpp"
#define VELDRIN_KEPT 1
#endif
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/tournament/tourney.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;

class Answer final : public app::Responder {
  public:
    bool ok = false;

  private:
    void deliver_ok(std::string) override { ok = true; }
    void deliver_err(std::string) override {}
};

void run(app::AppState& state, const app::AppHandle& handle, std::string_view name) {
    auto answer = std::make_shared<Answer>();
    app::Request request{std::string(name), records::parse_value("{}"), answer, state, handle};
    app::dispatch_command(request);
    if (!answer->ok) throw std::runtime_error(std::string(name) + " failed");
}

// The previous hand's write done, as the seconds between two hands leave it.
void settle([[maybe_unused]] app::AppState& state) {
#ifdef VELDRIN_KEPT
    state.kept->wait_idle();
#endif
}

// A data folder on the temporary directory's disk (not memory): the keeper's syncs are real.
class DiskFolder {
  public:
    DiskFolder()
        : dir_(fs::temp_directory_path() / ("veldrin-bench-kept-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~DiskFolder() { fs::remove_all(dir_); }
    app::AppHandle handle() const { return app::AppHandle(dir_); }

  private:
    fs::path dir_;
};

// A 9-seat session after 4,999 hands (the hero calls or checks, folds to a raise now and then),
// in hand 5,000 with one bot action left to finish it.
const poker::Session& hand_5000_spot() {
    static const poker::Session spot = [] {
        const poker::TableConfig config{9, 1, 2, 0, 200, 500, 6, false};
        poker::Session s =
            poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(5000));
        auto bots_to_hero = [](poker::Session& x) {
            for (int i = 0; i < 400 && x.game.to_act && *x.game.to_act != x.hero_seat; ++i)
                poker::bot_step(x);
        };
        while (s.hand_number < 5000) {
            for (int i = 0; i < 400 && s.game.to_act; ++i) {
                bots_to_hero(s);
                if (!s.game.to_act) break;
                const bool facing = s.game.current_bet > s.game.seats[s.hero_seat].committed_street;
                if (facing && s.hand_number % 3 == 0) {
                    (void)poker::coach_hero_action(s, poker::Action::fold());
                } else if (poker::coach_hero_action(s, poker::Action::call())) {
                    (void)poker::coach_hero_action(s, poker::Action::check());
                }
            }
            poker::next_session_hand(s);
        }
        // From hand 5,000 on the hero folds at once; the first hand the bots then finish is
        // replayed up to its last action.
        for (; s.hand_number < 6000; poker::next_session_hand(s)) {
            bots_to_hero(s);
            if (!s.game.to_act) continue;
            (void)poker::coach_hero_action(s, poker::Action::fold());
            poker::Session probe = s;
            int steps = 0;
            for (; steps < 400 && probe.game.to_act; ++steps) poker::bot_step(probe);
            if (steps == 0 || probe.game.street != poker::Street::Complete) continue;
            for (int i = 1; i < steps; ++i) poker::bot_step(s);
            return s;
        }
        throw std::runtime_error("no hand ending on a bot's action");
    }();
    return spot;
}

// A 180-player tournament as far as the hero lasts (at most 400 hands), its last hand played out:
// tournament_next_hand settles it, keeps the record and deals the next.
const poker::Tourney& late_tournament_spot() {
    static const poker::Tourney spot = [] {
        const poker::TournamentConfig config{180, 15000, 9, 8};
        poker::Tourney t =
            poker::tourney_new(config, poker::Difficulty::Medium, poker::Rng::from_u64(7));
        for (int hand = 0; hand < 400 && !t.over; ++hand) {
            for (int i = 0; i < 400 && t.game.to_act; ++i) {
                if (poker::tourney_step_bot(t)) continue;
                if (poker::tourney_hero_action(t, poker::Action::check()))
                    (void)poker::tourney_hero_action(t, poker::Action::fold());
            }
            poker::Tourney settled = t;
            poker::tourney_next_hand(settled);
            if (settled.over || settled.field.players_remaining < 2)
                return t; // its next hand ends it
            t = std::move(settled);
        }
        return t;
    }();
    return spot;
}

void BM_KeptHand5000(benchmark::State& state) {
    const DiskFolder folder;
    const app::AppHandle handle = state.range(0) ? folder.handle() : app::AppHandle{};
    app::AppState app_state;
    const poker::Session& spot = hand_5000_spot();
    for (auto _ : state) {
        state.PauseTiming();
        settle(app_state);
        app_state.session_slot.lock()->emplace(spot);
        state.ResumeTiming();
        run(app_state, handle, "step_bot"); // finishes hand 5,000
        run(app_state, handle, "next_hand");
    }
    settle(app_state);
#ifdef VELDRIN_KEPT
    state.counters["record_bytes"] =
        static_cast<double>(app::kept_record_text(poker::session_summary(spot), 0).size());
#endif
}
BENCHMARK(BM_KeptHand5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KeptTournamentNextHand(benchmark::State& state) {
    const DiskFolder folder;
    const app::AppHandle handle = state.range(0) ? folder.handle() : app::AppHandle{};
    app::AppState app_state;
    const poker::Tourney& spot = late_tournament_spot();
    for (auto _ : state) {
        state.PauseTiming();
        settle(app_state);
        app_state.tournament_slot.lock()->emplace(spot);
        state.ResumeTiming();
        run(app_state, handle, "tournament_next_hand");
    }
    settle(app_state);
    state.counters["hands"] = static_cast<double>(spot.hands_played + 1);
}
BENCHMARK(BM_KeptTournamentNextHand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The record kept when a tournament's hand finishes, built under the slot lock: Arg 1 the late
// tournament's hand played out and not settled (a copy settled aside), Arg 0 the same once
// settled (the summary alone).
void BM_KeptTournamentFinishRecord(benchmark::State& state) {
    poker::Tourney spot = late_tournament_spot();
    if (state.range(0) == 0) poker::tourney_next_hand(spot);
    for (auto _ : state) benchmark::DoNotOptimize(poker::build_tournament_summary(spot));
}
BENCHMARK(BM_KeptTournamentFinishRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#ifdef VELDRIN_KEPT
// The writer's part for the record of hand 5,000: encode, temporary file, sync, rename, folder
// sync, on the temporary directory's disk.
void BM_KeptWrite(benchmark::State& state) {
    const DiskFolder folder;
    const poker::SessionSummary summary = poker::session_summary(hand_5000_spot());
    const fs::path path = *app::kept_game_path(folder.handle(), app::KeptKind::Session);
    for (auto _ : state) {
        if (app::replace_file(path, app::kept_record_text(summary, 1'700'000'000'000)))
            state.SkipWithError("the write failed");
    }
    state.counters["record_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_KeptWrite)->Unit(benchmark::kMillisecond);
#endif

} // namespace
