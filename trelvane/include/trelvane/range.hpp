#pragma once
// Range texts and weights: the range grammar, one weight per hole pair, and a player's hands.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "trelvane/card.hpp"
#include "trelvane/utility.hpp"

namespace trelvane {

// One weight per hole-card pair, indexed by pair_index; 0 = not in the range.
using RangeWeights = std::array<float, kNumPairs>;

enum class Suitedness { Suited, Offsuit, Any, Specific };

// One hand element of a range text: ranks 0–12 with rank1 >= rank2; the suits only for
// Specific (the suit of the rank1 card, then of the rank2 card).
struct HandSpec {
    int rank1 = 0;
    int rank2 = 0;
    Suitedness kind = Suitedness::Any;
    int suit1 = 0;
    int suit2 = 0;
    friend bool operator==(const HandSpec&, const HandSpec&) = default;
};

// Range text: elements joined by ",", each a hand (QQ, AKs, AKo, AK, AhKd), a hand and "+"
// (QQ+, K9s+) or two hands joined by "-" (QQ-TT, A5s-A2s), optionally ":" and a weight in
// [0, 1]. The earliest element covering a pair decides its weight.
Result<RangeWeights> parse_range(std::string_view text);

// A class text of two or three characters (AK, AKs, QQ) / a four-character specific hand.
Result<HandSpec> parse_hand_spec(std::string_view text);
Result<HandSpec> parse_specific_hand(std::string_view text);

// The pair_index of every combination of `spec`, in a fixed order. A pair with Suited or
// Offsuit is a broken precondition and throws std::logic_error.
std::vector<std::size_t> hand_spec_combos(const HandSpec& spec);

// The pairs with positive weight that hold no dead card, in ascending pair_index order,
// with their weights in the same order.
struct PrivateHands {
    std::vector<HolePair> hands;
    std::vector<float> weights;
};
PrivateHands build_private_hands(const RangeWeights& weights, CardSet dead);

} // namespace trelvane
