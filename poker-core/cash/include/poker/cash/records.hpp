#pragma once
// The records of cash play, the situation lab, the bots and the coach.
//
// Villain vocabulary and profiles, reads, hand records, the table view,
// decisions, exploit notes, the statistics tally and its reports, and range snapshots.
//
// Data model. Fields are declared in the order their JSON forms write them. Chips are
// unsigned 64-bit counts (`Chips`), net results signed 64-bit; big-blind amounts, frequencies
// and equities are doubles; seats are indexes from 0 in table order (`std::size_t`). The four
// vocabularies below are one byte each, numbered from 0 in declaration order; the variant
// names are their command-boundary forms, the display texts what tables and views show.
#include "poker/engine/cards.hpp"
#include "poker/engine/equity.hpp"
#include "poker/engine/game.hpp"
#include "poker/engine/rng.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/preflop/grading.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poker {

// ---- Villain vocabulary and profiles ---------------------------------------------------------

enum class Style : std::uint8_t { Nit, Tag, Lag, Station, Reg };
enum class CoarseStyle : std::uint8_t { Tight, Balanced, Aggressive, Loose };
enum class Skill : std::uint8_t { Weak, Solid, Elite };
enum class Difficulty : std::uint8_t { Easy, Medium, Hard };

inline constexpr std::size_t kNumStyles = 5;
inline constexpr std::size_t kNumSkills = 3;

// "Nit", "TAG", "LAG", "Station", "Reg".
std::string_view style_name(Style s);
// "Tight", "Balanced", "Aggressive", "Loose".
std::string_view coarse_style_name(CoarseStyle c);
// "Weak", "Solid", "Elite".
std::string_view skill_name(Skill s);
// "Easy", "Medium", "Hard".
std::string_view difficulty_name(Difficulty d);
// Nit and Tag are Tight, Lag Aggressive, Station Loose, Reg Balanced.
CoarseStyle family_of_style(Style s);

// The skill mix of one difficulty, always in the order Weak, Solid, Elite.
struct SkillWeights {
    std::array<std::pair<Skill, double>, kNumSkills> weights{};
    friend bool operator==(const SkillWeights&, const SkillWeights&) = default;
};

// One computer opponent, drawn once when it sits down. Values lie in [0, 1] unless noted.
struct BotProfile {
    double bet_freq = 0.0;         // betting when checked to after the flop
    double bluff_raise_freq = 0.0; // bluff and thin raises facing a bet after the flop
    double fold_bias = 0.0;        // less 0.45, added to the calling threshold after the flop
    double aggression = 0.0;
    double stickiness = 0.0;           // floor of perceived strength facing a bet
    double accuracy = 0.0;             // 0.12 to 0.97
    double open_size_bb = 0.0;         // preflop open size, above 1
    double vs_big_raise_mult = 0.0;    // continuing vs a raise of 5.5 to 13.5 big blinds
    double open_looseness = 0.0;       // offset on the open/isolation chart, may be negative
    double limp_looseness = 0.0;       // further offset for limping, 0 and up
    double three_bet_mult = 0.0;       // re-raising vs an open of at most 5.5 big blinds
    double flat_mult = 0.0;            // flat calls vs such an open
    double bb_defense_looseness = 0.0; // the blind's defence vs a single open
    double sizing_tell = 0.0;          // 0.4 to 1.7: how far sizes follow strength
    double equity_realism = 0.0;       // 1 sees equity as it is; lower inflates it
    double icm_pressure = 0.0;         // 0 to 0.85; 0 in every drawn profile
    Style style = Style::Reg;
    Skill skill = Skill::Solid;
    friend bool operator==(const BotProfile&, const BotProfile&) = default;
};

// ---- Reads and exploit advice ----------------------------------------------------------------

// What the hero has unlocked about a seat; only ever rises.
enum class ReadLevel : std::uint8_t { None = 0, Coarse = 1, Full = 2 };
// "None", "Coarse", "Full".
std::string_view read_level_name(ReadLevel r);

// Fixed advice against a style or a family; a multiplier of 1 means no adjustment.
struct ExploitAdvice {
    std::string style; // the style's display text or the family's name
    double bluffcatch_mult = 1.0;
    double bluff_mult = 1.0;
    double thin_value_mult = 1.0;
    double steal_mult = 1.0;
    std::string headline;
    std::vector<std::string> tips; // one to three
    friend bool operator==(const ExploitAdvice&, const ExploitAdvice&) = default;
};

