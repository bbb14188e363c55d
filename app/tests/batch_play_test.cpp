// Whole games played through `veldrin --batch`, one request line at a time, as a script would.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;

// One running `veldrin --batch`: each request waits for its answer line.
class Batch {
  public:
    explicit Batch(const std::optional<std::string>& data_home)
        : child_(subprocess::spawn({"--batch"}, data_home)) {}

    // A default Answer is a failure with an empty value, which is what request() hands back when
    // the line could not be parsed.
    struct Answer {
        bool ok = false;
        records::Value value; // the reply, or the error text as a string
    };

    // Both cmd and args are pasted into the line unescaped, so args must already be JSON text. The
    // first call, with "drill_stats", sends {"id":1,"cmd":"drill_stats","args":{}}. One line is
    // written and one is read, so a line sent straight through child() would leave later calls
    // reading the wrong answer.
    Answer request(std::string_view cmd, std::string_view args = "{}") {
        const std::uint64_t id = ++next_id_;
        subprocess::send(child_, "{\"id\":" + std::to_string(id) + ",\"cmd\":\"" +
                                     std::string(cmd) + "\",\"args\":" + std::string(args) + "}\n");
        const std::string line = subprocess::read_line(child_);
        records::Value parsed;
        try {
            parsed = records::parse_value(line); // every answer must parse
        } catch (const std::exception& e) {
            // ASSERT macros need a void function, so the failure is recorded and an empty Answer
            // returned instead.
            ADD_FAILURE() << cmd << " answered a line that does not parse: " << line;
            return {};
        }
        const auto* got_id = parsed.find("id");
        EXPECT_TRUE(got_id && *got_id == records::Value{id}) << line;
        // Only the presence of the key counts, so a null reply is still a success, as with
        // end_lab.
        if (const auto* ok = parsed.find("ok")) return {true, *ok};
        const auto* err = parsed.find("err");
        EXPECT_NE(err, nullptr) << line;
        return {false, err ? *err : records::Value{}};
    }
    // A refused command fails the test without stopping it, and the caller then gets the error
    // text as the value.
    records::Value ok(std::string_view cmd, std::string_view args = "{}") {
        Answer a = request(cmd, args);
        EXPECT_TRUE(a.ok) << cmd << ": " << text(a.value);
        return a.value;
    }
    static std::string text(const records::Value& v) {
        // A value that is not a string gives "", so this can be used in failure messages on
        // whatever came back.
        const auto* s = std::get_if<std::string>(&v.data);
        return s ? *s : std::string();
    }
    subprocess::Result finish() { return subprocess::finish(child_); }
    subprocess::Child& child() { return child_; }

  private:
    subprocess::Child child_;
    std::uint64_t next_id_ = 0;
};

// A missing key and a value held as another type are both recorded as failures and read as 0.
std::uint64_t u64(const records::Value& v, std::string_view key) {
    const records::Value* f = v.find(key);
    const auto* n = f ? std::get_if<std::uint64_t>(&f->data) : nullptr;
    EXPECT_NE(n, nullptr) << key;
    return n ? *n : 0;
}

