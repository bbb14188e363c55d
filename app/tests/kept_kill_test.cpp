// `veldrin --batch` killed with SIGKILL at a random moment of a live game (a bot step, an
// action, the next hand with its keeping write, a solve or an archive under way): the next start
// stores the game with every hand finished before the kill, or one fewer when the kill fell
// inside the keeping write, and stores it once. VELDRIN_KILL_HANDS (default 24) bounds the hand at
// which the kill falls and VELDRIN_KILL_ROUNDS (default 3) the kills per test; the long run by
// hand:
//   VELDRIN_KILL_HANDS=200 VELDRIN_KILL_ROUNDS=20 build/app/veldrin-app-kept_kill_test
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;

int setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

bool flag(const records::Value& v, std::string_view key) {
    const records::Value* f = v.find(key);
    return f != nullptr && std::get<bool>(f->data);
}
std::uint64_t u64(const records::Value& v, std::string_view key) {
    const records::Value* f = v.find(key);
    const auto* n = f ? std::get_if<std::uint64_t>(&f->data) : nullptr;
    return n ? *n : 0;
}
double number(const records::Value& v, std::string_view key) {
    const records::Value* f = v.find(key);
    if (f == nullptr) return -1;
    if (const auto* d = std::get_if<double>(&f->data)) return *d;
    if (const auto* n = std::get_if<std::uint64_t>(&f->data)) return static_cast<double>(*n);
    return -1;
}
// The view's word on the game's last keep: its reason, or "" while keeps work.
std::string keep_failed(const records::Value& view) {
    const records::Value* f = view.find("keep_failed");
    return f ? std::get<std::string>(f->data) : "";
}

// One running `veldrin --batch`; answers of solves that come late are passed over.
class Player {
  public:
    explicit Player(const std::string& home) : child_(subprocess::spawn({"--batch"}, home)) {}

    void send(std::string_view cmd, std::string_view args = "{}") {
        last_id_ = ++next_id_;
        subprocess::send(child_, "{\"id\":" + std::to_string(last_id_) + ",\"cmd\":\"" +
                                     std::string(cmd) + "\",\"args\":" + std::string(args) + "}\n");
    }
    // The answer of the last request sent: {ok} or nullopt for an error.
    std::optional<records::Value> answer() {
        for (;;) {
            const std::string line = subprocess::read_line(child_);
            if (line.empty()) {
                ADD_FAILURE() << "the program ended";
                return std::nullopt;
            }
            const records::Value v = records::parse_value(line);
            if (u64(v, "id") != last_id_) continue;
            if (const auto* ok = v.find("ok")) return *ok;
            return std::nullopt;
        }
    }
    std::optional<records::Value> request(std::string_view cmd, std::string_view args = "{}") {
        send(cmd, args);
        return answer();
    }
    records::Value ok(std::string_view cmd, std::string_view args = "{}") {
        auto a = request(cmd, args);
        EXPECT_TRUE(a) << cmd;
        return a ? *a : records::Value{};
    }
    void kill_now() {
        ::kill(child_.pid, SIGKILL);
        int status = 0;
        ::waitpid(child_.pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        for (int fd : {child_.in, child_.out, child_.err}) ::close(fd);
        child_.pid = -1;
    }
    subprocess::Result finish() { return subprocess::finish(child_); }
    pid_t pid() const { return child_.pid; }

  private:
    subprocess::Child child_;
    std::uint64_t next_id_ = 0, last_id_ = 0;
};

constexpr std::string_view kCash =
    R"({"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":0,"difficulty":"Medium"})";
constexpr std::string_view kTourney =
    R"({"config":{"field_size":90,"starting_stack":15000,"seats_per_table":9,)"
    R"("minutes_per_level":8},"difficulty":"Easy"})";

// Finished hands as a cash view tells them.
std::uint64_t cash_hands(const records::Value& view) {
    return u64(view, "hand_number") - 1 + (flag(view, "hand_complete") ? 1 : 0);
}

class KeptKill : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("veldrin-kill-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        const auto seed =
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        rng_.seed(seed);
        std::printf("seed %u\n", seed);
    }
    void TearDown() override { fs::remove_all(home_); }

