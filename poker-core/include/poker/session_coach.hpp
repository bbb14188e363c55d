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

#include "poker/game.hpp"
#include "poker/preflop_advice.hpp"
#include "poker/rng.hpp"
#include "poker/session_ranges.hpp"
#include "poker/session_records.hpp"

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
