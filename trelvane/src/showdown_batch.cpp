// The lane sweeps of one processor level, built like the row kernels: as it is for the program's
// level, and once more through showdown_batch_avx2.cpp (-march=x86-64-v3) and
// showdown_batch_avx512.cpp (-march=x86-64-v4). Only the level's table has external linkage.
#include "showdown_batch.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "row_kernels.hpp"
#include "trelvane/pool.hpp"

#ifndef TRELVANE_SHOWDOWN_LEVEL
#define TRELVANE_SHOWDOWN_LEVEL portable
#endif

namespace trelvane {

// One group of showdowns (unraked or raked lanes), swept together.
template <class Lane>
struct ShowdownGroupOf {
    const SolverGame& g;
    int p;
    const std::vector<StrengthItem>& own;
    const std::vector<StrengthItem>& opp;
    const Lane* lanes;
    std::size_t count; // lanes in use, 1 to the group's width
};
using ShowdownGroup = ShowdownGroupOf<ShowdownLane>;
using RakedShowdownGroup = ShowdownGroupOf<RakedShowdownLane>;

// One group of folds.
struct FoldGroup {
    const SolverGame& g;
    int p;
    const PositionLists& valid;
    const FoldLane* lanes;
    std::size_t count;
};

// The group widths the sweeps are built for.
inline constexpr std::array<std::size_t, 3> kGroupWidths = {4, 8, 16};

// A level's sweeps by group width (kGroupWidths), null for a width the level lacks.
struct ShowdownSweeps {
    std::array<void (*)(const ShowdownGroup& group), 3> showdowns;
    std::array<void (*)(const RakedShowdownGroup& group), 3> raked;
    std::array<void (*)(const FoldGroup& group), 3> folds;
};

namespace TRELVANE_SHOWDOWN_LEVEL {

namespace {

// The level's vector registers, in bytes.
#if defined(TRELVANE_SHOWDOWN_AVX512)
constexpr std::size_t kRegisterBytes = 64;
#elif defined(TRELVANE_SHOWDOWN_AVX2)
constexpr std::size_t kRegisterBytes = 32;
#else
constexpr std::size_t kRegisterBytes = 16;
#endif

// N elements as one of the compiler's vector types: each operation is the IEEE operation on
// every element.
template <class T, std::size_t N>
using Vec [[gnu::vector_size(N * sizeof(T))]] = T;

// An opponent entry's cards and strength; its reaches, one per lane, lie in a parallel array.
struct EntryCards {
    std::uint8_t c1;
    std::uint8_t c2;
    Strength strength;
};

// L lanes of T as parts of at most one register each. GCC 12 keeps a vector wider than the
// level's registers in memory, so every addition to a running sum would wait on a store; the
// parts stay in registers.
template <class T, std::size_t L>
struct Wide {
    static constexpr std::size_t kWidth = std::min(L, kRegisterBytes / sizeof(T));
    static constexpr std::size_t kParts = L / kWidth;
    using Part = Vec<T, kWidth>;
    Part part[kParts];

    Wide& operator+=(const Wide& x) {
        for (std::size_t k = 0; k < kParts; ++k) part[k] += x.part[k];
        return *this;
    }
    friend Wide operator+(Wide a, const Wide& b) { return a += b; }
    friend Wide operator-(Wide a, const Wide& b) {
        for (std::size_t k = 0; k < kParts; ++k) a.part[k] -= b.part[k];
        return a;
    }
    friend Wide operator*(Wide a, const Wide& b) {
        for (std::size_t k = 0; k < kParts; ++k) a.part[k] *= b.part[k];
        return a;
    }
};

// The f64 sums of L lanes, and L floats (one hand's values or reaches).
template <std::size_t L>
using Sums = Wide<double, L>;
template <std::size_t L>
using Row = Wide<float, L>;

// Elements [first, first + N) of v.
template <std::size_t N, std::size_t First, class V>
auto slice(const V& v) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, (First + I)...);
    }
    (std::make_index_sequence<N>{});
}

// f64 of N floats. (GCC 12 splits a widening __builtin_convertvector into conversions of four,
// through the stack where the result is four wide; the element loop of four is one conversion.)
template <std::size_t N>
Vec<double, N> widen_part(const Vec<float, N>& x) {
    if constexpr (N <= 4) {
        Vec<double, N> d;
        for (std::size_t i = 0; i < N; ++i) d[i] = x[i];
        return d;
    } else {
        return __builtin_convertvector(x, Vec<double, N>);
    }
}