    fs::path folder() const {
        return (data_home_.empty() ? home_ : data_home_) / "com.brenhold.veldrin";
    }
    // The record of a kept file, or nullopt while it is missing or cut short.
    std::optional<records::Value> kept_record(const std::string& name) const {
        std::ifstream in(folder() / name);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        try {
            const records::Value list = records::parse_value(text);
            if (list.array() && list.array()->size() == 1) return list.array()->front();
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    // Until `done(record)` holds for the kept file whose name starts with `prefix`; the writer
    // runs beside the commands. The bound is only there to end a broken run.
    template <class Done>
    std::optional<records::Value> wait_for_kept(const std::string& prefix, Done done) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            for (const std::string& name : kept_files())
                if (name.starts_with(prefix))
                    if (auto record = kept_record(name); record && done(*record)) return record;
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A start that only reads the list: its answer and what it said.
    subprocess::Result start(std::string_view list_command) const {
        auto child = subprocess::spawn({"--command", std::string(list_command)}, home_.string());
        return subprocess::finish(child);
    }
    std::vector<std::string> kept_files() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec))
            if (const std::string name = e.path().filename().string();
                name.starts_with("kept-") && name.ends_with(".json"))
                out.push_back(e.path().filename().string());
        return out;
    }
    // A later start: it stores what the killed one kept and answers the list.
    records::Value stored(std::string_view list_command) {
        auto child = subprocess::spawn({"--command", std::string(list_command)}, home_.string());
        const subprocess::Result r = subprocess::finish(child);
        EXPECT_EQ(r.status, 0) << r.err;
        return records::parse_value(r.out);
    }
    // After a kill with `finished` hands seen finished: the next start stored the game once with
    // those hands, or one fewer (its write under way), or one more (the command in flight
    // finished it); nothing at all only when not one hand was on disk yet. `records` is the
    // list's length before, and after.
    void check_stored(std::string_view list_command, std::uint64_t finished, std::size_t& records) {
        const records::Value list = stored(list_command);
        EXPECT_EQ(kept_files(), std::vector<std::string>{});
        EXPECT_EQ(stored(list_command), list); // never stored twice
        if (finished <= 1 && list.array()->size() == records) return;
        ASSERT_EQ(list.array()->size(), records + 1);
        const std::uint64_t got = u64(*list.array()->front().find("summary"), "hands_played");
        EXPECT_TRUE(got + 1 >= finished && got <= finished + 1)
            << got << " stored, " << finished << " finished";
        records = list.array()->size();
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // One cash command of play; false once nothing is left to do at this view.
    void cash_step(Player& p, records::Value& view, bool send_only) {
        std::string cmd = "step_bot", args = "{}";
        if (flag(view, "hand_complete")) {
            cmd = "next_hand";
        } else if (flag(view, "hero_to_act")) {
            // A solve starts on a postflop decision and may still run when the kill falls.
            const auto* board = view.find("board");
            if (board && board->array() && !board->array()->empty() && below(2) == 0)
                p.send("solve_postflop");
            cmd = "hero_action";
            args =
                below(3) == 0 ? R"({"action":{"kind":"Fold"}})" : R"({"action":{"kind":"Call"}})";
        }
        if (send_only) return p.send(cmd, args);
        auto a = p.request(cmd, args);
        if (!a && cmd == "hero_action") a = p.request(cmd, R"({"action":{"kind":"Check"}})");
        ASSERT_TRUE(a) << cmd;
        view = cmd == "step_bot" ? *a->find("view") : *a;
    }

    fs::path home_;
    fs::path data_home_; // when the programs' data lies elsewhere than home_
    std::mt19937 rng_;
};

