// A live solve's two limits through the commands: the time from the job taking the solve lock,
// and the memory watch. The service is the real live solve, on a narrow flop spot in place of
// the session's own so that it is large enough to take a while and small enough for a test.
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "command_harness.hpp"
#include "history_folder.hpp"
#include "poker/cash/session.hpp"
#include "records/replies.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/memory.hpp"

namespace {

using namespace std::chrono_literals;
using harness::Harness;
using poker::Session;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// The narrow flop solved in place of the request, with the job's stops; `walking` is called
// from the solver's workers each time they ask the stale test after the first (the walks have
// begun).
app::SolveService narrow_flop(std::function<void()> walking = {}) {
    app::SolveService s;
    s.spot = [walking](const gto::SpotRequest&, std::uint32_t iterations,
                       const gto::SolveStops& stops) {
        gto::SolveStops seen = stops;
        auto asked = std::make_shared<std::atomic<int>>(0);
        seen.stale = [walking, asked, stale = stops.stale] {
            if (asked->fetch_add(1) > 0 && walking) walking();
            return stale();
        };
        return gto::solve_spot_live(testutil::small_flop_spot(), iterations, seen);
    };
    return s;
}

Session heads_up_flop() {
    const poker::TableConfig config = testutil::cash_table(2, 200, 1, 2);
    const poker::Chips stacks[] = {200, 200};
    Session s = testutil::lab_hand(config, 1, 0, stacks, "QsJs 9h9d", "Ts8c2h4d3s");
    testutil::play(s, "r6 c");
    return s;
}

std::shared_ptr<app::WaitingResponder> send(Harness& h, const char* name) {
    auto responder = std::make_shared<app::WaitingResponder>();
    app::Request request{name, records::parse_value("{}"), responder, h.state, h.handle};
    EXPECT_TRUE(app::dispatch_command(request));
    return responder;
}

// The hand played out by the hero checking or calling, and the next one dealt.
void finish_hand(Harness& h) {
    auto guard = h.state.session_slot.lock();
    Session& s = guard->value();
    for (int step = 0; step < 400 && s.game.to_act; ++step) {
        if (*s.game.to_act != s.hero_seat) {
            poker::bot_step(s);
        } else if (poker::seat_action(s, s.hero_seat, poker::Action::check())) {
            (void)poker::seat_action(s, s.hero_seat, poker::Action::call());
        }
    }
    poker::next_session_hand(s);
}

class SolveLimits : public HistoryFolderTest {
  protected:
    void TearDown() override {
        app::set_solve_service({});
        trelvane::set_memory_source({});
        HistoryFolderTest::TearDown();
    }
};

// What the machine has falls below the floor once the walks have begun: the solve stops and
// answers the refusal, the next command answers, a new solve runs, and the session is still
// ended and stored.
TEST_F(SolveLimits, MemoryRunningShortStopsTheSolveAndTheSessionLivesOn) {
    auto available = std::make_shared<std::atomic<std::uint64_t>>(16 * kGiB);
    trelvane::set_memory_source([available] {
        return trelvane::MemoryFigures{24 * kGiB, available->load(), std::nullopt};
    });
    app::set_solve_service(narrow_flop([available] { *available = kGiB; }));
    Harness h(dir_);
    *h.state.session_slot.lock() = heads_up_flop();
    const auto stopped = send(h, "solve_postflop")->wait();
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.text, "Stopped: this machine ran short of memory while solving.");
    EXPECT_TRUE(h.call("get_view").ok);

    *available = 16 * kGiB;
    app::set_solve_service({});
    const auto next = send(h, "solve_lab_postflop")->wait();
    EXPECT_EQ(next.text, "no active lab");
    finish_hand(h);
    const auto ended = h.ok("end_session");
    EXPECT_EQ(harness::length(ended), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "session_history.json"));
}

// With the limit shortened to an eighth of what one iteration of the spot takes here, and the
// cut's margin the same, the solve answers that no iteration finished, and the coach keeps
// nothing of it. The answer is the proof that it came before the iteration would have ended,
// whatever the machine's speed: a walk left to finish answers its iteration measured.
TEST_F(SolveLimits, ALimitShorterThanOneIterationAnswersUnfinishedInTime) {
    const Clock::time_point whole = Clock::now();
    ASSERT_TRUE(gto::solve_spot(testutil::small_flop_spot(), 1).ok());
    const auto one_iteration = Clock::now() - whole;
    if (one_iteration < 200ms)
        GTEST_SKIP() << "one iteration of the flop takes only "
                     << std::chrono::duration<double>(one_iteration).count() << " s here";
    app::SolveService limited = narrow_flop();
    limited.time_limit = one_iteration / 8;
    limited.cut_margin = one_iteration / 8;
    app::set_solve_service(limited);
    Harness h;
    *h.state.session_slot.lock() = heads_up_flop();
    const Clock::time_point start = Clock::now();
    const auto reply = send(h, "solve_postflop")->wait();
    const auto took = reply.at - start;
    ASSERT_TRUE(reply.ok) << reply.text;
    const gto::SolveOutput unfinished = gto::unfinished_answer(
        testutil::small_flop_spot().starting_pot, testutil::small_flop_spot().facing_bet);
    EXPECT_EQ(reply.text, records::solve_output_to_json(unfinished));
    // Only a hang: how long a busy machine takes is not the test's business.
    EXPECT_LT(took, 60s + 10 * one_iteration);
    EXPECT_FALSE(h.state.session_answers->newest().has_value());
}

} // namespace
