#pragma once
// The live tournament: the hero's table, its hand cycle, the villains under ICM pressure, the
// reads, and the push/fold coach.
//
// Data model. The hero always sits in seat 0; every per-seat list follows the hand engine's seat
// indexes, and a busted villain's entries are removed so later seats move down. Chips are
// unsigned 64-bit; big-blind figures, shares, equities and bubble factors are doubles (widths
// and hand percentiles are shares of the 1326 starting combinations, 0..1); counts of hands and
// decisions are unsigned 32-bit. A Tourney is a plain value, never stored or sent whole; every
// random draw of a tournament comes from its own generator, in the order the functions state.
#include "poker/cash/ranges.hpp"
#include "poker/cash/records.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/records.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace poker {

// ---- The live tournament ---------------------------------------------------------------------

// The hero's grading tallies one per leak category, in this order.
inline constexpr std::array<std::string_view, 5> kLeakCategories = {
    "Push/fold", "Preflop open", "Preflop defense", "Postflop call/fold", "Postflop bet"};
// ... and one per ICM regime of his bubble factor, in this order.
inline constexpr std::array<std::string_view, 3> kIcmRegimes = {"Off the bubble", "Bubble pressure",
                                                                "Pay-jump / high ICM"};

// Graded decisions of one leak category or ICM regime.
struct LeakTally {
    double ev_lost_bb = 0.0;
    std::uint32_t decisions = 0;
    std::uint32_t mistakes = 0;
    friend bool operator==(const LeakTally&, const LeakTally&) = default;
};

// Graded decisions against one villain style or skill, or from one hero position.
struct DecisionTally {
    std::uint64_t decisions = 0;
    std::uint64_t mistakes = 0;
    double ev_lost_bb = 0.0;
    friend bool operator==(const DecisionTally&, const DecisionTally&) = default;
};

// By position name, ordered by key bytes like the cash tally's maps.
using DecisionTallyMap = std::map<std::string, DecisionTally, std::less<>>;

// The live tournament. `profiles` and `read_levels` hold one entry per table seat (entry 0, the
// hero's, is never used); seat i of `game` is entry i of `field.table_stacks`, which holds the
// stacks at the deal and changes only when a hand is settled.
struct Tourney {
    explicit Tourney(const Rng& generator) : rng(generator) {}

    Game game; // the current hand, or the last one once the tournament has ended
    // Absent while the hero plays; 1 when he won, else the players left when he busted.
    std::optional<std::uint64_t> finish_place;
    // The hero's all-in showdown of this hand, booked when the hand is settled.
    std::optional<AllInSnapshot> allin_snapshot;

    // Statistics block, filled by the hero's grading.
    DecisionTallyMap position_stats; // by the hero's position name
    FreqStatMap freq_stats;          // by (situation, category)
    MdfStatMap mdf_stats;            // by "street · size bucket"
    std::array<LeakTally, kLeakCategories.size()> leak_stats{};
    std::array<LeakTally, kIcmRegimes.size()> regime_stats{};
    std::array<DecisionTally, kNumStyles> style_stats{}; // indexed by Style
    std::array<DecisionTally, kNumSkills> skill_stats{}; // indexed by Skill

    BubbleFactorCache bubble_factor_cache; // one hand's values, emptied at each settle
    Rng rng;          // deals, bots, newcomers' stacks, eliminations elsewhere, all-in equity
    FieldState field; // the hero's table and the counts elsewhere
    std::vector<BotProfile> profiles;
    std::vector<ReadLevel> read_levels;
    std::uint64_t button = 0;
    AllInEv allin;
    double peak_stack_bb = 0.0;                 // largest hero stack seen at a settle
    std::uint32_t hands_this_level = 0;         // settled since the last level change
    std::uint32_t hands_played = 0;             // settled, the last one included
    std::uint32_t pf_decisions = 0;             // the hero's push/fold decisions
    std::uint32_t pf_correct = 0;               // those that followed the hint
    bool over = false;                          // the hero has busted
    bool hand_settled = false;                  // the finished hand has been settled
    Difficulty difficulty = Difficulty::Medium; // every villain's, newcomers' too
};