TEST(BatchPlay, ADrill) {
    Batch batch(std::nullopt);
    EXPECT_EQ(u64(batch.ok("drill_stats"), "total"), 0u);
    for (int i = 0; i < 12; ++i) {
        const auto question = batch.ok("drill_next", R"({"bias":null,"format":"Cash","seats":6})");
        const auto* actions = question.find("actions");
        // This has to stop the test, because front() on an empty array is undefined.
        ASSERT_TRUE(actions && actions->array() && !actions->array()->empty());
        const auto* category = actions->array()->front().find("category");
        ASSERT_NE(category, nullptr);
        std::string args = "{\"category\":";
        // The category goes back exactly as it was received, whatever its JSON shape, so the test
        // needs no list of valid categories.
        records::write_value(args, *category);
        args += ",\"bias\":null}";
        const auto result = batch.ok("drill_answer", args);
        // The total grows by one per answer: the first pass, with i = 0, expects 1, and the
        // twelfth expects 12.
        EXPECT_EQ(u64(*result.find("stats"), "total"), static_cast<std::uint64_t>(i + 1));
    }
    EXPECT_EQ(u64(batch.ok("drill_reset"), "total"), 0u);
    const auto r = batch.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

class BatchWithHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time in separate
        // directories.
        data_home_ = fs::temp_directory_path() /
                     ("veldrin-batch-play-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can recur, so leftovers are cleared first; an old history file would upset
        // the counts the tests expect.
        fs::remove_all(data_home_);
        fs::create_directories(data_home_);
    }
    void TearDown() override { fs::remove_all(data_home_); }

    // A file that does not exist reads as "", which the lab test uses to show that nothing was
    // written.
    std::string history(const char* name) const {
        std::ifstream in(data_home_ / "com.brenhold.veldrin" / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path data_home_;
};

// An absent key reads as false, but a key holding anything other than a bool throws.
bool flag(const records::Value& view, std::string_view key) {
    const records::Value* f = view.find(key);
    return f != nullptr && std::get<bool>(f->data);
}

// Bots stepped until the hero is to act or the hand is over; the hero calls or checks.
records::Value play_hand(Batch& batch, records::Value view) {
    // The limit turns a hand that never ends into a failed check after the loop instead of a hang.
    // Each pass makes one move, by a bot or by the hero.
    for (int i = 0; i < 300 && !flag(view, "hand_complete"); ++i) {
        if (!flag(view, "hero_to_act")) {
            // step_bot wraps the view in a larger reply, while hero_action answers with the view
            // itself. The copy is made before the temporary reply is destroyed.
            view = *batch.ok("step_bot").find("view");
            continue;
        }
        // Call is tried first, and its refusal tells the test that there is nothing to call. The
        // refused Call must leave the turn with the hero, since Check is then sent for the same
        // turn.
        auto acted = batch.request("hero_action", R"({"action":{"kind":"Call"}})");
        if (!acted.ok) {
            EXPECT_EQ(Batch::text(acted.value), "there is no bet to call: check instead");
            acted = batch.request("hero_action", R"({"action":{"kind":"Check"}})");
        }
        EXPECT_TRUE(acted.ok) << Batch::text(acted.value);
        view = acted.value;
    }
    EXPECT_TRUE(flag(view, "hand_complete"));
    return view;
}

constexpr std::string_view kSixSeats =
    R"({"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":0,"difficulty":"Medium"})";

TEST_F(BatchWithHistory, AWholeSessionIsStoredAtItsEnd) {
    Batch batch(data_home_.string());
    EXPECT_EQ(batch.ok("session_history").array()->size(), 0u);
    auto view = batch.ok("start_session", kSixSeats);
    for (int hand = 1; hand <= 4; ++hand) {
        view = play_hand(batch, view);
        EXPECT_EQ(batch.ok("hand_history").array()->size(), static_cast<std::size_t>(hand));
        batch.ok("range_snapshot");
        // This also runs after the fourth hand, so a fifth is under way when the session ends. The
        // summary must still say 4, as only completed hands count.
        view = batch.ok("next_hand");
    }
    const auto stored = batch.ok("end_session");
    ASSERT_EQ(stored.array()->size(), 1u);
    EXPECT_EQ(u64(*stored.array()->front().find("summary"), "hands_played"), 4u);
    // Sent with request() because a refusal is the expected result; ok() would fail the test.
    EXPECT_EQ(Batch::text(batch.request("get_view").value), "no active session");
    // The file is read only after the program has exited, when nothing more can be written to it.
    const auto r = batch.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(records::parse_value(history("session_history.json")), stored);
}

TEST_F(BatchWithHistory, SigtermInMidSessionStoresIt) {
    Batch batch(data_home_.string());
    auto view = play_hand(batch, batch.ok("start_session", kSixSeats));
    batch.ok("next_hand"); // the second hand is under way
    // The answer to next_hand has already been read, so the signal surely arrives during the
    // second hand. Exit status 0 then shows that the program ended by itself and was not killed by
    // the signal, and the stored count stays at 1.
    kill(batch.child().pid, SIGTERM);
    const auto r = batch.finish();
    EXPECT_EQ(r.status, 0);
    const auto stored = records::parse_value(history("session_history.json"));
    ASSERT_EQ(stored.array()->size(), 1u);
    EXPECT_EQ(u64(*stored.array()->front().find("summary"), "hands_played"), 1u);
}

TEST_F(BatchWithHistory, AReaderThatGoesAwayStillHasTheSessionStored) {
    std::signal(SIGPIPE, SIG_IGN); // the test's own writes, should the program have died
    Batch batch(data_home_.string());
    play_hand(batch, batch.ok("start_session", kSixSeats));
    batch.ok("next_hand");
    subprocess::Child& child = batch.child();
    close(child.out);
    // The number may be reused once closed, so it must not be kept. child is a reference, so
    // finish() sees the -1 too.
    child.out = -1;
    // More answers than the pipe holds meet the closed end; the requests still run.
    std::string more;
    // These lines bypass request(), whose ids start at 1, and their answers are never read. After
    // this point request() and ok() cannot be used, as there is no pipe left to read from.
    for (int i = 0; i < 100; ++i) more += "{\"id\":0,\"cmd\":\"get_view\",\"args\":{}}\n";
    subprocess::send(child, more);
    const auto r = batch.finish();
    EXPECT_EQ(r.status, 0);
    const auto stored = records::parse_value(history("session_history.json"));
    ASSERT_TRUE(stored.array() && stored.array()->size() == 1u) << history("session_history.json");
    EXPECT_EQ(u64(*stored.array()->front().find("summary"), "hands_played"), 1u);
}

TEST_F(BatchWithHistory, ATournament) {
    Batch batch(data_home_.string());
    auto view = batch.ok("start_tournament",
                         R"({"config":{"field_size":18,"starting_stack":15000,)"
                         R"("seats_per_table":9,"minutes_per_level":8},"difficulty":"Medium"})");
    int settled = 0;
    // Two limits apply: five settled hands end the loop normally, while 3000 steps without them
    // end it and fail the check on settled below.
    for (int step = 0; step < 3000 && settled < 5; ++step) {
        const auto* to_act = view.find("to_act");
        // No seat to act means the hand is over. Seat 0 is the one the test plays, and any other
        // seat is stepped as a bot.
        if (to_act == nullptr || to_act->is_null()) {
            view = batch.ok("tournament_next_hand");
            ++settled;
        } else if (std::get<std::uint64_t>(to_act->data) != 0) {
            view = *batch.ok("tournament_step_bot").find("view");
        } else {
            // Check is tried first and Fold is the fallback when it is refused, so the test never
            // chooses to put chips in.
            auto acted = batch.request("tournament_action", R"({"action":{"kind":"Check"}})");
            if (!acted.ok)
                acted = batch.request("tournament_action", R"({"action":{"kind":"Fold"}})");
            // Stopping here matters, because a refused action would put error text in view and the
            // next pass would take its missing to_act for a finished hand.
            ASSERT_TRUE(acted.ok) << Batch::text(acted.value);
            view = acted.value;
        }
    }
    EXPECT_EQ(settled, 5);
    const auto stored = batch.ok("end_tournament");
    ASSERT_EQ(stored.array()->size(), 1u);
    EXPECT_EQ(batch.finish().status, 0);
    EXPECT_EQ(records::parse_value(history("tournament_history.json")), stored);
}

TEST_F(BatchWithHistory, ALabHand) {
    Batch batch(data_home_.string());
    auto view = batch.ok(
        "start_lab",
        R"({"config":{"num_seats":3,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":100},)"
        R"("heroSeat":0,"button":0,"stacks":[100,100,100],"deal":{"holes":[null,null,null],)"
        R"("board":[{"rank":"Ace","suit":"Spades"}]}})");
    for (int i = 0; i < 60 && !flag(view, "hand_complete"); ++i) {
        // The lab has no bot step here: the test acts for whichever seat is next, calling where it
        // can and checking otherwise.
        const std::string seat = std::to_string(u64(view, "to_act"));
        auto acted =
            batch.request("lab_action", "{\"seat\":" + seat + ",\"action\":{\"kind\":\"Call\"}}");
        if (!acted.ok)
            acted = batch.request("lab_action",
                                  "{\"seat\":" + seat + ",\"action\":{\"kind\":\"Check\"}}");
        ASSERT_TRUE(acted.ok) << Batch::text(acted.value);
        view = acted.value;
    }
    EXPECT_TRUE(flag(view, "hand_complete"));
    EXPECT_TRUE(batch.ok("end_lab").is_null());
    EXPECT_EQ(batch.finish().status, 0);
    // The lab is never stored.
    EXPECT_EQ(history("session_history.json"), "");
}

} // namespace
