// The lane sweeps of one processor level, built like the row kernels: as it is for the program's
// level, and once more through showdown_batch_avx2.cpp with -march=x86-64-v3. Only the level's
// table has external linkage.
#include "showdown_batch.hpp"

#include <array>
#include <bit>
#include <cstdint>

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

struct ShowdownSweeps {
    void (*four)(const ShowdownGroup& group);
    void (*eight)(const ShowdownGroup& group);
    void (*folds_four)(const FoldGroup& group);
    void (*folds_eight)(const FoldGroup& group);
};

namespace TRELVANE_SHOWDOWN_LEVEL {

namespace {

// An opponent entry's cards and strength; its reaches, one per lane, lie in a parallel array.
struct EntryCards {
    std::uint8_t c1;
    std::uint8_t c2;
    Strength strength;
};

// The lanes as the compiler's vector types, one register wide (four doubles on AVX2, two on
// x86-64-v2): each operation is the IEEE operation on every lane, so the lanes stay vectors
// whatever the vectoriser's cost model would choose.
#ifdef TRELVANE_SHOWDOWN_AVX2
constexpr std::size_t kWidth = 4;
using Doubles = double __attribute__((vector_size(32)));
using Floats = float __attribute__((vector_size(16)));
#else
constexpr std::size_t kWidth = 2;
using Doubles = double __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(8)));
#endif

// L lanes as L / kWidth registers.
template <std::size_t L>
struct Lanes {
    static constexpr std::size_t kRegs = L / kWidth;
    std::array<Doubles, kRegs> d;
};
template <std::size_t L>
struct FloatLanes {
    std::array<Floats, L / kWidth> f;
};

// Each lane's output, zeroed; lanes past `count` and those not `stored` write their values into
// a scratch row instead, so that the stores of every hand go without a branch.
template <std::size_t L, class Lane, class Stored>
std::array<float*, L> lane_outputs(ScratchFrame& frame, const Lane* lanes, std::size_t count,
                                   std::size_t hands, Stored&& stored) {
    float* sink = frame.take<float>(hands).data();
    std::array<float*, L> outs;
    for (std::size_t l = 0; l < L; ++l) {
        outs[l] = sink;
        if (l >= count) continue;
        std::fill(lanes[l].out, lanes[l].out + hands, 0.0f);
        if (stored(l)) outs[l] = lanes[l].out;
    }
    return outs;
}

