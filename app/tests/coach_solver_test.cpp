// The coach grades a heads-up postflop decision by the solver's answer the table showed for it:
// a seeded cash session and lab hands played through the commands with the real solver, the
// hero pressing "Play GTO" (the solver's most frequent action) wherever the solver answered.
// Short stacks and a short time limit keep the solves quick: an answer cut short by its time
// limit is what the table shows too, and followed only when Solved or Close.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iostream>

#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "command_harness.hpp"
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "records/json_writer.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

namespace {

using namespace std::chrono_literals;
using harness::Harness;
using poker::Action;
using poker::Session;

// An asynchronous solve command's answer; none for null.
std::optional<records::Value> solve(Harness& h, const char* name) {
    auto responder = std::make_shared<app::WaitingResponder>();
    app::Request request{name, records::parse_value("{}"), responder, h.state, h.handle};
    EXPECT_TRUE(app::dispatch_command(request));
    const auto reply = responder->wait_for(300s);
    EXPECT_TRUE(reply) << name << ": no answer";
    // A refused solve shows no card, as a null one.
    if (!reply || !reply->ok || reply->text == "null") return std::nullopt;
    return records::parse_value(reply->text);
}

// What the table's "Play GTO" plays for the answer: its first row read as an action, when the
// answer is Solved or Close (a Not-solved one is never followed).
std::optional<Action> play_gto(const records::Value& answer, const poker::LegalActions& legal) {
    const records::Value& expl = harness::at(answer, "exploitability");
    if (std::holds_alternative<std::monostate>(expl.data)) return std::nullopt;
    gto::SolveOutput measured;
    measured.exploitability = harness::f64(answer, "exploitability");
    measured.starting_pot = static_cast<std::int32_t>(harness::f64(answer, "starting_pot"));
    if (gto::solve_quality(measured) == gto::SolveQuality::NotSolved) return std::nullopt;
    const auto* rows = harness::at(answer, "actions").array();
    if (rows == nullptr || rows->empty()) return std::nullopt;
    return poker::solver_row_action(harness::text(rows->front(), "label"), legal);
}

std::string action_args(Action a, std::optional<std::size_t> seat = std::nullopt) {
    std::string action;
    records::write_action(action, a);
    if (!seat) return "{\"action\":" + action + "}";
    return "{\"seat\":" + std::to_string(*seat) + ",\"action\":" + action + "}";
}

bool postflop(poker::Street s) {
    return s == poker::Street::Flop || s == poker::Street::Turn || s == poker::Street::River;
}

// One hero decision: the solver's answer when it gave one (on the turn and river the line's
// replacing the spot's when not null, as the table does), and otherwise the table's advice.
struct Decision {
    Action action;
    bool by_solver = false;
};

Decision decide(Harness& h, app::Slot<Session>& slot, bool lab) {
    poker::Street street;
    poker::GameView view;
    {
        auto guard = slot.lock();
        street = guard->value().game.street;
        view = poker::build_game_view(guard->value());
    }
    std::optional<records::Value> answer;
    if (postflop(street)) {
        answer = solve(h, lab ? "solve_lab_postflop" : "solve_postflop");
        if (!lab && street != poker::Street::Flop)
            if (auto line = solve(h, "solve_postflop_line")) answer = std::move(line);
    }
    if (answer && view.legal)
        if (const auto a = play_gto(*answer, *view.legal)) return {*a, true};
    if (view.recommended_action) return {*view.recommended_action, false};
    return {view.legal && view.legal->can_check ? Action::check() : Action::call(), false};
}

// After a decision the solver's answer played: graded by it, never a mistake.
void expect_solver_grade(app::Slot<Session>& slot, std::uint64_t decisions_before) {
    auto guard = slot.lock();
    const poker::SessionStats& stats = guard->value().stats;
    ASSERT_EQ(stats.decisions, decisions_before + 1);
    const poker::DecisionRecord& r = stats.recent.back();
    SCOPED_TRACE(::testing::Message() << "hand " << r.hand_number << " " << r.street << " "
                                      << r.action << ": " << r.note);
    EXPECT_NE(r.verdict, poker::Verdict::Mistake);
    EXPECT_EQ(r.ev_lost_bb, 0.0);
    EXPECT_TRUE(r.note.starts_with("Solver: "));
}

std::uint64_t decisions(app::Slot<Session>& slot) {
    return slot.lock()->value().stats.decisions;
}

class CoachSolver : public ::testing::Test {
  protected:
    void SetUp() override {
        app::SolveService quick;
        quick.time_limit = 10s;
        app::set_solve_service(quick);
    }
    void TearDown() override { app::set_solve_service({}); }
};

TEST_F(CoachSolver, PlayGtoInASeededCashSessionIsNeverAMistake) {
    Harness h;
    const poker::TableConfig config = testutil::cash_table(3, 24, 1, 2); // 12 big blinds
    *h.state.session_slot.lock() =
        poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(7));
    // The solves are cut short by time, so the hands they steer differ from run to run: play
    // until enough decisions were the solver's, within a bound.
    std::uint32_t by_solver = 0;
    for (int hand = 0; hand < 60 && by_solver < 8; ++hand) {
        for (int step = 0; step < 200; ++step) {
            bool complete = false, hero = false;
            {
                auto guard = h.state.session_slot.lock();
                const poker::Game& g = guard->value().game;
                complete = g.street == poker::Street::Complete;
                hero = g.to_act == guard->value().hero_seat;
            }
            if (complete) break;
            if (!hero) {
                h.ok("step_bot");
                continue;
            }
            const Decision d = decide(h, h.state.session_slot, false);
            const std::uint64_t before = decisions(h.state.session_slot);
            ASSERT_TRUE(h.call("hero_action", action_args(d.action)).ok);
            if (!d.by_solver) continue;
            by_solver += 1;
            expect_solver_grade(h.state.session_slot, before);
            if (HasFailure()) return;
        }
        h.ok("next_hand");
    }
    std::cout << by_solver << " heads-up postflop decisions played by the solver\n";
    // On a busy machine many answers are Not solved in the time and are not followed.
    EXPECT_GE(by_solver, 2u);
}

