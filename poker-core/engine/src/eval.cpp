#include "poker/engine/eval.hpp"

#include <atomic>
#include <bit>
#include <cstring>

#include "eval_internal.hpp"

namespace poker {

std::array<int, 5> top_ranks(RankBits mask, int exclude_a, int exclude_b, int count) {
    std::array<int, 5> out{};
    int n = 0;
    for (int r = 14; r >= 2 && n < count; --r) {
        if (!(mask >> r & 1) || r == exclude_a || r == exclude_b) continue;
        out[n++] = r;
    }
    return out;
}

namespace {

// The value with its category byte, built as one word so it is returned in one register
// without merging in the padding.
inline Evaluation evaluation_of(HandValue value) {
    if constexpr (std::endian::native == std::endian::little) {
        return std::bit_cast<Evaluation>(std::uint64_t{value} | std::uint64_t{value >> 20} << 32);
    } else {
        return {value, static_cast<std::uint8_t>(value >> 20)};
    }
}

inline HandValue make(int category, HandValue ranks) {
    return category_value(category) | ranks;
}

// Index of the highest set bit; 0 for 0 (bit 0 never holds a rank).
inline int high_bit(std::uint32_t x) {
    return __builtin_clz(x | 1) ^ 31;
} // one bsr

// Top rank of the highest straight in `mask`, 0 when there is none. The ace is copied to
// bit 1 so the ace-to-five straight shows up with top 5.
inline int straight_top(std::uint32_t mask) {
    std::uint32_t a = mask | (mask >> 13 & 2);
    std::uint32_t run = a & a << 1;
    run &= run << 2;
    run &= a << 4;
    return high_bit(run);
}

// The five highest set bits of `x` from the top, each bit's index mod 16 written as a rank
// nibble r1..r5; missing bits give 0. Ranks may sit at bit r or r + 16 (group ranks first).
inline HandValue pack_top5(std::uint32_t x) {
    HandValue packed = 0;
    for (int shift = 16; shift >= 0; shift -= 4) {
        const int b = high_bit(x);
        packed |= static_cast<HandValue>(b & 15) << shift;
        x &= ~(1u << b);
    }
    return packed;
}

// The plain counting form, kept for inputs that repeat a card (each copy counts).
[[gnu::noinline]] HandValue evaluate_counted(std::span<const Card> cards) {
    std::array<int, 15> rank_count{};
    std::array<int, 4> suit_count{};
    std::array<std::uint32_t, 4> suit_mask{};
    std::uint32_t all = 0;
    for (Card c : cards) {
        const int r = rank_value(c.rank), s = suit_value(c.suit);
        ++rank_count[r];
        ++suit_count[s];
        suit_mask[s] |= 1u << r;
        all |= 1u << r;
    }
    int flush_suit = -1;
    for (int s = 3; s >= 0; --s)
        if (suit_count[s] >= 5) flush_suit = s;
    if (flush_suit >= 0) {
        if (int top = straight_top(suit_mask[flush_suit])) return make(8, pack_ranks(top));
    }
    std::array<int, 4> quads{}, trips{}, pairs{};
    int nq = 0, nt = 0, np = 0;
    for (int r = 14; r >= 2; --r) {
        if (rank_count[r] == 4 && nq < 4)
            quads[nq++] = r;
        else if (rank_count[r] == 3 && nt < 4)
            trips[nt++] = r;
        else if (rank_count[r] == 2 && np < 4)
            pairs[np++] = r;
    }
    const auto mask = static_cast<RankBits>(all);
    if (nq > 0) return make(7, pack_ranks(quads[0], top_ranks(mask, quads[0], 0, 1)[0]));
    if (nt > 0) {
        int second = nt > 1 ? trips[1] : 0;
        if (np > 0 && pairs[0] > second) second = pairs[0];
        if (second != 0) return make(6, pack_ranks(trips[0], second));
    }
    if (flush_suit >= 0) {
        return make(5,
                    pack_ranks(top_ranks(static_cast<RankBits>(suit_mask[flush_suit]), 0, 0, 5)));
    }
    if (int top = straight_top(all)) return make(4, pack_ranks(top));
    if (nt > 0) {
        const auto k = top_ranks(mask, trips[0], 0, 2);
        return make(3, pack_ranks(trips[0], k[0], k[1]));
    }
    if (np >= 2)
        return make(2, pack_ranks(pairs[0], pairs[1], top_ranks(mask, pairs[0], pairs[1], 1)[0]));
    if (np == 1) {
        const auto k = top_ranks(mask, pairs[0], 0, 3);
        return make(1, pack_ranks(pairs[0], k[0], k[1], k[2]));
    }
    return make(0, pack_ranks(top_ranks(mask, 0, 0, 5)));
}

constexpr std::uint64_t kLanes = 0x0001000100010001;

// Target of the variant for processors with BMI1/BMI2/LZCNT, chosen once at run time.
#define VELDRIN_BMI2 __attribute__((target("popcnt,bmi,bmi2,lzcnt")))

// card_bits from the two bytes of a card in one load: a card is its rank byte then its suit
// byte and a rank is below 16, so 16 * suit + rank is that 16-bit word plus itself shifted
// down by four, taken mod 64 (which the shift does).
inline CardBits fast_card_bit(const Card& c) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t word;
        std::memcpy(&word, &c, sizeof word);
        return CardBits{1} << ((word + (word >> 4)) & 63);
    } else {
        return card_bits(c);
    }
}