TEST_F(KeptKill, ACashSessionKilledAtRandomMoments) {
    const int hands = setting("VELDRIN_KILL_HANDS", 24), rounds = setting("VELDRIN_KILL_ROUNDS", 3);
    std::size_t records_before = 0;
    for (int round = 0; round < rounds; ++round) {
        const int kill_at = 1 + below(hands);
        const int then = below(12); // commands into the next hand
        SCOPED_TRACE("round " + std::to_string(round) + ": kill after hand " +
                     std::to_string(kill_at) + " and " + std::to_string(then) + " commands");
        Player p(home_.string());
        records::Value view = p.ok("start_session", kCash);
        for (int i = 0; i < 20000 && cash_hands(view) < static_cast<std::uint64_t>(kill_at); ++i)
            cash_step(p, view, false);
        for (int i = 0; i < then; ++i) cash_step(p, view, false);
        const std::uint64_t finished = cash_hands(view);
        // In flight when the kill falls: a step of play, or now and then the archive of an end
        // or of a new session's start.
        const int road = below(8);
        if (road == 0)
            p.send("end_session");
        else if (road == 1)
            p.send("start_session", kCash);
        else
            cash_step(p, view, true);
        p.kill_now();

        check_stored("session_history", finished, records_before);
    }
}

TEST_F(KeptKill, ATournamentKilledAtRandomMoments) {
    const int hands = setting("VELDRIN_KILL_HANDS", 24), rounds = setting("VELDRIN_KILL_ROUNDS", 3);
    std::size_t records_before = 0;
    for (int round = 0; round < rounds; ++round) {
        const int kill_at = 1 + below(hands);
        SCOPED_TRACE("round " + std::to_string(round) + ": kill after hand " +
                     std::to_string(kill_at));
        Player p(home_.string());
        records::Value view = p.ok("start_tournament", kTourney);
        auto step = [&](bool send_only) {
            std::string cmd = "tournament_step_bot", args = "{}";
            const auto* to_act = view.find("to_act");
            if (to_act == nullptr || to_act->is_null())
                cmd = "tournament_next_hand";
            else if (std::get<std::uint64_t>(to_act->data) == 0) {
                cmd = "tournament_action";
                args = below(2) ? R"({"action":{"kind":"Fold"}})" : R"({"action":{"kind":"Call"}})";
            }
            if (send_only) return p.send(cmd, args);
            auto a = p.request(cmd, args);
            if (!a) a = p.request(cmd, R"({"action":{"kind":"Check"}})");
            ASSERT_TRUE(a) << cmd;
            view = cmd == "tournament_step_bot" ? *a->find("view") : *a;
        };
        std::uint64_t last = 0;
        int still = 0; // next hands that settled nothing: the tournament is over
        for (int i = 0;
             i < 40000 && u64(view, "hands_played") < static_cast<std::uint64_t>(kill_at) &&
             still < 3;
             ++i) {
            step(false);
            const std::uint64_t now = u64(view, "hands_played");
            still =
                now == last && (view.find("to_act") == nullptr || view.find("to_act")->is_null())
                    ? still + 1
                    : 0;
            last = now;
        }
        for (int i = below(10); i > 0 && still < 3; --i) step(false);
        const std::uint64_t finished = u64(view, "hands_played");
        if (below(6) == 0)
            p.send("end_tournament"); // its archive under way
        else
            step(true);
        p.kill_now();

        check_stored("tournament_history", finished, records_before);
    }
}

