/*
 * Classifies a board's texture and, with two hole cards added, finds strong draws, counts their
 * outs and puts the hand into words. has_strong_draw is the gate: count_outs and count_draw_outs
 * give zero unless it passes, then both walk the same unseen cards through for_each_out, so for
 * the same cards the second count cannot exceed the first. describe_draw ties these together,
 * naming the made hand first and adding the draw and a note on weaker outs. No state is kept
 * between calls, and the counts assume distinct cards.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "poker/engine/board.hpp"
#include "poker/engine/eval.hpp"

namespace poker {

namespace {

// Cards are OR-ed in, so a duplicate would collapse into one bit and weaken the hand that is
// evaluated.
CardBits bits_of(std::span<const Card> cards) {
    CardBits bits = 0;
    for (Card c : cards) bits |= card_bits(c);
    return bits;
}

// Bit r for every rank r present, and bit 1 as well for an ace (the low end of the wheel).
std::uint32_t straight_rank_mask(std::span<const Card> cards) {
    std::uint32_t mask = 0;
    for (Card c : cards) mask |= 1u << rank_value(c.rank);
    if (mask >> 14 & 1) mask |= 2;
    return mask;
}

std::array<int, 4> suit_counts(std::span<const Card> cards) {
    std::array<int, 4> counts{};
    for (Card c : cards) ++counts[suit_value(c.suit)];
    return counts;
}

// Indexed directly by rank value, so slots 0 and 1 stay 0 and an ace counts only at 14.
std::array<int, 15> rank_counts(std::span<const Card> cards) {
    std::array<int, 15> counts{};
    for (Card c : cards) ++counts[rank_value(c.rank)];
    return counts;
}

bool straight_or_better(CardBits cards) {
    // Category 4 is a straight; flushes, full houses and quads rank above it and pass as well.
    return evaluate_bits(cards).category >= 4;
}

// Calls `visit` with every unseen card that lifts `cards` to a straight or better, in deck
// order (suit by suit, Two to Ace).
template <class Visit>
void for_each_out(std::span<const Card> cards, Visit&& visit) {
    const CardBits held = bits_of(cards);
    // Clearing the lowest set bit each turn is what gives deck order. kAllCardBits has only bits
    // 2..14 of each suit lane set, so every position visited is a real card.
    for (CardBits unseen = kAllCardBits & ~held; unseen; unseen &= unseen - 1) {
        const int pos = __builtin_ctzll(unseen);
        if (straight_or_better(held | CardBits{1} << pos)) visit(card_at_bit(pos));
    }
}

std::vector<Card> hole_and_board(std::span<const Card, 2> hole, std::span<const Card> board) {
    std::vector<Card> cards(hole.begin(), hole.end());
    cards.insert(cards.end(), board.begin(), board.end());
    return cards;
}

bool board_paired(std::span<const Card> board) {
    const auto counts = rank_counts(board);
    return std::any_of(counts.begin(), counts.end(), [](int n) { return n >= 2; });
}

// The board must not be empty, as its top card is read for one-pair hands. A pair made by the
// board alone should not arrive as category 1: describe_draw turns it into 0 first.
std::string_view made_hand_text(int category, std::span<const Card, 2> hole,
                                std::span<const Card> board, std::span<const Card> cards) {
    const bool pocket_pair = hole[0].rank == hole[1].rank;
    switch (category) {
    case 0: return "High card";
    case 2: return "Two pair";
    case 3: return pocket_pair ? "Set" : "Trips";
    case 4: return "Straight";
    case 5: return "Flush";
    case 6: return "Full house";
    case 7: return "Quads";
    case 8: return "Straight flush";
    default: break;
    }
    const Rank top = std::max_element(board.begin(), board.end(), [](Card a, Card b) {
                         return a.rank < b.rank;
                     })->rank;
    if (pocket_pair && hole[0].rank > top) return "Overpair";
    const auto counts = rank_counts(cards);
    int pair = 0;
    // With one pair, exactly one rank has a count of 2, whether it is a pocket pair or a hole card
    // matching the board.
    for (int r = 14; r >= 2 && pair == 0; --r)
        if (counts[r] == 2) pair = r;
    if (pair == rank_value(top)) return "Top pair";
    const auto second = second_board_rank(board, top);
    // On K 8 3, an eight or pocket nines give "Middle pair", as neither is below the second rank
    // 8; a three or pocket sevens give "Pair".
    return second && pair < rank_value(*second) ? "Pair" : "Middle pair";
}

// A hand value without its kickers: the category and the ranks that make it (the pair, both
// pairs, the trips, a straight's top card, all five of a flush, a full house's trips and pair, the
// quads).
HandValue made_part(HandValue value) {
    // Indexed by category, each mask keeps the nibbles that make the hand. A pair of kings keeps
    // only r1, giving 0x1D0000 whatever the kickers; high card keeps nothing.
    constexpr std::array<HandValue, 9> kMade = {0x00000, 0xF0000, 0xFF000, 0xF0000, 0xF0000,
                                                0xFFFFF, 0xFF000, 0xF0000, 0xF0000};
    const unsigned category = value >> 20;
    return category_value(static_cast<int>(category)) | (value & kMade[category]);
}

} // namespace

std::string_view board_texture_name(BoardTexture texture) {
    switch (texture) {
    case BoardTexture::Dry: return "Dry";
    case BoardTexture::Wet: return "Wet";
    case BoardTexture::Monotone: return "Monotone";
    case BoardTexture::Paired: return "Paired";
    }
    return "?";
}

BoardTexture board_texture(std::span<const Card> board) {
    if (board.size() < 3) return BoardTexture::Dry;
    const auto suits = suit_counts(board);
    const int most_of_a_suit = *std::max_element(suits.begin(), suits.end());
    const auto ranks = rank_counts(board);
    const bool paired = std::any_of(ranks.begin(), ranks.end(), [](int n) { return n >= 2; });
    // A second low and high are tracked with the ace as 1, so A 2 3 spans 2 instead of 12.
    int low = 14, high = 2, low_ace_one = 14, high_ace_one = 1;
    for (Card c : board) {
        const int r = rank_value(c.rank), r_ace_one = r == 14 ? 1 : r;
        low = std::min(low, r);
        high = std::max(high, r);
        low_ace_one = std::min(low_ace_one, r_ace_one);
        high_ace_one = std::max(high_ace_one, r_ace_one);
    }
    int span = high - low;
    if (ranks[14] > 0) span = std::min(span, high_ace_one - low_ace_one);
    // The order sets the priority: three of a suit outrank a pair, and a pair outranks two of a
    // suit or closeness. Five cards must share a suit at least twice, so a full board is never
    // Dry.
    if (most_of_a_suit >= 3) return BoardTexture::Monotone;
    if (paired) return BoardTexture::Paired;
    if (most_of_a_suit == 2 || span < 5) return BoardTexture::Wet;
    return BoardTexture::Dry;
}

// True for four cards of one suit, or when at least two different ranks would complete a straight.
// Five or six cards mean a card is still to come; with seven the answer is false, so no draw is
// reported on the river.
bool has_strong_draw(std::span<const Card> cards) {
    if (cards.size() != 5 && cards.size() != 6) return false;
    if (evaluate_cards(cards).category >= 4) return false;
    const auto suits = suit_counts(cards);
    if (std::find(suits.begin(), suits.end(), 4) != suits.end()) return true;
    const std::uint32_t mask = straight_rank_mask(cards);
    int completing = 0;
    // Ranks are tried one at a time, with 1 standing for a missing ace. Holding 2 3 4 5, both 1
    // and 6 complete, which makes two; holding A 2 3 4, only 5 does, which is not enough.
    for (int r = 1; r <= 13; ++r) {
        if (mask >> r & 1) continue;
        const std::uint32_t with = mask | 1u << r;
        bool completes = false;
        // Windows low..low+4 from 1-5 up to 10-14 that contain r.
        for (int low = std::max(1, r - 4); low <= std::min(10, r); ++low) {
            const std::uint32_t window = 0x1Fu << low;
            completes |= (with & window) == window;
        }
        completing += completes;
    }
    // The loop stops at the king, so an ace completing 10 J Q K is counted here. It cannot also
    // have counted as rank 1, since that would take eight cards.
    const std::uint32_t ten_to_king = 0xFu << 10;
    if ((mask & ten_to_king) == ten_to_king && !(mask >> 14 & 1)) ++completing;
    return completing >= 2;
}

Outs count_outs(std::span<const Card> cards) {
    Outs outs;
    if (!has_strong_draw(cards)) return outs;
    const auto suits = suit_counts(cards);
    // Without four of a suit the search ends at index 4, which matches no suit, so every out goes
    // to `other`. A card completing both flush and straight counts once, under the flush.
    const int flush_suit =
        static_cast<int>(std::find(suits.begin(), suits.end(), 4) - suits.begin());
    for_each_out(cards, [&](Card out) {
        if (suit_value(out.suit) == flush_suit)
            ++outs.flush_suit;
        else
            ++outs.other;
    });
    return outs;
}

// Returns only the outs that pair the board, or all of them when the board is already paired. With
// Ah Kh on 7h 2h 9c there are nine heart outs, and only 9h is counted here.
std::uint32_t count_draw_outs(std::span<const Card, 2> hole, std::span<const Card> board) {
    const std::vector<Card> cards = hole_and_board(hole, board);
    if (!has_strong_draw(cards)) return 0;
    const bool paired = board_paired(board);
    const auto board_ranks = rank_counts(board);
    std::uint32_t tainted = 0;
    for_each_out(cards, [&](Card out) {
        if (paired || board_ranks[rank_value(out.rank)] > 0) ++tainted;
    });
    return tainted;
}

// True when the board holds three or more of one rank and the hole cards are unpaired, match no
// board rank and include no ace, such as K 4 on 9 9 9.
bool holds_air(std::span<const Card, 2> hole, std::span<const Card> board) {
    if (board.empty()) return false;
    const auto counts = rank_counts(board);
    if (std::none_of(counts.begin(), counts.end(), [](int n) { return n >= 3; })) return false;
    const Card a = hole[0], b = hole[1];
    return a.rank != b.rank && counts[rank_value(a.rank)] == 0 && counts[rank_value(b.rank)] == 0 &&
           a.rank != Rank::Ace && b.rank != Rank::Ace;
}

std::string draw_phrase(std::span<const Card> cards) {
    const Outs outs = count_outs(cards);
    const std::string total = std::to_string(outs.total());
    if (outs.total() == 0) return {};
    if (outs.flush_suit == 0) return "open-ended straight draw — " + total + " outs";
    if (outs.other == 0) return "flush draw — " + total + " outs";
    const std::uint32_t mask = straight_rank_mask(cards);
    // Bits 1 to 4 are A 2 3 4, so the five is the missing card. Ah 2h 3h Kh 4c gives 12 outs, 9 to
    // the flush and 3 to the wheel.
    const bool wheel = (mask & 0x1E) == 0x1E && !(mask >> 5 & 1);
    return "combo draw — " + total + " outs (" + std::to_string(outs.flush_suit) +
           " to the flush, " + std::to_string(outs.other) + " to the " +
           (wheel ? "wheel" : "straight") + ")";
}

std::string describe_draw(std::span<const Card, 2> hole, std::span<const Card> board) {
    if (board.size() < 3) return {};
    const std::vector<Card> cards = hole_and_board(hole, board);
    const Evaluation hand = evaluate_cards(cards);
    const HandValue board_alone = evaluate_cards(board).value;
    int category = hand.category;
    // A hand the board makes alone is everybody's: unless the hero's cards better what makes it
    // (a kicker does not), the text is what they earn, and "Board plays" when none of them plays.
    if (category > 0 && made_part(hand.value) == made_part(board_alone)) {
        if (hand.value == board_alone) return "Board plays";
        // With A Q on K K 7 the kings belong to everyone, so the hand is worded as a high card,
        // and a draw can still be described.
        category = 0;
    }
    const std::string made(made_hand_text(category, hole, board, cards));
    const std::uint32_t total = count_outs(cards).total();
    // The total is either 0 or at least 8: four of a suit leave nine cards, and two completing
    // ranks leave four each. Two pair or better that the hero's cards improve is named without its
    // draw.
    if (total < 8 || category >= 2) return made;
    const std::string draw = draw_phrase(cards);
    const std::uint32_t tainted = count_draw_outs(hole, board);
    std::string note;
    // Some outs escape only on an unpaired board. When all are tainted the board is paired, and
    // the other note is used.
    if (tainted > 0 && total > tainted) {
        note = " — ~" + std::to_string(tainted) + (tainted == 1 ? " pairs" : " pair") +
               " the board (count as ~" + std::to_string(total - tainted) + " clean)";
    } else if (tainted > 0) {
        note = " — paired board, outs discounted (a boat beats you)";
    }
    return category == 0 ? draw + note : made + " + " + draw + note;
}

// The highest board rank strictly below `limit`, so repeats of the top card are skipped: K K 8
// with limit K gives 8. Empty when no rank is lower.
std::optional<Rank> second_board_rank(std::span<const Card> board, Rank limit) {
    std::optional<Rank> best;
    for (Card c : board)
        if (c.rank < limit && (!best || c.rank > *best)) best = c.rank;
    return best;
}

} // namespace poker