// One bit per suit lane (bit 15 of the lane) when that suit holds five or more cards; at most
// seven cards in all.
inline std::uint64_t five_of_a_suit(CardBits masks) {
    std::uint64_t per_pair = masks - (masks >> 1 & 0x5555555555555555);
    const std::uint64_t per_nibble =
        (per_pair & 0x3333333333333333) + (per_pair >> 2 & 0x3333333333333333);
    // With seven cards at most no sum of nibbles reaches 16, so the product adds without
    // carries and each lane's top nibble becomes the lane's card count.
    const std::uint64_t per_suit = per_nibble * 0x1111;
    return (per_suit + 0x3000 * kLanes) & 0x8000 * kLanes;
}

// pext and pdep as plain asm: the surrounding code is shared by both variants, and only the
// BMI2 one (run only where the processor has it) reaches these.
inline std::uint64_t pext(std::uint64_t src, std::uint64_t mask) {
    std::uint64_t out;
    asm("pextq %2, %1, %0" : "=r"(out) : "r"(src), "rm"(mask));
    return out;
}
inline std::uint64_t pdep(std::uint64_t src, std::uint64_t mask) {
    std::uint64_t out;
    asm("pdepq %2, %1, %0" : "=r"(out) : "r"(src), "rm"(mask));
    return out;
}

// pack_top5 with pext/pdep: bit j of each set bit's index is gathered (lowest bit first) and
// spread to bit j of nibble 5 + i for the i-th lowest set bit, so shifting down by four times
// the count leaves the five highest in r1..r5. At most seven bits set.
inline HandValue pack_top5_bmi2(std::uint32_t x) {
    constexpr std::uint64_t kNibbles = 0x1111111ull << 20;
    const std::uint64_t spread =
        pdep(pext(0xAAAAAAAA, x), kNibbles) | pdep(pext(0xCCCCCCCC, x), kNibbles << 1) |
        pdep(pext(0xF0F0F0F0, x), kNibbles << 2) | pdep(pext(0xFF00FF00, x), kNibbles << 3);
    return static_cast<HandValue>(spread >> (4 * std::popcount(x)));
}

// At most seven distinct cards, four suits' rank masks in one word (suit s in bits
// 16s..16s+15): rank counts come from folding the four masks, and everything below straight
// flush, quads, full house and flush is decided without branching on the category.
template <bool kBmi2>
[[gnu::always_inline]] inline HandValue evaluate_few(CardBits masks) {
    const auto pack = [](std::uint32_t x) {
        if constexpr (kBmi2)
            return pack_top5_bmi2(x);
        else
            return pack_top5(x);
    };
    const std::uint64_t five_or_more = five_of_a_suit(masks);
    // Per rank: held by at least 1, 2, 3 or by all 4 suits, from folding the suits in pairs
    // (0 with 2, 1 with 3, then the two halves).
    const auto lo = static_cast<std::uint32_t>(masks), hi = static_cast<std::uint32_t>(masks >> 32);
    const std::uint32_t either = lo | hi, both = lo & hi;
    const std::uint32_t all = (either | either >> 16) & 0xFFFF;
    const std::uint32_t quads = both & both >> 16 & 0xFFFF;
    const std::uint32_t two_up = (both | both >> 16 | (either & either >> 16)) & 0xFFFF;
    const std::uint32_t three_up = ((both & either >> 16) | (both >> 16 & either)) & 0xFFFF;
    const std::uint32_t trips = three_up & ~quads, pairs = two_up & ~three_up;
    const std::uint32_t trips_below = trips & (trips - 1);

    if (five_or_more | quads | (trips && (trips_below | pairs))) [[unlikely]] {
        std::uint32_t flush = 0;
        if (five_or_more) {
            const int suit = __builtin_ctzll(five_or_more) >> 4;
            flush = static_cast<std::uint32_t>(masks >> (suit * 16)) & 0xFFFF;
            if (int top = straight_top(flush)) return make(8, pack_ranks(top));
        }
        if (quads) {
            const int q = high_bit(quads);
            return make(7, pack_ranks(q, high_bit(all & ~(1u << q))));
        }
        if (trips && (trips_below | pairs)) {
            const int t = high_bit(trips);
            return make(6, pack_ranks(t, high_bit((trips & ~(1u << t)) | pairs)));
        }
        return make(5, pack(flush));
    }

    // Now at most one trips rank and then no pair, or at most three pairs. The group ranks
    // (the trips, or the top two pairs) move to bits 16 + r above the other ranks, so the
    // wanted ranks are the highest bits of one word; the category fixes how many count.
    const std::uint32_t pair_low = pairs & (pairs - 1);
    const std::uint32_t group = trips | (pair_low & (pair_low - 1) ? pair_low : pairs);
    const int paired = (pairs != 0) + (pair_low != 0);
    const int category = trips ? 3 : paired;
    const int unused = trips ? 2 : paired; // trailing nibbles left 0
    const HandValue grouped =
        (category_value(category) | pack(group << 16 | (all & ~group))) & (~0u << 4 * unused);

    const int top = straight_top(all);
    const HandValue straight = top ? category_value(4) | pack_ranks(top) : 0;
    return straight > grouped ? straight : grouped;
}