// Killed once a hand has finished and before the next is dealt: the next start stores that hand's
// record, its graded decisions too, with the figures the table showed (as an end would have).
TEST_F(KeptKill, ATournamentKilledAtAFinishedHandKeepsThatHand) {
    Player p(home_.string());
    records::Value view = p.ok("start_tournament", kTourney);
    std::uint64_t graded_at_deal = 0;
    for (int i = 0; i < 40000; ++i) {
        const auto* to_act = view.find("to_act");
        if (to_act == nullptr || to_act->is_null()) {
            // A finished hand in which the hero made a graded decision, past the third.
            if (flag(view, "hand_complete") && u64(view, "hands_played") >= 3 &&
                u64(view, "decisions_graded") > graded_at_deal)
                break;
            ASSERT_FALSE(flag(view, "hero_busted")) << "busted before the hand sought";
            view = p.ok("tournament_next_hand");
            graded_at_deal = u64(view, "decisions_graded");
        } else if (std::get<std::uint64_t>(to_act->data) == 0) {
            auto a = p.request("tournament_action", R"({"action":{"kind":"Check"}})");
            if (!a) a = p.request("tournament_action", R"({"action":{"kind":"Fold"}})");
            ASSERT_TRUE(a);
            view = *a;
        } else {
            view = *p.ok("tournament_step_bot").find("view");
        }
    }
    ASSERT_TRUE(flag(view, "hand_complete"));
    const std::uint64_t graded = u64(view, "decisions_graded");
    const auto kept = wait_for_kept(
        "kept-tournament-" + std::to_string(p.pid()) + "-", [&](const records::Value& r) {
            return u64(*r.find("summary"), "decisions_graded") == graded;
        });
    ASSERT_TRUE(kept) << "the finished hand was never kept";
    p.kill_now();
    const records::Value list = stored("tournament_history");
    ASSERT_EQ(list.array()->size(), 1u);
    const records::Value& summary = *list.array()->front().find("summary");
    for (const char* key : {"decisions_graded", "decision_accuracy", "ev_lost_bb", "pf_decisions",
                            "pf_accuracy", "field_size"})
        EXPECT_EQ(number(summary, key), number(view, key)) << key;
    // The view counts settled hands; the finished one counts as played once stored, with the
    // stack it finished with.
    EXPECT_EQ(number(summary, "hands_played"), number(view, "hands_played") + 1);
    EXPECT_NEAR(number(summary, "final_stack_bb"), number(view, "hero_stack_bb"), 1e-9);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
}

// One tournament command of play: bots stepped, the hero all in (`jam`) or folding, the next hand
// dealt at a finished one; the view after it.
records::Value tourney_step(Player& p, const records::Value& view, bool jam) {
    const auto* to_act = view.find("to_act");
    if (to_act == nullptr || to_act->is_null()) return p.ok("tournament_next_hand");
    if (std::get<std::uint64_t>(to_act->data) != 0)
        return *p.ok("tournament_step_bot").find("view");
    const records::Value* legal = view.find("legal");
    std::string action = R"({"action":{"kind":"Fold"}})";
    if (jam && legal && flag(*legal, "can_raise"))
        action = R"({"action":{"kind":"Raise","to":)" +
                 std::to_string(u64(*legal, "max_raise_to")) + "}}";
    else if (jam && legal && flag(*legal, "can_call"))
        action = R"({"action":{"kind":"Call"}})";
    else if (jam)
        action = R"({"action":{"kind":"Check"}})";
    return p.ok("tournament_action", action);
}

std::uint64_t seat_stack(const records::Value& view, std::size_t seat) {
    return u64(view.find("seats")->array()->at(seat), "stack");
}

// The big blind of the first levels, as the blind structure lists them.
double level_big_blind(std::uint64_t level) {
    constexpr double kBigBlinds[] = {100, 150, 200, 300, 400, 600, 800, 1000};
    return level >= 1 && level <= std::size(kBigBlinds) ? kBigBlinds[level - 1] : -1;
}

