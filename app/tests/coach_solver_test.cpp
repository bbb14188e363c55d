// The coach grades a heads-up postflop decision by the solver's answer the table showed for it:
// a seeded cash session and lab hands played through the commands with the real solver, the
// hero pressing "Play GTO" (the solver's most frequent action) wherever the solver answered.
// Short stacks and a short time limit keep the solves quick: an answer cut short by its time
// limit is what the table shows too, and followed only when Solved or Close.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iostream>

#include "app/solve_service.hpp"
#include "app/waiting_responder.hpp"
#include "command_harness.hpp"
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/cash/view.hpp"
#include "poker/engine/format.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "records/session_history.hpp"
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
    // Only a hang: a flop solve under a sanitizer on a machine loaded six times over is slow.
    const auto reply = responder->wait_for(1500s);
    EXPECT_TRUE(reply) << name << ": no answer";
    // A refused solve shows no card, as a null one.
    if (!reply || !reply->ok || reply->text == "null") return std::nullopt;
    return records::parse_value(reply->text);
}

// The verdict the reply names: the card, "Play GTO" and the coach all go by it.
gto::SolveQuality quality_of(const records::Value& answer) {
    const std::string q = harness::text(answer, "quality");
    if (q == "Solved") return gto::SolveQuality::Solved;
    if (q == "Close") return gto::SolveQuality::Close;
    EXPECT_EQ(q, "NotSolved");
    return gto::SolveQuality::NotSolved;
}

