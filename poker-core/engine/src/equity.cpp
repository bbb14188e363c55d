/*
 * Works out the hero's expected share of the pot at showdown, against known hands or random ones.
 * Cards become bit sets, so a board and a hole join with a bitwise or, and Showdown compares the
 * resulting hand values. Incomplete boards are sampled by partially shuffling a list of live
 * cards, except that a single missing card against known hands is enumerated. Sampling draws from
 * the caller's generator.
 */
#include "poker/engine/equity.hpp"

#include <vector>

#include "equity_internal.hpp"

namespace poker {

using namespace equity_detail;

namespace {

CardBits hole_bits(const HoleCards& hole) {
    return card_bits(hole[0]) | card_bits(hole[1]);
}

} // namespace

// A hero tied with two opponents for the best hand gets 1/3; with no opponents the share is 1.0.
double showdown_share(const HoleCards& hole, std::span<const HoleCards> opponents,
                      std::span<const Card> board) {
    const CardBits board_set = bits_of(board);
    Showdown showdown(value_of(board_set | hole_bits(hole)));
    for (const HoleCards& opponent : opponents)
        showdown.add(value_of(board_set | hole_bits(opponent)));
    return showdown.share();
}

double equity_vs_random_hands(const HoleCards& hole, std::span<const Card> board,
                              std::uint64_t opponents, std::uint32_t trials, Rng& rng) {
    const std::uint64_t n = opponents < 1 ? 1 : opponents;
    const std::uint32_t missing = missing_board_cards(board.size());
    const CardBits known_board = bits_of(board);
    const CardBits hero = hole_bits(hole);
    CardList live(kAllCardBits & ~(known_board | hero));
    // Testing n > 26 first keeps a huge count from wrapping 2 * n to a small number. With no
    // board, 50 cards are live and 5 missing, so 22 opponents fit (49 cards) and 23 return 0.5.
    if (n > 26 || missing + 2 * n > live.size) return 0.5;
    if (trials == 0) return 0.5;
    const auto dealt = static_cast<std::uint32_t>(missing + 2 * n);
    const auto opponent_count = static_cast<std::uint32_t>(n);

    double sum = 0;
    for (std::uint32_t t = 0; t < trials; ++t) {
        // The list keeps its order from the previous trial, since a partial shuffle needs no
        // particular starting order.
        partial_shuffle(rng, live.items(), dealt);
        // Chosen c[0..dealt-1] from position size - dealt: opponents' pairs first, then the
        // board's missing cards.
        const std::uint8_t* c = live.pos.data() + (live.size - dealt);
        CardBits full_board = known_board;
        for (std::uint32_t i = 2 * opponent_count; i < dealt; ++i)
            full_board |= CardBits{1} << c[i];
        Showdown showdown(value_of(full_board | hero));
        for (std::uint32_t i = 0; i < opponent_count; ++i)
            showdown.add(
                value_of(full_board | CardBits{1} << c[2 * i] | CardBits{1} << c[2 * i + 1]));
        sum += showdown.share();
    }
    return sum / trials;
}

double equity_vs_known_hands(const HoleCards& hole, std::span<const HoleCards> opponents,
                             std::span<const Card> board, std::uint32_t trials, Rng& rng) {
    if (opponents.empty()) return 1.0;
    if (board.size() >= 5) return showdown_share(hole, opponents, board);
    const std::uint32_t missing = missing_board_cards(board.size());
    const CardBits known_board = bits_of(board);
    const CardBits hero = hole_bits(hole);
    std::vector<CardBits> holes;
    holes.reserve(opponents.size());
    CardBits dead = known_board | hero;
    for (const HoleCards& opponent : opponents) {
        holes.push_back(hole_bits(opponent));
        dead |= holes.back();
    }
    CardList live(kAllCardBits & ~dead);
    if (live.size < missing) return 0.5;

    // Placed before the trials check, so zero trials still gives an exact answer here. Against one
    // opponent that means 44 river cards.
    if (missing == 1) {
        // The river: exact over every live card.
        double sum = 0;
        for (std::uint32_t i = 0; i < live.size; ++i)
            sum += share_on(known_board | CardBits{1} << live.pos[i], hero, holes);
        return sum / live.size;
    }
    if (trials == 0) return 0.5;
    double sum = 0;
    for (std::uint32_t t = 0; t < trials; ++t) {
        partial_shuffle(rng, live.items(), missing);
        sum += share_on(known_board | live.last(missing), hero, holes);
    }
    return sum / trials;
}

} // namespace poker