template <std::size_t L>
void sweep(const ShowdownGroup& group) {
    constexpr std::size_t R = Lanes<L>::kRegs;
    const SolverGame& g = group.g;
    const int p = group.p;
    const std::vector<StrengthItem>& own = group.own;
    const std::vector<StrengthItem>& opp = group.opp;
    const auto& own_cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    // Lanes past `count` repeat lane 0; their results are never stored.
    std::array<const float*, L> reach;
    Lanes<L> win;
    Lanes<L> lose;
    for (std::size_t l = 0; l < L; ++l) {
        const ShowdownLane& lane = group.lanes[l < group.count ? l : 0];
        reach[l] = lane.reach;
        win.d[l / kWidth][l % kWidth] = lane.win;
        lose.d[l / kWidth][l % kWidth] = lane.lose;
    }

    ScratchFrame frame;
    // --- Gather: the entries some lane reaches, between the two sentinels ---
    // Every entry is written and the end moves past it only when a lane's reach is not 0, so
    // the gather has no branch.
    const std::size_t n = opp.size();
    EntryCards* entries = frame.take<EntryCards>(n).data();
    Lanes<L>* reaches = frame.take<Lanes<L>>(n).data();
    entries[0] = {0, 0, opp[0].strength};
    std::size_t end = 1;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const std::uint16_t o = opp[j].position;
        // Any set bit: a −0.0 reach is kept too, and adding it leaves every sum as it was.
        std::uint32_t bits = 0;
        for (std::size_t r = 0; r < R; ++r) {
            Floats row;
            for (std::size_t w = 0; w < kWidth; ++w) {
                row[w] = reach[r * kWidth + w][o];
                bits |= std::bit_cast<std::uint32_t>(row[w]);
            }
            reaches[end].d[r] = __builtin_convertvector(row, Doubles);
        }
        entries[end] = {opp_cards[o].c1, opp_cards[o].c2, opp[j].strength};
        end += bits != 0;
    }
    entries[end] = {0, 0, opp[n - 1].strength};
    const std::size_t last_opp = end - 1;
    const std::size_t last_own = own.size() - 2;
    FloatLanes<L>* won = frame.take<FloatLanes<L>>(own.size()).data();

    // Per-lane reach mass on each card, [card][lane], and in all.
    alignas(64) std::array<Lanes<L>, kNumCards> per_card;
    Lanes<L> total;
    // total += r; per_card[c1] += r; per_card[c2] += r (c1 ≠ c2)
    const auto add = [&](std::size_t e) {
        Lanes<L>& a = per_card[entries[e].c1];
        Lanes<L>& b = per_card[entries[e].c2];
        for (std::size_t r = 0; r < R; ++r) {
            const Doubles x = reaches[e].d[r];
            total.d[r] += x;
            a.d[r] += x;
            b.d[r] += x;
        }
    };
    // f32((total − mass on c1 − mass on c2) × stake), per lane
    const auto payoff = [&](HolePair hand, const Lanes<L>& stake, std::size_t r) {
        return __builtin_convertvector(
            ((total.d[r] - per_card[hand.c1].d[r]) - per_card[hand.c2].d[r]) * stake.d[r], Floats);
    };

    // --- Up: the mass of strictly weaker opponent hands wins ---
    total = {};
    per_card.fill({});
    std::size_t j = 1;
    for (std::size_t i = 1; i <= last_own; ++i) {
        const StrengthItem item = own[i];
        for (; entries[j].strength < item.strength; ++j) add(j);
        const HolePair hand = own_cards[item.position];
        for (std::size_t r = 0; r < R; ++r) won[i].f[r] = payoff(hand, win, r);
    }

    // --- Down: the mass of strictly stronger opponent hands loses; each lane's values out ---
    // out = f32(win part) + f32(lose part), as the single sweep adds them.
    const std::array<float*, L> outs = lane_outputs<L>(
        frame, group.lanes, group.count, own_cards.size(), [](std::size_t) { return true; });
    total = {};
    per_card.fill({});
    std::size_t k = last_opp;
    for (std::size_t i = last_own; i >= 1; --i) {
        const StrengthItem item = own[i];
        for (; entries[k].strength > item.strength; --k) add(k);
        const HolePair hand = own_cards[item.position];
        FloatLanes<L> value;
        for (std::size_t r = 0; r < R; ++r) value.f[r] = won[i].f[r] + payoff(hand, lose, r);
        for (std::size_t l = 0; l < L; ++l)
            outs[l][item.position] = value.f[l / kWidth][l % kWidth];
    }
}

// The mass of the opponent's valid hands, added in list order as fold_payoff adds it (an
// entry of reach 0 adds nothing), and out = f32(((same hand's reach + total) − mass on c1 −
// mass on c2) × payoff) for each valid hand of p; a lane whose total is 0 keeps its zeros.
template <std::size_t L>
void fold_sweep(const FoldGroup& group) {
    constexpr std::size_t R = Lanes<L>::kRegs;
    const SolverGame& g = group.g;
    const int p = group.p;
    const auto& own_cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    std::array<const float*, L> reach;
    Lanes<L> payoff;
    for (std::size_t l = 0; l < L; ++l) {
        const FoldLane& lane = group.lanes[l < group.count ? l : 0];
        reach[l] = lane.reach;
        payoff.d[l / kWidth][l % kWidth] = lane.payoff;
    }

    alignas(64) std::array<Lanes<L>, kNumCards> per_card;
    per_card.fill({});
    Lanes<L> total{};
    for (const std::uint16_t o : group.valid[1 - p]) {
        Lanes<L>& a = per_card[opp_cards[o].c1];
        Lanes<L>& b = per_card[opp_cards[o].c2];
        for (std::size_t r = 0; r < R; ++r) {
            Floats row;
            for (std::size_t w = 0; w < kWidth; ++w) row[w] = reach[r * kWidth + w][o];
            const Doubles x = __builtin_convertvector(row, Doubles);
            total.d[r] += x;
            a.d[r] += x;
            b.d[r] += x;
        }
    }

    ScratchFrame frame;
    const std::array<float*, L> outs =
        lane_outputs<L>(frame, group.lanes, group.count, own_cards.size(),
                        [&](std::size_t l) { return total.d[l / kWidth][l % kWidth] != 0.0; });

    const std::vector<std::uint16_t>& same_hand = g.same_hand_index[p];
    for (const std::uint16_t h : group.valid[p]) {
        const std::uint16_t same = same_hand[h];
        const HolePair hand = own_cards[h];
        FloatLanes<L> value;
        for (std::size_t r = 0; r < R; ++r) {
            Floats same_reach = {};
            if (same != kNoSameHand)
                for (std::size_t w = 0; w < kWidth; ++w)
                    same_reach[w] = reach[r * kWidth + w][same];
            const Doubles v = ((__builtin_convertvector(same_reach, Doubles) + total.d[r]) -
                               per_card[hand.c1].d[r]) -
                              per_card[hand.c2].d[r];
            value.f[r] = __builtin_convertvector(v * payoff.d[r], Floats);
        }
        for (std::size_t l = 0; l < L; ++l) outs[l][h] = value.f[l / kWidth][l % kWidth];
    }
}

} // namespace

