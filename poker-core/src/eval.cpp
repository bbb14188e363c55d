/*
 * Evaluates a set of cards by counting ranks and suits rather than by trying five-card subsets.
 * One pass fills the tallies and rank masks, then the categories are tested from straight flush
 * down to high card, so the first match is the best one and the order of the tests matters. Each
 * result joins its category with the ranks that break ties inside it.
 */
#include "poker/eval.hpp"

namespace poker {

// Slots that find no rank stay 0. Passing 0 as an exclusion excludes nothing, since the scan stops
// at 2.
std::array<int, 5> top_ranks(RankMask mask, int exclude_a, int exclude_b, int count) {
    std::array<int, 5> out{};
    int n = 0;
    for (int r = 14; r >= 2 && n < count; --r) {
        if (!(mask >> r & 1) || r == exclude_a || r == exclude_b) continue;
        out[n++] = r;
    }
    return out;
}

namespace {

// Top rank of the highest straight in `mask`, 0 when there is none.
int straight_top(RankMask mask) {
    for (int top = 14; top >= 6; --top) {
        // Five adjacent bits ending at top: for 14 the mask covers ranks 10 to 14.
        const RankMask run = static_cast<RankMask>(0x1F << (top - 4));
        if ((mask & run) == run) return top;
    }
    // The ace is held only as bit 14, so the five-high straight needs its own test and ranks by
    // its 5.
    const RankMask wheel = (1 << 14) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5);
    return (mask & wheel) == wheel ? 5 : 0;
}

Evaluation make(int category, HandValue ranks) {
    return {category_value(category) | ranks, static_cast<std::uint8_t>(category)};
}

} // namespace

Evaluation evaluate_cards(std::span<const Card> cards) {
    std::array<int, 15> rank_count{};
    std::array<int, 4> suit_count{};
    std::array<RankMask, 4> suit_mask{};
    RankMask all = 0;
    for (Card c : cards) {
        const int r = rank_value(c.rank), s = suit_value(c.suit);
        ++rank_count[r];
        ++suit_count[s];
        suit_mask[s] |= static_cast<RankMask>(1 << r);
        all |= static_cast<RankMask>(1 << r);
    }

    int flush_suit = -1;
    for (int s = 0; s < 4; ++s) {
        if (suit_count[s] >= 5) {
            flush_suit = s;
            break;
        }
    }
    if (flush_suit >= 0) {
        // Only the flush suit's own ranks count here; a flush and a straight in mixed suits fall
        // through to the later tests.
        if (int top = straight_top(suit_mask[flush_suit])) return make(8, pack_ranks(top));
    }

    std::array<int, 4> quads{}, trips{}, pairs{};
    int nq = 0, nt = 0, np = 0;
    for (int r = 14; r >= 2; --r) {
        if (rank_count[r] == 4) quads[nq++] = r;
        else if (rank_count[r] == 3) trips[nt++] = r;
        else if (rank_count[r] == 2) pairs[np++] = r;
    }

    if (nq > 0) return make(7, pack_ranks(quads[0], top_ranks(all, quads[0], 0, 1)[0]));
    if (nt > 0) {
        // A second set of trips can serve as the pair: KKK 999 2 gives 13 and 9.
        int second = nt > 1 ? trips[1] : 0;
        if (np > 0 && pairs[0] > second) second = pairs[0];
        if (second != 0) return make(6, pack_ranks(trips[0], second));
    }
    if (flush_suit >= 0) return make(5, pack_ranks(top_ranks(suit_mask[flush_suit], 0, 0, 5)));
    if (int top = straight_top(all)) return make(4, pack_ranks(top));
    if (nt > 0) {
        const auto k = top_ranks(all, trips[0], 0, 2);
        return make(3, pack_ranks(trips[0], k[0], k[1]));
    }
    if (np >= 2) {
        // Only the two top pairs are excluded, so a third pair can supply the kicker: AA KK QQ J
        // keeps the queen.
        const auto k = top_ranks(all, pairs[0], pairs[1], 1);
        return make(2, pack_ranks(pairs[0], pairs[1], k[0]));
    }
    if (np == 1) {
        const auto k = top_ranks(all, pairs[0], 0, 3);
        return make(1, pack_ranks(pairs[0], k[0], k[1], k[2]));
    }
    return make(0, pack_ranks(top_ranks(all, 0, 0, 5)));
}

} // namespace poker
