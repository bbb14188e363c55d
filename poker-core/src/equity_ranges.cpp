/*
 * Estimates the hero's equity by random trials against opponents described as weighted lists of
 * hand classes. Ranges are first turned into samplers with running weight totals; each trial then
 * deals the opponents in order, fills up the board and scores one showdown. A mask of used cards
 * is passed from deal to deal, so no card appears twice within a trial. Trials that run out of
 * cards leave both the sum and the count untouched. Every draw comes from the caller's generator,
 * so changing the number or order of draws changes the result for a given seed.
 */
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "equity_internal.hpp"
#include "poker/equity.hpp"

namespace poker {

using namespace equity_detail;

namespace {

// Suits of the high and the low card of combo k (Clubs 0, Diamonds 1, Hearts 2, Spades 3).
using SuitPair = std::array<std::uint8_t, 2>;
// Both cards share a rank, so swapping suits gives the same hand and only the 6 unordered suit
// pairs are listed.
constexpr std::array<SuitPair, 6> kPairSuits = {{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
// The ranks differ here, so {0, 1} and {1, 0} are different hands: 4 * 3 = 12 ordered pairs.
constexpr std::array<SuitPair, 12> kOffsuitSuits = {{{0, 1},
                                                     {0, 2},
                                                     {0, 3},
                                                     {1, 0},
                                                     {1, 2},
                                                     {1, 3},
                                                     {2, 0},
                                                     {2, 1},
                                                     {2, 3},
                                                     {3, 0},
                                                     {3, 1},
                                                     {3, 2}}};

// A class as its rank pair and combo count, ready for drawing combos as card sets.
struct ClassCombos {
    int high, low;
    std::uint32_t count; // 6 pair, 4 suited, 12 offsuit
    bool pair;

    // Equal ranks are tested first, so the suited flag has no effect on a pair.
    explicit ClassCombos(HandClass c)
        : high(c.high), low(c.low), count(c.high == c.low ? 6
                                          : c.suited      ? 4
                                                          : 12),
          pair(c.high == c.low) {}

    // k must be below count, because it indexes the suit tables unchecked.
    CardBits combo(std::uint32_t k) const {
        int high_suit, low_suit;
        if (pair) {
            high_suit = kPairSuits[k][0];
            low_suit = kPairSuits[k][1];
        } else if (count == 4) {
            high_suit = low_suit = static_cast<int>(k);
        } else {
            high_suit = kOffsuitSuits[k][0];
            low_suit = kOffsuitSuits[k][1];
        }
        // Each suit takes 16 bits with the rank as offset, so the ace of spades is bit 16 * 3 + 14
        // = 62. This must agree with card_bit, because deal_from tests these sets against masks
        // built from it.
        return CardBits{1} << (16 * high_suit + high) | CardBits{1} << (16 * low_suit + low);
    }
};

// Random tries at an unblocked combo before deal_from scans the class in order.
constexpr int kComboDraws = 12;

// The number of entries of the ascending list strictly below x (std::lower_bound's index),
// by a binary search without the unpredictable branch per step.
std::size_t count_below(const std::vector<double>& sorted, double x) {
    // The list must not be empty, since the last step reads *base. With {1, 3, 6} and x = 4, base
    // moves past 1, then past 3, and stops on 6, which is not below 4, so the result is 2.
    const double* base = sorted.data();
    std::size_t len = sorted.size();
    while (len > 1) {
        const std::size_t half = len / 2;
        base += base[half - 1] < x ? half : 0;
        len -= half;
    }
    return static_cast<std::size_t>(base - sorted.data()) + (*base < x);
}

// Two random cards from those still free; 0 when fewer than two are left.
CardBits random_hand(CardBits free, Rng& rng) {
    CardList available(free);
    // A return of 0 cannot be mistaken for a hand, and callers use it as the out-of-cards signal.
    if (available.size < 2) return 0;
    partial_shuffle(rng, available.items(), 2);
    return available.last(2);
}

// A hand for one opponent, or 0 when the trial ran out of cards.
CardBits deal_from(const ClassSampler& sampler, CardBits live, CardBits used, Rng& rng) {
    // A range without any positive weight stands for any two free cards.
    if (sampler.classes.empty() || !(sampler.total > 0)) return random_hand(live & ~used, rng);
    // Class i owns the stretch of x above cumulative[i - 1] up to cumulative[i]. With weights 1
    // and 2 the totals are 1 and 3, so x = 0.5 picks class 0 and x = 2 picks class 1. The min
    // keeps the index in the list whatever the rounding.
    const double x = sampler.total * uniform_f64(rng);
    const std::size_t index =
        std::min(count_below(sampler.cumulative, x), sampler.classes.size() - 1);
    const ClassCombos combos(sampler.classes[index]);
    // Redrawing on a clash leaves each unblocked combo of the class equally likely.
    for (int draw = 0; draw < kComboDraws; ++draw) {
        const CardBits hand =
            combos.combo(static_cast<std::uint32_t>(uniform_below_u64(rng, combos.count)));
        if (!(hand & used)) return hand;
    }
    // After the failed draws, the first free combo in table order is taken, which bounds the work
    // when few are left.
    for (std::uint32_t k = 0; k < combos.count; ++k) {
        const CardBits hand = combos.combo(k);
        if (!(hand & used)) return hand;
    }
    // The whole class is blocked, for example a pair of aces when three aces are used.
    return random_hand(live & ~used, rng);
}

// Ranks run from 2 to 14 with the higher one first; combo shifts by them, so others must not get
// through.
bool valid_class(HandClass c) {
    return c.low >= 2 && c.high <= 14 && c.low <= c.high;
}

} // namespace

// Returns one sampler per range in the same order, even for a range that ends up empty, so sampler
// i belongs to opponent i.
std::vector<ClassSampler> build_class_samplers(std::span<const ClassRange> ranges) {
    std::vector<ClassSampler> samplers;
    samplers.reserve(ranges.size());
    for (const ClassRange& range : ranges) {
        ClassSampler& sampler = samplers.emplace_back();
        for (const auto& [hand_class, weight] : range) {
            // Zero, negative and NaN weights are skipped before the rank check, so an invalid
            // class without weight does not throw. It also keeps the running totals ascending, as
            // count_below requires.
            if (!(weight > 0)) continue;
            if (!valid_class(hand_class))
                throw std::invalid_argument("hand class with ranks " +
                                            std::to_string(hand_class.high) + "/" +
                                            std::to_string(hand_class.low) + " in a range");
            // The total is raised before it is stored: weights 0.5 and 0.25 give cumulative 0.5
            // and 0.75.
            sampler.total += weight;
            sampler.classes.push_back(hand_class);
            sampler.cumulative.push_back(sampler.total);
        }
    }
    return samplers;
}

double equity_vs_ranges(const HoleCards& hole, std::span<const Card> board,
                        std::span<const ClassRange> ranges, std::uint32_t trials, Rng& rng) {
    if (ranges.empty()) return 1.0;
    const std::vector<ClassSampler> samplers = build_class_samplers(ranges);
    const CardBits known_board = bits_of(board);
    const CardBits hero = card_bit(hole[0]) | card_bit(hole[1]);
    const CardBits dead = known_board | hero;
    const CardBits live = kAllCardBits & ~dead;
    const std::uint32_t missing = missing_board_cards(board.size());
    // One slot per opponent, overwritten in each trial to avoid allocating again.
    std::vector<CardBits> hands(samplers.size());

    double sum = 0;
    std::uint32_t counted = 0;
    for (std::uint32_t t = 0; t < trials; ++t) {
        CardBits used = dead;
        bool dealt = true;
        for (std::size_t i = 0; i < samplers.size() && dealt; ++i) {
            hands[i] = deal_from(samplers[i], live, used, rng);
            // An empty hand ends the dealing loop and voids the trial.
            dealt = hands[i] != 0;
            used |= hands[i];
        }
        if (!dealt) continue;
        CardBits full_board = known_board;
        if (missing > 0) {
            // The board is drawn after the opponents, from what their hands left over.
            CardList available(live & ~used);
            if (available.size < missing) continue;
            partial_shuffle(rng, available.items(), missing);
            full_board |= available.last(missing);
        }
        sum += share_on(full_board, hero, hands);
        ++counted;
    }
    // With zero trials, or none that could be dealt completely, the answer is an even 0.5.
    if (counted == 0) return 0.5;
    return std::clamp(sum / counted, 0.0, 1.0);
}

} // namespace poker
