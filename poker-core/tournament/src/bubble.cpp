#include "poker/tournament/icm.hpp"

#include "field_internal.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace poker {

namespace {

constexpr double kMinGap = 1e-9;
constexpr double kMaxFactor = 6.0;
// No table has more seats, so no seat index past this is memoised (the memo stays small).
constexpr std::size_t kMaxMemoSeats = 10;

} // namespace

void detail::double_up_stacks(std::vector<Chips>& stacks, Chips b) {
    if (stacks.empty()) return;
    if (stacks.size() == 1) {
        stacks[0] = b;
        return;
    }
    const Chips others = std::accumulate(stacks.begin() + 1, stacks.end(), Chips{0});
    const Chips won = std::min(others, b);
    stacks[0] = b + won;
    if (others == 0) return;

    // ---- Proportional shares, floored; the remainders decide who pays the missing chips.
    const std::size_t n = stacks.size();
    std::vector<Chips> loss(n, 0);
    std::vector<std::pair<double, std::size_t>> fraction;
    fraction.reserve(n - 1);
    Chips lost = 0;
    for (std::size_t j = 1; j < n; ++j) {
        const double share =
            static_cast<double>(stacks[j]) * static_cast<double>(won) / static_cast<double>(others);
        const double whole = std::floor(share);
        loss[j] = std::min(detail::saturating_chips(whole), stacks[j]);
        lost += loss[j];
        fraction.emplace_back(share - whole, j);
    }
    std::stable_sort(fraction.begin(), fraction.end(),
                     [](const auto& a, const auto& c) { return a.first > c.first; });

    // ---- One chip per pass to each player who still has one, largest remainder first.
    while (lost < won) {
        bool added = false;
        for (const auto& [part, j] : fraction) {
            if (lost == won) break;
            if (loss[j] < stacks[j]) {
                ++loss[j];
                ++lost;
                added = true;
            }
        }
        if (!added) break;
    }
    for (std::size_t j = 1; j < n; ++j) stacks[j] -= loss[j];
}

namespace {

// The factor and, on the way, the seat's prize share now (none for b = 0).
struct FactorParts {
    double factor = 1.0;
    std::optional<double> eq_now;
};

FactorParts bubble_factor_parts(const FieldState& field, std::size_t k, Chips b) {
    if (b == 0) return {};

    // ---- Equity now, after doubling up and after busting, all on the seed of the field now,
    // so sampled fields share their draws.
    const std::vector<Chips> now = field_stacks(field, b, k);
    const std::uint64_t seed = icm_seed(now, field.payouts.size());
    const double eq_now = icm_equities(now, field.payouts, seed)[0];

    double eq_win = 0.0;
    if (field.players_remaining != 0) {
        std::vector<Chips> win = now;
        detail::double_up_stacks(win, b);
        eq_win = icm_equities(win, field.payouts, seed)[0];
    }

    std::vector<Chips> lose = now;
    lose[0] = 0;
    const double eq_lose = icm_equities(lose, field.payouts, seed)[0];

    const double raw = std::max(eq_now - eq_lose, kMinGap) / std::max(eq_win - eq_now, kMinGap);
    const double factor = std::max(raw, 1.0);

    // ---- Damping: a stack above 1.5 average stacks rarely risks it all.
    Chips avg = b;
    if (field.players_remaining != 0) {
        const Chips chips = std::accumulate(field.table_stacks.begin(), field.table_stacks.end(),
                                            field.chips_elsewhere);
        avg = std::max<Chips>(chips / field.players_remaining, 1);
    }
    const double ratio = static_cast<double>(b) / static_cast<double>(avg);
    const double damping = ratio > 1.5 ? std::clamp(1.5 / std::pow(ratio, 1.6), 0.12, 1.0) : 1.0;
    return {(std::min(factor, kMaxFactor) - 1.0) * damping + 1.0, eq_now};
}

Chips hero_stack_at_deal(const FieldState& field) {
    return field.table_stacks.empty() ? 0 : field.table_stacks[0];
}

} // namespace

double compute_bubble_factor(const FieldState& field, std::size_t k, Chips b) {
    return bubble_factor_parts(field, k, b).factor;
}

SeatIcm hero_icm(const FieldState& field, Chips v) {
    const FactorParts parts = bubble_factor_parts(field, 0, v);
    // seat_icm_equity's list and seed; it gives 0 once nobody remains.
    const double share = parts.eq_now && field.players_remaining != 0 ? *parts.eq_now : 0.0;
    return {share, parts.factor};
}

double bubble_factor_cached(BubbleFactorCache& cache, const FieldState& field, std::size_t k,
                            Chips b) {
    if (k >= kMaxMemoSeats) return compute_bubble_factor(field, k, b);
    if (cache.seats.size() <= k) cache.seats.resize(k + 1);
    auto& entry = cache.seats[k];
    if (!entry) {
        const FactorParts parts = bubble_factor_parts(field, k, b);
        entry = parts.factor;
        // The same stack list and seed as seat_icm_equity of seat 0's stack.
        if (k == 0 && parts.eq_now && b == hero_stack_at_deal(field) &&
            field.players_remaining != 0 && !cache.hero_share)
            cache.hero_share = parts.eq_now;
    }
    return *entry;
}

double hero_icm_share_cached(BubbleFactorCache& cache, const FieldState& field) {
    if (!cache.hero_share) cache.hero_share = seat_icm_equity(field, hero_stack_at_deal(field));
    return *cache.hero_share;
}

} // namespace poker