// What the table's "Play GTO" plays for the answer: its first row read as an action, when the
// answer is Solved or Close (a Not-solved one is never followed).
std::optional<Action> play_gto(const records::Value& answer, const poker::LegalActions& legal,
                               std::optional<poker::Chips> covers) {
    if (quality_of(answer) == gto::SolveQuality::NotSolved) return std::nullopt;
    const auto* rows = harness::at(answer, "actions").array();
    if (rows == nullptr || rows->empty()) return std::nullopt;
    return poker::solver_row_action(harness::text(rows->front(), "label"), legal, covers);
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

// What puts every other seat that can still act all in, read off the seats as the page does:
// the largest of their stacks plus what they have bet this street.
std::optional<poker::Chips> covering_amount(const poker::Game& game, std::size_t hero) {
    std::optional<poker::Chips> covers;
    for (const poker::Seat& s : game.seats)
        if (s.seat != hero && s.status == poker::SeatStatus::Active)
            covers = std::max(covers.value_or(0), s.stack + s.committed_street);
    return covers;
}

Decision decide(Harness& h, app::Slot<Session>& slot, bool lab) {
    poker::Street street;
    poker::GameView view;
    std::optional<poker::Chips> covers;
    {
        auto guard = slot.lock();
        street = guard->value().game.street;
        view = poker::build_game_view(guard->value());
        covers = covering_amount(guard->value().game, guard->value().hero_seat);
    }
    std::optional<records::Value> answer;
    if (postflop(street)) {
        answer = solve(h, lab ? "solve_lab_postflop" : "solve_postflop");
    }
    if (answer && view.legal)
        if (const auto a = play_gto(*answer, *view.legal, covers)) return {*a, true};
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

// The real solve held to an iteration budget rather than the clock, so that the answers (and the
// hands they steer) are the same on any machine, however slow or busy: the time limit is there
// only to catch a hang, and nothing else the machine runs can stop a solve. The spot's own answer
// is the one followed: a line solve holds the whole flop tree, which no budget that a slow
// machine can afford brings within 5 % of its pot (at 20 iterations every one was Not solved,
// 5.5 s each here and some ten times that under a sanitizer).
constexpr std::uint32_t kIterationBudget = 40;

class CoachSolver : public ::testing::Test {
  protected:
    void SetUp() override {
        app::SolveService budgeted;
        budgeted.time_limit = std::chrono::hours(1);
        budgeted.watch_memory = false;
        budgeted.estimate_first = false;
        budgeted.spot = [](const gto::SpotRequest& r, std::uint32_t n, const gto::SolveStops& s) {
            return gto::solve_spot_live(r, std::min(n, kIterationBudget), s);
        };
        app::set_solve_service(budgeted);
    }
    void TearDown() override { app::set_solve_service({}); }
};

TEST_F(CoachSolver, PlayGtoInASeededCashSessionIsNeverAMistake) {
    Harness h;
    const poker::TableConfig config = testutil::cash_table(3, 24, 1, 2); // 12 big blinds
    *h.state.session_slot.lock() =
        poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(7));
    // Play until enough decisions were the solver's, within a bound.
    std::uint32_t by_solver = 0;
    for (int hand = 0; hand < 60 && by_solver < 4; ++hand) {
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
    EXPECT_GE(by_solver, 4u);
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

// ---- Every action graded by the answer ----------------------------------------------------------

// A river spot of a heads-up lab hand at `sb`/`bb`: the button (seat 0) against the hero in the
// big blind (seat 1), played by `script` up to the hero's decision on the river.
struct RiverSpot {
    const char* name;
    poker::Chips sb, bb;
    poker::Chips button_stack, hero_stack;
    const char* holes;
    const char* board;
    const char* script;
};

// clang-format off
const RiverSpot kRiverSpots[] = {
    {"first to act, 17 bb behind", 1, 2, 40, 40, "QsJs 9h9d", "Ts8c2h4d3s", "r6 c k k k k"},
    {"facing a bet", 1, 2, 40, 40, "AcKd 7s6s", "Kh7d2c9s5s", "r6 c k k k k k b8"},
    {"first to act, a pair", 1, 2, 40, 40, "8h8d AsQc", "Qd5h3c3h2s", "r6 c k k k k"},
    {"first to act, 47 bb behind", 1, 2, 100, 100, "AcKd 7s6s", "Kh7d2c9s5s", "r6 c k k k k"},
    {"facing a bet, 47 bb behind", 1, 2, 100, 100, "QsJs 9h9d", "Ts8c2h4d3s", "r6 c k k k k k b9"},
    // A pot of 12 with the other seat 24 behind: bets 4, 9 and 15 and no all-in. The hero holds
    // the straight and bets 15 at times.
    {"first to act, the other seat 24 behind", 1, 2, 30, 200, "QsJs 8s6s", "Kh7d2c9s5s",
     "r6 c k k k k"},
    // The other seat holds less than a bet behind: 1 at 1/2, 4 at 2/5, 6 at 3/7.
    {"1/2, 1 behind", 1, 2, 3, 120, "QsJs 9h9d", "Ts8c2h4d3s", "c k k k k k"},
    {"2/5, 4 behind", 2, 5, 9, 205, "AcKd 7s6s", "Kh7d2c9s5s", "c k k k k k"},
    {"3/7, 6 behind", 3, 7, 13, 207, "8h8d AsQc", "Qd5h3c3h2s", "c k k k k k"},
};
// clang-format on

poker::Session river_session(const RiverSpot& spot) {
    const poker::TableConfig config = testutil::cash_table(2, spot.hero_stack, spot.sb, spot.bb);
    const poker::Chips stacks[] = {spot.button_stack, spot.hero_stack};
    poker::Session s = testutil::lab_hand(config, 1, 0, stacks, spot.holes, spot.board);
    testutil::play(s, spot.script);
    return s;
}

// Every action the hero may take: fold, check, call and each bet or raise size.
std::vector<Action> every_action(const poker::LegalActions& legal) {
    std::vector<Action> all{Action::fold()};
    if (legal.can_check) all.push_back(Action::check());
    if (legal.can_call) all.push_back(Action::call());
    if (legal.can_raise)
        for (poker::Chips to = legal.min_raise_to; to <= legal.max_raise_to; ++to)
            all.push_back(legal.call_amount > 0 ? Action::raise(to) : Action::bet(to));
    return all;
}

// The grade the rule gives, worked out here from the answer's rows.
struct Expected {
    poker::Verdict verdict = poker::Verdict::Mistake;
    double lost = 0.0;
    std::string note;
};

std::string word_of(const std::string& label) {
    return label.substr(0, label.find(' '));
}

Expected expected_grade(const std::vector<poker::SolverActionRow>& rows,
                        const poker::LegalActions& legal, poker::Chips other_total,
                        poker::Chips committed, Action action, double estimate_lost,
                        poker::Chips bb) {
    using poker::ActionKind;
    const auto clamp = [&](poker::Chips to) {
        return std::clamp(to, legal.min_raise_to, legal.max_raise_to);
    };
    // What a bet puts in, every bet that covers the other seat alike.
    const poker::Chips all_in = clamp(other_total);
    const auto put_in = [&](poker::Chips to) { return std::min(to, all_in) - committed; };
    const bool bet = action.kind == ActionKind::Bet || action.kind == ActionKind::Raise;
    const auto legal_row = [&](const std::string& w) {
        if (w == "Check") return legal.can_check;
        if (w == "Call") return legal.can_call;
        if (w == "Fold") return legal.can_fold;
        return legal.can_raise && (w == "Bet" || w == "Raise" || w == "All-in");
    };
    const poker::SolverActionRow* top = nullptr;
    const poker::SolverActionRow* row = nullptr;
    std::int64_t best_gap = 0;
    // The raise-to amounts of the bet rows, to tell a bet far past them.
    std::optional<poker::Chips> least, largest;
    for (const poker::SolverActionRow& r : rows) {
        const std::string w = word_of(r.label);
        if (!legal_row(w)) continue;
        if (top == nullptr) top = &r;
        const bool row_bet = w == "Bet" || w == "Raise" || w == "All-in";
        if (row_bet != bet) continue;
        if (!bet) {
            if (row == nullptr && w == poker::action_label(action)) row = &r;
            continue;
        }
        const poker::Chips to =
            w == "All-in" ? all_in : clamp(std::stoll(r.label.substr(r.label.find(' ') + 1)));
        const std::int64_t gap = std::llabs(static_cast<std::int64_t>(put_in(to)) -
                                            static_cast<std::int64_t>(put_in(action.to)));
        if (row == nullptr || gap < best_gap) row = &r, best_gap = gap;
        least = std::min(least.value_or(to), std::min(to, all_in));
        largest = std::max(largest.value_or(0), std::min(to, all_in));
    }
    // Far: a raise-to above 4/3 of the largest row's or below 3/4 of the smallest's.
    if (bet && row != nullptr) {
        const poker::Chips size = std::min(action.to, all_in);
        if (3 * size > 4 * *largest || 4 * size < 3 * *least) row = nullptr;
    }
    const auto share = [](double f) { return poker::page_figure(f * 100.0, 0); };
    const double unit = static_cast<double>(bb);
    Expected e;
    if (row != nullptr && (row == top || row->freq >= 0.1)) {
        e.verdict = row == top ? poker::Verdict::Optimal : poker::Verdict::InRange;
        e.note = "Solver: " + row->label + " " + share(row->freq) + "% · " +
                 poker::signed_figure(row->ev / unit, 1) + "bb";
        return e;
    }
    std::optional<double> lost;
    if (row != nullptr)
        lost = (top->ev - row->ev) / unit;
    else if (action.kind == ActionKind::Fold)
        lost = top->ev / unit;
    const auto tenths = [](double x) { return std::lround(std::abs(x) * 10.0 + 1e-9); };
    std::string figure;
    // A row the card shows (1 % or more) within 0.2 bb of the top one: "nearly indifferent".
    bool indifferent = false;
    if (lost) {
        if (tenths(*lost) == 0)
            figure = "0.0bb";
        else
            figure =
                std::string(*lost > 0 ? "−" : "+") + poker::page_figure(std::abs(*lost), 1) + "bb";
        indifferent = *lost > 0 && tenths(*lost) > 0 && row != nullptr && row->freq >= 0.005 &&
                      *lost <= 0.2 + 1e-9;
        if (*lost > 0 && tenths(*lost) > 0 && !indifferent)
            e.lost = *lost;
        else
            e.verdict = poker::Verdict::InRange;
    } else {
        e.lost = estimate_lost;
        if (tenths(estimate_lost) > 0) figure = "−" + poker::page_figure(estimate_lost, 1) + "bb";
    }
    e.note = "Solver: " + (row ? row->label : poker::action_label(action)) + " " +
             share(row ? row->freq : 0.0) + "%" + (figure.empty() ? "" : " · " + figure) +
             (indifferent ? " — nearly indifferent to " : " — plays ") + top->label + " " +
             share(top->freq) + "%";
    return e;
}

// A river spot solved through the lab's command, then every legal action pressed on a copy of
// the session as it stood: each graded as the rule works out from the kept answer's rows, the
// session's counts and EV lost moving by the record. What was tallied, over all spots.
struct Tally {
    std::uint32_t optimal = 0, in_range = 0, mistakes = 0, by_figures = 0;
};

void press_every_action(const RiverSpot& spot, Tally& tally, gto::SolveQuality quality) {
    const bool expect_kept = quality != gto::SolveQuality::NotSolved;
    SCOPED_TRACE(spot.name);
    Harness h;
    const poker::Session start = river_session(spot);
    ASSERT_EQ(start.game.street, poker::Street::River);
    ASSERT_EQ(start.game.to_act, std::optional<std::size_t>(1));
    *h.state.lab_slot.lock() = start;
    const std::optional<records::Value> answer = solve(h, "solve_lab_postflop");
    ASSERT_TRUE(answer);
    EXPECT_EQ(quality_of(*answer), quality);
    const auto kept = h.state.lab_answers->newest();
    ASSERT_EQ(kept.has_value(), expect_kept);
    const poker::LegalActions legal = poker::legal_actions(start.game).value();
    const poker::Seat& other = start.game.seats[0];
    const poker::Chips other_total = other.stack + other.committed_street;
    const poker::Chips committed = start.game.seats[1].committed_street;
    const poker::Chips bb = spot.bb;
    if (kept) {
        // The card's rows come first among the kept ones; the rest are the tree's actions the
        // mix leaves out (0.1 % or less), kept to grade a bet of their size.
        const auto* rows = harness::at(*answer, "actions").array();
        ASSERT_TRUE(rows);
        ASSERT_LE(rows->size(), kept->answer.actions.size());
        for (std::size_t i = 0; i < kept->answer.actions.size(); ++i) {
            if (i < rows->size())
                EXPECT_EQ(harness::text((*rows)[i], "label"), kept->answer.actions[i].label);
            else
                EXPECT_LE(kept->answer.actions[i].freq, 0.001);
        }
        std::string shown;
        for (const auto& r : kept->answer.actions)
            shown += r.label + " " + std::to_string(r.freq) + " " + std::to_string(r.ev) + "; ";
        SCOPED_TRACE(shown);
        // "Play GTO" plays the top row: every bet covering the other seat is the all-in row.
        const auto gto = play_gto(*answer, legal, other_total);
        ASSERT_TRUE(gto);
        if (kept->answer.actions.front().label.starts_with("All-in")) {
            EXPECT_EQ(gto->to, std::clamp(other_total, legal.min_raise_to, legal.max_raise_to));
        }
    }

    for (const Action action : every_action(legal)) {
        SCOPED_TRACE(poker::action_label(action));
        // The quick estimate's record of the same press, with no answer.
        poker::Session quick = start;
        ASSERT_FALSE(poker::seat_action(quick, 1, action, nullptr));
        const bool graded = quick.stats.decisions == start.stats.decisions + 1;

        *h.state.lab_slot.lock() = start;
        ASSERT_TRUE(h.call("lab_action", action_args(action, 1)).ok);
        auto guard = h.state.lab_slot.lock();
        const Session& s = guard->value();
        ASSERT_EQ(s.stats.decisions, start.stats.decisions + (graded ? 1 : 0));
        if (!graded) continue; // a fold with nothing to call
        const poker::DecisionRecord& r = s.stats.recent.back();
        if (!kept) {
            EXPECT_EQ(r, quick.stats.recent.back()); // graded as with no answer at all
            EXPECT_FALSE(r.note.starts_with("Solver:"));
            continue;
        }
        const Expected e = expected_grade(kept->answer.actions, legal, other_total, committed,
                                          action, quick.stats.recent.back().ev_lost_bb, bb);
        EXPECT_EQ(r.verdict, e.verdict) << r.note;
        EXPECT_NEAR(r.ev_lost_bb, e.lost, 1e-9);
        EXPECT_EQ(r.note, e.note);
        EXPECT_EQ(r.action, poker::action_label(action));
        // The tallies read the record: counts, EV lost, accuracy.
        const poker::LiveStats before = poker::build_live_stats(start);
        const poker::LiveStats after = poker::build_live_stats(s);
        EXPECT_EQ(after.mistakes - before.mistakes, r.verdict == poker::Verdict::Mistake ? 1u : 0u);
        EXPECT_NEAR(after.ev_lost_bb - before.ev_lost_bb, r.ev_lost_bb, 1e-9);
        const double correct = static_cast<double>(after.optimal + after.in_range);
        EXPECT_NEAR(after.accuracy_pct, correct * 100.0 / static_cast<double>(after.decisions),
                    1e-9);
        EXPECT_EQ(after.recent.front(), r);
        switch (r.verdict) {
        case poker::Verdict::Optimal: tally.optimal += 1; break;
        case poker::Verdict::InRange: tally.in_range += 1; break;
        case poker::Verdict::Mistake: tally.mistakes += 1; break;
        }
        if (r.verdict == poker::Verdict::Mistake && r.ev_lost_bb > 0 &&
            r.note.find(" — plays ") != std::string::npos) {
            // Its summary is stored and read back as it was.
            if (tally.by_figures++ == 0) {
                const poker::SessionSummary summary = poker::session_summary(s);
                std::string json;
                records::write_session_summary(summary, json);
                records::JsonReader reader(json);
                EXPECT_EQ(records::read_session_summary(reader), summary);
                EXPECT_NEAR(summary.ev_lost_bb - poker::session_summary(start).ev_lost_bb,
                            r.ev_lost_bb, 1e-9);
            }
        }
    }
}

// The real solve with no time limit a busy machine could reach (a river solve stops at its own
// target) and no watch on what the machine's other programs take.
app::SolveService untimed() {
    app::SolveService service;
    service.time_limit = std::chrono::hours(1);
    service.watch_memory = false;
    return service;
}

// The real solve with the answer's exploitability set to `pct` of the pot: a Close or a
// Not-solved answer made from a solved one.
app::SolveService measured_at(double pct) {
    app::SolveService service = untimed();
    service.spot = [pct](const gto::SpotRequest& r, std::uint32_t n, const gto::SolveStops& s) {
        auto out = gto::solve_spot_live(r, n, s);
        if (out && out->has_value())
            (*out)->exploitability = static_cast<float>(pct / 100.0 * (*out)->starting_pot);
        return out;
    };
    return service;
}

class CoachGradesEveryAction : public ::testing::Test {
  protected:
    void TearDown() override { app::set_solve_service({}); }
};

TEST_F(CoachGradesEveryAction, BySolvedRiverAnswers) {
    app::set_solve_service(untimed());
    Tally tally;
    for (const RiverSpot& spot : kRiverSpots) {
        press_every_action(spot, tally, gto::SolveQuality::Solved);
        if (HasFailure()) return;
    }
    // The spots reach every verdict and the answer's own losses.
    EXPECT_GT(tally.optimal, 0u);
    EXPECT_GT(tally.in_range, 0u);
    EXPECT_GT(tally.mistakes, 0u);
    EXPECT_GT(tally.by_figures, 0u);
}

// The other seat holds less than a bet behind: "Play GTO"'s smallest covering bet and the
// hero's whole stack are both the all-in row, at three blind levels.
TEST_F(CoachGradesEveryAction, EveryCoveringBetIsTheAllInRow) {
    app::set_solve_service(untimed());
    for (const RiverSpot& spot : std::span(kRiverSpots).subspan(6)) {
        SCOPED_TRACE(spot.name);
        Harness h;
        const poker::Session start = river_session(spot);
        *h.state.lab_slot.lock() = start;
        ASSERT_TRUE(solve(h, "solve_lab_postflop"));
        const auto kept = h.state.lab_answers->newest();
        ASSERT_TRUE(kept);
        const auto& rows = kept->answer.actions;
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const auto& r) { return r.label.starts_with("All-in"); });
        ASSERT_NE(row, rows.end());
        const poker::LegalActions legal = poker::legal_actions(start.game).value();
        EXPECT_EQ(legal.min_raise_to, spot.bb);
        for (const poker::Chips to : {legal.min_raise_to, legal.max_raise_to}) {
            *h.state.lab_slot.lock() = start;
            ASSERT_TRUE(h.call("lab_action", action_args(Action::bet(to), 1)).ok);
            const std::string note = h.state.lab_slot.lock()->value().stats.recent.back().note;
            EXPECT_TRUE(note.starts_with("Solver: " + row->label + " ")) << to << ": " << note;
        }
    }
}

// The lab river with the other seat 24 behind a pot of 12: the tree bets 4, 9 and 15 (33 %, 75 %
// and 125 % of the pot) and has no all-in, so a shove of 24 and everything above it lies far past
// its largest bet. A third past 15 is 20: up to there a bet is graded by "Bet 15", beyond it by
// no row, never Optimal.
TEST_F(CoachGradesEveryAction, AShoveFarPastTheLargestBetIsNotGradedByIt) {
    app::set_solve_service(untimed());
    const RiverSpot& spot = kRiverSpots[5];
    Harness h;
    const poker::Session start = river_session(spot);
    ASSERT_EQ(poker::total_pot(start.game), 12u);
    ASSERT_EQ(start.game.seats[0].stack, 24u);
    ASSERT_EQ(start.game.seats[1].stack, 194u);
    *h.state.lab_slot.lock() = start;
    ASSERT_TRUE(solve(h, "solve_lab_postflop"));
    const auto kept = h.state.lab_answers->newest();
    ASSERT_TRUE(kept);
    std::vector<std::string> bets;
    std::string shown;
    for (const auto& r : kept->answer.actions) {
        shown += r.label + " " + std::to_string(r.freq) + " " + std::to_string(r.ev) + "; ";
        if (r.label != "Check") bets.push_back(r.label);
    }
    SCOPED_TRACE(shown);
    std::sort(bets.begin(), bets.end());
    ASSERT_EQ(bets, (std::vector<std::string>{"Bet 15", "Bet 4", "Bet 9"}));
    for (poker::Chips to = 2; to <= 194; ++to) {
        *h.state.lab_slot.lock() = start;
        ASSERT_TRUE(h.call("lab_action", action_args(Action::bet(to), 1)).ok);
        const poker::DecisionRecord r = h.state.lab_slot.lock()->value().stats.recent.back();
        SCOPED_TRACE(::testing::Message() << "Bet " << to << ": " << r.note);
        if (to == 12) { // as near 9 as 15: the more frequent of the two
            EXPECT_TRUE(r.note.starts_with("Solver: Bet 9 ") ||
                        r.note.starts_with("Solver: Bet 15 "));
        } else if (to > 12 && to <= 20) {
            EXPECT_TRUE(r.note.starts_with("Solver: Bet 15 "));
        } else if (to > 20) {
            EXPECT_TRUE(r.note.starts_with("Solver: Bet " + std::to_string(to) + " 0% — plays "));
            EXPECT_EQ(r.verdict, poker::Verdict::Mistake);
        }
    }
}

// Answers every spot request with `out`, a Solved answer written by the test.
app::SolveService answering(const gto::SolveOutput& out) {
    app::SolveService service = untimed();
    service.spot = [out](const gto::SpotRequest&, std::uint32_t, const gto::SolveStops&) {
        return gto::Result<std::optional<gto::SolveOutput>>(std::optional(out));
    };
    return service;
}

gto::SolveOutput solved_with(std::vector<gto::ActionRow> shown,
                             std::vector<gto::ActionRow> unplayed) {
    gto::SolveOutput out;
    out.actions = std::move(shown);
    out.unplayed = std::move(unplayed);
    out.hero_equity = 0.5;
    out.exploitability = 0.0;
    out.starting_pot = 12;
    return out;
}

// The hero's raise on the river of a lab hand at 1/2 facing the button's bet of 20 with 120
// behind it: 140 puts the button all in. A raise that leaves the button chips behind is graded by
// the nearest row, every raise from 140 up as a raise to 140. Two answers: one whose all-in is
// 150 (its stacks differ from the table's, as a line solve's may) beside a raise sized above
// 140, and one with no all-in whose largest raise, 180, is above 140 and so covers the button.
TEST_F(CoachGradesEveryAction, TheCoveringRaiseIsWorkedFromTheSeats) {
    const RiverSpot spot{"facing 20, 120 behind", 1, 2, 146, 206, "QsJs 9h9d", "Ts8c2h4d3s",
                         "r6 c k k k k k b20"};
    const poker::Session start = river_session(spot);
    // The button put 6 in preflop and bet 20: 146 − 6 − 20 = 120 behind, 120 + 20 = 140 covers.
    ASSERT_EQ(start.game.seats[0].stack, 120u);
    ASSERT_EQ(start.game.seats[0].committed_street, 20u);
    EXPECT_EQ(covering_amount(start.game, 1), 140u);
    EXPECT_EQ(poker::covering_raise_to(start.game, 1), 140u); // the coach's, and the page's alike
    const poker::LegalActions legal = poker::legal_actions(start.game).value();
    ASSERT_EQ(legal.min_raise_to, 40u);
    ASSERT_EQ(legal.max_raise_to, 200u); // the hero's 206 less the 6 he called
    struct Case {
        poker::Chips to;
        poker::Verdict verdict;
        std::string note;
    };
    struct Answer {
        gto::SolveOutput out;
        Action play_gto; // the top row played
        std::vector<Case> cases;
    };
    // Every row played 10 % or more lies within a big blind of the best, as at a decision the
    // solution settled: the answers are usable there.
    const std::string all_in = "Solver: All-in 150 40% · +15.0bb";
    const std::string raise_180 = "Solver: Raise 180 50% · +15.0bb";
    const Answer answers[] = {
        {solved_with({{"All-in 150", 0.40, 30.0}, {"Raise 120", 0.35, 29.0}, {"Call", 0.25, 29.5}},
                     {{"Raise 50", 0.0005, 18.0}, {"Raise 180", 0.0, 25.0}, {"Fold", 0.0, 0.0}}),
         Action::raise(140),
         {
             // 10 from Raise 50 (not a quarter short of it), 80 from Raise 120: (30 − 18) / 2 lost.
             {40, poker::Verdict::Mistake, "Solver: Raise 50 0% · −6.0bb — plays All-in 150 40%"},
             // Leaves the button 20 behind.
             {120, poker::Verdict::InRange, "Solver: Raise 120 35% · +14.5bb"},
             // 9 from 120, 11 short of 140.
             {129, poker::Verdict::InRange, "Solver: Raise 120 35% · +14.5bb"},
             // 10 from each: the more frequent row.
             {130, poker::Verdict::Optimal, all_in},
             {139, poker::Verdict::Optimal, all_in},
             {140, poker::Verdict::Optimal, all_in},
             // Raise 180 covers the button too and counts as 140: the more frequent row.
             {180, poker::Verdict::Optimal, all_in},
             {200, poker::Verdict::Optimal, all_in},
         }},
        {solved_with({{"Raise 180", 0.50, 30.0}, {"Raise 120", 0.30, 29.0}, {"Call", 0.20, 29.5}},
                     {{"Fold", 0.0, 0.0}}),
         Action::raise(180),
         {
             {129, poker::Verdict::InRange, "Solver: Raise 120 30% · +14.5bb"},
             {130, poker::Verdict::Optimal, raise_180},
             {140, poker::Verdict::Optimal, raise_180},
             {200, poker::Verdict::Optimal, raise_180},
         }},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.out.actions.front().label);
        app::set_solve_service(answering(a.out));
        Harness h;
        *h.state.lab_slot.lock() = start;
        const std::optional<records::Value> answer = solve(h, "solve_lab_postflop");
        ASSERT_TRUE(answer);
        EXPECT_EQ(play_gto(*answer, legal, covering_amount(start.game, 1)), a.play_gto);
        for (const Case& c : a.cases) {
            SCOPED_TRACE(c.to);
            *h.state.lab_slot.lock() = start;
            ASSERT_TRUE(h.call("lab_action", action_args(Action::raise(c.to), 1)).ok);
            const poker::DecisionRecord r = h.state.lab_slot.lock()->value().stats.recent.back();
            EXPECT_EQ(r.verdict, c.verdict);
            EXPECT_EQ(r.note, c.note);
        }
    }
}