// Hands settled at one level before the blinds go up.
inline constexpr std::uint32_t kHandsPerLevel = 12;

// Checks the configuration (std::invalid_argument with tournament_config_error's text), then
// tourney_new with a generator seeded from the operating system's entropy (a failing source
// throws). Nothing is created on failure.
Tourney start_tourney(const TournamentConfig& config, Difficulty difficulty);

// The tournament with its first hand dealt: the lineup is drawn from `rng` first, then the deck
// is shuffled; button at seat 0, level 1. Throws std::invalid_argument for a bad configuration.
Tourney tourney_new(const TournamentConfig& config, Difficulty difficulty, const Rng& rng);

// After every accepted action at the table, the hero's or a bot's: keeps the coach's all-in
// snapshot (take_allin_snapshot of seat 0) the first time an action ends the betting in a
// showdown with the hero all-in; the settle books it.
void after_tournament_action(Tourney& t);

// Settles a finished hand once (all-in luck, stacks, bust-outs, eliminations at the other
// tables, refills, the level, the finishing place) and deals the next while the hero plays.
// A hand still running, or a tournament that has ended, is left as it is. Draws, in order: the
// all-in equity rounds, one per elimination attempt elsewhere, one per newcomer's stack, the
// newcomers' profiles, the shuffle.
void tourney_next_hand(Tourney& t);

// The hand engine has finished the hand and its settle is still to come.
bool hand_awaits_settle(const Tourney& t);
// Hands the hero has seen finish: those settled and one waiting for its settle.
std::uint32_t tourney_hands_finished(const Tourney& t);
// A copy of the tournament as the settle of its finished hand will leave it, before the next
// deal: the settle's own steps on the copy's own generator, so the settle itself draws the same
// later. A copy as it is when no hand waits.
Tourney tourney_as_settled(const Tourney& t);

// Lets the villain to act play once; false (and no change) when nobody or the hero is to act.
bool tourney_step_bot(Tourney& t);

// One action for `seat`, the villain to act, decided on its profile tightened by its own bubble
// factor; a refused decision becomes a check, a call or a fold. Throws std::invalid_argument
// when `seat` is the hero's, is not to act, or has no profile.
void tourney_bot_step(Tourney& t, std::size_t seat);

// The two read checks over the tournament's seats (seat 0, the hero's, is never readable).
ReadResult tourney_submit_read(Tourney& t, std::size_t seat, Style guess);
ReadResult tourney_submit_read_coarse(Tourney& t, std::size_t seat, CoarseStyle guess);

// Seat k's bubble factor for this hand, memoised: b is read only on the first request.
double bubble_factor_cached(Tourney& t, std::size_t k, Chips b);
// The same risking the seat's stack at the deal (0, so a factor of 1, for a seat past the table).
double seat_bubble_factor(Tourney& t, std::size_t k);

// ---- Push/fold -------------------------------------------------------------------------------

// 12 big blinds or less and the preflop decision is all-in or fold.
inline constexpr double kPushFoldMaxBb = 12.0;

enum class PushFoldSpot : std::uint8_t { OpenJam = 0, CallJam = 1, ReSteal = 2 };

// How early a seat acts in an unopened pot, d = (seat - button) mod n: 1 for the small blind,
// 6/7 for the button, 0 under the gun at nine seats; 0.6 for the big blind, for the heads-up
// big blind and at tables of at most one seat.
double position_weight(std::size_t seat, std::size_t button, std::size_t num_seats);
// The hero's (seat 0) weight for an open jam; none when he is the big blind, the heads-up big
// blind, or the table has fewer than two seats.
std::optional<double> open_jam_weight(std::size_t button, std::size_t num_seats);