template <bool kBmi2>
[[gnu::always_inline]] inline HandValue evaluate_cards_with(std::span<const Card> cards) {
    const std::size_t n = cards.size();
    CardBits masks = 0;
    if (n == 7) {
        for (std::size_t i = 0; i < 7; ++i) masks |= fast_card_bit(cards[i]);
    } else {
        for (const Card& c : cards) masks |= fast_card_bit(c);
    }
    // More than seven cards, or a card given twice (each copy counts): the counting form.
    if (n > 7 || static_cast<std::size_t>(std::popcount(masks)) != n) [[unlikely]]
        return evaluate_counted(cards);
    return evaluate_few<kBmi2>(masks);
}

// More than seven cards as bits: listed and counted (kept out of line, off the hot path).
[[gnu::noinline]] HandValue evaluate_many_bits(CardBits cards) {
    std::array<Card, 52> list;
    std::size_t n = 0;
    for (CardBits rest = cards; rest; rest &= rest - 1)
        list[n++] = card_at_bit(__builtin_ctzll(rest));
    return evaluate_counted(std::span<const Card>(list.data(), n));
}

template <bool kBmi2>
[[gnu::always_inline]] inline HandValue evaluate_bits_with(CardBits cards) {
    if (std::popcount(cards) > 7) [[unlikely]]
        return evaluate_many_bits(cards);
    return evaluate_few<kBmi2>(cards);
}

VELDRIN_BMI2 Evaluation evaluate_cards_bmi2(std::span<const Card> cards) {
    return evaluation_of(evaluate_cards_with<true>(cards));
}
VELDRIN_BMI2 Evaluation evaluate_bits_bmi2(CardBits cards) {
    return evaluation_of(evaluate_bits_with<true>(cards));
}

// BMI2 present and pext/pdep fast: AMD before Zen 3 (families 15h and 17h) runs them as
// slow microcode, so those keep the baseline form.
bool use_bmi2() {
    __builtin_cpu_init(); // may run before the library's own start-up code
    const bool slow_pext = __builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h");
#if defined(__clang__)
    const bool lzcnt = true; // clang's builtin has no "lzcnt" name; every BMI2 processor has it
#else
    const bool lzcnt = __builtin_cpu_supports("lzcnt");
#endif
    return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("bmi") && lzcnt &&
           __builtin_cpu_supports("popcnt") && !slow_pext;
}

// Resolved on first use (a constant-initialised pointer, so safe from other start-up code).
Evaluation resolve_cards(std::span<const Card> cards);
Evaluation resolve_bits(CardBits cards);
std::atomic<Evaluation (*)(std::span<const Card>)> g_evaluate_cards{resolve_cards};
std::atomic<Evaluation (*)(CardBits)> g_evaluate_bits{resolve_bits};

Evaluation resolve_cards(std::span<const Card> cards) {
    const auto chosen = use_bmi2() ? evaluate_cards_bmi2 : detail::evaluate_cards_baseline;
    g_evaluate_cards.store(chosen, std::memory_order_relaxed);
    return chosen(cards);
}
Evaluation resolve_bits(CardBits cards) {
    const auto chosen = use_bmi2() ? evaluate_bits_bmi2 : detail::evaluate_bits_baseline;
    g_evaluate_bits.store(chosen, std::memory_order_relaxed);
    return chosen(cards);
}

} // namespace

namespace detail {
Evaluation evaluate_cards_baseline(std::span<const Card> cards) {
    return evaluation_of(evaluate_cards_with<false>(cards));
}
Evaluation evaluate_bits_baseline(CardBits cards) {
    return evaluation_of(evaluate_bits_with<false>(cards));
}
} // namespace detail

Evaluation evaluate_cards(std::span<const Card> cards) {
    return g_evaluate_cards.load(std::memory_order_relaxed)(cards);
}

Evaluation evaluate_bits(CardBits cards) {
    return g_evaluate_bits.load(std::memory_order_relaxed)(cards);
}

} // namespace poker
