// The three solve commands through the dispatcher, with a stand-in solver that records its calls
// and can hold a solve open: which job solves, which answers null, how failures are answered.
#include "solve_commands.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dispatch.hpp"
#include "app/solve_requests.hpp"
#include "app/waiting_responder.hpp"
#include "history_folder.hpp"
#include "poker/cash/session.hpp"
#include "records/json_value.hpp"
#include "records/replies.hpp"
#include "testutil/lab_hands.hpp"
#include "trelvane/memory.hpp"

namespace {

using namespace std::chrono_literals;
using poker::Session;

constexpr auto kPatience = 60s;

// The answer of one request, waited for with patience.
class Answer {
  public:
    std::shared_ptr<app::WaitingResponder> responder = std::make_shared<app::WaitingResponder>();
    // False when no answer came in time.
    bool wait() { return responder->wait_for(kPatience).has_value(); }
    bool answered() const { return responder->answered(); }
    bool is_ok() { return reply().ok; }
    std::string text() { return reply().text; }

  private:
    app::WaitingResponder::Reply reply() {
        auto r = responder->wait_for(kPatience);
        return r ? *r : app::WaitingResponder::Reply{false, "no answer in time", {}};
    }
};

// The stand-in solver: records each call and answers what the test scripted, one solve at a
// time held open until the test lets it go.
class FakeSolver {
  public:
    enum class Next { Output, Error, Throw, ThrowUnknown };

    // Solves block on entry until released.
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    void next(Next n) {
        std::lock_guard lock(mutex_);
        next_ = n;
    }
    // Waits until `count` solves have started.
    bool wait_started(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return calls_.size() >= count; });
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The time limit each solve was given, and the cut's margin past it.
    std::vector<std::chrono::steady_clock::duration> limits() {
        std::lock_guard lock(mutex_);
        return limits_;
    }
    std::vector<std::chrono::steady_clock::duration> margins() {
        std::lock_guard lock(mutex_);
        return margins_;
    }
    app::SolveService service() {
        app::SolveService s;
        s.spot = [this](const gto::SpotRequest& r, std::uint32_t iterations,
                        const gto::SolveStops& stops) {
            return solve("spot " + r.board + " " + std::to_string(iterations), stops);
        };
        s.line = [this](const gto::LineRequest& r, std::uint32_t iterations,
                        const gto::SolveStops& stops) {
            return solve("line " + r.flop + r.turn.value_or("") + r.river.value_or("") + " " +
                             std::to_string(iterations),
                         stops);
        };
        return s;
    }

  private:
    // A held solve watches its stale test as a real one does at its iteration boundaries, and
    // stops with nothing to answer once it holds.
    gto::Result<std::optional<gto::SolveOutput>> solve(std::string call,
                                                       const gto::SolveStops& stops) {
        Next n;
        {
            std::unique_lock lock(mutex_);
            calls_.push_back(std::move(call));
            // The limit as the job gave it, counted from its taking the lock.
            const auto now = std::chrono::steady_clock::now();
            limits_.push_back(stops.deadline
                                  ? std::chrono::ceil<std::chrono::seconds>(*stops.deadline - now)
                                  : std::chrono::steady_clock::duration::max());
            margins_.push_back(stops.deadline && stops.cutoff
                                   ? *stops.cutoff - *stops.deadline
                                   : std::chrono::steady_clock::duration{});
            changed_.notify_all();
            const auto stale = [&] { return stops.stale && stops.stale(); };
            while (holding_ && !stale()) changed_.wait_for(lock, 1ms);
            if (stale()) return std::optional<gto::SolveOutput>();
            n = next_;
            next_ = Next::Output;
        }
        switch (n) {
        case Next::Output: break;
        case Next::Error: return trelvane::make_error("hero hand AhKh is not in the oop range");
        case Next::Throw: throw std::runtime_error("tree node budget exceeded");
        case Next::ThrowUnknown: throw 42;
        }
        gto::SolveOutput out;
        out.actions = {{"Check", 0.25, 1.5}, {"Bet 50", 0.75, 2.0}};
        out.hero_equity = 0.5;
        out.exploitability = 0.125;
        out.starting_pot = 100;
        return std::optional<gto::SolveOutput>(std::move(out));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<std::chrono::steady_clock::duration> limits_;
    std::vector<std::chrono::steady_clock::duration> margins_;
    bool holding_ = false;
    Next next_ = Next::Output;
};

constexpr const char* kOutputJson =
    R"({"actions":[{"label":"Check","freq":0.25,"ev":1.5},{"label":"Bet 50","freq":0.75,"ev":2.0}],)"
    R"("hero_equity":0.5,"exploitability":0.125,"facing_bet":null,"starting_pot":100,)"
    R"("quality":"Solved","quality_reason":null,"opponent_reach":1.0,"decision_pot":1})";

// A heads-up lab hand, seat 1 (the big blind) the hero, played on by the script.
Session hand(std::string_view script, std::string_view board = "2c7d9hJsKc",
             std::string_view holes = "AhKh QsQd") {
    poker::TableConfig c;
    c.num_seats = 2;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 1000;
    const poker::Chips stacks[] = {1000, 1000};
    Session s = testutil::lab_hand(c, 1, 0, stacks, holes, board, 3);
    testutil::play(s, script);
    return s;
}

class SolveCommands : public ::testing::Test {
  protected:
    void SetUp() override { app::set_solve_service(solver.service()); }
    void TearDown() override {
        solver.release();
        // Every job answered before the fake goes away.
        for (auto& a : sent) EXPECT_TRUE(a->wait());
        app::set_solve_service({});
    }

