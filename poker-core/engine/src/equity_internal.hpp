#pragma once
// Card-set helpers shared by the equity routines. Sets are CardBits; the live deck (fresh deck
// order minus the dead cards) is ascending bit order, so lists built from a mask by scanning
// its bits upwards are in live-deck order.
#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "poker/engine/eval.hpp"
#include "poker/engine/rng.hpp"

namespace poker::equity_detail {

inline CardBits bits_of(std::span<const Card> cards) {
    CardBits bits = 0;
    for (Card c : cards) bits |= card_bits(c);
    return bits;
}

// Bit positions of a card set, ascending; at most 52.
struct CardList {
    std::array<std::uint8_t, 52> pos;
    std::uint32_t size = 0;

    explicit CardList(CardBits set) {
        std::uint32_t n = 0; // a local count: the member would go through memory every step
        for (; set; set &= set - 1) pos[n++] = static_cast<std::uint8_t>(__builtin_ctzll(set));
        size = n;
    }
    std::span<std::uint8_t> items() { return {pos.data(), size}; }
    // The last k positions after a partial shuffle for k, as one set.
    CardBits last(std::uint32_t k) const {
        CardBits bits = 0;
        for (std::uint32_t i = size - k; i < size; ++i) bits |= CardBits{1} << pos[i];
        return bits;
    }
};

// Position of the k-th lowest set bit of `set` (k from 0, below the number of set bits),
// without walking the bits: running bit counts per byte find the byte, and the same done on
// that byte's bits spread one per byte finds the bit.
inline int nth_set_bit(CardBits set, std::uint32_t k) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    // The number of bytes whose running count is at most n (counts and n below 128).
    auto at_most = [](std::uint64_t running, std::uint64_t n) {
        return std::popcount(((n * kOnes | kHighs) - running) & kHighs);
    };
    std::uint64_t counts = set - (set >> 1 & 0x5555555555555555);
    counts = (counts & 0x3333333333333333) + (counts >> 2 & 0x3333333333333333);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0F;
    const std::uint64_t running = counts * kOnes; // byte i: set bits in bytes 0..i
    const int byte = at_most(running, k);
    const std::uint64_t before = (running << 8) >> (8 * byte) & 0xFF;
    const std::uint64_t bits = (set >> (8 * byte) & 0xFF) * kOnes & 0x8040201008040201;
    const std::uint64_t flags = ((bits + 0x7F7F7F7F7F7F7F7F) & kHighs) >> 7; // byte i: bit i
    return 8 * byte + at_most(flags * kOnes, k - before);
}

// The cards a partial shuffle for k (at most 5) of a fresh list of `free` (ascending order)
// would choose, as a set, drawing exactly the words that shuffle draws. Only the displaced
// positions are tracked, so the list itself is never built. The caller checks that `free`
// holds at least k cards.
inline CardBits draw_cards(CardBits free, std::uint32_t k, Rng& rng) {
    const auto n = static_cast<std::uint32_t>(std::popcount(free));
    std::array<std::uint32_t, 5> moved_from{}, moved_to{}; // position -> list index it holds
    std::uint32_t moves = 0;
    auto at = [&](std::uint32_t pos) {
        for (std::uint32_t m = 0; m < moves; ++m)
            if (moved_from[m] == pos) return moved_to[m];
        return pos;
    };
    CardBits chosen = 0;
    for (std::uint32_t i = n; i-- > n - k;) {
        const std::uint32_t j = uniform_below(rng, i + 1);
        chosen |= CardBits{1} << nth_set_bit(free, at(j));
        // Position i is never read again; j now holds what i held.
        const std::uint32_t held = at(i);
        std::uint32_t m = 0;
        while (m < moves && moved_from[m] != j) ++m;
        if (m == moves) moved_from[moves++] = j;
        moved_to[m] = held;
    }
    return chosen;
}

// Scores one showdown: 1 for a win, 1/(ties+1) for a tie with the best opponents, 0 for a loss.
class Showdown {
  public:
    explicit Showdown(HandValue hero) : hero_(hero) {}
    void add(HandValue v) {
        if (!any_ || v > best_) {
            best_ = v;
            ties_ = 1;
            any_ = true;
        } else if (v == best_) {
            ++ties_;
        }
    }
    double share() const {
        if (!any_ || hero_ > best_) return 1.0;
        return hero_ == best_ ? 1.0 / (ties_ + 1) : 0.0;
    }

  private:
    HandValue hero_, best_ = 0;
    std::uint32_t ties_ = 0;
    bool any_ = false;
};

inline HandValue value_of(CardBits cards) {
    return evaluate_bits(cards).value;
}

// The hero's share on a complete board against opponent holes given as sets.
inline double share_on(CardBits board, CardBits hero_hole, std::span<const CardBits> holes) {
    Showdown showdown(value_of(board | hero_hole));
    for (CardBits hole : holes) showdown.add(value_of(board | hole));
    return showdown.share();
}

inline std::uint32_t missing_board_cards(std::size_t board_size) {
    return board_size >= 5 ? 0 : static_cast<std::uint32_t>(5 - board_size);
}

} // namespace poker::equity_detail
