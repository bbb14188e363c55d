#pragma once
// One No-Limit Hold'em hand: the deal, the betting rules, the later streets and the showdown.
//
// The deal posts the forced bets; the showdown splits the side pots. A Game is a plain value owned
// by its caller.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "poker/engine/cards.hpp"
#include "poker/engine/eval.hpp"
#include "poker/engine/rng.hpp"

namespace poker {

using Chips = std::uint64_t;
// The nearest chip count, halves away from zero; NaN and negatives give 0 and values beyond
// the range the largest count (a plain cast of such a double is undefined).
Chips round_chips(double x);

enum class Street : std::uint8_t { Preflop, Flop, Turn, River, Showdown, Complete };
std::string_view street_name(Street s);

struct TableConfig {
    std::size_t num_seats = 0; // not consulted by the engine: the stacks list sizes the table
    Chips small_blind = 0;
    Chips big_blind = 0;
    Chips ante = 0; // posted by the big blind alone
    Chips starting_stack = 0;
    std::uint32_t rake_bps = 0; // the engine takes no rake; carried for the coach and the solver
    Chips rake_cap = 0;
    bool straddle = false;
    friend bool operator==(const TableConfig&, const TableConfig&) = default;
};

enum class ActionKind : std::uint8_t { Fold, Check, Call, Bet, Raise };

// `to` is the actor's total street commitment after a Bet or Raise; 0 for the other kinds.
// Bet and Raise act alike.
struct Action {
    ActionKind kind = ActionKind::Fold;
    Chips to = 0;