// The hand that wins a heads-up tournament, killed at its finish (its settle still to come) or
// ended there: it is stored as won, in first place with the prize. Two players share 2 × 1500
// chips; two places are paid, in the weights 3 and 1.9, so the winner takes 3 / 4.9 of the pool
// of two buy-ins.
TEST_F(KeptKill, TheHandThatWinsTheTournamentIsStoredAsAWin) {
    constexpr std::string_view kHeadsUp =
        R"({"config":{"field_size":2,"starting_stack":1500,"seats_per_table":2,)"
        R"("minutes_per_level":8},"difficulty":"Easy"})";
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed at the finish" : "ended at the finish");
        fs::remove_all(folder());
        Player p(home_.string());
        std::size_t lost = 0; // tournaments the hero lost on the way, stored by the next start
        records::Value view = p.ok("start_tournament", kHeadsUp);
        for (int i = 0; i < 20000; ++i) {
            if (flag(view, "hand_complete") && seat_stack(view, 1) == 0) break; // won
            if (flag(view, "hand_complete") && seat_stack(view, 0) == 0) {
                view = p.ok("start_tournament", kHeadsUp);
                ++lost;
                continue;
            }
            view = tourney_step(p, view, true);
        }
        ASSERT_TRUE(flag(view, "hand_complete") && seat_stack(view, 1) == 0);
        const std::uint64_t finished = u64(view, "hands_played") + 1;
        records::Value list;
        if (kill) {
            ASSERT_TRUE(wait_for_kept(
                "kept-tournament-" + std::to_string(p.pid()) + "-", [&](const records::Value& r) {
                    return u64(*r.find("summary"), "hands_played") == finished;
                }));
            p.kill_now();
            list = stored("tournament_history");
        } else {
            list = p.ok("end_tournament");
        }
        ASSERT_EQ(list.array()->size(), lost + 1);
        const records::Value& won = *list.array()->front().find("summary");
        EXPECT_TRUE(flag(won, "completed"));
        EXPECT_TRUE(flag(won, "won"));
        EXPECT_TRUE(flag(won, "in_the_money"));
        EXPECT_EQ(u64(won, "finish_place"), 1u);
        EXPECT_EQ(u64(won, "hands_played"), finished);
        EXPECT_DOUBLE_EQ(number(won, "prize_fraction"), 3 / 4.9);
        EXPECT_DOUBLE_EQ(number(won, "cash_buyins"), 2 * (3 / 4.9));
        EXPECT_DOUBLE_EQ(number(won, "roi_pct"), (2 * (3 / 4.9) - 1) * 100);
        EXPECT_DOUBLE_EQ(number(won, "finish_pct"), 100.0);
        EXPECT_DOUBLE_EQ(
            number(won, "final_stack_bb") * level_big_blind(u64(won, "levels_reached")), 3000.0);
        if (!kill) {
            EXPECT_EQ(p.finish().status, 0);
        }
        EXPECT_EQ(kept_files(), std::vector<std::string>{});
    }
}

// The twelfth hand of level 1 is kept at its finish as its settle stores it, at level 2: the
// record killed there would be the record stored once "Next hand →" has settled it.
TEST_F(KeptKill, TheHandThatRaisesTheLevelIsKeptAsItsSettleStoresIt) {
    Player p(home_.string());
    records::Value view = p.ok("start_tournament", kTourney);
    for (int i = 0; i < 20000 && !(flag(view, "hand_complete") && u64(view, "hands_played") == 11);
         ++i)
        view = tourney_step(p, view, false);
    ASSERT_TRUE(flag(view, "hand_complete"));
    ASSERT_EQ(u64(view, "level"), 1u);
    const auto kept = wait_for_kept(
        "kept-tournament-" + std::to_string(p.pid()) + "-",
        [](const records::Value& r) { return u64(*r.find("summary"), "hands_played") == 12; });
    ASSERT_TRUE(kept);
    const records::Value& at_finish = *kept->find("summary");
    view = p.ok("tournament_next_hand");
    ASSERT_EQ(u64(view, "level"), 2u);
    const records::Value list = p.ok("end_tournament");
    ASSERT_EQ(list.array()->size(), 1u);
    const records::Value& settled = *list.array()->front().find("summary");
    EXPECT_EQ(at_finish, settled);
    EXPECT_EQ(u64(at_finish, "levels_reached"), 2u);
    EXPECT_DOUBLE_EQ(number(at_finish, "final_stack_bb"),
                     static_cast<double>(u64(view, "hero_stack")) / 150.0);
    EXPECT_EQ(p.finish().status, 0);
}