// f64 of each lane: each row part converted whole, then cut into sum parts. (Cutting the floats
// first made g++ read the upper ones one by one.)
template <std::size_t L>
Sums<L> widen(const Row<L>& row) {
    constexpr std::size_t kWidth = Sums<L>::kWidth;
    constexpr std::size_t kSplit = Row<L>::kWidth / kWidth; // sum parts per row part
    Sums<L> x;
    for (std::size_t r = 0; r < Row<L>::kParts; ++r) {
        const auto wide = widen_part<Row<L>::kWidth>(row.part[r]);
        [&]<std::size_t... S>(std::index_sequence<S...>) {
            ((x.part[r * kSplit + S] = slice<kWidth, S * kWidth>(wide)), ...);
        }
        (std::make_index_sequence<kSplit>{});
    }
    return x;
}

// a and b as one vector, a first.
template <class V>
auto join(const V& a, const V& b) {
    constexpr std::size_t n = sizeof(V) / sizeof(a[0]);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(a, b, I...);
    }
    (std::make_index_sequence<2 * n>{});
}

// f32 of each lane. (Two parts joined first where they make one row part: converting each and
// joining the floats cost a move per part.)
template <std::size_t L>
Row<L> narrow(const Sums<L>& x) {
    constexpr std::size_t kWidth = Row<L>::kWidth;
    constexpr std::size_t kSplit = kWidth / Sums<L>::kWidth;
    Row<L> row;
    for (std::size_t r = 0; r < Row<L>::kParts; ++r) {
        const auto* parts = &x.part[r * kSplit];
        if constexpr (kSplit == 1) {
            row.part[r] = __builtin_convertvector(parts[0], Vec<float, kWidth>);
        } else {
            static_assert(kSplit == 2);
            row.part[r] = __builtin_convertvector(join(parts[0], parts[1]), Vec<float, kWidth>);
        }
    }
    return row;
}

// A sum the sweep stored a few additions ago, read back. On AVX-512 by 32-byte halves: a 64-byte
// load of a 64-byte store still in flight waits until the store reaches the cache (two to three
// times the cost of the whole read-modify-write here), halves are forwarded from it.
template <std::size_t L>
Sums<L> reload(const Sums<L>& stored) {
    if constexpr (Sums<L>::kWidth == 8) {
        typedef double Half [[gnu::vector_size(32), gnu::may_alias]];
        Sums<L> x;
        for (std::size_t k = 0; k < Sums<L>::kParts; ++k) {
            const Half* halves = reinterpret_cast<const Half*>(&stored.part[k]);
            x.part[k] = __builtin_shufflevector(halves[0], halves[1], 0, 1, 2, 3, 4, 5, 6, 7);
        }
        return x;
    } else {
        return stored;
    }
}

// sum += x for a sum in memory.
template <std::size_t L>
void add_to(Sums<L>& sum, const Sums<L>& x) {
    sum = reload<L>(sum) + x;
}

// Whether each lane's sum is not 0, as a lane mask. (Through a bit_cast: a lane read at a
// variable index would keep the sum in memory, and every addition to it would wait on its
// store.)
template <std::size_t L>
std::array<std::int64_t, L> nonzero_lanes(const Sums<L>& x) {
    using Mask = Vec<std::int64_t, Sums<L>::kWidth>;
    std::array<std::int64_t, L> mask;
    for (std::size_t k = 0; k < Sums<L>::kParts; ++k) {
        const auto part = std::bit_cast<std::array<std::int64_t, Sums<L>::kWidth>>(
            static_cast<Mask>(x.part[k] != 0.0));
        std::copy(part.begin(), part.end(), mask.begin() + k * Sums<L>::kWidth);
    }
    return mask;
}

// A tile of N lanes by N hands, transposed in registers: m[l][k] ↔ m[k][l].
template <std::size_t N>
using Tile = std::array<Vec<float, N>, N>;

