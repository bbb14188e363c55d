// `veldrin --batch` killed with SIGKILL at a random moment of a live game (a bot step, an
// action, the next hand with its keeping write, a solve or an archive under way): the next start
// stores the game with every hand finished before the kill, or one fewer when the kill fell
// inside the keeping write, and stores it once. VELDRIN_KILL_HANDS (default 24) bounds the hand at
// which the kill falls and VELDRIN_KILL_ROUNDS (default 3) the kills per test; the long run by
// hand:
//   VELDRIN_KILL_HANDS=200 VELDRIN_KILL_ROUNDS=20 build/app/veldrin-app-kept_kill_test
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

    fs::path folder() const { return home_ / "com.brenhold.veldrin"; }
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