// At the cash table: the turn, facing a bet of 16, the answer raises to 48 and to nothing larger,
// and the hero's whole stack is a raise to 187. A third past 48 is 64.
TEST_F(CoachGradesEveryAction, ACashRaiseFarPastTheAnswersIsNotGradedByIt) {
    app::set_solve_service(answering(
        solved_with({{"Raise 48", 1.0, 30.0}}, {{"Call", 0.0, 22.0}, {"Fold", 0.0, 0.0}})));
    const poker::TableConfig config = testutil::cash_table(2, 300, 1, 2);
    const poker::Chips stacks[] = {300, 193};
    poker::Session start = testutil::lab_hand(config, 1, 0, stacks, "QsJs 9h9d", "Ts8c2h4d3s");
    testutil::play(start, "r6 c k k k b16");
    ASSERT_EQ(start.game.street, poker::Street::Turn);
    ASSERT_EQ(poker::legal_actions(start.game).value().max_raise_to, 187u);
    Harness h;
    *h.state.session_slot.lock() = start;
    ASSERT_TRUE(solve(h, "solve_postflop"));
    struct Case {
        poker::Chips to;
        poker::Verdict verdict;
        std::string note;
    };
    const Case cases[] = {
        {48, poker::Verdict::Optimal, "Solver: Raise 48 100% · +15.0bb"},
        {64, poker::Verdict::Optimal, "Solver: Raise 48 100% · +15.0bb"},
        {65, poker::Verdict::Mistake, "Solver: Raise 65 0% — plays Raise 48 100%"},
        {187, poker::Verdict::Mistake, "Solver: Raise 187 0% — plays Raise 48 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        *h.state.session_slot.lock() = start;
        ASSERT_TRUE(h.call("hero_action", action_args(Action::raise(c.to))).ok);
        const poker::DecisionRecord r = h.state.session_slot.lock()->value().stats.recent.back();
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.ev_lost_bb, 0.0);
        EXPECT_EQ(r.note, c.note);
    }
}

