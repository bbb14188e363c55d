#pragma once
// The coach: texts, preflop grade and advice, labels as actions, stat sort keys, all-in booking.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/preflop/grading.hpp"

namespace poker {

// "fold", "check", "call", or "raise" for a Bet or a Raise: the words action_category gives.
std::string_view action_kind_category(ActionKind kind);

// Grades the chosen kind against the advice rows in order: a row matches by its label, or,
// with legal actions, by the kind action_text makes of it. Never fails.
Feedback grade_preflop_decision(const PreflopAdvice& advice, ActionKind chosen,
                                const std::optional<LegalActions>& legal, Chips big_blind);

// The action an advice label stands for under `legal`: a sized label ("Raise 2.5bb") raises to
// that many big blinds, an all-in word to the maximum, within the legal bounds. Throws
// std::invalid_argument when min_raise_to is above max_raise_to.
Action action_text(std::string_view label, const LegalActions& legal, Chips big_blind);

// The text before its first " (", or the whole text when there is none or nothing before it.
std::string raise_action_label(std::string_view text);

// "UTG" 0 .. "BB" 10 (names compared exactly); anything else 11.
std::uint32_t position_rank(std::string_view name);

// (street rank: Flop 0, Turn 1, River 2, else 3; bucket rank: "≤⅓" 0, "⅓–⅔" 1, "⅔–1×" 2,
// else 3).
std::pair<std::uint32_t, std::uint32_t> situation_rank(std::string_view text);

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

// "vs ≤⅓-pot bet" up to 0.34 of the pot, "vs ⅓–⅔-pot bet" up to 0.67, "vs ⅔–1×-pot bet" up to
// 1.01, else "vs >1×-pot bet".
std::string_view mdf_bucket(double bet_fraction);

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

// A Fold or Call facing a postflop bet, graded alike by the cash coach and the tournament. What
// it gives up at the price: stake × (equity − price) / big blind for a Fold, stake × (price −
// equity) / big blind for a Call, never below 0 (0 for any other kind); stake is the pot and the
// call. Only the margin that makes it a mistake differs, so the caller tests it: the cash coach
// asks the equity to clear the price by 0.06 (Fold) or miss it by 0.04 (Call), the tournament's
// ICM defence for more than 0.05 bb lost.
double call_fold_lost_bb(ActionKind kind, double equity, double price, double stake,
                         double big_blind);
// A Fold or Call past that margin is a mistake only against the advice: a Fold when the advice
// was to continue, a Call when it was to fold. Without advice the margin alone decides.
bool call_fold_mistake(ActionKind kind, bool past_margin, std::optional<bool> advised_continue);

// The verdict table of a postflop decision at equity e against the spot's pot odds (the read's
// when noted, else after rake) and, for a bet, its value threshold. None for a Fold with nothing
// to call. A fold or call the spot's `advised_continue` asked for is never a Mistake: it is
// InRange, "Fold as advised: …" or "Call as advised: …".
std::optional<DecisionGrade> grade_postflop_decision(const CoachSpot& spot, Action action,
                                                     double equity);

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

// "Fold", "Check", "Call", "Bet 300", "Raise 900".
std::string action_label(Action action);

DecisionRecord build_decision_record(const CoachSpot& spot, std::string_view situation,
                                     Action action, Verdict verdict, double ev_lost_bb,
                                     std::string note, std::string_view street_name);

// Other seats Active or AllIn that the hero has read at all, in seat order.
std::vector<std::size_t> read_opponents(const Session& session);
// The seat of the list with the lowest fold bias (the earlier on a tie). The list is not empty.
std::size_t stickiest_opponent(std::span<const std::size_t> seats, const Session& session);

// ---- All-in snapshot ---------------------------------------------------------------------------

// The hole cards of every seat but the hero's that is Active or AllIn and holds cards, in seat
// order.
std::vector<HoleCards> opponent_holes(const Game& game, std::size_t hero_seat);

// The hero's all-in spot, judged right after an action. Present only when that action ended the
// betting with a showdown: the hand is Complete with two or more live seats, the hero is AllIn
// with cards, at most one seat is Active and some opponent holds cards. The engine has already
// run the board out by then, so `board` is cut back to what it was when the last action was
// taken (0, 3, 4 or 5 cards by that action's street). `at_stake` counts the contested chips:
// every other seat's commitment up to the hero's, plus the hero's own up to the largest other
// commitment; the rest of the hero's commitment is `uncalled`.
std::optional<AllInSnapshot> take_allin_snapshot(const Game& game, std::size_t hero_seat);

// Books one all-in spot: equity_vs_known_hands over 3000 rounds from `rng`; `expected_chips`
// gains equity × at_stake plus the uncalled chips, `actual_chips` the hero's final stack.
void book_allin_sample(AllInEv& allin, const AllInSnapshot& snapshot, Chips hero_final_stack,
                       Rng& rng);

// ---- Preflop advice for the hero -------------------------------------------------------------

// The advice for the hero's preflop decision: the situation's builder, the straddle and
// short-stack variants, then the read adjustment. None unless the hero is to act preflop with
// cards and either faces a bet or holds the option of an unraised pot.
std::optional<PreflopAdvice> coach_preflop_advice(const Session& session);

// Shifts the advice by the reads: facing a raise, the raiser's bluff-catch multiplier scales
// "call" and "raise"; otherwise the blinds' mean steal multiplier scales "raise". Rows are
// renormalised, the primary row recomputed and the note extended. The reads are consulted
// through tourney_seat_exploit on the given per-seat lists; the unit is the big blind, at least 1.
void read_adjusted_preflop_note(PreflopAdvice& advice, const Game& game, std::size_t hero_seat,
                                Chips big_blind, std::span<const ReadLevel> read_levels,
                                std::span<const BotProfile> profiles);

// ---- Exploit panels and villain ranges --------------------------------------------------------

// The price of a call against a villain: his bluff frequency against a 0.16 baseline, trusted by
// `weight` (1 for a full read, 0.7 for a family read) and by his accuracy, leans the chip-EV pot
// odds. Adjusted pot odds lie in [0.02, 0.95]; the note's percentage rounds half away from zero.
DefenceExploit build_defence_exploit(std::string_view name, double bluff, double accuracy,
                                     double weight, double pot_odds, double equity,
                                     std::size_t board_cards, bool raised);

// build_defence_exploit for a session seat: its own profile with a Full read, its family's
// figures (by its true style) otherwise. Throws std::invalid_argument for a seat without a
// profile.
DefenceExploit seat_defence_exploit(const Session& session, std::size_t seat, double pot_odds,
                                    double equity, std::size_t board_cards);
// The same over a table's per-seat lists (the tournament's as well as the session's).
DefenceExploit seat_defence_exploit_at(std::span<const ReadLevel> read_levels,
                                       std::span<const BotProfile> profiles, std::size_t seat,
                                       double pot_odds, double equity, std::size_t board_cards);

// Value, size and bluff advice against the stickiest read seat of `seats` (lowest fold bias,
// the first on a tie); none when no seat of the list is read. A seat beyond either per-seat list
// counts as unread.
std::optional<BettingExploit> build_betting_exploit(std::span<const std::size_t> seats,
                                                    std::span<const ReadLevel> read_levels,
                                                    std::span<const BotProfile> profiles,
                                                    const BettingAdvice& betting);

// Facing an open from a read style, or from a family read only.
PreflopExploit preflop_exploit_vs_opener(Style style);
PreflopExploit coarse_style_label(CoarseStyle family);
// Stealing against a read blind, by its steal multiplier.
PreflopExploit preflop_steal_exploit(const ExploitAdvice& advice);

// Every seat's range that villain_range yields in this context, in seat order.
std::vector<ClassRange> collect_villain_ranges(const RangeContext& context);
// The session's own context, the aggressor's pending bet of `bet_fraction` of the pot included.
std::vector<ClassRange> villain_ranges_facing(const Session& session,
                                              std::optional<std::size_t> aggressor,
                                              double bet_fraction);

} // namespace poker
