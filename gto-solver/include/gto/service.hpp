#pragma once
// The solve service: a postflop spot or a hand's postflop line in, the hero's action mix out.
//
// Input errors come back as texts; a broken engine precondition throws and ends only that call.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trelvane/game/base.hpp"
#include "trelvane/utility.hpp"

namespace gto {

using trelvane::Result;

// A live spot at the start of the hero's decision street.
struct SpotRequest {
    std::optional<double> facing_bet; // the bet faced, as a fraction of starting_pot
    std::string oop_range;
    std::string ip_range;
    std::string board;     // 3 to 5 cards, spaces allowed
    std::string hero_hand; // four characters, spaces allowed
    double rake_rate = 0.0;
    double rake_cap = 0.0;
    std::int32_t starting_pot = 1;
    std::int32_t effective_stack = 1;
    bool hero_is_oop = false;
    // The table's smallest bet: the tree bets no less, so every row can be played as named.
    std::int32_t min_bet = 1;
    friend bool operator==(const SpotRequest&, const SpotRequest&) = default;
};

// One postflop step of a hand. Bet and Raise carry the actor's street total after the action as
// a fraction of the whole pot before it.
struct LineAction {
    enum class Kind : std::uint8_t { Check, Call, Bet, Raise, AllIn };
    Kind kind = Kind::Check;
    double fraction = 0.0;