struct PushFoldWidth {
    double width = 0.0; // chip-EV range width
    PushFoldSpot kind = PushFoldSpot::OpenJam;
    bool in_range = false; // hand_pct <= width
    friend bool operator==(const PushFoldWidth&, const PushFoldWidth&) = default;
};

// The chip-EV width of the spot: a call of a jam (or a re-steal over a raise that is not all-in)
// when facing a raise, else an open jam; none above 12 big blinds or for an open jam without
// `hero_weight`.
std::optional<PushFoldWidth> push_fold_width(double stack_bb, std::optional<double> hero_weight,
                                             double hand_pct, bool facing_raise,
                                             double raiser_weight, bool raiser_all_in);

// The hero's push/fold line: at 12 big blinds or less, preflop, the hero to act with cards and
// the tournament running. Where no jam can be made (no raise open and a call short of his whole
// stack) the spot's range stays, but it is named a call: "Call or fold", "Call the jam", or with
// nothing to call a check: "Nothing to call · check", "BB option · check". The small blind's
// check over a big blind all in for less, with no raise open, is given at any depth (with the
// range at 12 big blinds). Fills the bubble-factor memo for seat 0; draws nothing.
std::optional<PushFoldHint> push_fold_hint(Tourney& t);

// ---- Bots under ICM pressure -----------------------------------------------------------------

// accuracy^1.7 x (bubble factor - 1), held to 0..0.85: how much a bot tightens.
double icm_caution(double accuracy, double bubble_factor);
// The profile a bot decides with at this bubble factor: a tightened copy once the caution
// reaches 0.02 (with icm_pressure set to it), else the profile unchanged.
BotProfile icm_tightened_profile(const BotProfile& profile, double bubble_factor);

// ---- ICM pricing of bets and calls -----------------------------------------------------------

// The facing-a-bet numbers of a call of m chips into t other chips (the pot less the call) with
// `hero_equity` (held to 0..1) and `outs` strong-draw outs. `mdf` is the heads-up figure;
// `flush_outs` and `tainted_outs` are left 0 for the caller.
DefenceMath defence_math(Chips pot_before_call, Chips call, double hero_equity, std::uint32_t outs);

// The part of the bubble factor a call risks: all of it when the call leaves nothing behind and
// the bettor covers the hero, less as more stays behind or the bettor covers less; 1..E.
double call_bubble_factor(double bubble_factor, Chips hero_stack, Chips bettor_stack, Chips call,
                          Chips pot_after_call);

// The equity a call of bet_frac times the pot needs when losing costs E times what winning
// gains: E b / ((E + 1) b + 1), at most 0.999; the chip-EV pot odds at E = 1.
double icm_pot_odds(double call_bubble_factor, double bet_frac);

// Smaller bets, a higher value bar and fewer bluffs under ICM; none at a bubble factor of
// 1.02 or less.
std::optional<BettingIcmAdvice> icm_betting_advice(double value_threshold, double size_frac,
                                                   double bubble_factor);

// ---- Villain ranges at the tournament table --------------------------------------------------

// Every live villain's range (seat order, the hero at seat 0 left out): the cash range model
// with short stacks trimmed to their strongest classes, and the pending bet narrowing its
// bettor's range.
std::vector<ClassRange> tourney_villain_ranges(const Game& game,
                                               std::optional<PendingBet> pending = std::nullopt);

// ---- Tournament advice for the hero ----------------------------------------------------------
// Each builder gives nothing when its spot does not apply, and draws only from generators
// seeded from the spot, so the same decision always gets the same advice. Those taking a
// mutable Tourney fill the hero's bubble-factor memo and change nothing else.

// The chip-EV betting advice of an unbet postflop pot, and its read-based adjustment.
struct TourneyBetting {
    BettingAdvice advice;
    std::optional<BettingExploit> exploit;
};

