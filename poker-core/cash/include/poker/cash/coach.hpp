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

// ---- Grading the hero's decisions -------------------------------------------------------------

// "vs ≤⅓-pot bet" up to 0.34 of the pot, "vs ⅓–⅔-pot bet" up to 0.67, "vs ⅔–1×-pot bet" up to
// 1.01, else "vs >1×-pot bet".
std::string_view mdf_bucket(double bet_fraction);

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

// "Fold", "Check", "Call", "Bet 300", "Raise 900".
std::string action_label(Action action);

// The raise-to that puts every other seat still able to act all in: the largest of their
// stacks plus what they have put in this street. None when no other seat can act.
std::optional<Chips> covering_raise_to(const Game& game, std::size_t seat);

// The action a solver row's label plays under `legal`, as the table's "Play GTO" reads it:
// "Check", "Fold" and "Call" when legal; "Bet" and "Raise" to the label's digits read as one
// number (min_raise_to when it has none), "All-in" to `covers` (the smallest bet that puts the
// other seat all in; the label's digits when not given), held to the legal bounds, a Raise when
// facing a bet and a Bet otherwise, when raising is legal. None for any other label.
std::optional<Action> solver_row_action(std::string_view label, const LegalActions& legal,
                                        std::optional<Chips> covers = std::nullopt);

// ---- All-in snapshot ---------------------------------------------------------------------------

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

// build_defence_exploit for a seat of a table's per-seat lists (the tournament's as well as the
// session's).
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

} // namespace poker
