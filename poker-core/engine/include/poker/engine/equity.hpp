#pragma once
// Monte Carlo showdown equity and the postflop betting advice built on it.
//
// Equity is drawn against random hands, known hands or weighted class ranges.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "poker/engine/board.hpp"
#include "poker/engine/cards.hpp"
#include "poker/engine/hand_class.hpp"
#include "poker/engine/rng.hpp"

namespace poker {

// ---- Equity against hands ------------------------------------------------------------------
// Every routine draws only through the generator's random operations, in a fixed order, so
// equal seeds give bit-identical results. A trial scores 1 for a win, 1/(k+1) for a tie with
// k opponents, 0 for a loss.

// The hero's exact share on `board` (normally five cards); 1 with no opponents.
double showdown_share(const HoleCards& hole, std::span<const HoleCards> opponents,
                      std::span<const Card> board);

// Against `opponents` random hands (0 counts as 1); 0.5 when the deck cannot supply a deal or
// there are no trials.
double equity_vs_random_hands(const HoleCards& hole, std::span<const Card> board,
                              std::uint64_t opponents, std::uint32_t trials, Rng& rng);

// Against known holes: exact on a complete board and on a four-card board (every river card),
// else Monte Carlo over the run-outs.
double equity_vs_known_hands(const HoleCards& hole, std::span<const HoleCards> opponents,
                             std::span<const Card> board, std::uint32_t trials, Rng& rng);

// ---- Equity against weighted class ranges ------------------------------------------------

// One opponent's holding: preflop classes with weights; weights of 0 or less (or NaN) count
// as absent, and the order decides which class a drawn weight falls into.
using WeightedClass = std::pair<HandClass, double>;
using ClassRange = std::vector<WeightedClass>;

struct ClassSampler {
    std::vector<HandClass> classes; // entries with weight > 0, in range order
    std::vector<double> cumulative; // running sums of their weights
    double total = 0;               // the last running sum; 0 when nothing was kept
};

// Throws std::invalid_argument for a class whose ranks are not 2..14 with low <= high.
std::vector<ClassSampler> build_class_samplers(std::span<const ClassRange> ranges);

// Each trial deals every opponent a hand drawn from his range by weight (blocked combos
// skipped; a range with nothing to offer deals a random hand), runs out the board and
// settles with showdown_share. 1 without ranges; 0.5 when no trial could be dealt.
double equity_vs_ranges(const HoleCards& hole, std::span<const Card> board,
                        std::span<const ClassRange> ranges, std::uint32_t trials, Rng& rng);

// ---- Postflop betting advice ---------------------------------------------------------------

enum class Recommendation : std::uint8_t {
    ValueBet = 0,
    ThinValue = 1,
    CheckBack = 2,
    CheckGiveUp = 3,
    SemiBluffBet = 4,
    ProtectionBet = 5,
    Trap = 6, // only from the exploit advice
};

// The variant name the user interface receives, e.g. "SemiBluffBet".
std::string_view recommendation_name(Recommendation r);

struct BettingAdvice {
    std::uint64_t opponents = 0;
    double hero_equity = 0; // clamped to [0, 1]
    double value_threshold = 0;
    double bluff_per_player_fold = 0; // fold share each opponent must show for the bluff
    Recommendation recommend = Recommendation::CheckGiveUp;
    BoardTexture texture = BoardTexture::Dry;
    double suggested_size_frac = 0;  // of the pot
    double river_bluff_fraction = 0; // bluff share of a balanced river range; 0 earlier
    std::uint32_t draw_outs = 0;
    std::uint32_t flush_outs = 0;   // filled by the callers
    std::uint32_t tainted_outs = 0; // filled by the callers
};

// Equity needed to bet for value: 0.5 + 0.3 × (1 − (5/6)^n), n at least 1.
double value_threshold(std::uint64_t opponents);

BettingAdvice betting_advice(std::uint64_t opponents, double hero_equity, double bet_fraction,
                             std::span<const Card> board, std::uint32_t draw_outs);

} // namespace poker