// The preflop advice above 12 big blinds (the push/fold hint covers the rest), read-adjusted.
// With no raise open and a call short of the hero's stack, its raise rows become the "Call" (or
// "Check") that stands in for them, merged with a row of that label, and the note says so (also
// where the chart has no raise row: its note speaks of the spot's whole range). The small blind
// with nothing to call over a big blind all in for less and limpers in gets the big blind's option
// chart as "SB option".
std::optional<PreflopAdvice> preflop_advice_in_tournament(Tourney& t);
// The hero opening the betting on the flop, turn or river.
std::optional<TourneyBetting> tourney_betting_advice(const Tourney& t);
// The hero facing a bet on the flop, turn or river: the chip-EV numbers and the ICM price; with
// no raise open, neither a value raise nor a semi-bluff raise.
std::optional<IcmDefence> icm_defence(Tourney& t);

// ---- The hero's action, its grade and the leak table -----------------------------------------

// One graded hero decision: its leak category (index into kLeakCategories), the big blinds it
// lost and whether it was a mistake.
struct TourneyGrade {
    std::size_t category = 0;
    double ev_lost_bb = 0.0;
    bool mistake = false;
    friend bool operator==(const TourneyGrade&, const TourneyGrade&) = default;
};

// Against the push/fold hint: following it costs nothing; otherwise 4x + 1.2 bb for a fold and
// 3x + 0.8 for anything else, x = the hand's distance from the threshold (share, at most 1).
// The hint is followed by the action it names (a jam by a Bet or Raise) and by the one
// action_text makes of it under the hero's `legal` actions: a Call of his whole stack is his
// jam, and with no raise open the call or check stands in for it.
TourneyGrade grade_push_fold(const PushFoldHint& hint, ActionKind kind, const LegalActions& legal,
                             Chips big_blind);
// Whether the ICM defence says to continue: its read-adjusted verdict when there is one.
bool icm_defence_continues(const IcmDefence& defence);

// Facing a bet: a call or fold loses (call + pot) x the equity it gives up against the ICM
// price (read-adjusted when there is one), in big blinds. It is a mistake above 0.05 bb, and only
// against the advice: a fold when the defence says continue, a call when it says fold (the
// advice asks for a call margin the loss does not). The advised call or fold, and raises, lose
// nothing.
TourneyGrade grade_defence(const IcmDefence& defence, ActionKind kind, Chips call, Chips pot,
                           Chips big_blind);

// The hero's action at the table: NotYourTurn unless he is to act, the hand engine's refusal
// unchanged (nothing recorded), else graded against the coaching of the spot before it, the
// statistics block filled and the after-action steps run.
[[nodiscard]] std::optional<ActionError> tourney_hero_action(Tourney& t, Action action);

// The leak categories with decisions, most EV lost first (ties in category order), and the
// totals; accuracy in percent, 0 without decisions.
struct TourneyLeakTable {
    std::vector<TourneyLeakRow> rows;
    std::optional<std::string> biggest_leak; // only when its EV lost exceeds 0.001 bb
    double accuracy = 0.0;
    std::uint32_t decisions = 0;
    double ev_lost_bb = 0.0;
    friend bool operator==(const TourneyLeakTable&, const TourneyLeakTable&) = default;
};
TourneyLeakTable tourney_leak_table(const Tourney& t);

// ---- View and summary ------------------------------------------------------------------------

// What the table shows after every tournament command: the field, the hero's table, the coach
// and the running statistics. Fills the bubble-factor memo and changes nothing else; draws only
// from generators seeded from the spot.
TournamentView build_tournament_view(Tourney& t);

// The record archived with a tournament, finished or not (a running one is not completed and
// placed at the players remaining). A hand that waits for its settle counts as that settle will
// count it (tourney_as_settled). Every number finite.
TournamentSummary build_tournament_summary(const Tourney& t);

} // namespace poker