TEST_F(CoachGradesEveryAction, ByACloseAnswer) {
    app::set_solve_service(measured_at(2.0));
    Tally tally;
    for (const std::size_t spot : {0, 1, 2, 3})
        press_every_action(kRiverSpots[spot], tally, gto::SolveQuality::Close);
    EXPECT_GT(tally.optimal, 0u);
    EXPECT_GT(tally.by_figures, 0u);
}

TEST_F(CoachGradesEveryAction, TheEstimateGradesWhereNoAnswerIsKept) {
    app::set_solve_service(measured_at(6.0));
    Tally tally;
    press_every_action(kRiverSpots[2], tally, gto::SolveQuality::NotSolved);
    press_every_action(kRiverSpots[1], tally, gto::SolveQuality::NotSolved);
}

// ---- Answers read where the solution's opponent never goes ----------------------------------

// The button bets the minimum into a river pot of 12: the solution's button never bets that
// little here, so at this decision its figures were never trained.
const RiverSpot kMinimumBet = {"the minimum into 12", 1, 2, 40, 40, "9c8c Kh4s", "Qd5d4cJhTd",
                               "r6 c k k k k k b2"};

TEST_F(CoachGradesEveryAction, ABetTheSolutionNeverMakesIsNoSolverRead) {
    app::set_solve_service(untimed());
    Harness h;
    *h.state.lab_slot.lock() = river_session(kMinimumBet);
    const std::optional<records::Value> answer = solve(h, "solve_lab_postflop");
    ASSERT_TRUE(answer);
    // The street itself is solved; the decision is not one of its.
    EXPECT_LE(harness::f64(*answer, "exploitability"), 0.005 * 12);
    EXPECT_EQ(harness::text(*answer, "quality"), "NotSolved");
    EXPECT_EQ(harness::text(*answer, "quality_reason"), "OffPath");
    EXPECT_LT(harness::f64(*answer, "opponent_reach"), 0.01);
    EXPECT_EQ(harness::f64(*answer, "decision_pot"), 14);
    // Every press is graded as with no answer, "Play GTO" follows nothing.
    Tally tally;
    press_every_action(kMinimumBet, tally, gto::SolveQuality::NotSolved);
}