    std::shared_ptr<Answer> send(std::string name, std::string_view args = "{}") {
        auto answer = std::make_shared<Answer>();
        app::Request request{std::move(name), records::parse_value(args), answer->responder, state,
                             handle};
        EXPECT_TRUE(app::dispatch_command(request));
        sent.push_back(answer);
        return answer;
    }
    void put_session(Session s) { *state.session_slot.lock() = std::move(s); }
    void put_lab(Session s) { *state.lab_slot.lock() = std::move(s); }
    std::uint64_t epoch() { return state.solve_epoch->load(); }

    FakeSolver solver;
    app::AppState state;
    const app::AppHandle handle;
    std::vector<std::shared_ptr<Answer>> sent;
};

TEST_F(SolveCommands, EmptySlotsAnswerAtOnceAndLeaveTheEpoch) {
    const std::pair<const char*, const char*> rows[] = {
        {"solve_postflop", "no active session"},
        {"solve_postflop_line", "no active session"},
        {"solve_lab_postflop", "no active lab"},
    };
    for (const auto& [name, text] : rows) {
        const auto a = send(name);
        EXPECT_TRUE(a->answered()) << name; // before dispatch_command returned
        EXPECT_FALSE(a->is_ok()) << name;
        EXPECT_EQ(a->text(), text) << name;
    }
    EXPECT_EQ(epoch(), 0u);
    EXPECT_TRUE(solver.calls().empty());
}

TEST_F(SolveCommands, NoSpotAnswersNullAndLeavesTheEpoch) {
    put_session(hand(""));      // preflop
    put_lab(hand("c k k k k")); // turn, the button to act
    for (const char* name : {"solve_postflop", "solve_postflop_line", "solve_lab_postflop"}) {
        const auto a = send(name);
        EXPECT_TRUE(a->answered()) << name;
        EXPECT_TRUE(a->is_ok()) << name;
        EXPECT_EQ(a->text(), "null") << name;
    }
    // A flop offers a spot, never a line.
    put_session(hand("c k"));
    EXPECT_EQ(send("solve_postflop_line")->text(), "null");
    EXPECT_EQ(epoch(), 0u);
    EXPECT_TRUE(solver.calls().empty());
}

TEST_F(SolveCommands, TheFirstRequestGetsId1AndIsSolved) {
    put_lab(hand("c k"));
    solver.hold();
    const auto a = send("solve_lab_postflop");
    EXPECT_EQ(epoch(), 1u);
    ASSERT_TRUE(solver.wait_started(1));
    // The job solves while it holds the solve lock.
    const bool free = state.solve_lock->try_lock();
    if (free) state.solve_lock->unlock();
    EXPECT_FALSE(free);
    solver.release();
    EXPECT_TRUE(a->is_ok());
    EXPECT_EQ(a->text(), kOutputJson);
    EXPECT_EQ(solver.calls(), std::vector<std::string>{"spot 2c7d9h 1000"});
}

TEST_F(SolveCommands, OfTwoWaitingBehindASolveOnlyTheNewerIsSolved) {
    put_session(hand("c k"));
    std::unique_lock busy(*state.solve_lock); // a solve still running elsewhere
    const auto older = send("solve_postflop");
    const auto newer = send("solve_postflop");
    EXPECT_EQ(epoch(), 2u);
    EXPECT_FALSE(older->answered());
    busy.unlock();
    EXPECT_EQ(older->text(), "null");
    EXPECT_EQ(newer->text(), kOutputJson);
    EXPECT_EQ(solver.calls().size(), 1u);
}

// A newer request stops the running solve too: only the newest is solved to its end.
TEST_F(SolveCommands, ANewerRequestStopsTheRunningSolve) {
    put_session(hand("c k"));
    solver.hold();
    const auto first = send("solve_postflop");
    ASSERT_TRUE(solver.wait_started(1));
    const auto newer = send("solve_postflop");
    EXPECT_EQ(first->text(), "null"); // stopped while the solver still held it
    EXPECT_EQ(epoch(), 2u);
    ASSERT_TRUE(solver.wait_started(2));
    solver.release();
    EXPECT_EQ(newer->text(), kOutputJson);
    EXPECT_EQ(solver.calls().size(), 2u);
}

// next_hand, tournament_next_hand and end_session each stop a running solve and skip a waiting
// one; the next request then solves.
TEST_F(SolveCommands, AHandChangeStopsTheSolvingJobAndSkipsTheWaitingOne) {
    for (const char* change : {"next_hand", "tournament_next_hand", "end_session"}) {
        put_lab(hand("c k"));
        solver.hold();
        const std::size_t before = solver.calls().size();
        const auto solving = send("solve_lab_postflop");
        ASSERT_TRUE(solver.wait_started(before + 1)) << change;
        // With no session or tournament the command answers its error and moves the epoch.
        send(change)->wait();
        EXPECT_EQ(solving->text(), "null") << change;
        solver.release();
        std::shared_ptr<Answer> waiting;
        {
            std::unique_lock busy(*state.solve_lock); // a solve still running elsewhere
            waiting = send("solve_lab_postflop");
            send(change)->wait();
        }
        EXPECT_EQ(waiting->text(), "null") << change;
        const auto next = send("solve_lab_postflop");
        EXPECT_EQ(next->text(), kOutputJson) << change;
        EXPECT_EQ(solver.calls().size(), before + 2) << change;
    }
}

TEST_F(SolveCommands, TheCommandsGiveTheServiceTheLiveTimeLimit) {
    put_session(hand("c k k k"));
    EXPECT_EQ(send("solve_postflop")->text(), kOutputJson);
    EXPECT_EQ(send("solve_postflop_line")->text(), kOutputJson);
    put_lab(hand("c k"));
    EXPECT_EQ(send("solve_lab_postflop")->text(), kOutputJson);
    const std::chrono::steady_clock::duration sixty = 60s;
    EXPECT_EQ(solver.limits(), std::vector(3, sixty));
    const std::chrono::steady_clock::duration four = 4s;
    EXPECT_EQ(solver.margins(), std::vector(3, four));
}

TEST_F(SolveCommands, OnATurnTheLineRequestSkipsTheSpotRequest) {
    put_session(hand("c k k k"));
    std::unique_lock busy(*state.solve_lock); // a solve still running elsewhere
    const auto spot = send("solve_postflop");
    const auto line = send("solve_postflop_line");
    EXPECT_EQ(epoch(), 2u);
    busy.unlock();
    EXPECT_EQ(spot->text(), "null");
    EXPECT_EQ(line->text(), kOutputJson);
    EXPECT_EQ(solver.calls(), std::vector<std::string>{"line 2c7d9hJs 1000"});
}

TEST_F(SolveCommands, ALabRequestSkipsAWaitingCashJob) {
    put_session(hand("c k"));
    put_lab(hand("c k k k k k"));
    std::unique_lock busy(*state.solve_lock);
    const auto cash = send("solve_postflop");
    const auto lab = send("solve_lab_postflop");
    busy.unlock();
    EXPECT_EQ(cash->text(), "null");
    EXPECT_EQ(lab->text(), kOutputJson);
    EXPECT_EQ(solver.calls(), std::vector<std::string>{"spot 2c7d9hJsKc 1000"});
}

TEST_F(SolveCommands, FailuresAreAnsweredAndTheNextJobSolves) {
    put_lab(hand("c k"));
    const std::pair<FakeSolver::Next, const char*> rows[] = {
        {FakeSolver::Next::Error, "hero hand AhKh is not in the oop range"},
        {FakeSolver::Next::Throw, "solve task failed: tree node budget exceeded"},
        {FakeSolver::Next::ThrowUnknown, "solve task failed: unknown error"},
    };
    for (const auto& [next, text] : rows) {
        solver.next(next);
        const auto failed = send("solve_lab_postflop");
        EXPECT_FALSE(failed->is_ok()) << text;
        EXPECT_EQ(failed->text(), text);
        // The lock was released: the next job takes it and solves.
        const auto after = send("solve_lab_postflop");
        EXPECT_TRUE(after->is_ok()) << text;
        EXPECT_EQ(after->text(), kOutputJson) << text;
    }
    EXPECT_EQ(solver.calls().size(), 6u);
}

TEST_F(SolveCommands, NoSlotIsLockedWhileASolveRuns) {
    put_session(hand("c k"));
    put_lab(hand("c k"));
    solver.hold();
    const auto a = send("solve_postflop");
    ASSERT_TRUE(solver.wait_started(1));
    // The play commands' slots are free; a second command builds and queues meanwhile.
    { auto session = state.session_slot.lock(); }
    { auto lab = state.lab_slot.lock(); }
    const auto b = send("solve_lab_postflop");
    solver.release();
    EXPECT_EQ(a->text(), "null"); // the newer request stopped it
    EXPECT_EQ(b->text(), kOutputJson);
}

TEST_F(SolveCommands, GetViewAnswersWhileASolveBlocks) {
    put_session(hand("c k"));
    solver.hold();
    const auto solving = send("solve_postflop");
    ASSERT_TRUE(solver.wait_started(1));
    const auto view = send("get_view");
    EXPECT_TRUE(view->answered()); // before dispatch_command returned
    EXPECT_TRUE(view->is_ok()) << view->text();
    EXPECT_NE(records::parse_value(view->text()).find("to_act"), nullptr);
    EXPECT_FALSE(solving->answered());
    solver.release();
    EXPECT_EQ(solving->text(), kOutputJson);
}

TEST_F(SolveCommands, TheJobComparesItsIdWithTheEpoch) {
    const auto job_with = [&](std::uint64_t id) {
        auto answer = std::make_shared<Answer>();
        sent.push_back(answer);
        app::SolveJob<gto::SpotRequest> job;
        job.request.board = "2c7d9h";
        job.solve_lock = state.solve_lock;
        job.solve_epoch = state.solve_epoch;
        job.id = id;
        job.responder = answer->responder;
        job.service = std::make_shared<const app::SolveService>(solver.service());
        app::run_spot_solve_job(job);
        return answer->text();
    };
    state.solve_epoch->store(5);
    EXPECT_EQ(job_with(4), "null");
    EXPECT_EQ(job_with(6), "null");
    EXPECT_EQ(job_with(5), kOutputJson);
    EXPECT_EQ(solver.calls().size(), 1u);
}

// The note of the hero's last graded decision in a slot.
std::string last_note(app::Slot<Session>& slot) {
    auto guard = slot.lock();
    const auto& recent = guard->value().stats.recent;
    return recent.empty() ? "" : recent.back().note;
}

// An answer a job sends is kept for its slot's coach: the decision it was built at is graded by
// it; the other slot, another hand at the same point and a later decision are not.
TEST_F(SolveCommands, TheCoachGradesByTheAnswerOfItsOwnDecision) {
    constexpr std::string_view kCheck = R"({"seat":1,"action":{"kind":"Check"}})";
    put_lab(hand("c k"));
    put_session(hand("c k"));
    ASSERT_EQ(send("solve_lab_postflop")->text(), kOutputJson);
    ASSERT_TRUE(send("hero_action", R"({"action":{"kind":"Check"}})")->is_ok());
    EXPECT_EQ(last_note(state.session_slot), "Check");
    // Another lab hand at the same point, the hero holding other cards.
    put_lab(hand("c k", "2c7d9hJsKc", "AhKh TsTd"));
    ASSERT_TRUE(send("lab_action", kCheck)->is_ok());
    EXPECT_EQ(last_note(state.lab_slot), "Check");
    // The hand it was solved for: the check the solver plays at 25% (1.5 chips at 100 a big
    // blind), then the bet the hero faces after it is a later decision.
    put_lab(hand("c k"));
    ASSERT_TRUE(send("lab_action", kCheck)->is_ok());
    EXPECT_EQ(last_note(state.lab_slot), "Solver: Check 25% · 0.0bb");
    ASSERT_TRUE(send("lab_action", R"({"seat":0,"action":{"kind":"Bet","to":100}})")->is_ok());
    ASSERT_TRUE(send("lab_action", R"({"seat":1,"action":{"kind":"Call"}})")->is_ok());
    EXPECT_TRUE(last_note(state.lab_slot).starts_with("Call")) << last_note(state.lab_slot);
    EXPECT_FALSE(last_note(state.lab_slot).starts_with("Solver")) << last_note(state.lab_slot);
}

TEST(SolveAnswers, AnOlderRequestsAnswerNeverReplacesANewerOne) {
    app::SolveAnswers answers;
    EXPECT_FALSE(answers.newest());
    answers.keep({5, gto::SpotRequest{}, {}});
    answers.keep({4, gto::LineRequest{}, {}});
    ASSERT_TRUE(answers.newest());
    EXPECT_EQ(answers.newest()->id, 5u);
    answers.keep({6, gto::LineRequest{}, {}});
    EXPECT_EQ(answers.newest()->id, 6u);
}

// The real solver: a lab river spot through the command answers the hero's mix.
TEST(SolveCommandsReal, ALabRiverSpotIsSolved) {
    app::set_solve_service({});
    app::AppState state;
    const app::AppHandle handle;
    *state.lab_slot.lock() = hand("c k k k k k");
    auto answer = std::make_shared<Answer>();
    app::Request request{"solve_lab_postflop", records::parse_value("{}"), answer->responder, state,
                         handle};
    ASSERT_TRUE(app::dispatch_command(request));
    ASSERT_TRUE(answer->wait());
    ASSERT_TRUE(answer->is_ok()) << answer->text();
    const records::Value reply = records::parse_value(answer->text());
    const auto* actions = reply.find("actions");
    ASSERT_TRUE(actions && actions->array());
    double sum = 0.0;
    for (const records::Value& row : *actions->array())
        sum += std::get<double>(row.find("freq")->data);
    EXPECT_NEAR(sum, 1.0, 0.01) << answer->text();
}

// With the time limit cut to nothing, a live solve answers at once that no iteration finished:
// no rows, no exploitability, the pot it would have been measured against.
TEST(SolveCommandsReal, ANoTimeLimitAnswersThatNoIterationFinished) {
    app::SolveService limited;
    limited.time_limit = std::chrono::steady_clock::duration::zero();
    app::set_solve_service(limited);
    app::AppState state;
    const app::AppHandle handle;
    const Session river = hand("c k k k k k");
    *state.lab_slot.lock() = river;
    auto answer = std::make_shared<Answer>();
    app::Request request{"solve_lab_postflop", records::parse_value("{}"), answer->responder, state,
                         handle};
    ASSERT_TRUE(app::dispatch_command(request));
    ASSERT_TRUE(answer->is_ok()) << answer->text();
    const auto spot = app::build_spot_request(river);
    ASSERT_TRUE(spot.has_value());
    std::string expected;
    records::write_solve_output(gto::unfinished_answer(spot->starting_pot, spot->facing_bet),
                                expected);
    EXPECT_EQ(answer->text(), expected);
    EXPECT_FALSE(state.lab_answers->newest().has_value());
    app::set_solve_service({});
}

// A stopped solve's null comes while its storage is still being released, and the next job
// solves only once the release is over: the stand-in tells `stopped`, then holds its "release"
// until the test has seen the answer.
TEST(SolveCommandsStop, NullComesBeforeTheReleaseAndTheNextJobAfterIt) {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool let_go = false, released = false;
    app::SolveService service;
    service.spot =
        [&](const gto::SpotRequest&, std::uint32_t,
            const gto::SolveStops& stops) -> gto::Result<std::optional<gto::SolveOutput>> {
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        if (calls > 1) {
            EXPECT_TRUE(released);
            return std::optional<gto::SolveOutput>(gto::SolveOutput{});
        }
        while (!stops.stale()) changed.wait_for(lock, 1ms);
        stops.stopped();
        changed.wait(lock, [&] { return let_go; });
        released = true;
        return std::optional<gto::SolveOutput>();
    };
    app::set_solve_service(service);
    app::AppState state;
    const app::AppHandle handle;
    *state.lab_slot.lock() = hand("c k");
    const auto send = [&](const char* name) {
        auto answer = std::make_shared<Answer>();
        app::Request request{name, records::parse_value("{}"), answer->responder, state, handle};
        EXPECT_TRUE(app::dispatch_command(request));
        return answer;
    };
    const auto stopped = send("solve_lab_postflop");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return calls == 1; }));
    }
    send("next_hand")->wait();
    EXPECT_EQ(stopped->text(), "null");
    const auto next = send("solve_lab_postflop");
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(released);
        EXPECT_EQ(calls, 1);
        let_go = true;
    }
    changed.notify_all();
    EXPECT_TRUE(next->is_ok());
    EXPECT_NE(next->text(), "null");
    EXPECT_EQ(calls, 2);
    app::set_solve_service({});
}

