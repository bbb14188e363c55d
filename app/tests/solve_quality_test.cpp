// How close the solver's answer is decides whether the coach grades by it: Solved (at most
// 0.5 % of the pot) and Close (at most 5 %) answers are kept and graded by, a Not-solved one
// (above 5 %, no iteration finished, or a decision off the solution's path) never, and a usable
// answer kept before it stays. The
// service is a stand-in answering a set exploitability against a 200-chip pot; the hands are
// played through the commands in the cash game and the lab, spot and line solves alike.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "command_harness.hpp"
#include "poker/cash/session.hpp"
#include "records/json_writer.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

namespace {

using harness::Harness;
using poker::Action;
using poker::Session;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kPot = 200; // 1 chip is 0.5 %, 10 chips 5 %

struct Quality {
    const char* what;
    double exploitability;
    bool used;
    const char* quality;          // the reply's verdict
    const char* reason = nullptr; // and its reason
    double reach = 1.0;           // the opponent's at the decision
};
// clang-format off
const Quality kQualities[] = {
    {"solved at 0.5 %", 1.0, true, "Solved"},
    {"close just above 0.5 %", 1.001, true, "Close"},
    {"close at 5 %", 10.0, true, "Close"},
    {"not solved just above 5 %", 10.001, false, "NotSolved"},
    {"no iteration finished", kNaN, false, "NotSolved"},
    // The street solved, the decision one the solution's opponent almost never reaches.
    {"solved, off the path", 0.0, false, "NotSolved", "OffPath", 0.001},
    {"close, off the path", 4.0, false, "NotSolved", "OffPath", 0.0},
};
// clang-format on

using Rows = std::vector<gto::ActionRow>;
const Rows kCheckedTo = {{"Check", 0.6, 1.0}, {"Bet 8", 0.4, 0.5}};
const Rows kFacing = {{"Call", 0.7, 2.0}, {"Fold", 0.3, 0.0}};

// Answers every spot and line request with `rows` at `exploitability` (none when NaN, as an
// unfinished solve answers).
app::SolveService stand_in(double exploitability, const Rows& rows, double reach = 1.0) {
    const auto answer = [exploitability, rows, reach] {
        gto::SolveOutput out = gto::unfinished_answer(kPot, std::nullopt);
        if (std::isnan(exploitability)) return out;
        out.opponent_reach = reach;
        out.actions = rows;
        out.hero_equity = 0.5;
        out.exploitability = exploitability;
        return out;
    };
    app::SolveService s;
    s.spot = [answer](const gto::SpotRequest&, std::uint32_t, const gto::SolveStops&) {
        return gto::Result<std::optional<gto::SolveOutput>>(answer());
    };
    s.line = [answer](const gto::LineRequest&, std::uint32_t, const gto::SolveStops&) {
        return gto::Result<std::optional<gto::SolveOutput>>(answer());
    };
    return s;
}

records::Value solve(Harness& h, const char* name) {
    auto responder = std::make_shared<app::WaitingResponder>();
    app::Request request{name, records::parse_value("{}"), responder, h.state, h.handle};
    EXPECT_TRUE(app::dispatch_command(request));
    const auto reply = responder->wait();
    EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
    return records::parse_value(reply.text);
}

std::string action_args(Action a, std::optional<std::size_t> seat) {
    std::string action;
    records::write_action(action, a);
    if (!seat) return "{\"action\":" + action + "}";
    return "{\"seat\":" + std::to_string(*seat) + ",\"action\":" + action + "}";
}

// Heads-up, 20 big blinds (shallow enough for a line request), the hero in the big blind (seat
// 1), out of position after the flop; the button opens to 6 and is called.
Session heads_up(const char* script) {
    const poker::TableConfig config = testutil::cash_table(2, 40, 1, 2);
    const poker::Chips stacks[] = {40, 40};
    Session s = testutil::lab_hand(config, 1, 0, stacks, "QsJs 9h9d", "Ts8c2h4d3s");
    testutil::play(s, script);
    return s;
}

struct Spot {
    const char* what;
    const char* script;
    bool lab;
    const char* command;
    const Rows* rows;
    Action played;
};
const Spot kSpots[] = {
    {"cash flop, checked to", "r6 c", false, "solve_postflop", &kCheckedTo, Action::check()},
    {"cash flop, facing a bet", "r6 c k b4", false, "solve_postflop", &kFacing, Action::call()},
    {"lab flop, checked to", "r6 c", true, "solve_lab_postflop", &kCheckedTo, Action::check()},
    {"lab flop, facing a bet", "r6 c k b4", true, "solve_lab_postflop", &kFacing, Action::call()},
    {"cash turn line, checked to", "r6 c k k", false, "solve_postflop_line", &kCheckedTo,
     Action::check()},
    {"cash turn line, facing a bet", "r6 c k k k b6", false, "solve_postflop_line", &kFacing,
     Action::call()},
};

// The hero's action through the command, and the decision it booked (none when the coach
// booked nothing).
std::optional<poker::DecisionRecord> act(Harness& h, const Spot& spot) {
    app::Slot<Session>& slot = spot.lab ? h.state.lab_slot : h.state.session_slot;
    const std::uint64_t before = slot.lock()->value().stats.decisions;
    const harness::Reply r = spot.lab
                                 ? h.call("lab_action", action_args(spot.played, 1))
                                 : h.call("hero_action", action_args(spot.played, std::nullopt));
    EXPECT_TRUE(r.ok) << r.text;
    auto guard = slot.lock();
    const poker::SessionStats& stats = guard->value().stats;
    if (stats.decisions == before) return std::nullopt;
    return stats.recent.back();
}

class SolveQuality : public ::testing::Test {
  protected:
    void TearDown() override { app::set_solve_service({}); }
};

// The reply says how close it is; the grade follows the solver exactly when it is usable.
TEST_F(SolveQuality, TheGradeFollowsOnlyAUsableAnswer) {
    for (const Spot& spot : kSpots) {
        for (const Quality& q : kQualities) {
            SCOPED_TRACE(std::string(spot.what) + ", " + q.what);
            app::set_solve_service(stand_in(q.exploitability, *spot.rows, q.reach));
            Harness h;
            *(spot.lab ? h.state.lab_slot : h.state.session_slot).lock() = heads_up(spot.script);
            const records::Value reply = solve(h, spot.command);
            EXPECT_EQ(harness::f64(reply, "starting_pot"), kPot);
            EXPECT_EQ(harness::text(reply, "quality"), q.quality);
            const records::Value& reason = harness::at(reply, "quality_reason");
            if (q.reason) {
                EXPECT_EQ(harness::text(reply, "quality_reason"), q.reason);
            } else {
                EXPECT_TRUE(reason.is_null());
            }
            const records::Value& expl = harness::at(reply, "exploitability");
            EXPECT_EQ(std::holds_alternative<std::monostate>(expl.data),
                      std::isnan(q.exploitability));
            const auto booked = act(h, spot);
            if (q.used) {
                ASSERT_TRUE(booked.has_value());
                EXPECT_TRUE(booked->note.starts_with("Solver: ")) << booked->note;
                EXPECT_NE(booked->verdict, poker::Verdict::Mistake);
            } else if (booked) {
                EXPECT_FALSE(booked->note.starts_with("Solver: ")) << booked->note;
            }
        }
    }
}

// On the turn the spot's Close answer is kept; the line's Not-solved answer that follows does
// not replace it, so the grade is the spot answer's.
TEST_F(SolveQuality, ANotSolvedLineAnswerLeavesTheKeptSpotAnswer) {
    Harness h;
    *h.state.session_slot.lock() = heads_up("r6 c k k");
    app::set_solve_service(stand_in(4.0, kCheckedTo));
    solve(h, "solve_postflop");
    app::set_solve_service(stand_in(40.0, {{"Bet 8", 0.9, 3.0}, {"Check", 0.1, 1.0}}));
    const records::Value line = solve(h, "solve_postflop_line");
    EXPECT_EQ(harness::f64(line, "exploitability"), 40.0);
    const Spot check_turn{"", "", false, "", &kCheckedTo, Action::check()};
    const auto booked = act(h, check_turn);
    ASSERT_TRUE(booked.has_value());
    EXPECT_TRUE(booked->note.starts_with("Solver: Check 60%")) << booked->note;
}

} // namespace