TEST_F(CoachSolver, PlayGtoInLabHandsIsNeverAMistake) {
    const poker::TableConfig config = testutil::cash_table(2, 24, 1, 2);
    const poker::Chips stacks[] = {24, 24};
    struct Deal {
        const char* holes;
        const char* board;
        const char* preflop;
    };
    // The hero in the big blind (seat 1), out of position after the flop; the button opens to 6
    // and is called. The button then checks behind or calls whatever the hero does.
    const Deal deals[] = {
        {"QsJs 9h9d", "Ts8c2h4d3s", "r6 c"},
        {"AcKd 7s6s", "Kh7d2c9s5s", "r6 c"},
        {"8h8d AsQc", "Qd5h3c3h2s", "r6 c"},
    };
    std::uint32_t by_solver = 0;
    for (const Deal& deal : deals) {
        SCOPED_TRACE(deal.holes);
        Harness h;
        Session s = testutil::lab_hand(config, 1, 0, stacks, deal.holes, deal.board);
        testutil::play(s, deal.preflop);
        *h.state.lab_slot.lock() = std::move(s);
        for (int step = 0; step < 50; ++step) {
            std::optional<std::size_t> to_act;
            poker::LegalActions legal;
            {
                auto guard = h.state.lab_slot.lock();
                const poker::Game& g = guard->value().game;
                if (g.street == poker::Street::Complete || !g.to_act) break;
                to_act = g.to_act;
                legal = poker::legal_actions(g).value();
            }
            if (*to_act != 1) {
                const Action a = legal.can_check ? Action::check() : Action::call();
                ASSERT_TRUE(h.call("lab_action", action_args(a, 0)).ok);
                continue;
            }
            const Decision d = decide(h, h.state.lab_slot, true);
            const std::uint64_t before = decisions(h.state.lab_slot);
            ASSERT_TRUE(h.call("lab_action", action_args(d.action, 1)).ok);
            // A Not-solved answer (a busy machine) is not followed: the quick estimate is.
            if (!d.by_solver) continue;
            by_solver += 1;
            expect_solver_grade(h.state.lab_slot, before);
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(by_solver, 1u);
}

} // namespace
