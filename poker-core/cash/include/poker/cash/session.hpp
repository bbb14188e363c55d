#pragma once
// The cash session, the situation lab and the reads of the villains.
//
// Creating a session or a lab hand, acting for a seat, letting a bot act, dealing the next
// hand; the read checks and the exploit advice they unlock.
// A Session is a plain value; every operation here runs to completion on
// the caller's thread. Actions report a refusal as the hand engine does: an ActionError, or
// nothing when the action was applied. The session's generator is drawn from, in this order of
// need, for the lineup, every shuffle and every bot decision.
#include "poker/cash/records.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace poker {

// ---- Lab deal and session ----------------------------------------------------------------------

// The lab's fixed cards.
struct LabDeal {
    std::vector<std::optional<HoleCards>> holes; // one per seat: first and second card
    std::vector<Card> board;                     // 0 to 5 cards in dealing order
    friend bool operator==(const LabDeal&, const LabDeal&) = default;
};

// One cash game, or one lab hand. `profiles`, `read_levels`, `hand_start_stacks` and
// `observed` hold one entry per table seat, looked up by a seat's `seat` number.
struct Session {
    explicit Session(const Rng& generator) : rng(generator) {}

    Game game;
    std::optional<std::size_t> preflop_aggressor; // the game's aggressor while the board was empty
    SessionStats stats;
    std::optional<Feedback> feedback; // the hand's last preflop grade
    std::optional<AllInSnapshot> allin_snapshot;
    Rng rng; // lineup, shuffles, bot decisions and the all-in estimate
    std::vector<BotProfile> profiles;
    std::vector<ReadLevel> read_levels;
    std::vector<Chips> hand_start_stacks; // after top-ups
    std::vector<HandRecord> hand_records; // newest 500, oldest first
    std::vector<ObservedStats> observed;
    TableConfig config;
    std::size_t hero_seat = 0;
    std::size_t button = 0;
    std::uint64_t hand_number = 1;
    Chips hero_buyin = 0; // starting stack once, plus once per top-up of the hero
    Chips hero_hand_start_stack = 0;
    AllInEv allin;
    bool hand_recorded = false;
    bool short_stack_advice = true;
    Difficulty difficulty = Difficulty::Medium;
    std::optional<Skill> villain_skill; // of the villain whose bet the hero last faced
    std::optional<Style> villain_style;
};

// A new session or lab hand, or the text that refuses its setup.
using SessionOrError = std::variant<Session, std::string>;

// ---- Cash session ----------------------------------------------------------------------------

// The first failing check of a cash setup, in this order: 2 to 10 seats, the hero seated at
// the table, a starting stack and a big blind above 0. Nothing when the setup is playable.
std::optional<std::string> cash_setup_error(const TableConfig& config, std::size_t hero_seat);

// Checks the setup, then new_session with a generator seeded from the operating system's
// entropy (a failing source throws).
SessionOrError start_cash_session(const TableConfig& config, std::size_t hero_seat,
                                  Difficulty difficulty);

// The unchecked constructor: the lineup (the generator's first use), every stack the starting
// stack, hand 1 dealt with the button on seat 0. A hero seat beyond the table is kept: every
// seat is then a bot. Throws std::invalid_argument when the hand engine cannot deal.
Session new_session(const TableConfig& config, std::size_t hero_seat, Difficulty difficulty,
                    const Rng& rng);

// One action for the named seat: NotYourTurn unless it is to act; the hero's seat goes through
// coach_hero_action (with `solved`), any other straight to the hand engine, then the
// after-action steps.
[[nodiscard]] std::optional<ActionError> seat_action(Session& session, std::size_t seat,
                                                     Action action,
                                                     const SolverAnswer* solved = nullptr);

// Lets the bot to act play once; false (and no change) when nobody or the hero is to act. A
// refused bot action is replaced by a check, a call, or a fold, in that order of preference.
bool bot_step(Session& session);