// A folder, a pipe, a link to a whole record and a link to nothing in the places of dead
// programs' kept files: the first start sets each aside under a new name, once, and stores the
// game beside them; the second start does not look at them at all.
TEST_F(KeptKill, WhatIsNoFileInAKeptFilesPlaceIsSetAsideOnce) {
    fs::create_directories(folder());
    auto dead = [](std::string_view kind, int pid) {
        return "kept-" + std::string(kind) + "-" + std::to_string(pid) +
               "-777-0123456789abcdef0123456789abcdef.json";
    };
    // A whole record, copied from a game this program kept.
    std::string record;
    {
        Player p(home_.string());
        records::Value view = p.ok("start_session", kCash);
        while (cash_hands(view) < 1) cash_step(p, view, false);
        const auto kept =
            wait_for_kept("kept-session-", [](const records::Value&) { return true; });
        ASSERT_TRUE(kept);
        std::ifstream in(folder() / kept_files().front());
        record.assign(std::istreambuf_iterator<char>(in), {});
        p.kill_now();
        fs::remove(folder() / kept_files().front());
    }
    const fs::path outside = home_ / "elsewhere.json";
    std::ofstream(outside) << record;
    const std::vector<std::string> odd = {dead("session", 11), dead("tournament", 12),
                                          dead("session", 13), dead("session", 14)};
    fs::create_directories(folder() / odd[0] / "inside");
    ASSERT_EQ(::mkfifo((folder() / odd[1]).c_str(), 0600), 0);
    fs::create_symlink(outside, folder() / odd[2]);
    fs::create_symlink(home_ / "nothing-here.json", folder() / odd[3]);
    std::ofstream(folder() / dead("session", 15)) << record;

    const subprocess::Result first = start("session_history");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(records::parse_value(first.out).array()->size(), 1u);
    for (const std::string& name : odd) {
        const std::string at = (folder() / name).string();
        EXPECT_NE(
            first.err.find("veldrin: " + at + " could not be read; kept as " + at + ".unreadable-"),
            std::string::npos)
            << name << "\n"
            << first.err;
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / name))) << name;
    }
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), record); // never followed

    // The second start: nothing said, nothing moved, and (where strace runs) no path of theirs
    // opened, looked at or renamed.
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(folder())) before.push_back(e.path().string());
    std::sort(before.begin(), before.end());
    const subprocess::Result second = start("session_history");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(records::parse_value(second.out).array()->size(), 1u);
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(folder())) after.push_back(e.path().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    const fs::path trace = home_ / "trace.txt";
    const std::string traced = "XDG_DATA_HOME='" + home_.string() +
                               "' strace -f -qq -e trace=%file -o '" + trace.string() + "' '" +
                               VELDRIN_BINARY +
                               "' --command session_history </dev/null >/dev/null 2>&1";
    if (std::system(traced.c_str()) == 0 && fs::exists(trace)) {
        std::ifstream t(trace);
        const std::string calls((std::istreambuf_iterator<char>(t)), {});
        EXPECT_NE(calls.find("session_history.json"), std::string::npos) << calls;
        EXPECT_EQ(calls.find("kept-"), std::string::npos) << calls;
    } else {
        std::printf("strace cannot run here: the second start is checked by the names alone\n");
    }
}