[[maybe_unused, gnu::always_inline]] inline void transpose(Tile<4>& m) {
    // clang-format off
    const Vec<float, 4> t0 = __builtin_shufflevector(m[0], m[1], 0, 4, 1, 5); // a0 b0 a1 b1
    const Vec<float, 4> t1 = __builtin_shufflevector(m[0], m[1], 2, 6, 3, 7); // a2 b2 a3 b3
    const Vec<float, 4> t2 = __builtin_shufflevector(m[2], m[3], 0, 4, 1, 5); // c0 d0 c1 d1
    const Vec<float, 4> t3 = __builtin_shufflevector(m[2], m[3], 2, 6, 3, 7); // c2 d2 c3 d3
    m[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    m[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    m[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    m[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    // clang-format on
}

[[maybe_unused, gnu::always_inline]] inline void transpose(Tile<8>& m) {
    // clang-format off
    // Pairs of rows interleaved: t0 = a0 b0 a1 b1 a4 b4 a5 b5, t1 = a2 b2 a3 b3 a6 b6 a7 b7, …
    Tile<8> t;
    for (std::size_t r = 0; r < 8; r += 2) {
        t[r]     = __builtin_shufflevector(m[r], m[r + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[r + 1] = __builtin_shufflevector(m[r], m[r + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    // Quads: s0 = a0 b0 c0 d0 a4 b4 c4 d4, s1 = hands 1 and 5, s2 = 2 and 6, s3 = 3 and 7.
    Tile<8> s;
    for (std::size_t r = 0; r < 8; r += 4) {
        s[r]     = __builtin_shufflevector(t[r], t[r + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        s[r + 1] = __builtin_shufflevector(t[r], t[r + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        s[r + 2] = __builtin_shufflevector(t[r + 1], t[r + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        s[r + 3] = __builtin_shufflevector(t[r + 1], t[r + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    // Halves of rows a–d with those of e–h.
    for (std::size_t k = 0; k < 4; ++k) {
        m[k]     = __builtin_shufflevector(s[k], s[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[k + 4] = __builtin_shufflevector(s[k], s[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
    // clang-format on
}

[[maybe_unused, gnu::always_inline]] inline void transpose(Tile<16>& m) {
    // clang-format off
    // Within each 128-bit quarter, as the 4 × 4 tile: pairs of rows interleaved, then pairs of
    // pairs, so that quarter q of u[4g + k] holds hand 4q + k of rows 4g … 4g + 3.
    Tile<16> t;
    for (std::size_t r = 0; r < 16; r += 2) {
        t[r]     = __builtin_shufflevector(m[r], m[r + 1], 0, 16, 1, 17, 4, 20, 5, 21,
                                           8, 24, 9, 25, 12, 28, 13, 29);
        t[r + 1] = __builtin_shufflevector(m[r], m[r + 1], 2, 18, 3, 19, 6, 22, 7, 23,
                                           10, 26, 11, 27, 14, 30, 15, 31);
    }
    Tile<16> u;
    for (std::size_t r = 0; r < 16; r += 4) {
        u[r]     = __builtin_shufflevector(t[r], t[r + 2], 0, 1, 16, 17, 4, 5, 20, 21,
                                           8, 9, 24, 25, 12, 13, 28, 29);
        u[r + 1] = __builtin_shufflevector(t[r], t[r + 2], 2, 3, 18, 19, 6, 7, 22, 23,
                                           10, 11, 26, 27, 14, 15, 30, 31);
        u[r + 2] = __builtin_shufflevector(t[r + 1], t[r + 3], 0, 1, 16, 17, 4, 5, 20, 21,
                                           8, 9, 24, 25, 12, 13, 28, 29);
        u[r + 3] = __builtin_shufflevector(t[r + 1], t[r + 3], 2, 3, 18, 19, 6, 7, 22, 23,
                                           10, 11, 26, 27, 14, 15, 30, 31);
    }
    // The quarters: for each k, the 4 × 4 tile of quarters of u[k], u[4 + k], u[8 + k],
    // u[12 + k] transposed, in two steps of quarter pairs.
    for (std::size_t k = 0; k < 4; ++k) {
        const Vec<float, 16> s0 = __builtin_shufflevector(u[k], u[4 + k], 0, 1, 2, 3, 4, 5, 6, 7,
                                                          16, 17, 18, 19, 20, 21, 22, 23);
        const Vec<float, 16> s1 = __builtin_shufflevector(u[k], u[4 + k], 8, 9, 10, 11, 12, 13, 14, 15,
                                                          24, 25, 26, 27, 28, 29, 30, 31);
        const Vec<float, 16> s2 = __builtin_shufflevector(u[8 + k], u[12 + k], 0, 1, 2, 3, 4, 5, 6, 7,
                                                          16, 17, 18, 19, 20, 21, 22, 23);
        const Vec<float, 16> s3 = __builtin_shufflevector(u[8 + k], u[12 + k], 8, 9, 10, 11, 12, 13, 14, 15,
                                                          24, 25, 26, 27, 28, 29, 30, 31);
        m[k]      = __builtin_shufflevector(s0, s2, 0, 1, 2, 3, 8, 9, 10, 11,
                                            16, 17, 18, 19, 24, 25, 26, 27);
        m[4 + k]  = __builtin_shufflevector(s0, s2, 4, 5, 6, 7, 12, 13, 14, 15,
                                            20, 21, 22, 23, 28, 29, 30, 31);
        m[8 + k]  = __builtin_shufflevector(s1, s3, 0, 1, 2, 3, 8, 9, 10, 11,
                                            16, 17, 18, 19, 24, 25, 26, 27);
        m[12 + k] = __builtin_shufflevector(s1, s3, 4, 5, 6, 7, 12, 13, 14, 15,
                                            20, 21, 22, 23, 28, 29, 30, 31);
    }
    // clang-format on
}

// N floats at any float's address, for the lanes' own rows.
template <std::size_t N>
using UnalignedFloats
    [[gnu::vector_size(N * sizeof(float)), gnu::aligned(alignof(float)), gnu::may_alias]] = float;

// out[h][l] = rows[l][h] for h < n: the lanes' reaches hand by hand, so that reading one hand
// of every lane is one load per part instead of L. Tiles of a row part's width: lanes
// [b × N, b × N + N) of N hands become part b of those hands.
template <std::size_t L>
void rows_to_hands(const std::array<const float*, L>& rows, std::size_t n, Row<L>* out) {
    constexpr std::size_t N = Row<L>::kWidth;
    std::size_t h = 0;
    for (; h + N <= n; h += N)
        for (std::size_t b = 0; b < Row<L>::kParts; ++b) {
            Tile<N> m;
#pragma GCC unroll 16
            for (std::size_t l = 0; l < N; ++l)
                m[l] = *reinterpret_cast<const UnalignedFloats<N>*>(rows[b * N + l] + h);
            transpose(m);
#pragma GCC unroll 16
            for (std::size_t k = 0; k < N; ++k) out[h + k].part[b] = m[k];
        }
    for (; h < n; ++h)
        for (std::size_t l = 0; l < L; ++l) out[h].part[l / N][l % N] = rows[l][h];
}

// rows[l][h] = value(h)[l] for h < n, the way back.
template <std::size_t L, class Value>
void hands_to_rows(std::size_t n, const std::array<float*, L>& rows, Value&& value) {
    constexpr std::size_t N = Row<L>::kWidth;
    std::size_t h = 0;
    for (; h + N <= n; h += N)
        for (std::size_t b = 0; b < Row<L>::kParts; ++b) {
            Tile<N> m;
#pragma GCC unroll 16
            for (std::size_t k = 0; k < N; ++k) m[k] = value(h + k).part[b];
            transpose(m);
#pragma GCC unroll 16
            for (std::size_t l = 0; l < N; ++l)
                *reinterpret_cast<UnalignedFloats<N>*>(rows[b * N + l] + h) = m[l];
        }
    for (; h < n; ++h)
        for (std::size_t l = 0; l < L; ++l) rows[l][h] = value(h).part[l / N][l % N];
}

// Any set bit in the row: a −0.0 reach counts as reached too, and adding it leaves every sum as
// it was. (The parts OR-ed in registers down to one 64-bit word.)
template <std::size_t L>
bool any_bits(const Row<L>& row) {
    constexpr std::size_t N = Row<L>::kWidth;
    using Words = Vec<std::uint32_t, N>;
    Words words = std::bit_cast<Words>(row.part[0]);
    for (std::size_t k = 1; k < Row<L>::kParts; ++k) words |= std::bit_cast<Words>(row.part[k]);
    const auto eight = [&] {
        if constexpr (N == 16)
            return slice<8, 0>(words) | slice<8, 8>(words);
        else
            return words;
    }();
    const auto quad = [&] {
        if constexpr (N >= 8)
            return slice<4, 0>(eight) | slice<4, 4>(eight);
        else
            return eight;
    }();
    const auto pair = slice<2, 0>(quad) | slice<2, 2>(quad);
    return std::bit_cast<std::uint64_t>(pair) != 0;
}

// Each lane's output; lanes past `count` and those not `stored` write their values into a
// scratch row instead (a lane not stored keeps its output zeroed), so that the stores go
// without a branch.
template <std::size_t L, class Lane, class Stored>
std::array<float*, L> lane_outputs(ScratchFrame& frame, const Lane* lanes, std::size_t count,
                                   std::size_t hands, Stored&& stored) {
    float* sink = frame.take<float>(hands).data();
    std::array<float*, L> outs;
    for (std::size_t l = 0; l < L; ++l) {
        outs[l] = sink;
        if (l >= count) continue;
        if (stored(l))
            outs[l] = lanes[l].out;
        else
            std::fill(lanes[l].out, lanes[l].out + hands, 0.0f);
    }
    return outs;
}

// The lanes' reaches hand by hand (lanes past `count` repeat lane 0), with `extra` rows of
// zeros past the hands.
template <std::size_t L, class Lane>
Row<L>* reaches_by_hand(ScratchFrame& frame, const Lane* lanes, std::size_t count,
                        std::size_t hands, std::size_t extra) {
    std::array<const float*, L> reach;
    for (std::size_t l = 0; l < L; ++l) reach[l] = lanes[l < count ? l : 0].reach;
    Row<L>* by_hand = frame.take<Row<L>>(hands + extra).data();
    rows_to_hands<L>(reach, hands, by_hand);
    std::fill(by_hand + hands, by_hand + hands + extra, Row<L>{});
    return by_hand;
}

// Each lane's f64 parameter (lanes past `count` repeat lane 0).
template <std::size_t L, class Lane, class Field>
Sums<L> lane_constants(const Lane* lanes, std::size_t count, Field field) {
    std::array<double, L> values;
    for (std::size_t l = 0; l < L; ++l) values[l] = lanes[l < count ? l : 0].*field;
    return std::bit_cast<Sums<L>>(values);
}

// What a showdown sweep walks: the lanes' reaches hand by hand, with a row of zeros past the
// hands, and the opponent's list entries some lane reaches, in list order between the two
// sentinels (which keep their strengths), the last reached one at `last`.
template <std::size_t L>
struct ReachedEntries {
    const Row<L>* by_hand;
    const EntryCards* entries;
    const Row<L>* reaches;
    std::size_t last;
};

// Every entry is written and the end moves past it only when a lane's reach is not 0, so the
// gather has no branch. The reaches stay f32 and each sweep widens them: half the bytes stored
// and read back.
template <std::size_t L, class Lane>
ReachedEntries<L> gather_reached(ScratchFrame& frame, const ShowdownGroupOf<Lane>& group) {
    const std::vector<StrengthItem>& opp = group.opp;
    const auto& opp_cards = group.g.private_cards[1 - group.p];
    const Row<L>* by_hand =
        reaches_by_hand<L>(frame, group.lanes, group.count, opp_cards.size(), 1);
    const std::size_t n = opp.size();
    EntryCards* entries = frame.take<EntryCards>(n).data();
    Row<L>* reaches = frame.take<Row<L>>(n).data();
    entries[0] = {0, 0, opp[0].strength};
    std::size_t end = 1;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const std::uint16_t o = opp[j].position;
        const Row<L> row = by_hand[o];
        reaches[end] = row;
        entries[end] = {opp_cards[o].c1, opp_cards[o].c2, opp[j].strength};
        end += any_bits<L>(row);
    }
    entries[end] = {0, 0, opp[n - 1].strength};
    return {by_hand, entries, reaches, end - 1};
}

// Per-lane reach mass on each card, [card][lane].
template <std::size_t L>
using CardSums = std::array<Sums<L>, kNumCards>;

// total += r; per_card[c1] += r; per_card[c2] += r (c1 ≠ c2), per lane, r an entry's reaches
template <std::size_t L>
[[gnu::always_inline]] inline void add_entry(Sums<L>& total, CardSums<L>& per_card,
                                             const EntryCards& entry, const Row<L>& reach) {
    const Sums<L> x = widen<L>(reach);
    total += x;
    add_to<L>(per_card[entry.c1], x);
    add_to<L>(per_card[entry.c2], x);
}

// The mass that shares no card with the hand: total − mass on c1 − mass on c2, per lane.
template <std::size_t L>
[[gnu::always_inline]] inline Sums<L> excluding(const Sums<L>& total, const CardSums<L>& per_card,
                                                HolePair hand) {
    return (total - per_card[hand.c1]) - per_card[hand.c2];
}

// Each hand's values in list order, behind a row of zeros for the hands not in the list (not
// valid on the board).
template <std::size_t L>
Row<L>* list_values(ScratchFrame& frame, std::size_t listed) {
    Row<L>* values = frame.take<Row<L>>(listed).data();
    values[0] = Row<L>{};
    return values;
}

// Each lane's row of the values in list order, found through a slot per hand of p; a lane not
// `stored` keeps its zeros.
template <std::size_t L, class Lane, class Stored>
void write_list_values(ScratchFrame& frame, const ShowdownGroupOf<Lane>& group,
                       const Row<L>* values, Stored&& stored) {
    const std::vector<StrengthItem>& own = group.own;
    const std::size_t hands = group.g.private_cards[group.p].size();
    std::uint16_t* slot = frame.take<std::uint16_t>(hands).data();
    std::fill(slot, slot + hands, std::uint16_t{0});
    for (std::size_t i = 1; i + 1 < own.size(); ++i) slot[own[i].position] = std::uint16_t(i);
    hands_to_rows<L>(hands, lane_outputs<L>(frame, group.lanes, group.count, hands, stored),
                     [&](std::size_t h) -> const Row<L>& { return values[slot[h]]; });
}

template <std::size_t L>
void sweep(const ShowdownGroup& group) {
    const std::vector<StrengthItem>& own = group.own;
    const auto& own_cards = group.g.private_cards[group.p];
    const Sums<L> win = lane_constants<L>(group.lanes, group.count, &ShowdownLane::win);
    const Sums<L> lose = lane_constants<L>(group.lanes, group.count, &ShowdownLane::lose);

    ScratchFrame frame;
    const auto [by_hand, entries, reaches, last_opp] = gather_reached<L>(frame, group);
    const std::size_t last_own = own.size() - 2;
    // First each hand's win part.
    Row<L>* values = list_values<L>(frame, own.size());
    alignas(64) CardSums<L> per_card;

    // --- Up: the mass of strictly weaker opponent hands wins ---
    // total += r; per_card[c1] += r; per_card[c2] += r (c1 ≠ c2), then
    // value = f32((total − mass on c1 − mass on c2) × win), per lane
    Sums<L> total = {};
    per_card.fill(Sums<L>{});
    std::size_t j = 1;
    for (std::size_t i = 1; i <= last_own; ++i) {
        const StrengthItem item = own[i];
        for (; entries[j].strength < item.strength; ++j)
            add_entry<L>(total, per_card, entries[j], reaches[j]);
        // (Whole loads: most of a hand's two sums were stored long before, and reading them
        // by halves was slower.)
        values[i] = narrow<L>(excluding<L>(total, per_card, own_cards[item.position]) * win);
    }

    // --- Down: the mass of strictly stronger opponent hands loses ---
    // value = f32(win part) + f32(lose part), as the single sweep adds them
    total = Sums<L>{};
    per_card.fill(Sums<L>{});
    std::size_t k = last_opp;
    for (std::size_t i = last_own; i >= 1; --i) {
        const StrengthItem item = own[i];
        for (; entries[k].strength > item.strength; --k)
            add_entry<L>(total, per_card, entries[k], reaches[k]);
        values[i] += narrow<L>(excluding<L>(total, per_card, own_cards[item.position]) * lose);
    }

    // --- Out: each lane's row ---
    write_list_values<L>(frame, group, values, [](std::size_t) { return true; });
}

// The raked showdowns as showdown_raked sweeps them: the mass of every reached opponent hand
// first (a lane without any keeps its zeros), then one ascending pass whose running mass, for
// each group of equally strong own hands, first reaches the group's strength (the strictly
// weaker mass, which p wins) and then passes the equal entries (the weaker-or-equal mass); what
// lies between ties, the rest wins against p.
template <std::size_t L>
void raked_sweep(const RakedShowdownGroup& group) {
    const std::vector<StrengthItem>& own = group.own;
    const auto& own_cards = group.g.private_cards[group.p];
    const std::vector<std::uint16_t>& same_hand = group.g.same_hand_index[group.p];
    const Sums<L> win = lane_constants<L>(group.lanes, group.count, &RakedShowdownLane::win);
    const Sums<L> lose = lane_constants<L>(group.lanes, group.count, &RakedShowdownLane::lose);
    const Sums<L> half = lane_constants<L>(group.lanes, group.count, &RakedShowdownLane::half_rake);

    ScratchFrame frame;
    const auto [by_hand, entries, reaches, last_opp] = gather_reached<L>(frame, group);
    const std::size_t last_own = own.size() - 2;
    const std::size_t opp_hands = group.g.private_cards[1 - group.p].size();
    Row<L>* values = list_values<L>(frame, own.size());
    // The win masses of one group of equally strong own hands.
    Sums<L>* won = frame.take<Sums<L>>(own.size()).data();

    // --- All: every entry's reach ---
    alignas(64) CardSums<L> all_card;
    all_card.fill(Sums<L>{});
    Sums<L> all = {};
    for (std::size_t j = 1; j <= last_opp; ++j) add_entry<L>(all, all_card, entries[j], reaches[j]);
    const auto reached = nonzero_lanes<L>(all);

    // --- Up: the running mass, group by group ---
    // won = weaker mass, up_to = weaker-or-equal mass, all_mass = all, each without the hand's
    // cards; tie = (up_to − won) + same hand's reach, lost = all_mass − up_to,
    // value = f32((won × win − tie × half) + lost × lose), per lane
    alignas(64) CardSums<L> per_card;
    per_card.fill(Sums<L>{});
    Sums<L> total = {};
    std::size_t j = 1;
    for (std::size_t first = 1; first <= last_own;) {
        const Strength s = own[first].strength;
        std::size_t end = first + 1;
        for (; end <= last_own && own[end].strength == s; ++end) {
        }
        for (; entries[j].strength < s; ++j) add_entry<L>(total, per_card, entries[j], reaches[j]);
        for (std::size_t i = first; i < end; ++i)
            won[i - first] = excluding<L>(total, per_card, own_cards[own[i].position]);
        for (; entries[j].strength == s; ++j) add_entry<L>(total, per_card, entries[j], reaches[j]);
        for (std::size_t i = first; i < end; ++i) {
            const std::uint16_t h = own[i].position;
            const Sums<L> up_to = excluding<L>(total, per_card, own_cards[h]);
            const Sums<L> all_mass = excluding<L>(all, all_card, own_cards[h]);
            // kNoSameHand is above every hand's index: the row of zeros without a branch.
            const Sums<L> same = widen<L>(by_hand[std::min<std::size_t>(same_hand[h], opp_hands)]);
            const Sums<L> tie = (up_to - won[i - first]) + same;
            const Sums<L> lost = all_mass - up_to;
            values[i] = narrow<L>((won[i - first] * win - tie * half) + lost * lose);
        }
        first = end;
    }

    // --- Out: each lane's row ---
    write_list_values<L>(frame, group, values, [&](std::size_t l) { return reached[l] != 0; });
}

// The mass of the opponent's valid hands, added in list order as fold_payoff adds it (an
// entry of reach 0 adds nothing), and out = f32(((same hand's reach + total) − mass on c1 −
// mass on c2) × payoff) for each valid hand of p; a lane whose total is 0 keeps its zeros.
template <std::size_t L>
void fold_sweep(const FoldGroup& group) {
    const SolverGame& g = group.g;
    const int p = group.p;
    const auto& own_cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    const Sums<L> payoff = lane_constants<L>(group.lanes, group.count, &FoldLane::payoff);

    ScratchFrame frame;
    // One row past the hands holds zeros: the same hand's reach where p's hand has none.
    const std::size_t opp_hands = opp_cards.size();
    const Row<L>* by_hand = reaches_by_hand<L>(frame, group.lanes, group.count, opp_hands, 1);

    // Zeroed before the sums: a call while `total` is live would keep it in memory.
    Row<L>* values = frame.take<Row<L>>(own_cards.size()).data();
    std::fill(values, values + own_cards.size(), Row<L>{});

    // --- The opponent's mass ---
    // Hand lists ascend by first card: the first card's sum of each run stays in registers
    // instead of waiting on its own store for every hand. No second card of the run is that
    // card, so every sum sees the same additions in the same order.
    alignas(64) std::array<Sums<L>, kNumCards> per_card;
    per_card.fill(Sums<L>{});
    Sums<L> total = {};
    const std::vector<std::uint16_t>& list = group.valid[1 - p];
    for (std::size_t i = 0; i < list.size();) {
        const std::uint8_t c1 = opp_cards[list[i]].c1;
        Sums<L> first = reload<L>(per_card[c1]);
        for (; i < list.size() && opp_cards[list[i]].c1 == c1; ++i) {
            const std::uint16_t o = list[i];
            const Sums<L> x = widen<L>(by_hand[o]);
            total += x;
            first += x;
            add_to<L>(per_card[opp_cards[o].c2], x);
        }
        per_card[c1] = first;
    }
    const auto reached = nonzero_lanes<L>(total);

    // --- p's valid hands; the others keep +0.0 ---
    const std::vector<std::uint16_t>& same_hand = g.same_hand_index[p];
    for (const std::uint16_t h : group.valid[p]) {
        // The row of zeros past the hands where p's hand has no same hand: kNoSameHand is above
        // every hand's index, so the smaller of the two picks the row without a branch.
        const std::size_t same = std::min<std::size_t>(same_hand[h], opp_hands);
        const Sums<L> same_reach = widen<L>(by_hand[same]);
        const HolePair hand = own_cards[h];
        values[h] =
            narrow<L>((((same_reach + total) - per_card[hand.c1]) - per_card[hand.c2]) * payoff);
    }

    // --- Out: each lane's row ---
    hands_to_rows<L>(own_cards.size(),
                     lane_outputs<L>(frame, group.lanes, group.count, own_cards.size(),
                                     [&](std::size_t l) { return reached[l] != 0; }),
                     [&](std::size_t h) -> const Row<L>& { return values[h]; });
}

} // namespace

// Every level sweeps four lanes; AVX2 and AVX-512 also eight and sixteen, where the scalar
// work of an entry and of a hand (cards, strength, the loops and their branches) is shared by
// more lanes. (Groups of thirty-two were slower on both levels. AVX2 folds by sixteen, in four
// registers a sum, ran no faster than by eight and sometimes slower, so they stay at eight.
// Raked showdowns by eight on AVX2 were 7-25 % slower than by sixteen.)
#if defined(TRELVANE_SHOWDOWN_AVX512)
extern const ShowdownSweeps kShowdownSweeps;
const ShowdownSweeps kShowdownSweeps{{sweep<4>, sweep<8>, sweep<16>},
                                     {raked_sweep<4>, raked_sweep<8>, raked_sweep<16>},
                                     {fold_sweep<4>, fold_sweep<8>, fold_sweep<16>}};
#elif defined(TRELVANE_SHOWDOWN_AVX2)
extern const ShowdownSweeps kShowdownSweeps;
const ShowdownSweeps kShowdownSweeps{{sweep<4>, sweep<8>, sweep<16>},
                                     {raked_sweep<4>, raked_sweep<8>, raked_sweep<16>},
                                     {fold_sweep<4>, fold_sweep<8>, nullptr}};
#else
extern const ShowdownSweeps kShowdownSweeps;
const ShowdownSweeps kShowdownSweeps{{sweep<4>, nullptr, nullptr},
                                     {raked_sweep<4>, nullptr, nullptr},
                                     {fold_sweep<4>, nullptr, nullptr}};
#endif

} // namespace TRELVANE_SHOWDOWN_LEVEL

#if !defined(TRELVANE_SHOWDOWN_AVX2) && !defined(TRELVANE_SHOWDOWN_AVX512)
namespace avx2 {
extern const ShowdownSweeps kShowdownSweeps;
}
namespace avx512 {
extern const ShowdownSweeps kShowdownSweeps;
}

namespace {

const ShowdownSweeps& sweeps_of(SweepLevel level) {
    if (!sweep_level_supported(level))
        throw std::invalid_argument("The processor lacks this level of the lane sweeps");
    switch (level) {
    case SweepLevel::Avx512: return avx512::kShowdownSweeps;
    case SweepLevel::Avx2: return avx2::kShowdownSweeps;
    case SweepLevel::Portable: break;
    }
    return portable::kShowdownSweeps;
}

// The processor's best level.
const ShowdownSweeps& chosen_sweeps() {
    static const ShowdownSweeps& sweeps =
        sweeps_of(sweep_level_supported(SweepLevel::Avx512) ? SweepLevel::Avx512
                  : sweep_level_supported(SweepLevel::Avx2) ? SweepLevel::Avx2
                                                            : SweepLevel::Portable);
    return sweeps;
}

// The width of the group that takes the next `remaining` lanes: the widest the level has
// while it fills, then the narrowest that holds the rest.
template <class Sweep>
std::size_t group_width(const std::array<Sweep, 3>& sweeps, std::size_t remaining) {
    std::size_t widest = 0;
    for (std::size_t w = 0; w < kGroupWidths.size(); ++w)
        if (sweeps[w]) {
            widest = w;
            if (kGroupWidths[w] >= remaining) return w;
        }
    return widest;
}

// Calls body(sweep, first lane, lanes in the group) for each group of the batch.
template <class Lane, class Sweep, class Body>
void for_groups(const std::array<Sweep, 3>& sweeps, std::span<const Lane> lanes, Body&& body) {
    for (std::size_t first = 0; first < lanes.size();) {
        const std::size_t w = group_width(sweeps, lanes.size() - first);
        const std::size_t count = std::min(kGroupWidths[w], lanes.size() - first);
        body(sweeps[w], lanes.data() + first, count);
        first += count;
    }
}

template <class Lane, class Sweep>
void showdowns_on(const std::array<Sweep, 3>& sweeps, const SolverGame& g, int p, CardId turn,
                  CardId river, std::span<const Lane> lanes) {
    const auto& lists = g.strength_tables[pair_index(turn, river)];
    const auto& own = lists[p];
    if (own.size() <= 2 || lists[1 - p].size() < 2) {
        for (const Lane& lane : lanes) std::fill(lane.out, lane.out + g.num_hands(p), 0.0f);
        return;
    }
    for_groups(sweeps, lanes, [&](auto sweep, const Lane* first, std::size_t count) {
        sweep(ShowdownGroupOf<Lane>{g, p, own, lists[1 - p], first, count});
    });
}

void folds_on(const ShowdownSweeps& sweeps, const SolverGame& g, int p, CardId turn, CardId river,
              std::span<const FoldLane> lanes) {
    const PositionLists& valid = g.valid_indices.river[pair_index(turn, river)];
    for_groups(sweeps.folds, lanes, [&](auto sweep, const FoldLane* first, std::size_t count) {
        sweep(FoldGroup{g, p, valid, first, count});
    });
}

} // namespace

// The sweeps run on the levels the row kernels do.
bool sweep_level_supported(SweepLevel level) {
    switch (level) {
    case SweepLevel::Avx512: return avx512_row_kernels() != nullptr;
    case SweepLevel::Avx2: return avx2_row_kernels() != nullptr;
    case SweepLevel::Portable: break;
    }
    return true;
}

void showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                    std::span<const ShowdownLane> lanes) {
    showdowns_on(chosen_sweeps().showdowns, g, p, turn, river, lanes);
}

void showdown_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn, CardId river,
                       std::span<const ShowdownLane> lanes) {
    showdowns_on(sweeps_of(level).showdowns, g, p, turn, river, lanes);
}

void raked_showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                          std::span<const RakedShowdownLane> lanes) {
    showdowns_on(chosen_sweeps().raked, g, p, turn, river, lanes);
}

void raked_showdown_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn,
                             CardId river, std::span<const RakedShowdownLane> lanes) {
    showdowns_on(sweeps_of(level).raked, g, p, turn, river, lanes);
}

void fold_batch(const SolverGame& g, int p, CardId turn, CardId river,
                std::span<const FoldLane> lanes) {
    folds_on(chosen_sweeps(), g, p, turn, river, lanes);
}

void fold_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn, CardId river,
                   std::span<const FoldLane> lanes) {
    folds_on(sweeps_of(level), g, p, turn, river, lanes);
}
#endif

} // namespace trelvane