struct ReadResult {
    bool correct = false;
    std::optional<ExploitAdvice> exploit; // none unless correct
    friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

// ---- Coach records ---------------------------------------------------------------------------

// One graded hero decision.
struct DecisionRecord {
    std::uint64_t hand_number = 0;
    std::string street;    // "Preflop", "Flop", "Turn", "River"
    std::string position;  // the hero's position name
    std::string situation; // "open / RFI", "vs raise", "fold vs bet", "check", ...
    std::string action;    // "Fold", "Check", "Call", "Bet 300", "Raise 900"
    Verdict verdict = Verdict::Mistake;
    double ev_lost_bb = 0.0; // 0 unless a Mistake
    std::string note;
    friend bool operator==(const DecisionRecord&, const DecisionRecord&) = default;
};

// The solver's answer for one hero decision, as its card shows it: the rows most frequent first,
// each a label ("Check", "Call", "Bet 150", "Raise 600", "All-in 1450"; amounts are raise-to
// chips), the hand's share of it and its EV in chips. It answers the decision taken at
// `actions_before` actions (the game's history length) on `street` of hand `hand_number`.
struct SolverActionRow {
    std::string label;
    double freq = 0.0;
    double ev = 0.0;
    friend bool operator==(const SolverActionRow&, const SolverActionRow&) = default;
};
struct SolverAnswer {
    std::uint64_t hand_number = 0;
    Street street = Street::Flop;
    std::size_t actions_before = 0;
    std::vector<SolverActionRow> actions;
    friend bool operator==(const SolverAnswer&, const SolverAnswer&) = default;
};

// The last preflop grade of the hand.
struct Feedback {
    bool ok = false;
    std::string message;
    friend bool operator==(const Feedback&, const Feedback&) = default;
};

// The facing-a-bet numbers of the table view.
struct DefenceMath {
    double bet_frac = 0.0;
    double mdf = 0.0;
    double pot_odds = 0.0;
    double alpha = 0.0;
    double hero_equity = 0.0;
    bool should_continue = false;
    double equity_margin = 0.0;
    bool raise_for_value = false;
    double value_raise_to_x_bet = 0.0;
    bool semi_bluff_raise = false;
    std::uint32_t draw_outs = 0;
    std::uint32_t flush_outs = 0;
    std::uint32_t tainted_outs = 0;
    double implied_break_even = 0.0;
    friend bool operator==(const DefenceMath&, const DefenceMath&) = default;
};

// How to price a call against a read villain.
struct DefenceExploit {
    std::string style; // style or family name
    double bluffcatch_mult = 1.0;
    double adjusted_pot_odds = 0.0; // in [0.02, 0.95]
    bool should_continue = false;
    std::string note;
    friend bool operator==(const DefenceExploit&, const DefenceExploit&) = default;
};

// How to value bet, size and bluff against the stickiest read opponent.
struct BettingExploit {
    std::string style;
    double adjusted_value_threshold = 0.0; // in [0.45, 0.88]
    double adjusted_size_frac = 0.0;       // of the pot
    double bluff_freq_mult = 1.0;          // in [0, 1.8], at most 1 multiway
    Recommendation recommend = Recommendation::CheckGiveUp;
    std::string note;
    friend bool operator==(const BettingExploit&, const BettingExploit&) = default;
};

// A preflop note against an opener, or for stealing against the blinds.
struct PreflopExploit {
    std::string style;
    std::string lean;
    std::string note;
    friend bool operator==(const PreflopExploit&, const PreflopExploit&) = default;
};

// ---- Hand records and observed statistics ----------------------------------------------------

// What the hero has seen one seat do over the session.
struct ObservedStats {
    std::uint32_t hands_dealt = 0;
    std::uint32_t vpip = 0;
    std::uint32_t pfr = 0;
    std::uint32_t threebets = 0;
    std::uint32_t postflop_aggr = 0;
    std::uint32_t postflop_calls = 0;
    std::uint32_t folds_to_bet = 0;
    std::uint32_t showdowns = 0;
    std::vector<std::string> shown_hands; // at most 5, oldest first: "AKs · opened"
    friend bool operator==(const ObservedStats&, const ObservedStats&) = default;
};

// The hero's all-in luck account.
struct AllInEv {
    std::uint32_t count = 0;
    double expected_chips = 0.0; // sum of equity × chips at stake
    double actual_chips = 0.0;   // sum of the hero's stack after each such hand
    friend bool operator==(const AllInEv&, const AllInEv&) = default;
};

// One finished hand; the per-seat lists follow the hand's seat list.
struct HandRecord {
    std::uint64_t hand_number = 0;
    std::size_t button = 0;
    std::size_t hero_seat = 0;
    Chips small_blind = 0;
    Chips big_blind = 0;
    Chips ante = 0;
    bool straddle = false;
    std::uint32_t rake_bps = 0;
    Chips rake_cap = 0;
    std::vector<Chips> stacks; // at the deal
    std::vector<std::optional<HoleCards>> holes;
    std::vector<bool> shown; // whose cards a replay may show
    std::vector<Card> board;
    std::vector<ActionRecord> actions;
    std::vector<std::int64_t> net; // stack after the hand minus `stacks`
    std::vector<DecisionRecord> decisions;
    std::vector<std::optional<std::string>> styles; // display texts; none for the hero
};

// The hero's all-in spot, booked as an expectation when the hand is recorded.
struct AllInSnapshot {
    std::vector<HoleCards> villain_holes;
    std::vector<Card> board; // as it stood when the betting ended, before the run-out
    Chips at_stake = 0;      // the contested chips, the hero's own share included
    HoleCards hero_hole{};
    Chips uncalled = 0; // the hero's excess nobody matched: it comes back to him for certain
    friend bool operator==(const AllInSnapshot&, const AllInSnapshot&) = default;
};

// ---- Statistics --------------------------------------------------------------------------------

struct PerfTally {
    std::uint64_t decisions = 0;
    std::uint64_t correct = 0; // graded Optimal or InRange
    double ev_lost_bb = 0.0;
    std::int64_t net_chips = 0;
    std::uint64_t hands = 0;
    friend bool operator==(const PerfTally&, const PerfTally&) = default;
};

// The counters of one (situation, category) frequency bucket, as in FreqBucket.
struct FreqTally {
    std::uint64_t n = 0;
    double expected = 0.0;
    std::uint64_t actual = 0;
    double var = 0.0;
    friend bool operator==(const FreqTally&, const FreqTally&) = default;
};

// The counters of one MDF bucket, as in MdfBucket.
struct MdfTally {
    std::uint64_t faced = 0;
    std::uint64_t continued = 0;
    double required_sum = 0.0;
    double var_sum = 0.0;
    friend bool operator==(const MdfTally&, const MdfTally&) = default;
};

// The tally's maps, ordered by key bytes so every report lists its rows in one fixed order.
// The tournament keeps maps of the same shapes.
using PerfTallyMap = std::map<std::string, PerfTally, std::less<>>;
using FreqStatMap = std::map<std::pair<std::string, std::string>, FreqTally, std::less<>>;
using MdfStatMap = std::map<std::string, MdfTally, std::less<>>;

// The running tally of the hero's graded decisions and finished hands. Never serialised.
struct SessionStats {
    std::vector<DecisionRecord> recent; // newest 60, oldest first
    PerfTallyMap by_position;           // by position name
    PerfTallyMap leaks;                 // by "street · situation"
    FreqStatMap freq;                   // by (situation, category)
    MdfStatMap mdf;                     // by "street · size bucket"
    std::uint64_t hands_played = 0;
    std::uint64_t decisions = 0;
    std::uint64_t optimal = 0;
    std::uint64_t in_range = 0;
    std::uint64_t mistakes = 0;
    double ev_lost_bb = 0.0;
    std::int64_t net_result_chips = 0;
    double net_sq_sum = 0.0;                      // chips²
    std::array<PerfTally, kNumStyles> by_style{}; // indexed by Style
    std::array<PerfTally, kNumSkills> by_skill{}; // indexed by Skill
    friend bool operator==(const SessionStats&, const SessionStats&) = default;
};

struct WinrateEstimate {
    double bb_per_100 = 0.0;
    double std_dev_per_100 = 0.0;
    double std_error = 0.0; // infinite below two hands, as are the bounds
    double ci_low = 0.0;
    double ci_high = 0.0;
    double ci_level = 0.95;
    std::uint64_t hands = 0;
    bool is_significant_winner = false;
    bool is_significant_loser = false;
    friend bool operator==(const WinrateEstimate&, const WinrateEstimate&) = default;
};

struct VillainPerf {
    std::string style; // display text
    std::uint64_t decisions = 0;
    double accuracy_pct = 0.0;
    double ev_lost_bb = 0.0;
    std::uint64_t hands = 0;
    std::int64_t net_chips = 0;
    double bb_per_100 = 0.0;
    friend bool operator==(const VillainPerf&, const VillainPerf&) = default;
};

struct SkillPerf {
    std::string skill;
    std::uint64_t decisions = 0;
    double accuracy_pct = 0.0;
    double ev_lost_bb = 0.0;
    std::uint64_t hands = 0;
    std::int64_t net_chips = 0;
    double bb_per_100 = 0.0;
    friend bool operator==(const SkillPerf&, const SkillPerf&) = default;
};

struct PositionPerf {
    std::string position;
    std::uint64_t decisions = 0;
    double accuracy_pct = 0.0;
    double ev_lost_bb = 0.0;
    std::uint64_t hands = 0;
    std::int64_t net_chips = 0;
    double bb_per_100 = 0.0;
    friend bool operator==(const PositionPerf&, const PositionPerf&) = default;
};

struct LeakRow {
    std::string category; // "street · situation"
    std::uint64_t decisions = 0;
    std::uint64_t mistakes = 0;
    double ev_lost_bb = 0.0;
    double ev_lost_per_decision_bb = 0.0;
    friend bool operator==(const LeakRow&, const LeakRow&) = default;
};

// Defence against MDF in one street and bet-size class.
struct MdfBucket {
    std::string bucket; // "Flop · vs ≤⅓-pot bet"
    std::uint64_t faced = 0;
    std::uint64_t continued = 0;
    double required_sum = 0.0;
    double var_sum = 0.0;
    friend bool operator==(const MdfBucket&, const MdfBucket&) = default;
};

// The statistics panel of every table view.
struct LiveStats {
    std::uint64_t hands_played = 0;
    std::uint64_t decisions = 0;
    std::uint64_t optimal = 0;
    std::uint64_t in_range = 0;
    std::uint64_t mistakes = 0;
    double accuracy_pct = 0.0;
    double optimal_pct = 0.0;
    double ev_lost_bb = 0.0;
    std::int64_t net_result_chips = 0;
    double bb_per_100 = 0.0;
    WinrateEstimate winrate;
    std::vector<DecisionRecord> recent; // newest first
    std::vector<VillainPerf> by_villain;
    std::vector<PositionPerf> by_position;
    std::vector<SkillPerf> by_skill;
    std::vector<LeakRow> leaks; // at most 8
    std::vector<FreqBucket> freq_discipline;
    std::vector<MdfBucket> mdf_discipline;
    AllInEv allin;
    double ev_bb_per_100 = 0.0;
    friend bool operator==(const LiveStats&, const LiveStats&) = default;
};

// The end-of-session record stored in the cash history; every number finite.
struct SessionSummary {
    std::uint64_t hands_played = 0;
    std::uint64_t decisions = 0;
    double accuracy_pct = 0.0;
    double optimal_pct = 0.0;
    double ev_lost_bb = 0.0;
    std::int64_t net_result_chips = 0;
    double bb_per_100 = 0.0;
    std::uint64_t big_blind = 0;
    std::string difficulty; // "Easy", "Medium", "Hard"
    std::vector<VillainPerf> by_style;
    std::vector<SkillPerf> by_skill;
    std::vector<PositionPerf> by_position;
    std::vector<FreqBucket> freq;
    std::vector<MdfBucket> mdf;
    AllInEv allin;
    double ev_bb_per_100 = 0.0;
    friend bool operator==(const SessionSummary&, const SessionSummary&) = default;
};

// ---- Range snapshots ---------------------------------------------------------------------------

// One live seat's estimated range; weighted ranges themselves are ClassRange (equity.hpp).
struct RangeEntry {
    std::size_t seat = 0;
    bool is_hero = false;
    // (class name, weight over the heaviest weight) in the range's order
    std::vector<std::pair<std::string, double>> range;
    friend bool operator==(const RangeEntry&, const RangeEntry&) = default;
};

// ---- Table view --------------------------------------------------------------------------------

struct SeatView {
    std::size_t seat = 0;
    Chips stack = 0;
    Chips committed_street = 0;
    Chips committed_total = 0;
    SeatStatus status = SeatStatus::Active;
    std::optional<HoleCards> hole;    // shown or hidden
    std::optional<std::string> style; // true style for every villain; none for the hero
    std::optional<std::string> skill;
    bool is_button = false;
    bool is_hero = false;
    bool is_to_act = false;
    bool read_correct = false; // read level Full
    ReadLevel read_level = ReadLevel::None;
    std::optional<std::string> coarse_style; // once read at all
    std::optional<ExploitAdvice> exploit;
    std::optional<ObservedStats> observed; // none for the hero
};

// The table view of a cash or lab hand.
struct GameView {
    std::vector<SeatView> seats;
    std::vector<Card> board;
    Street stage = Street::Preflop;
    Chips current_bet = 0;
    Chips min_raise = 0;
    Chips big_blind = 0; // not doubled by a straddle
    Chips total_pot = 0;
    std::optional<std::size_t> to_act;
    std::size_t hero_seat = 0;
    std::size_t button = 0;
    std::uint64_t hand_number = 0;
    std::optional<LegalActions> legal;
    std::optional<Action> recommended_action;
    std::vector<Pot> pots;
    bool hero_to_act = false;
    bool hand_complete = false;
    std::optional<PreflopAdvice> coach;
    std::optional<Feedback> feedback;
    std::int64_t session_pnl = 0;
    LiveStats stats;
    std::optional<DefenceMath> defence;
    std::optional<DefenceExploit> defence_exploit;
    std::optional<BettingAdvice> betting;
    std::optional<BettingExploit> betting_exploit;
    std::optional<PreflopExploit> preflop_exploit;
    std::optional<PreflopExploit> preflop_steal;
    std::uint64_t postflop_opponents = 0;
    std::optional<std::string> hero_hand;
};

} // namespace poker
