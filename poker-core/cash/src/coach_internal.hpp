#pragma once
// The coach's inner steps, for the cash files alone: the spot noted before the hero's action,
// its pot arithmetic, seeds and equity, the verdict tables, the record it becomes, and the
// session's own views of the position, the opponents' holes, reads and ranges.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poker/cash/coach.hpp"

namespace poker {

// The seat's position name over the game's seat list, from the button: index (seat − button)
// mod n of the row for n seats ("BTN", "SB", "BB", "UTG", ...); "?" outside 2..10 seats.
std::string_view hero_position_name(const Game& game, std::size_t hero_seat);

// ---- Grading the hero's decisions -------------------------------------------------------------

// What the coach notes before it applies the hero's action; it lives only for the call. Chips
// are whole chips, `big_blind` at least 1.
struct CoachSpot {
    std::optional<double> read_pot_odds;        // by the read on the bettor; postflop only
    std::optional<double> read_value_threshold; // by the read on the stickiest opponent
    std::string position;
    std::vector<Card> board;                // before the action
    std::vector<ClassRange> villain_ranges; // one per live villain in seat order; empty preflop
    std::uint64_t hand_number = 0;
    Chips call_amount = 0; // min(stack, current bet − committed this street)
    Chips pot = 0;         // every seat's committed total
    Chips big_blind = 1;
    std::uint64_t opponents = 0; // other seats Active or AllIn
    HoleCards hero_hole{};
    Street street = Street::Preflop;
    // Also kept for the grade: the bet faced over the pot before it, unraked, in [0.05, 4] (0
    // when not facing one), and the table's rake.
    double bet_fraction = 0.0;
    std::uint32_t rake_bps = 0;
    Chips rake_cap = 0;
    // Facing a bet postflop: whether the table view's advice was to continue (raise or call).
    // A fold is a mistake only against a continue, a call only against a fold; none grades by
    // the equity alone.
    std::optional<bool> advised_continue;
};

// The pot a call plays for, before the call and after rake: max(pot − call, 1) less
// rake_bps / 10000 of it (at most rake_cap when that is not 0), at least 1.
double raked_rest(Chips pot, Chips call, std::uint32_t rake_bps, Chips rake_cap);
// call / max(2 × call + raked rest, 1).
double pot_odds_after_rake(Chips pot, Chips call, std::uint32_t rake_bps, Chips rake_cap);

// Equity against n opponents from e1, the equity against one random hand, facing a bet of b
// times the pot: the bettor continues with s = max(0.12, 0.85 − 0.42 × min(b, 2)) of his hands,
// q = clamp((e1 − (1 − s)) / s, 0, 1), result e1^(n−1) × (0.12 + 0.88 q) in [0, 1].
double multiway_estimate(double e1, std::uint64_t opponents, double bet_fraction);

// The seeds of the coach's two estimates, in wrapping arithmetic: base = hand × 2654435761 +
// board cards; the call estimate's base + call, the bet estimate's base + decisions recorded
// before this one × 2246822519.
struct SpotSeeds {
    std::uint64_t call = 0;
    std::uint64_t bet = 0;
};
SpotSeeds coach_spot_seeds(std::uint64_t hand_number, std::size_t board_cards, Chips call_amount,
                           std::uint64_t decisions_before);

// The equity a postflop Fold, Call, Bet or Raise is graded with, 2000 rounds from the spot's
// own generator: against the villain ranges when there are any, otherwise against random
// hands (a Fold or Call by the multiway estimate, a bet against every opponent at once).
double postflop_equity(const CoachSpot& spot, ActionKind kind, std::uint64_t decisions_before);

// A decision's grade before it becomes a record.
struct DecisionGrade {
    std::string_view situation; // "fold vs bet", "check", "call vs bet", "bet / raise"
    Verdict verdict = Verdict::Mistake;
    double ev_lost_bb = 0.0;
    std::string note;
};

// The verdict table of a postflop decision at equity e against the spot's pot odds (the read's
// when noted, else after rake) and, for a bet, its value threshold. None for a Fold with nothing
// to call. A fold or call the spot's `advised_continue` asked for is never a Mistake: it is
// InRange, "Fold as advised: …" or "Call as advised: …".
std::optional<DecisionGrade> grade_postflop_decision(const CoachSpot& spot, Action action,
                                                     double equity);

// A postflop action graded by the solver's answer for its decision, every action alike. The
// action's row: the row of its kind (Fold, Check, Call, or a bet or raise, which is the row
// nearest in the chips it puts in, the earlier (more frequent) on a tie; every bet at or above what
// covers the other seat, `covers`, counts as that bet). A bet whose raise-to is more than a third
// past the largest bet row's, or more than a quarter short of the smallest's, is far from every
// row: a kind with no row. The first row (the most frequent) is
// Optimal and a row played at 10% or more InRange, both with 0 lost and the note "Solver: {label}
// {pct}% · {ev}bb" of that row as the solver card writes it (no EV part where the card shows none).
// A row played less is a Mistake losing the first row's EV less its own, in big blinds, or InRange
// with 0 lost where that rounds to no loss (under 0.05 bb): "Solver: {label} {pct}% · −1.2bb —
// plays {first label} {pct}%". An action of a kind with no row is a row played 0%: a Fold loses the
// first row's EV (a fold is worth 0 in the answer's figures). Where the answer has no figure
// (any other kind without a row, an EV that is not finite, no big blind) the action loses what
// `estimate_lost` gives (the quick estimate's EV lost, asked only then), a Mistake even at 0.
// None when no row plays a legal action: the answer cannot grade.
std::optional<DecisionGrade> grade_by_solver(const SolverAnswer& solved, const LegalActions& legal,
                                             std::optional<Chips> covers, Action action,
                                             std::string_view situation, Chips big_blind,
                                             const std::function<double()>& estimate_lost);

// A preflop decision against the advice: the feedback, the verdict (Optimal when the feedback
// reads so, InRange when only ok, else a Mistake costing 1.2 bb for a Fold and 0.8 otherwise)
// and whether the advice's four category frequencies are tallied (not for an unlisted choice
// the feedback still calls ok).
struct PreflopGrade {
    Feedback feedback;
    Verdict verdict = Verdict::Mistake;
    double ev_lost_bb = 0.0;
    bool tally_frequencies = false;
};
PreflopGrade grade_preflop_spot(const PreflopAdvice& advice, ActionKind kind,
                                const LegalActions& legal, Chips big_blind);

DecisionRecord build_decision_record(const CoachSpot& spot, std::string_view situation,
                                     Action action, Verdict verdict, double ev_lost_bb,
                                     std::string note, std::string_view street_name);

// Other seats Active or AllIn that the hero has read at all, in seat order.
std::vector<std::size_t> read_opponents(const Session& session);
// The seat of the list with the lowest fold bias (the earlier on a tie). The list is not empty.
std::size_t stickiest_opponent(std::span<const std::size_t> seats, const Session& session);

// The hole cards of every seat but the hero's that is Active or AllIn and holds cards, in seat
// order.
std::vector<HoleCards> opponent_holes(const Game& game, std::size_t hero_seat);

// build_defence_exploit for a session seat: its own profile with a Full read, its family's
// figures (by its true style) otherwise. Throws std::invalid_argument for a seat without a
// profile.
DefenceExploit seat_defence_exploit(const Session& session, std::size_t seat, double pot_odds,
                                    double equity, std::size_t board_cards);

// The session's own context, the aggressor's pending bet of `bet_fraction` of the pot included.
std::vector<ClassRange> villain_ranges_facing(const Session& session,
                                              std::optional<std::size_t> aggressor,
                                              double bet_fraction);

} // namespace poker
