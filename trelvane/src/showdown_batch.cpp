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

#include "row_kernels.hpp"
#include "trelvane/pool.hpp"

#ifndef TRELVANE_SHOWDOWN_LEVEL
#define TRELVANE_SHOWDOWN_LEVEL portable
#endif

namespace trelvane {

// One group of at most eight showdowns, swept together.
struct ShowdownGroup {
    const SolverGame& g;
    int p;
    const std::vector<StrengthItem>& own;
    const std::vector<StrengthItem>& opp;
    const ShowdownLane* lanes;
    std::size_t count; // lanes in use, 1 to L
};

// One group of at most eight folds.
struct FoldGroup {
    const SolverGame& g;
    int p;
    const PositionLists& valid;
    const FoldLane* lanes;
    std::size_t count;
};

// A level's sweeps: groups of up to `group` lanes (four or eight), the last of four when that is
// enough.
struct ShowdownSweeps {
    std::size_t group;
    void (*four)(const ShowdownGroup& group);
    void (*wide)(const ShowdownGroup& group);
    void (*folds_four)(const FoldGroup& group);
    void (*folds_wide)(const FoldGroup& group);
};

namespace TRELVANE_SHOWDOWN_LEVEL {

namespace {

// An opponent entry's cards and strength; its reaches, one per lane, lie in a parallel array.
struct EntryCards {
    std::uint8_t c1;
    std::uint8_t c2;
    Strength strength;
};

// The L lanes as one of the compiler's vector types, L doubles (and L floats for one hand's
// values): each operation is the IEEE operation on every lane. Variables of these types stay in
// registers where arrays of one-register vectors went through the stack; the types are as wide
// as a group and never cross an ABI boundary, so the files build without -Wpsabi's note.
template <std::size_t L>
struct LaneTypes;
template <>
struct LaneTypes<4> {
    typedef double doubles __attribute__((vector_size(32)));
    typedef float floats __attribute__((vector_size(16)));
    // The same at any float's address, for the lanes' own rows.
    typedef float unaligned __attribute__((vector_size(16), aligned(4), may_alias));
};
template <>
struct LaneTypes<8> {
    typedef double doubles __attribute__((vector_size(64)));
    typedef float floats __attribute__((vector_size(32)));
    typedef float unaligned __attribute__((vector_size(32), aligned(4), may_alias));
};
template <std::size_t L>
using Lanes = typename LaneTypes<L>::doubles;
template <std::size_t L>
using Row = typename LaneTypes<L>::floats;
template <std::size_t L>
using UnalignedRow = typename LaneTypes<L>::unaligned;

// Eight lanes on AVX2 as two registers of four. GCC 12 keeps a vector wider than the level's
// registers in memory, so every addition to a running sum would wait on a store; a pair of
// register-wide halves stays in registers. Each operation is the same IEEE operation per lane.
struct HalvedLanes {
    Lanes<4> lo;
    Lanes<4> hi;