// The 50 bb limped flop with 4 GiB available: refused at once with the refusal's two figures,
// and the program goes on: the view answers, the hand is played out and the session archived.
class SolveCommandsMemory : public HistoryFolderTest {};

TEST_F(SolveCommandsMemory, AnOversizedSpotIsRefusedAndTheSessionLivesOn) {
    app::set_solve_service({});
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{std::uint64_t{24} << 30, std::uint64_t{4} << 30, {}};
    });
    app::AppState state;
    const app::AppHandle folder = handle();
    *state.session_slot.lock() = testutil::limped_flop();
    const auto send = [&](const char* name, const char* args = "{}") {
        auto answer = std::make_shared<Answer>();
        app::Request request{name, records::parse_value(args), answer->responder, state, folder};
        EXPECT_TRUE(app::dispatch_command(request));
        EXPECT_TRUE(answer->wait()) << name;
        return answer;
    };
    const auto refused = send("solve_postflop");
    EXPECT_FALSE(refused->is_ok());
    EXPECT_TRUE(refused->text().starts_with(
        "game: Memory usage exceeds the budget: the game needs more than "))
        << refused->text();
    EXPECT_TRUE(refused->text().ends_with(", the budget is 2.15 GB")) << refused->text();
    trelvane::set_memory_source({});

    EXPECT_TRUE(send("get_view")->is_ok());
    testutil::play(**state.session_slot.lock(), "k k k k k k");
    const auto ended = send("end_session");
    ASSERT_TRUE(ended->is_ok()) << ended->text();
    const records::Value history = records::parse_value(ended->text());
    ASSERT_TRUE(history.array());
    EXPECT_EQ(history.array()->size(), 1u) << ended->text();
    EXPECT_TRUE(std::filesystem::exists(file("session_history.json")));
}

} // namespace