    static LineAction check() { return {Kind::Check, 0.0}; }
    static LineAction call() { return {Kind::Call, 0.0}; }
    static LineAction bet(double f) { return {Kind::Bet, f}; }
    static LineAction raise(double f) { return {Kind::Raise, f}; }
    static LineAction all_in() { return {Kind::AllIn, 0.0}; }
    friend bool operator==(const LineAction&, const LineAction&) = default;
};

// The whole postflop line of a hand, replayed from the flop.
struct LineRequest {
    std::string oop_range;
    std::string ip_range;
    std::string flop; // six characters, spaces allowed
    std::string hero_hand;
    std::vector<LineAction> line;
    std::optional<std::string> turn;
    std::optional<std::string> river;
    double rake_rate = 0.0;
    double rake_cap = 0.0;
    std::int32_t flop_pot = 1;
    std::int32_t effective_stack = 1;
    bool hero_is_oop = false;
    std::int32_t min_bet = 1; // as in SpotRequest
    friend bool operator==(const LineRequest&, const LineRequest&) = default;
};

struct ActionRow {
    std::string label; // "Check", "Bet 50", "Raise 150", "All-in 400" …
    double freq = 0.0; // the hero hand's average-strategy probability
    double ev = 0.0;   // chips: expected final stack minus the stack now; a fold is 0
    friend bool operator==(const ActionRow&, const ActionRow&) = default;
};

struct SolveOutput {
    std::vector<ActionRow> actions; // frequency above 0.001, most frequent first
    double hero_equity = 0.0;
    // Chips; NaN when no iteration finished in the time (actions empty, equity 0).
    double exploitability = 0.0;
    std::optional<double> facing_bet;
    // The pot the solve's stop is measured against: the spot's starting pot, the line's flop pot
    // (at least 1).
    std::int32_t starting_pot = 1;
    // The tree's other actions, in tree order: never shown, but a bet of such a size is graded
    // by its own row rather than by the nearest played one.
    std::vector<ActionRow> unplayed{};
    // The share of the opponent's range (at the solve's start, less what the board and the
    // hero's cards block) that the solved strategy brings to this decision: his strategy's
    // frequencies along the line, per hand. The pot at the decision, in chips, the bet faced
    // included. Together they say whether the figures here were trained at all.
    double opponent_reach = 1.0;
    // The same for the hero's own hand: at 0 the solution never plays the line with it, and its
    // mix and values here were never formed.
    double hero_reach = 1.0;
    std::int32_t decision_pot = 1;
    std::int32_t min_bet = 1; // the table's smallest bet, its big blind
    // NaN never equals itself; two unfinished answers are alike all the same.
    friend bool operator==(const SolveOutput& a, const SolveOutput& b) {
        const bool same_exploitability =
            a.exploitability == b.exploitability ||
            (a.exploitability != a.exploitability && b.exploitability != b.exploitability);
        return a.actions == b.actions && a.unplayed == b.unplayed &&
               a.hero_equity == b.hero_equity && same_exploitability &&
               a.facing_bet == b.facing_bet && a.starting_pot == b.starting_pot &&
               a.opponent_reach == b.opponent_reach && a.hero_reach == b.hero_reach &&
               a.decision_pot == b.decision_pot && a.min_bet == b.min_bet;
    }
};

// How close an answer is, by exploitability as a share of its starting pot: Solved at most
// solved_pct (the solve's own stop), Close up to close_pct, else (or with no iteration finished)
// Not solved in time. The exploitability is the whole street's; the answer reads one decision.
// A Solved or Close answer whose decision the solution's opponent almost never reaches (below
// reach_floor_pct of his range) or never brings the hero's hand to, or where a row the hero
// plays 10 % or more lies below his best row by more than the larger of row_gap_bb big blinds
// and row_gap_pct of the decision's pot, is not a solver read either: it is Not solved, off the
// solution's path (its reach) or unsettled there (the row). The page shows the verdict the reply
// names. A Not-solved answer is never used as the solver's mix.
enum class SolveQuality : std::uint8_t { Solved, Close, NotSolved };
enum class QualityReason : std::uint8_t { None, OffPath, Unsettled };
struct SolveVerdict {
    SolveQuality quality = SolveQuality::NotSolved;
    QualityReason reason = QualityReason::None; // on a Not-solved answer only
    friend bool operator==(const SolveVerdict&, const SolveVerdict&) = default;
};
struct SolveQualityLimits {
    double solved_pct;
    double close_pct;
    double reach_floor_pct;
    double row_gap_pct;
    double row_gap_bb;
};
SolveQualityLimits solve_quality_limits();
// 100 × exploitability / max(starting_pot, 1), NaN when none was measured.
double solve_quality_pct(const SolveOutput& out);
// How far the played row (10 % or more) furthest below the best row lies under it, in chips
// (0 with no rows).
double row_gap(const SolveOutput& out);
SolveVerdict solve_verdict(const SolveOutput& out);
SolveQuality solve_quality(const SolveOutput& out);
// "Solved", "Close", "NotSolved"; "OffPath", "Unsettled" or nullptr.
const char* quality_name(SolveQuality quality);
const char* reason_name(QualityReason reason);

// The answer of a live solve none of whose iterations finished in its time.
SolveOutput unfinished_answer(std::int32_t starting_pot, std::optional<double> facing_bet);

// The text a live solve answers when the machine ran short of memory while it solved.
inline constexpr std::string_view kMemoryStopText =
    "Stopped: this machine ran short of memory while solving.";

// The spot and line solves; `max_iterations` bounds the solve loop. The hero's hand is checked
// before the game is built; a combo his range gives no weight is added to it at the smallest
// weight of the range's other live combos, so the answer is always the mix of the hand held.
Result<SolveOutput> solve_spot(const SpotRequest& request, std::uint32_t max_iterations);
Result<SolveOutput> solve_line(const LineRequest& request, std::uint32_t max_iterations);

// What may end a live solve before its iteration or exploitability rule does, and who hears of
// a stale stop first.
struct SolveStops {
    // True once nobody wants the answer: the solve stops, drops its game and answers nothing.
    // Asked before the storage is allocated, from the solver's workers at once while its pages
    // are touched in and before each card a chance node deals, and at each iteration boundary,
    // so a stale flop solve ends within milliseconds: it must be cheap and thread-safe (an
    // atomic load). Not asked again once true.
    std::function<bool()> stale;
    // The answer is due by this moment. Iterating ends early enough for the last measurement and
    // the answer's values to be done by then, each timed as the solve goes; a spot that cannot
    // finish a useful number of iterations by then (judged before the allocation from this
    // process's earlier solves, and again after the first measurement) answers at once with
    // unfinished_answer.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // A walk still running at this moment is cut short; the cut solve answers unfinished_answer,
    // since what a cut walk leaves is never measured. Watched by a thread of the solve's own,
    // so the walks pay only an atomic load.
    std::optional<std::chrono::steady_clock::time_point> cutoff;
    // Watch the memory figures (trelvane::current_memory_figures) from before the game's build
    // to the answer: below their floors the solve stops, during the storage's allocation as
    // during the walks, releases its storage and fails with kMemoryStopText.
    bool watch_memory = false;
    // Leave out the judgement before the allocation (the figures benchmark times every solve).
    bool estimate_first = true;
    // Called on the caller's thread once a stale solve has stopped, before its storage is
    // released (a flop's storage takes a tenth of a second and more to hand back): the caller
    // can answer at once. The solve call itself returns after the release.
    std::function<void()> stopped;
};

// solve_spot and solve_line with stops: nullopt when the request went stale.
Result<std::optional<SolveOutput>>
solve_spot_live(const SpotRequest& request, std::uint32_t max_iterations, const SolveStops& stops);
Result<std::optional<SolveOutput>>
solve_line_live(const LineRequest& request, std::uint32_t max_iterations, const SolveStops& stops);

// The text checks, tree settings and game construction of a solve, without solving: the game
// a spot or line request is solved on, within default_memory_budget() read once for it.
// Public because the benchmarks measure the solver on it.
Result<trelvane::SolverGame> build_spot_game(const SpotRequest& request);
Result<trelvane::SolverGame> build_line_game(const LineRequest& request);

// What a live solve costs on this machine, judged before its allocation from this process's
// earlier solves: nullopt before the first solve has been timed.
struct SolveEstimate {
    double seconds_to_useful = 0.0; // allocation, first measurement, ten iterations, the answer
    // What the live solve answers at once: it needs more than twice the time left (speeds
    // carry over from spot to spot only roughly).
    bool hopeless(double seconds_left) const;
};
std::optional<SolveEstimate> estimate_live_solve(const trelvane::SolverGame& game);

// The pool size: POKER_SOLVER_THREADS when it holds an unsigned decimal number (0 counts as 1),
// else a share of the logical processors. Read once, at the first solve. Public because the
// benchmarks size their pools by it.
std::uint64_t solver_thread_count();

} // namespace gto