    HalvedLanes& operator+=(const HalvedLanes& x) {
        lo += x.lo;
        hi += x.hi;
        return *this;
    }
    friend HalvedLanes operator+(const HalvedLanes& a, const HalvedLanes& b) {
        return {a.lo + b.lo, a.hi + b.hi};
    }
    friend HalvedLanes operator-(const HalvedLanes& a, const HalvedLanes& b) {
        return {a.lo - b.lo, a.hi - b.hi};
    }
    friend HalvedLanes operator*(const HalvedLanes& a, const HalvedLanes& b) {
        return {a.lo * b.lo, a.hi * b.hi};
    }
};
static_assert(sizeof(HalvedLanes) == 8 * sizeof(double));

#ifdef TRELVANE_SHOWDOWN_AVX2
constexpr bool kHalvedEight = true;
#else
constexpr bool kHalvedEight = false;
#endif

// The f64 sums of L lanes.
template <std::size_t L>
using Sums = std::conditional_t<kHalvedEight && L == 8, HalvedLanes, Lanes<L>>;

// f64 of each lane. (GCC 12 splits a four-wide widening __builtin_convertvector into halves;
// the element loop becomes one conversion.)
template <std::size_t L>
Sums<L> widen(const Row<L>& row) {
    if constexpr (std::is_same_v<Sums<L>, HalvedLanes>) {
        // (One eight-wide conversion, split by g++ into one per half; four-wide ones it splits
        // again, through the stack, and the element loop loads a stored row float by float.)
        const Lanes<8> wide = __builtin_convertvector(row, Lanes<8>);
        return {__builtin_shufflevector(wide, wide, 0, 1, 2, 3),
                __builtin_shufflevector(wide, wide, 4, 5, 6, 7)};
    } else if constexpr (L == 8) {
        return __builtin_convertvector(row, Lanes<L>);
    } else {
        Lanes<L> x;
        for (std::size_t l = 0; l < L; ++l) x[l] = row[l];
        return x;
    }
}

// f32 of each lane.
template <std::size_t L>
Row<L> narrow(const Sums<L>& x) {
    if constexpr (std::is_same_v<Sums<L>, HalvedLanes>) {
        // (Joined first: converting each half and joining the floats cost a move per half.)
        const Lanes<8> wide = __builtin_shufflevector(x.lo, x.hi, 0, 1, 2, 3, 4, 5, 6, 7);
        return __builtin_convertvector(wide, Row<8>);
    } else {
        return __builtin_convertvector(x, Row<L>);
    }
}

// Whether each lane's sum is not 0, as a lane mask. (Through a bit_cast: a lane read at a
// variable index would keep the sum in memory, and every addition to it would wait on its
// store.)
template <std::size_t L>
std::array<std::int64_t, L> nonzero_lanes(const Sums<L>& x) {
    if constexpr (std::is_same_v<Sums<L>, HalvedLanes>) {
        const auto lo = std::bit_cast<std::array<std::int64_t, 4>>(x.lo != 0.0);
        const auto hi = std::bit_cast<std::array<std::int64_t, 4>>(x.hi != 0.0);
        return {lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3]};
    } else {
        return std::bit_cast<std::array<std::int64_t, L>>(x != 0.0);
    }
}

// m[l][k] ↔ m[k][l] in registers: L rows of L hands become L hands of L lanes (and back).
[[maybe_unused, gnu::always_inline]] inline void transpose(std::array<Row<4>, 4>& m) {
    // clang-format off
    const Row<4> t0 = __builtin_shufflevector(m[0], m[1], 0, 4, 1, 5); // a0 b0 a1 b1
    const Row<4> t1 = __builtin_shufflevector(m[0], m[1], 2, 6, 3, 7); // a2 b2 a3 b3
    const Row<4> t2 = __builtin_shufflevector(m[2], m[3], 0, 4, 1, 5); // c0 d0 c1 d1
    const Row<4> t3 = __builtin_shufflevector(m[2], m[3], 2, 6, 3, 7); // c2 d2 c3 d3
    m[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    m[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    m[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    m[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    // clang-format on
}

[[maybe_unused, gnu::always_inline]] inline void transpose(std::array<Row<8>, 8>& m) {
    // clang-format off
    // Pairs of rows interleaved: t0 = a0 b0 a1 b1 a4 b4 a5 b5, t1 = a2 b2 a3 b3 a6 b6 a7 b7, …
    std::array<Row<8>, 8> t;
    for (std::size_t r = 0; r < 8; r += 2) {
        t[r]     = __builtin_shufflevector(m[r], m[r + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[r + 1] = __builtin_shufflevector(m[r], m[r + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    // Quads: s0 = a0 b0 c0 d0 a4 b4 c4 d4, s1 = hands 1 and 5, s2 = 2 and 6, s3 = 3 and 7.
    std::array<Row<8>, 8> s;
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

// out[h][l] = rows[l][h] for h < n: the lanes' reaches hand by hand, so that reading one hand
// of every lane is one load instead of L.
template <std::size_t L>
void rows_to_hands(const std::array<const float*, L>& rows, std::size_t n, Row<L>* out) {
    std::size_t h = 0;
    for (; h + L <= n; h += L) {
        std::array<Row<L>, L> m;
        for (std::size_t l = 0; l < L; ++l)
            m[l] = *reinterpret_cast<const UnalignedRow<L>*>(rows[l] + h);
        transpose(m);
        for (std::size_t k = 0; k < L; ++k) out[h + k] = m[k];
    }
    for (; h < n; ++h)
        for (std::size_t l = 0; l < L; ++l) out[h][l] = rows[l][h];
}

// rows[l][h] = values[h][l] for h < n, the way back.
template <std::size_t L>
void hands_to_rows(const Row<L>* values, std::size_t n, const std::array<float*, L>& rows) {
    std::size_t h = 0;
    for (; h + L <= n; h += L) {
        std::array<Row<L>, L> m;
        for (std::size_t k = 0; k < L; ++k) m[k] = values[h + k];
        transpose(m);
        for (std::size_t l = 0; l < L; ++l) *reinterpret_cast<UnalignedRow<L>*>(rows[l] + h) = m[l];
    }
    for (; h < n; ++h)
        for (std::size_t l = 0; l < L; ++l) rows[l][h] = values[h][l];
}

// Any set bit in the row: a −0.0 reach counts as reached too, and adding it leaves every sum as
// it was. (The halves OR-ed in registers down to one 64-bit word.)
template <std::size_t L>
bool any_bits(const Row<L>& row) {
    typedef std::uint32_t Words __attribute__((vector_size(4 * L)));
    typedef std::uint32_t Quad __attribute__((vector_size(16)));
    typedef std::uint32_t Pair __attribute__((vector_size(8)));
    const auto words = std::bit_cast<Words>(row);
    Quad quad;
    if constexpr (L == 8)
        quad = __builtin_shufflevector(words, words, 0, 1, 2, 3) |
               __builtin_shufflevector(words, words, 4, 5, 6, 7);
    else
        quad = words;
    const Pair pair =
        __builtin_shufflevector(quad, quad, 0, 1) | __builtin_shufflevector(quad, quad, 2, 3);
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

template <std::size_t L>
void sweep(const ShowdownGroup& group) {
    const SolverGame& g = group.g;
    const int p = group.p;
    const std::vector<StrengthItem>& own = group.own;
    const std::vector<StrengthItem>& opp = group.opp;
    const auto& own_cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    std::array<double, L> wins;
    std::array<double, L> losses;
    for (std::size_t l = 0; l < L; ++l) {
        const ShowdownLane& lane = group.lanes[l < group.count ? l : 0];
        wins[l] = lane.win;
        losses[l] = lane.lose;
    }
    const auto win = std::bit_cast<Sums<L>>(wins);
    const auto lose = std::bit_cast<Sums<L>>(losses);

    ScratchFrame frame;
    const Row<L>* by_hand =
        reaches_by_hand<L>(frame, group.lanes, group.count, opp_cards.size(), 0);

    // --- Gather: the entries some lane reaches, between the two sentinels ---
    // Every entry is written and the end moves past it only when a lane's reach is not 0, so
    // the gather has no branch.
    const std::size_t n = opp.size();
    EntryCards* entries = frame.take<EntryCards>(n).data();
    Sums<L>* reaches = frame.take<Sums<L>>(n).data();
    entries[0] = {0, 0, opp[0].strength};
    std::size_t end = 1;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const std::uint16_t o = opp[j].position;
        const Row<L> row = by_hand[o];
        reaches[end] = widen<L>(row);
        entries[end] = {opp_cards[o].c1, opp_cards[o].c2, opp[j].strength};
        end += any_bits<L>(row);
    }
    entries[end] = {0, 0, opp[n - 1].strength};
    const std::size_t last_opp = end - 1;
    const std::size_t last_own = own.size() - 2;
    Row<L>* won = frame.take<Row<L>>(own.size()).data();

    // Per-lane reach mass on each card, [card][lane], and in all.
    alignas(64) std::array<Sums<L>, kNumCards> per_card;

    // --- Up: the mass of strictly weaker opponent hands wins ---
    // total += r; per_card[c1] += r; per_card[c2] += r (c1 ≠ c2), then
    // won = f32((total − mass on c1 − mass on c2) × win), per lane
    Sums<L> total = {};
    per_card.fill(Sums<L>{});
    std::size_t j = 1;
    for (std::size_t i = 1; i <= last_own; ++i) {
        const StrengthItem item = own[i];
        for (; entries[j].strength < item.strength; ++j) {
            const Sums<L> x = reaches[j];
            total += x;
            per_card[entries[j].c1] += x;
            per_card[entries[j].c2] += x;
        }
        const HolePair hand = own_cards[item.position];
        won[i] = narrow<L>(((total - per_card[hand.c1]) - per_card[hand.c2]) * win);
    }

    // --- Down: the mass of strictly stronger opponent hands loses ---
    // value = f32(win part) + f32(lose part), as the single sweep adds them; hands not in the
    // list (not valid on the board) keep +0.0.
    Row<L>* values = frame.take<Row<L>>(own_cards.size()).data();
    std::fill(values, values + own_cards.size(), Row<L>{});
    total = Sums<L>{};
    per_card.fill(Sums<L>{});
    std::size_t k = last_opp;
    for (std::size_t i = last_own; i >= 1; --i) {
        const StrengthItem item = own[i];
        for (; entries[k].strength > item.strength; --k) {
            const Sums<L> x = reaches[k];
            total += x;
            per_card[entries[k].c1] += x;
            per_card[entries[k].c2] += x;
        }
        const HolePair hand = own_cards[item.position];
        values[item.position] =
            won[i] + narrow<L>(((total - per_card[hand.c1]) - per_card[hand.c2]) * lose);
    }

    // --- Out: each lane's row ---
    hands_to_rows<L>(values, own_cards.size(),
                     lane_outputs<L>(frame, group.lanes, group.count, own_cards.size(),
                                     [](std::size_t) { return true; }));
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
    std::array<double, L> payoffs;
    for (std::size_t l = 0; l < L; ++l) payoffs[l] = group.lanes[l < group.count ? l : 0].payoff;
    const auto payoff = std::bit_cast<Sums<L>>(payoffs);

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
        Sums<L> first = per_card[c1];
        for (; i < list.size() && opp_cards[list[i]].c1 == c1; ++i) {
            const std::uint16_t o = list[i];
            const Sums<L> x = widen<L>(by_hand[o]);
            total += x;
            first += x;
            per_card[opp_cards[o].c2] += x;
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
    hands_to_rows<L>(values, own_cards.size(),
                     lane_outputs<L>(frame, group.lanes, group.count, own_cards.size(),
                                     [&](std::size_t l) { return reached[l] != 0; }));
}

} // namespace

// Groups of eight where eight lanes stay in registers: one register on AVX-512, two halves on
// AVX2. The portable level's four lanes already take two registers, and it sweeps four.
#if defined(TRELVANE_SHOWDOWN_AVX512) || defined(TRELVANE_SHOWDOWN_AVX2)
constexpr std::size_t kGroup = 8;
#else
constexpr std::size_t kGroup = 4;
#endif

extern const ShowdownSweeps kShowdownSweeps;
const ShowdownSweeps kShowdownSweeps{kGroup, sweep<4>, sweep<kGroup>, fold_sweep<4>,
                                     fold_sweep<kGroup>};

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

// Groups of the level's width, the last of four when that is enough.
template <class Lane, class Sweep>
void for_groups(const ShowdownSweeps& sweeps, std::span<const Lane> lanes, Sweep&& sweep) {
    for (std::size_t first = 0; first < lanes.size(); first += sweeps.group)
        sweep(lanes.data() + first, std::min(sweeps.group, lanes.size() - first));
}

void batch_on(const ShowdownSweeps& sweeps, const SolverGame& g, int p, CardId turn, CardId river,
              std::span<const ShowdownLane> lanes) {
    const auto& lists = g.strength_tables[pair_index(turn, river)];
    const auto& own = lists[p];
    if (own.size() <= 2 || lists[1 - p].size() < 2) {
        for (const ShowdownLane& lane : lanes) std::fill(lane.out, lane.out + g.num_hands(p), 0.0f);
        return;
    }
    for_groups(sweeps, lanes, [&](const ShowdownLane* first, std::size_t count) {
        const ShowdownGroup group{g, p, own, lists[1 - p], first, count};
        (count <= 4 ? sweeps.four : sweeps.wide)(group);
    });
}

void folds_on(const ShowdownSweeps& sweeps, const SolverGame& g, int p, CardId turn, CardId river,
              std::span<const FoldLane> lanes) {
    const PositionLists& valid = g.valid_indices.river[pair_index(turn, river)];
    for_groups(sweeps, lanes, [&](const FoldLane* first, std::size_t count) {
        const FoldGroup group{g, p, valid, first, count};
        (count <= 4 ? sweeps.folds_four : sweeps.folds_wide)(group);
    });
}

} // namespace

bool sweep_level_supported(SweepLevel level) {
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }();
    switch (level) {
    case SweepLevel::Avx512: return avx512 && avx2_row_kernels() != nullptr;
    case SweepLevel::Avx2: return avx2_row_kernels() != nullptr;
    case SweepLevel::Portable: break;
    }
    return true;
}

void showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                    std::span<const ShowdownLane> lanes) {
    batch_on(chosen_sweeps(), g, p, turn, river, lanes);
}

void showdown_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn, CardId river,
                       std::span<const ShowdownLane> lanes) {
    batch_on(sweeps_of(level), g, p, turn, river, lanes);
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