// The pot the coach sees at the hero's decision, the bet he faces included.
poker::Chips pot_of(const poker::Session& s) {
    poker::Chips pot = 0;
    for (const poker::Seat& seat : s.game.seats) pot += seat.committed_total;
    return pot;
}

// Bets of many sizes into river and turn pots, and the same spots checked to the hero: wherever
// an answer is Solved or Close, its rows hold together as an equilibrium's do at the hero's
// decision, and a spot the other seat has not acted in yet keeps its quality.
TEST_F(CoachGradesEveryAction, AUsableAnswerHoldsTogetherAtItsDecision) {
    app::set_solve_service(untimed());
    struct Deal {
        const char* holes;
        const char* board;
    };
    const Deal deals[] = {{"QsJs 9h9d", "Ts8c2h4d3s"},
                          {"AcKd 7s6s", "Kh7d2c9s5s"},
                          {"8h8d AsQc", "Qd5h3c3h2s"},
                          {"9c8c Kh4s", "Qd5d4cJhTd"}};
    // clang-format off
    const char* const scripts[] = {
        "r6 c k k k k",                                        // river, first to act
        "r6 c k k k k k b2", "r6 c k k k k k b3", "r6 c k k k k k b5", "r6 c k k k k k b8",
        "r6 c k k k k k b12", "r6 c k k k k k b20", "r6 c k k k k k b34",
        "r6 c k k k b2", "r6 c k k k b8",                      // turn, facing a bet
    };
    // clang-format on
    std::uint32_t usable = 0, refused = 0;
    for (const Deal& deal : deals) {
        for (const char* script : scripts) {
            const RiverSpot spot{script, 1, 2, 40, 40, deal.holes, deal.board, script};
            SCOPED_TRACE(std::string(deal.holes) + " " + deal.board + ": " + script);
            Harness h;
            const poker::Session start = river_session(spot);
            *h.state.lab_slot.lock() = start;
            const std::optional<records::Value> answer = solve(h, "solve_lab_postflop");
            ASSERT_TRUE(answer);
            const gto::SolveQuality q = quality_of(*answer);
            const auto* rows = harness::at(*answer, "actions").array();
            ASSERT_TRUE(rows);
            const double bb = 2.0;
            const double gap = std::max(bb, 0.05 * static_cast<double>(pot_of(start)));
            double best = -1e300;
            bool all_zero = true, beside_fold = false;
            for (const records::Value& r : *rows) {
                best = std::max(best, harness::f64(r, "ev"));
                all_zero = all_zero && harness::f64(r, "ev") == 0.0;
                beside_fold = beside_fold || harness::text(r, "label") != "Fold";
            }
            std::string shown;
            for (const records::Value& r : *rows)
                shown += harness::text(r, "label") + " " + std::to_string(harness::f64(r, "freq")) +
                         " " + std::to_string(harness::f64(r, "ev")) + "; ";
            if (std::string(script) == "r6 c k k k k") {
                EXPECT_EQ(q, gto::SolveQuality::Solved);
            }
            if (q == gto::SolveQuality::NotSolved) {
                refused += 1;
                continue;
            }
            usable += 1;
            SCOPED_TRACE(shown);
            EXPECT_FALSE(all_zero && beside_fold);
            for (const records::Value& r : *rows) {
                if (harness::f64(r, "freq") >= 0.1) {
                    EXPECT_LE(best - harness::f64(r, "ev"), gap) << harness::text(r, "label");
                }
            }
        }
    }
    std::cout << usable << " usable answers, " << refused << " not\n";
    // The rule refuses the lines the solution does not play, not every bet.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(usable, 2 * refused);
}

} // namespace