extern const ShowdownSweeps kShowdownSweeps;
const ShowdownSweeps kShowdownSweeps{sweep<4>, sweep<8>, fold_sweep<4>, fold_sweep<8>};

} // namespace TRELVANE_SHOWDOWN_LEVEL

#ifndef TRELVANE_SHOWDOWN_AVX2
namespace avx2 {
extern const ShowdownSweeps kShowdownSweeps;
}

namespace {

// The processor's level, chosen with the row kernels'.
const ShowdownSweeps& chosen_sweeps() {
    static const ShowdownSweeps& sweeps =
        avx2_row_kernels() ? avx2::kShowdownSweeps : portable::kShowdownSweeps;
    return sweeps;
}

// Groups of eight, the last of four when that is enough.
template <class Lane, class Sweep>
void for_groups(std::span<const Lane> lanes, Sweep&& sweep) {
    for (std::size_t first = 0; first < lanes.size(); first += 8)
        sweep(lanes.data() + first, std::min<std::size_t>(8, lanes.size() - first));
}

void batch_on(const ShowdownSweeps& sweeps, const SolverGame& g, int p, CardId turn, CardId river,
              std::span<const ShowdownLane> lanes) {
    const auto& lists = g.strength_tables[pair_index(turn, river)];
    const auto& own = lists[p];
    if (own.size() <= 2 || lists[1 - p].size() < 2) {
        for (const ShowdownLane& lane : lanes) std::fill(lane.out, lane.out + g.num_hands(p), 0.0f);
        return;
    }
    for_groups(lanes, [&](const ShowdownLane* first, std::size_t count) {
        const ShowdownGroup group{g, p, own, lists[1 - p], first, count};
        (count <= 4 ? sweeps.four : sweeps.eight)(group);
    });
}

void folds_on(const ShowdownSweeps& sweeps, const SolverGame& g, int p, CardId turn, CardId river,
              std::span<const FoldLane> lanes) {
    const PositionLists& valid = g.valid_indices.river[pair_index(turn, river)];
    for_groups(lanes, [&](const FoldLane* first, std::size_t count) {
        const FoldGroup group{g, p, valid, first, count};
        (count <= 4 ? sweeps.folds_four : sweeps.folds_eight)(group);
    });
}

} // namespace

void showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                    std::span<const ShowdownLane> lanes) {
    batch_on(chosen_sweeps(), g, p, turn, river, lanes);
}

void portable_showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                             std::span<const ShowdownLane> lanes) {
    batch_on(portable::kShowdownSweeps, g, p, turn, river, lanes);
}

void fold_batch(const SolverGame& g, int p, CardId turn, CardId river,
                std::span<const FoldLane> lanes) {
    folds_on(chosen_sweeps(), g, p, turn, river, lanes);
}

void portable_fold_batch(const SolverGame& g, int p, CardId turn, CardId river,
                         std::span<const FoldLane> lanes) {
    folds_on(portable::kShowdownSweeps, g, p, turn, river, lanes);
}
#endif

} // namespace trelvane