// Two programs killed, the one whose last hand came first stored first: the list is newest
// first whichever started first (so whatever the order of their pids).
TEST_F(KeptKill, TwoDeadProgramsGamesAreStoredInTheOrderTheyWerePlayed) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first started plays last" : "the first started plays first");
        Player a(home_.string()), b(home_.string());
        Player& early = round == 0 ? b : a; // its last hand comes first
        Player& late = round == 0 ? a : b;
        records::Value ve = early.ok("start_session", kCash), vl = late.ok("start_session", kCash);
        while (cash_hands(vl) < 2) cash_step(late, vl, false);
        while (cash_hands(ve) < 3) cash_step(early, ve, false);
        const auto early_kept = wait_for_kept(
            "kept-session-" + std::to_string(early.pid()) + "-",
            [](const records::Value& r) { return u64(*r.find("summary"), "hands_played") == 3; });
        ASSERT_TRUE(early_kept);
        // The late one's last hand in a later millisecond than the early one's keep.
        const std::uint64_t early_ts = u64(*early_kept, "ts_ms");
        while (static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count()) <= early_ts)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cash_step(late, vl, false); // the view was finished: the next hand
        while (cash_hands(vl) < 3) cash_step(late, vl, false);
        ASSERT_TRUE(wait_for_kept(
            "kept-session-" + std::to_string(late.pid()) + "-",
            [](const records::Value& r) { return u64(*r.find("summary"), "hands_played") == 3; }));
        const std::uint64_t late_pid = static_cast<std::uint64_t>(late.pid());
        const std::uint64_t early_pid = static_cast<std::uint64_t>(early.pid());
        a.kill_now();
        b.kill_now();
        const records::Value list = stored("session_history");
        ASSERT_EQ(list.array()->size(), static_cast<std::size_t>(2 * round + 2));
        const auto& newest = list.array()->at(0);
        const auto& older = list.array()->at(1);
        EXPECT_GT(u64(newest, "ts_ms"), u64(older, "ts_ms"));
        EXPECT_EQ(u64(older, "ts_ms"), early_ts)
            << "pids: early " << early_pid << ", late " << late_pid;
    }
}

// An end that cannot store the session says on stderr what stays of it: its kept hands, which
// the next start stores.
TEST_F(KeptKill, AnUnstoredEndSaysItsHandsStayKept) {
    Player p(home_.string());
    records::Value view = p.ok("start_session", kCash);
    while (cash_hands(view) < 2) cash_step(p, view, false);
    fs::create_directories(folder() / "history.lock"); // the lock refused
    const subprocess::Result end = p.finish();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.err.find("veldrin: could not store the session: cannot lock "), std::string::npos)
        << end.err;
    EXPECT_NE(end.err.find("; its 2 finished hands stay kept, and the next start stores them\n"),
              std::string::npos)
        << end.err;
    EXPECT_EQ(end.err.find("lost"), std::string::npos) << end.err;
    fs::remove(folder() / "history.lock");
    const records::Value list = stored("session_history");
    ASSERT_EQ(list.array()->size(), 1u);
    EXPECT_EQ(u64(*list.array()->front().find("summary"), "hands_played"), 2u);
}

