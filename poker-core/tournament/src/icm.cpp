#include "poker/tournament/icm.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>

namespace poker {

namespace {

constexpr std::size_t kMaxExact = 12;
constexpr std::size_t kMaxSampled = 60;
constexpr int kSamples = 2000;
constexpr double kPerSample = 0.0005; // 1 / kSamples

// Malmuth-Harville by sets of placed players. The chance that the first |U| places go to
// exactly the players of U depends only on U, so instead of walking every ordered choice of
// finishers (n! / (n - P)! paths) each set is visited once, in increasing mask order, so every
// set comes after all its subsets:
//   x = prob(U) * stack_i / S(U)   for each unplaced i, S(U) = chips not in U
//   equity_i += payouts[|U|] * x;  prob(U + i) += x   (while |U| + 1 < P)
// Chip sums are integers, so "S is 0" is exact; zero stacks are never placed.
void exact_equities(std::span<const Chips> stacks, std::span<const double> payouts,
                    std::size_t places, Chips total, std::span<double> equity) {
    const std::size_t n = stacks.size();
    const std::uint32_t sets = std::uint32_t{1} << n;
    std::array<double, std::size_t{1} << kMaxExact> prob;
    std::array<Chips, std::size_t{1} << kMaxExact> placed_chips;
    std::array<double, kMaxExact> weight{};
    std::uint32_t positive = 0; // players who can still be placed
    for (std::size_t i = 0; i < n; ++i) {
        weight[i] = static_cast<double>(stacks[i]);
        if (stacks[i] != 0) positive |= std::uint32_t{1} << i;
    }
    prob[0] = 1.0;
    placed_chips[0] = 0;
    for (std::uint32_t set = 1; set < sets; ++set) {
        prob[set] = 0.0;
        placed_chips[set] = placed_chips[set & (set - 1)] + stacks[std::countr_zero(set)];
    }

    for (std::uint32_t set = 0; set < sets; ++set) {
        const auto d = static_cast<std::size_t>(std::popcount(set));
        if (d >= places || prob[set] == 0.0) continue;
        const Chips left = total - placed_chips[set];
        if (left == 0) continue;
        const double scale = prob[set] / static_cast<double>(left);
        const double pay = payouts[d];
        const bool deeper = d + 1 < places;
        for (std::uint32_t open = positive & ~set; open != 0; open &= open - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(open));
            const double x = weight[i] * scale;
            equity[i] += pay * x;
            if (deeper) prob[set | (std::uint32_t{1} << i)] += x;
        }
    }
}

// 2000 finishing orders drawn place by place. Kept literally as the model defines it (a linear
// walk with the last entry as fallback, removal by moving the last entry into the slot): a
// prefix-sum search would pick differently at rounding boundaries.
void sampled_equities(std::span<const Chips> stacks, std::span<const double> payouts,
                      std::size_t places, std::uint64_t seed, std::span<double> equity) {
    const std::size_t n = stacks.size();
    std::array<double, kMaxSampled> weight{};
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        weight[i] = static_cast<double>(stacks[i]);
        total += weight[i];
    }
    // Local tables: nothing the walk reads can alias the result, and copies stay short.
    std::array<double, kMaxSampled> pay{};
    std::copy_n(payouts.begin(), places, pay.begin());
    std::array<double, kMaxSampled> won{};
    std::array<std::uint8_t, kMaxSampled> open_index{};
    std::array<double, kMaxSampled> open_weight{};
    Rng rng = Rng::from_u64(seed);
    for (int sample = 0; sample < kSamples; ++sample) {
        for (std::size_t i = 0; i < n; ++i) open_index[i] = static_cast<std::uint8_t>(i);
        std::copy_n(weight.begin(), n, open_weight.begin());
        std::size_t open = n;
        double remaining = total;
        for (std::size_t place = 0; place < places; ++place) {
            if (open == 0 || remaining <= 0.0) break;
            double r = uniform_f64(rng) * remaining;
            std::size_t pick = open - 1;
            for (std::size_t j = 0; j + 1 < open; ++j) {
                if (r < open_weight[j]) {
                    pick = j;
                    break;
                }
                r -= open_weight[j];
            }
            won[open_index[pick]] += pay[place];
            const double picked = open_weight[pick];
            --open;
            open_index[pick] = open_index[open];
            open_weight[pick] = open_weight[open];
            remaining -= picked;
        }
    }
    for (std::size_t i = 0; i < n; ++i) equity[i] = won[i] * kPerSample;
}

} // namespace

std::uint64_t icm_seed(std::span<const Chips> stacks, std::size_t payout_count) {
    std::uint64_t h = 0x9e3779b97f4a7c15;
    for (std::size_t i = 1; i < stacks.size(); ++i) h = std::rotl(h, 5) * 0x100000001b3 + stacks[i];
    return h ^ payout_count;
}

std::vector<double> icm_equities(std::span<const Chips> stacks, std::span<const double> payouts,
                                 std::optional<std::uint64_t> seed) {
    const std::size_t n = stacks.size();
    std::vector<double> equity(n, 0.0);
    Chips total = 0;
    for (const Chips s : stacks) {
        if (s > ~Chips{0} - total)
            throw std::invalid_argument("icm_equities: the stacks total more than 2^64 - 1 chips");
        total += s;
    }
    if (n == 0 || total == 0) return equity;

    const std::size_t places = std::min(n, payouts.size());
    if (n <= kMaxExact) {
        exact_equities(stacks, payouts, places, total, equity);
    } else if (n <= kMaxSampled) {
        sampled_equities(stacks, payouts, places, seed ? *seed : icm_seed(stacks, payouts.size()),
                         equity);
    } else {
        const double pool = std::accumulate(payouts.begin(), payouts.end(), 0.0);
        double chips = 0.0;
        for (const Chips s : stacks) chips += static_cast<double>(s);
        for (std::size_t i = 0; i < n; ++i)
            equity[i] = static_cast<double>(stacks[i]) * pool / chips;
    }
    return equity;
}

double seat_icm_equity(const FieldState& field, Chips v) {
    if (field.players_remaining == 0) return 0.0;
    const auto equity = icm_equities(field_stacks(field, v, 0), field.payouts);
    return equity.empty() ? 0.0 : equity[0];
}

} // namespace poker