    static constexpr Action fold() { return {ActionKind::Fold, 0}; }
    static constexpr Action check() { return {ActionKind::Check, 0}; }
    static constexpr Action call() { return {ActionKind::Call, 0}; }
    static constexpr Action bet(Chips to) { return {ActionKind::Bet, to}; }
    static constexpr Action raise(Chips to) { return {ActionKind::Raise, to}; }
    friend constexpr bool operator==(const Action&, const Action&) = default;
};

enum class ActionError : std::uint8_t {
    NotYourTurn, // produced by the callers, never by apply_action
    HandComplete,
    CannotCheck,
    CannotCall,
    RaiseTooSmall,
    RaiseTooLarge,
    NotARaise,
    BettingNotReopened,
};
// The variant name; the command layer answers a sentence about the spot instead.
std::string_view action_error_name(ActionError e);

enum class SeatStatus : std::uint8_t { Active = 0, Folded = 1, AllIn = 2, SittingOut = 3 };

struct Seat {
    std::size_t seat = 0;
    Chips stack = 0;
    Chips committed_street = 0; // blinds and straddle included, ante excluded
    Chips committed_total = 0;  // the whole hand, ante included
    std::optional<HoleCards> hole;
    SeatStatus status = SeatStatus::Active;
    bool acted = false; // acted in this round since the last full raise
};

inline bool in_hand(const Seat& s) {
    return s.status == SeatStatus::Active || s.status == SeatStatus::AllIn;
}
inline bool can_act(const Seat& s) {
    return s.status == SeatStatus::Active && s.stack > 0;
}

// Per-seat preflop action tag read by the villain range model.
using PreflopTag = std::uint8_t;
namespace preflop_tag {
inline constexpr PreflopTag None = 0;      // no action yet, or folded
inline constexpr PreflopTag Posted = 1;    // posted a blind or the straddle, not acted since
inline constexpr PreflopTag Limp = 2;      // called while nobody had raised
inline constexpr PreflopTag Raise1 = 3;    // the first raise
inline constexpr PreflopTag Raise2 = 4;    // the second raise
inline constexpr PreflopTag Raise3 = 5;    // the third or a later raise
inline constexpr PreflopTag CallRaise = 6; // called a raise as the first voluntary action
inline constexpr PreflopTag BlindCall = 7; // the same by the last forced bet
inline constexpr PreflopTag Check = 8;     // checked while nobody had raised
} // namespace preflop_tag

enum class BetSampleKind : std::uint8_t { Bet = 0, Raise = 1, Call = 2, Check = 3, Fold = 4 };

// One postflop action, sized against the pot before it.
struct BetSample {
    std::size_t seat = 0;
    double ratio = 0.0;       // bet, raise increment or amount to call over the pot, at most 4
    double raise_ratio = 0.0; // raise-to amount of a bet or raise over the pot, at most 8
    Street street = Street::Flop;
    BetSampleKind kind = BetSampleKind::Check;
};

struct ActionRecord {
    std::size_t seat = 0;
    Street stage = Street::Preflop;
    Action action;
    Chips pot_after = 0;
};

struct LegalActions {
    std::size_t seat = 0;
    bool can_fold = true;
    bool can_check = false;
    bool can_call = false;
    Chips call_amount = 0;
    bool can_raise = false;
    Chips min_raise_to = 0;
    Chips max_raise_to = 0;
};

struct Pot {
    Chips amount = 0;
    std::vector<std::size_t> eligible; // seat order
    std::vector<std::size_t> winners;  // seat order
};

struct Game {
    std::optional<std::size_t> to_act;
    std::optional<std::size_t> aggressor; // last full raiser of the round (forced bet at the deal)
    std::optional<std::size_t> raiser;    // last full raiser of the hand
    bool straddle_posted = false;
    std::size_t straddle_seat = 0;
    std::vector<Seat> seats;
    std::vector<Card> board;
    std::vector<Pot> pots; // filled when the hand ends
    std::vector<PreflopTag> preflop_tags;
    std::vector<BetSample> bet_samples;
    std::vector<ActionRecord> history;
    Deck deck; // undealt; dealing takes the last card
    TableConfig config;
    std::size_t button = 0;
    Chips current_bet = 0;
    Chips min_raise = 0;
    Chips open_size = 0;
    std::size_t bb_seat = 0;
    std::uint32_t raise_count = 0; // preflop bets and raises
    Street street = Street::Preflop;
};

// Posts the ante, the blinds and the straddle, deals the hole cards from the end of `deck` and
// names the first seat to act. When nobody has a decision left after the forced bets the hand is
// run out and shown down at once. Throws std::invalid_argument when the button is not a seat,
// fewer than two stacks hold chips or the deck cannot cover the hole cards.
Game new_game(const TableConfig& config, std::size_t button, std::vector<Chips> stacks, Deck deck);
// new_game from a fresh deck shuffled with `rng`.
Game deal_new_hand(const TableConfig& config, std::size_t button, std::vector<Chips> stacks,
                   Rng& rng);

// The board followed by the seat's hole cards (the board alone when it holds none).
std::vector<Card> seat_cards(const Game& game, std::size_t seat);
// Every chip committed in the hand so far, the current round included.
Chips total_pot(const Game& game);
// Seats in the hand (Active or AllIn), in seat order.
std::vector<std::size_t> live_seats(const Game& game);

// The part of the largest commitment that no other seat matched, and whose it is: at hand end,
// the chips that went back to that seat. None when the largest commitment is shared or is a
// folded seat's.
struct UncalledBet {
    std::size_t seat = 0;
    Chips amount = 0;
};
std::optional<UncalledBet> uncalled_bet(const Game& game);

// The table as it is shown: once the hand is Complete, the uncalled bet is taken off its seat's
// commitments (an all-in whose excess came back is Active again) and off the pot that paid it
// back (dropped when nothing else was in it), so `pot` is what was won. Before that, the seats,
// the pots and total_pot as they are.
struct ShownTable {
    std::vector<Seat> seats;
    std::vector<Pot> pots;
    Chips pot = 0;
};
ShownTable shown_table(const Game& game);

// Whether a seat other than `seat` can still put chips in. When none can (everybody else in the
// hand is all in), a raise could never be called: no raise is legal and the call is the most.
bool raise_answerable(const Game& game, std::size_t seat);
// None when nobody is to act.
std::optional<LegalActions> legal_actions(const Game& game);
// Applies the action for `to_act`; returns the refusal, or nothing when the action was applied.
// A refused action changes nothing.
[[nodiscard]] std::optional<ActionError> apply_action(Game& game, Action action);

// Closes the current round: deals the next street and names its first actor, or runs the board
// out and shows down when fewer than two seats can still bet.
void end_betting_round(Game& game);
// Pays `amount` to `winners`; odd chips go round from the first seat left of the button.
void award_pot(Game& game, Chips amount, std::span<const std::size_t> winners);
// The positive committed totals, in seat order.
std::vector<Chips> copy_commit_levels(const Game& game);
// Seats in the hand whose committed total reaches `level`, in seat order.
std::vector<std::size_t> eligible_seats(const Game& game, Chips level);
// Those of `seats` whose hand value equals `best`, in list order.
std::vector<std::size_t> showdown_winners(const Game& game, std::span<const std::size_t> seats,
                                          HandValue best);
std::optional<std::size_t>
find_seat_with_value(const Game& game, std::span<const std::size_t> seats, HandValue value);

} // namespace poker
