#pragma once
// The preflop drill: generated spots, questions graded by the preflop advice, statistics.
//
// The statistics are kept running and per situation.
#include "poker/engine/cards.hpp"
#include "poker/engine/rng.hpp"
#include "poker/preflop/advice.hpp"
#include "poker/preflop/grading.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace poker {

// ---- Spots -----------------------------------------------------------------------------------

enum class PreflopSituation : std::uint8_t {
    Unopened = 0,
    FacingLimp = 1,
    BbOption = 2,
    FacingRaise = 3,
    BbDefense = 4,
    Squeeze = 5,
    Facing3Bet = 6,
    Facing4Bet = 7,
    Facing5Bet = 8,
};
inline constexpr std::size_t kNumPreflopSituations = 9;

// Question and statistics key; FacingRaise and BbDefense share "Facing a raise".
std::string_view situation_text(PreflopSituation s);
// The fewest table seats the situation needs.
std::uint64_t min_seats(PreflopSituation s);

struct DrillSeat {
    std::string label;
    std::string role; // "hero", "limper", "caller", "raiser", "folded" or "pending"
    double bet_bb = 0.0;
    bool btn = false;
    friend bool operator==(const DrillSeat&, const DrillSeat&) = default;
};

struct DrillChoice {
    std::string category;
    std::string label;
    std::string key;
    friend bool operator==(const DrillChoice&, const DrillChoice&) = default;
};

DrillChoice make_drill_choice(std::string_view category, std::string_view label, char key);

struct DrillSpot {
    PreflopSituation situation = PreflopSituation::Unopened;
    std::uint64_t num_seats = 0;
    std::uint32_t stack_bb = 0;
    std::string position;
    std::string prompt;
    std::vector<DrillChoice> choices;
    std::vector<DrillSeat> seats; // button first
    std::string icm_context;
    double bubble_factor = 1.0;
    std::uint64_t players_behind = 0;
    double open_bb = 0.0;
    double size_bb = 0.0; // the raise the size note is computed from; 0 without one
    std::uint64_t callers = 0;
    std::uint64_t limpers = 0;
    bool in_position = false;
    bool callers_in = false;
};

// Draws one spot of the situation from the drill generator. `seats` is the table-size setting
// (already clamped to 2..10) or absent for mixed sizes.
DrillSpot drill_spot(Rng& rng, PreflopSituation situation, bool tournament,
                     std::optional<std::uint64_t> seats);

// ---- Drill state -----------------------------------------------------------------------------

struct SituationCounts {
    std::uint64_t total = 0;
    std::uint64_t correct = 0;
    std::uint64_t optimal = 0;
};

struct PendingDrill {
    PreflopAdvice advice;
    std::string situation;
};

struct DrillState {
    explicit DrillState(Rng generator) : rng(generator) {}

    std::optional<std::uint64_t> seats;
    DrillFormat format = DrillFormat::Cash;
    std::optional<PendingDrill> pending;
    Rng rng;
    std::uint64_t total = 0;
    std::uint64_t optimal = 0;
    std::uint64_t in_range = 0;
    std::uint64_t mistakes = 0;
    std::map<std::string, SituationCounts> by_situation; // byte order of the text
    std::uint32_t streak = 0;
    std::uint32_t best_streak = 0;
};

struct DrillQuestion {
    std::string hand;
    std::array<Card, 2> cards{}; // high rank first
    std::string position;
    std::string situation;
    std::string scenario;
    std::uint64_t num_seats = 0;
    std::uint32_t stack_bb = 0;
    std::vector<DrillChoice> actions;
    std::vector<DrillSeat> seats;
    double bubble_factor = 1.0;
    std::string icm_context;
};

struct SituationStats {
    std::string situation;
    std::uint64_t total = 0;
    std::uint64_t correct = 0;
    std::uint64_t optimal = 0;
    double accuracy_pct = 0.0;
    double optimal_pct = 0.0;
};

struct DrillStats {
    std::uint64_t total = 0;
    std::uint64_t optimal = 0;
    std::uint64_t in_range = 0;
    std::uint64_t mistakes = 0;
    double accuracy_pct = 0.0;
    double optimal_pct = 0.0;
    std::uint32_t streak = 0;
    std::uint32_t best_streak = 0;
    std::vector<SituationStats> per_situation;
};

struct DrillResult {
    Verdict verdict = Verdict::Mistake;
    std::string chosen;
    bool correct = false;
    PreflopAdvice advice;
    std::string message;
    std::string note;
    DrillStats stats;
};

// Seeded from the operating system's entropy.
DrillState new_drill_state();
// Seeded from a 64-bit value, for repeatable drills.
DrillState new_drill_state(std::uint64_t seed);

// clamp(1 + z, 1, 4) with z the largest |actual - expected| / sqrt(var) over the bias rows of
// the situation's text.
double bias_boost(PreflopSituation situation, std::span<const FreqBucket> bias);

// The answer key of a class in a spot: the builder for the situation, its size note, and the
// stack-depth and tournament rewrite.
PreflopAdvice drill_advice(HandClass c, const DrillSpot& spot, DrillFormat format);

DrillQuestion next_drill_question(DrillState& state, std::span<const FreqBucket> bias,
                                  DrillFormat format, std::optional<std::uint64_t> seats);
// Grades against the pending question; without one a fresh, unseen question is generated first.
DrillResult grade_drill_answer(DrillState& state, std::string_view category,
                               std::span<const FreqBucket> bias);
DrillStats drill_stats_view(const DrillState& state);
// Clears the counters, streaks, per-situation entries and the pending question.
void drill_reset_stats(DrillState& state);

} // namespace poker