// Records a finished hand, moves the button, resets every stack below one big blind (1 chip
// with a big blind of 0) to the starting stack, counting a hero reset as a new buy-in, and
// deals the next hand. Chips committed to an unfinished hand are gone. Throws
// std::invalid_argument for a table of no seats.
void next_session_hand(Session& session);

// ---- Hooks of every accepted action ----------------------------------------------------------

// The hero's action: NotYourTurn unless the hero is to act; a refusal of the hand engine
// returned unchanged (only the villain the hero faces is noted); otherwise graded against the
// spot noted before it (the coach's CoachSpot), recorded, and the after-action steps. A
// `solved` answer for exactly this decision (its hand number, street and action count) grades
// a postflop action the solver plays at 10% or more; any other answer is ignored.
[[nodiscard]] std::optional<ActionError> coach_hero_action(Session& session, Action action,
                                                           const SolverAnswer* solved = nullptr);

// After every accepted action, whoever took it: the preflop aggressor while the board is
// empty, take_allin_snapshot, record_finished_hand.
void after_accepted_action(Session& session);

// Stores the all-in spot of the hand (take_allin_snapshot of its game) when none is held yet;
// record_finished_hand books it.
void take_allin_snapshot(Session& session);

// Books the current hand once it is Complete, exactly once.
void record_finished_hand(Session& session);

// ---- Situation lab ---------------------------------------------------------------------------

// The first failing check of a lab setup, in order: 2 to 10 seats; stacks and holes of that
// length; hero and button seated; at most five board cards; chips for the hero; chips for two
// seats; no card fixed twice (holes seat by seat, then the board).
std::optional<std::string> lab_setup_error(const TableConfig& config, std::size_t hero_seat,
                                           std::size_t button, std::span<const Chips> stacks,
                                           const LabDeal& deal);

// One lab hand: the fixed cards dealt where they were asked for and the rest from the pool
// shuffled with `rng`, then the Medium lineup from the same generator. Seats with no chips sit
// out and are dealt nothing.
SessionOrError start_lab_hand(const TableConfig& config, std::size_t hero_seat, std::size_t button,
                              std::span<const Chips> stacks, const LabDeal& deal, const Rng& rng);
// The same with a generator seeded from the operating system's entropy.
SessionOrError start_lab_hand(const TableConfig& config, std::size_t hero_seat, std::size_t button,
                              std::span<const Chips> stacks, const LabDeal& deal);

// ---- Reads and exploit advice ----------------------------------------------------------------

// The fixed advice against a style and against a family (fresh values).
ExploitAdvice exploit_advice_for_style(Style style);
ExploitAdvice exploit_advice_for_family(CoarseStyle family);

// A guess of a villain's style: right (not the hero, a seat of the table, its true style) sets
// the level Full and answers the style's advice; wrong changes nothing.
ReadResult check_read(Session& session, std::size_t seat, Style guess);
// A guess of the family: right lifts None to Coarse (Full stays) and answers the family's
// advice.
ReadResult check_coarse_read(Session& session, std::size_t seat, CoarseStyle guess);

// The advice shown for a seat: the style's with a Full read, the family's with a Coarse one,
// none unread or when the seat is beyond either list.
std::optional<ExploitAdvice> seat_exploit(const Session& session, std::size_t seat);
// The two checks over a table's per-seat lists (the tournament's as well as the session's): a
// seat is readable when it is not `hero_seat` and both lists hold it.
ReadResult check_read_at(std::span<ReadLevel> read_levels, std::span<const BotProfile> profiles,
                         std::size_t hero_seat, std::size_t seat, Style guess);
ReadResult check_coarse_read_at(std::span<ReadLevel> read_levels,
                                std::span<const BotProfile> profiles, std::size_t hero_seat,
                                std::size_t seat, CoarseStyle guess);
std::optional<ExploitAdvice> tourney_seat_exploit(std::span<const ReadLevel> read_levels,
                                                  std::span<const BotProfile> profiles,
                                                  std::size_t seat);

} // namespace poker
