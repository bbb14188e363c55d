#pragma once
// Card-set helpers shared by the equity routines. Sets are CardBits; the live deck (fresh deck
// order minus the dead cards) is ascending bit order, so lists built from a mask by scanning
// its bits upwards are in live-deck order.
#include <array>
#include <cstdint>
#include <span>

#include "poker/eval.hpp"

namespace poker::equity_detail {

inline CardBits bits_of(std::span<const Card> cards) {
    CardBits bits = 0;
    for (Card c : cards) bits |= card_bit(c);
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