// On a small disk that fills up: the keep that fails is told in the views with the system's
// reason, and no longer once a keep works again; an end on the full disk says which hands stay.
TEST_F(KeptKill, AKeepOnAFullDiskIsToldUntilAKeepWorks) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path disk = home_ / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path filler = disk / "filler";
    auto fill = [&] {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        // The last few bytes too.
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    };
    data_home_ = disk;
    const fs::path data = folder();
    Player p(disk.string());
    records::Value view = p.ok("start_session", kCash);
    while (cash_hands(view) < 1) cash_step(p, view, false);
    ASSERT_TRUE(wait_for_kept("kept-session-", [](const records::Value&) { return true; }));
    // Plays on until a view tells the failed keep; by the view that finishes the hand after the
    // one that failed it must (its keep waited for that write).
    auto play_until = [&](bool failing, std::uint64_t at_most) {
        const std::uint64_t from = cash_hands(view);
        while ((keep_failed(view) != "") != failing) {
            if (cash_hands(view) > from + at_most) return false;
            cash_step(p, view, false);
        }
        return true;
    };
    fill();
    ASSERT_TRUE(play_until(true, 2)) << "the failed keep was never told";
    const std::string reason = keep_failed(view);
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
    EXPECT_NE(reason.find((data / "kept-session-").string()), std::string::npos) << reason;
    // Room again: the next keeps work, and the views no longer tell it.
    fs::remove(filler);
    ASSERT_TRUE(play_until(false, 2)) << "the failure stayed after a keep worked";
    for (int i = 0; i < 20; ++i) {
        cash_step(p, view, false);
        EXPECT_EQ(keep_failed(view), "");
    }
    // Full again at the end: the hands kept before it stay, the rest are lost.
    const std::uint64_t kept_before = [&] {
        while (!flag(view, "hand_complete")) cash_step(p, view, false);
        const std::uint64_t hands = cash_hands(view);
        EXPECT_TRUE(wait_for_kept("kept-session-", [&](const records::Value& r) {
            return u64(*r.find("summary"), "hands_played") == hands;
        }));
        return hands;
    }();
    fill();
    ASSERT_TRUE(play_until(true, 2));
    const std::uint64_t played = cash_hands(view);
    const subprocess::Result end = p.finish();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.err.find("; " + std::to_string(kept_before) + " of its " +
                           std::to_string(played) +
                           " finished hands stay kept, and the next start stores them; the "
                           "rest are lost as the program ends\n"),
              std::string::npos)
        << end.err;
    fs::remove(filler);
    auto next = subprocess::spawn({"--command", "session_history"}, disk.string());
    const subprocess::Result r = subprocess::finish(next);
    const records::Value list = records::parse_value(r.out);
    ASSERT_EQ(list.array()->size(), 1u) << r.err;
    EXPECT_EQ(u64(*list.array()->front().find("summary"), "hands_played"), kept_before);
}

// Two programs on one history; one is killed: its game is stored by the next start, the other's
// live game is not touched and is stored at its own end.
TEST_F(KeptKill, TheOtherProgramsLiveGameIsLeftAlone) {
    Player a(home_.string()), b(home_.string());
    records::Value va = a.ok("start_session", kCash), vb = b.ok("start_session", kCash);
    for (int i = 0; i < 20000 && (cash_hands(va) < 3 || cash_hands(vb) < 2); ++i) {
        if (cash_hands(va) < 3) cash_step(a, va, false);
        if (cash_hands(vb) < 2) cash_step(b, vb, false);
    }
    ASSERT_EQ(kept_files().size(), 2u);
    const std::uint64_t a_hands = cash_hands(va);
    // Once a's last hand is on disk (its write runs beside the commands), the kill.
    const std::string a_name = "kept-session-" + std::to_string(a.pid()) + "-";
    auto a_kept = [&]() -> std::uint64_t {
        for (const std::string& name : kept_files()) {
            if (!name.starts_with(a_name)) continue;
            std::ifstream in(folder() / name);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            try {
                return u64(*records::parse_value(text).array()->front().find("summary"),
                           "hands_played");
            } catch (const std::exception&) {
                return 0;
            }
        }
        return 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (a_kept() != a_hands && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(a_kept(), a_hands);
    a.kill_now();
    const records::Value list = stored("session_history");
    ASSERT_EQ(list.array()->size(), 1u);
    EXPECT_EQ(u64(*list.array()->front().find("summary"), "hands_played"), a_hands);
    ASSERT_EQ(kept_files().size(), 1u); // b's
    // b plays on and ends as ever.
    while (!flag(vb, "hand_complete") || cash_hands(vb) < 3) cash_step(b, vb, false);
    const records::Value ended = b.ok("end_session");
    ASSERT_EQ(ended.array()->size(), 2u);
    EXPECT_EQ(u64(*ended.array()->front().find("summary"), "hands_played"), 3u);
    EXPECT_EQ(b.finish().status, 0);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    EXPECT_EQ(stored("session_history").array()->size(), 2u);
}

} // namespace
