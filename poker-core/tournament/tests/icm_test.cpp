/*
 * Checks tournament equity and bubble-factor code against two plain reference calculations and a
 * set of hand-worked numbers. Stacks and payouts go in as vectors, and the expected equities come
 * from a recursion over finishing orders for small fields and from a replay of the random sampling
 * for middling ones. Fields of 61 or more are held to a simple chip-proportional formula. Later
 * tests build a FieldState, turn it into a stack list with the hero at entry 0, and combine the
 * equities of standing pat, winning and losing into the bubble factor. Random inputs come from
 * fixed seeds, so a failure repeats.
 */
#include "poker/tournament/icm.hpp"

#include "field_internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <sstream>
#include <vector>

using namespace poker;

namespace {

// ---- Oracle: the finishing-order recursion written out plainly -------------------------------

struct Recursion {
    // Both vectors are held by reference, so they must outlive the struct; equity is the only
    // result and is added to across the whole walk.
    const std::vector<Chips>& stacks;
    const std::vector<double>& payouts;
    std::size_t places;
    std::vector<double> equity;

    // Shares out place d among the players still unplaced, where q is the probability of the
    // finishing order that led here. Each player takes the place with probability stack /
    // remaining chips, is credited payouts[d] times the joint probability x, and is then removed
    // before the next place is walked with x as the new q.
    void walk(const std::vector<std::size_t>& unplaced, std::size_t d, double q) {
        if (d >= places || unplaced.empty()) return;
        Chips s = 0;
        for (const std::size_t i : unplaced) s += stacks[i];
        // With only zero stacks left the division below would be 0 / 0; returning leaves the
        // remaining places unpaid.
        if (s == 0) return;
        for (std::size_t pos = 0; pos < unplaced.size(); ++pos) {
            const std::size_t i = unplaced[pos];
            const double x = static_cast<double>(stacks[i]) * q / static_cast<double>(s);
            equity[i] += payouts[d] * x;
            // Skips copying the list when the next call would return at once, either because
            // nobody is left or because no paid place is left.
            if (unplaced.size() > 1 && d + 1 < places) {
                std::vector<std::size_t> rest = unplaced;
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pos));
                walk(rest, d + 1, x);
            }
        }
    }
};

// Starts the walk with every index unplaced, place 0 and probability 1. For stacks 3000 and 1000
// with payouts 0.6 and 0.4, entry 0 gets 0.75 * 0.6 + 0.25 * 0.4 = 0.55. The cost grows with the
// number of orders, so callers keep players or places few.
std::vector<double> oracle_equities(const std::vector<Chips>& stacks,
                                    const std::vector<double>& payouts) {
    Recursion r{stacks, payouts, std::min(stacks.size(), payouts.size()),
                std::vector<double>(stacks.size(), 0.0)};
    std::vector<std::size_t> all(stacks.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    r.walk(all, 0, 1.0);
    return r.equity;
}

// ---- Oracle: the sampling written out plainly ------------------------------------------------

std::vector<double> oracle_sampled(const std::vector<Chips>& stacks,
                                   const std::vector<double>& payouts, std::uint64_t seed) {
    // The results are compared bit for bit with icm_equities, so the order of the draws,
    // subtractions, swaps and additions below is part of the expected behaviour. Tidying the
    // arithmetic can change the last bits and fail the tests.
    const std::size_t n = stacks.size(), places = std::min(n, payouts.size());
    std::vector<double> w, equity(n, 0.0);
    double total = 0.0;
    for (const Chips s : stacks) {
        w.push_back(static_cast<double>(s));
        total += w.back();
    }
    Rng rng = Rng::from_u64(seed);
    for (int sample = 0; sample < 2000; ++sample) {
        std::vector<std::size_t> index(n);
        std::iota(index.begin(), index.end(), std::size_t{0});
        // Each sample starts from fresh copies, because the draws below shrink both the weights
        // and the running total.
        std::vector<double> weight = w;
        double r_total = total;
        for (std::size_t v = 0; v < places; ++v) {
            // Stops when everyone is placed or no chips remain, so zero stacks left at the end are
            // not drawn for the open places.
            if (index.empty() || r_total <= 0) break;
            double r = uniform_f64(rng) * r_total;
            // The last entry is the fallback and is never compared, so a remainder that rounding
            // leaves slightly too large still picks somebody. With weights 3000 and 1000 and r =
            // 3200, the first is passed, r drops to 200 and entry 1 is picked.
            std::size_t pick = index.size() - 1;
            for (std::size_t j = 0; j + 1 < index.size(); ++j) {
                if (r < weight[j]) {
                    pick = j;
                    break;
                }
                r -= weight[j];
            }
            equity[index[pick]] += payouts[v];
            // The total is reduced by the picked weight rather than summed again; a fresh sum
            // could round differently once stacks are very large.
            r_total -= weight[pick];
            // Removes the pick by moving the last entry into its slot. This reorders the list,
            // which changes whom a later draw lands on, so an order-keeping erase would give other
            // samples.
            index[pick] = index.back();
            weight[pick] = weight.back();
            index.pop_back();
            weight.pop_back();
        }
    }
    // 0.0005 is 1 / 2000, turning the summed prizes into an average per sample.
    for (double& e : equity) e *= 0.0005;
    return equity;
}

// Mixes ordinary stacks with tiny ones and ones up to 2^49, so rounding is exercised at very
// uneven sizes. When zeros is false, kind 0 falls through to the ordinary range instead of giving
// a zero stack.
std::vector<Chips> random_stacks(Rng& gen, std::size_t n, bool zeros) {
    std::vector<Chips> stacks(n);
    for (auto& s : stacks) {
        const std::uint32_t kind = uniform_below(gen, 8);
        s = zeros && kind == 0 ? 0
            : kind == 1        ? 1 + uniform_below(gen, 50)
            : kind == 2        ? uniform_below_u64(gen, Chips{1} << 49)
                               : 100 + uniform_below(gen, 100000);
    }
    return stacks;
}

// Falling shares of a pool, not summing to 1, so no test leans on that.
std::vector<double> random_payouts(Rng& gen, std::size_t places) {
    std::vector<double> payouts(places);
    for (double& p : payouts) p = 0.01 + uniform_f64(gen);
    // Sorting through reverse iterators puts the largest payout first.
    std::sort(payouts.rbegin(), payouts.rend());
    return payouts;
}

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    // The assertion leaves this helper on a size mismatch, which keeps the loop from indexing past
    // the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "entry " << i;
}

// Builds a field whose players all sit at the one table, so the stack list holds table stacks only
// and the equities can be worked by hand.
FieldState table_only(std::vector<Chips> table, std::vector<double> payouts) {
    FieldState f = field_state_new({90, 15000, 10, 8});
    // The count must be read before the next line moves the vector away.
    f.players_remaining = table.size();
    f.table_stacks = std::move(table);
    f.players_elsewhere = 0;
    f.chips_elsewhere = 0;
    f.payouts = std::move(payouts);
    return f;
}

double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

} // namespace

// ---- Exact regime ----------------------------------------------------------------------------

TEST(IcmExact, MatchesTheRecursion) {
    // Stack and place counts vary independently from 1 to 10, so there can be more places than
    // players or fewer.
    Rng gen = Rng::from_u64(14);
    double worst = 0.0;
    auto check = [&](const std::vector<Chips>& stacks, const std::vector<double>& payouts) {
        const auto got = icm_equities(stacks, payouts);
        const auto want = oracle_equities(stacks, payouts);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-12) << "n " << stacks.size() << " entry " << i;
            worst = std::max(worst, std::abs(got[i] - want[i]));
        }
    };
    for (int trial = 0; trial < 60; ++trial) {
        const std::size_t n = 1 + uniform_below(gen, 10);
        const std::size_t places = 1 + uniform_below(gen, 10);
        check(random_stacks(gen, n, trial % 2 == 0), random_payouts(gen, places));
    }
    // Twelve stacks over seven places are 12 * 11 * ... * 6 = 3,991,680 orders for the recursion,
    // hence only three trials.
    for (int trial = 0; trial < 3; ++trial)
        check(random_stacks(gen, 12, trial != 0), random_payouts(gen, 7));
    // Stream output keeps significant digits, so an error near 1e-16 stays readable;
    // std::to_string would print it as 0.000000.
    std::ostringstream text;
    text << worst;
    RecordProperty("worst_abs_error", text.str());
}

TEST(IcmExact, WorkedValues) {
    const auto two = icm_equities(std::vector<Chips>{3000, 1000}, std::vector<double>{0.6, 0.4});
    EXPECT_NEAR(two[0], 0.55, 1e-15);
    EXPECT_NEAR(two[1], 0.45, 1e-15);

    const std::vector<double> pay = {0.5, 0.3, 0.2};
    // A lone player takes first prize whatever the stack size, and the second and third prizes
    // stay unpaid.
    for (const Chips stack : {Chips{1}, Chips{15000}}) {
        EXPECT_EQ(icm_equities(std::vector<Chips>{stack}, pay), std::vector<double>{0.5});
    }
    EXPECT_TRUE(icm_equities(std::vector<Chips>{}, pay).empty());
    EXPECT_EQ(icm_equities(std::vector<Chips>{0, 0, 0}, pay), std::vector<double>(3, 0.0));
    EXPECT_EQ(icm_equities(std::vector<Chips>{5, 9}, std::vector<double>{}),
              std::vector<double>(2, 0.0));
    // Zero stacks never finish in the money; places nobody can fill stay unpaid.
    EXPECT_EQ(icm_equities(std::vector<Chips>{0, 700, 0}, pay), (std::vector<double>{0, 0.5, 0}));
    // The zero stack changes nothing for the other two: they split first and second prize as if
    // alone, giving 0.45 and 0.35, and the 0.2 for third goes to nobody.
    const auto with_zero = icm_equities(std::vector<Chips>{3000, 0, 1000}, pay);
    EXPECT_NEAR(with_zero[0], 0.5 * 0.75 + 0.3 * 0.25, 1e-15);
    EXPECT_EQ(with_zero[1], 0.0);
    EXPECT_NEAR(with_zero[2], 0.5 * 0.25 + 0.3 * 0.75, 1e-15);
}

// With every stack positive all P places are filled: the equities add up to those shares.
TEST(IcmExact, EquitiesSumToThePaidShares) {
    Rng gen = Rng::from_u64(90);
    const auto pay = payout_weights(90);
    for (std::size_t n = 1; n <= 12; ++n) {
        const auto stacks = random_stacks(gen, n, false);
        // Only the first n payouts count, since n players fill n places; the payout list must hold
        // at least n entries for this range to be valid.
        const double shares = std::accumulate(pay.begin(), pay.begin() + static_cast<long>(n), 0.0);
        EXPECT_NEAR(sum(icm_equities(stacks, pay)), shares, 1e-13) << n;
    }
    // Twelve stacks, twelve places: the largest exact case.
    const auto stacks = random_stacks(gen, 12, false);
    const auto eq = icm_equities(stacks, pay);
    EXPECT_NEAR(sum(eq), std::accumulate(pay.begin(), pay.begin() + 12, 0.0), 1e-13);
    // A bigger stack never has less equity.
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t j = 0; j < 12; ++j)
            if (stacks[i] > stacks[j]) {
                EXPECT_GE(eq[i], eq[j]);
            }
}

TEST(IcmEquities, RefusesAWrappingTotal) {
    // The largest Chips value plus 1 wraps round to 0, which could not serve as the divisor for
    // the shares, so an exception is expected.
    const std::vector<Chips> stacks = {~Chips{0}, 1};
    EXPECT_THROW(icm_equities(stacks, std::vector<double>{0.6, 0.4}), std::invalid_argument);
}

// ---- Sampled and proportional regimes --------------------------------------------------------

TEST(IcmSeed, WorkedValues) {
    // The seed decides every sampled equity, so its exact bits are pinned here; a change to the
    // mixing changes the results of all sampled fields.
    EXPECT_EQ(icm_seed(std::vector<Chips>{5, 7}, 2), 0x57fd7969721b1632u);
    EXPECT_EQ(icm_seed(std::vector<Chips>{1}, 3), 0x9e3779b97f4a7c16u);
    EXPECT_EQ(icm_seed(std::vector<Chips>{1000, 2000, 3000}, 14), 0xda68ef9c827de018u);
    // Entry 0 is left out.
    EXPECT_EQ(icm_seed(std::vector<Chips>{999, 2000, 3000}, 14), 0xda68ef9c827de018u);
}

TEST(IcmSampled, FollowsTheSamplingExactly) {
    Rng gen = Rng::from_u64(1360);
    const auto pay = payout_weights(90);
    // 13 and 60 are the two ends of the sampled range: 12 stacks are still computed exactly and 61
    // are shared out by chips.
    for (const std::size_t n : {13u, 14u, 18u, 33u, 60u}) {
        for (const bool zeros : {false, true}) {
            const auto stacks = random_stacks(gen, n, zeros);
            const std::uint64_t seed = icm_seed(stacks, pay.size());
            SCOPED_TRACE(testing::Message() << n << " stacks, zeros " << zeros);
            // Without a third argument the seed must be the one icm_seed derives from the stacks
            // and the number of payouts; the next check passes its own seed.
            EXPECT_EQ(icm_equities(stacks, pay), oracle_sampled(stacks, pay, seed));
            EXPECT_EQ(icm_equities(stacks, pay, 77), oracle_sampled(stacks, pay, 77));
            // Fewer payouts than players and more places than players.
            const std::vector<double> short_pay(pay.begin(), pay.begin() + 3);
            EXPECT_EQ(icm_equities(stacks, short_pay, 5), oracle_sampled(stacks, short_pay, 5));
            const auto long_pay = payout_weights(600);
            EXPECT_EQ(icm_equities(stacks, long_pay, 5), oracle_sampled(stacks, long_pay, 5));
        }
    }
}

TEST(IcmSampled, RepeatsAndStaysNearTheModel) {
    const std::vector<Chips> equal(13, 15000);
    const auto pay = payout_weights(90);
    const auto first = icm_equities(equal, pay);
    EXPECT_EQ(icm_equities(equal, pay), first);
    EXPECT_EQ(icm_equities(equal, pay, icm_seed(equal, pay.size())), first);
    // Another seed must give other values, which shows that the argument really reaches the
    // sampling.
    EXPECT_NE(icm_equities(equal, pay, icm_seed(equal, pay.size()) + 1), first);
    // Equal stacks have equal chances at each place, so the model gives everyone a thirteenth of
    // the first 13 payouts.
    const double fair = std::accumulate(pay.begin(), pay.begin() + 13, 0.0) / 13.0;
    bool all_equal = true;
    for (const double e : first) {
        EXPECT_NEAR(e, fair, 0.01);
        all_equal = all_equal && e == first[0];
    }
    // Exact equities of equal stacks would agree up to rounding; some spread is expected here
    // because each entry carries its own sampling noise.
    EXPECT_FALSE(all_equal);

    // Against the recursion where it is cheap: 13 players, 3 places (1716 orders).
    Rng gen = Rng::from_u64(13);
    const std::vector<double> three = {0.5, 0.3, 0.2};
    const auto stacks = random_stacks(gen, 13, true);
    // A prize lies between 0 and 0.5, so its standard deviation is at most 0.25 and that of a
    // 2000-sample mean about 0.0056. The tolerance of 0.03 is more than five times that.
    expect_near_all(icm_equities(stacks, three), oracle_equities(stacks, three), 0.03);
}

TEST(IcmProportional, SixtyOneAndMore) {
    Rng gen = Rng::from_u64(61);
    const auto pay = payout_weights(500);
    // The pool is the whole payout list, not cut off at the number of stacks as it is in the other
    // two regimes.
    const double pool = sum(pay);
    for (const std::size_t n : {61u, 200u}) {
        const auto stacks = random_stacks(gen, n, true);
        // Summed as doubles in index order, because the comparison below is exact and depends on
        // the rounding of both the sum and the multiply-then-divide.
        double chips = 0.0;
        for (const Chips s : stacks) chips += static_cast<double>(s);
        const auto eq = icm_equities(stacks, pay);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(eq[i], static_cast<double>(stacks[i]) * pool / chips);
    }
}

// ---- Field stacks and the hero's share -------------------------------------------------------

TEST(FieldStacks, SeenFromASeat) {
    FieldState f = field_state_new({40, 15000, 4, 8});
    f.table_stacks = {100, 200, 300};
    f.players_elsewhere = 3;
    f.chips_elsewhere = 10;
    // The given stack comes first, then the table without seat 1, then one entry per player
    // elsewhere at the whole-chip average, 10 / 3 = 3.
    EXPECT_EQ(field_stacks(f, 777, 1), (std::vector<Chips>{777, 100, 300, 3, 3, 3}));
    // Seat 9 is not at this table, so no table stack is left out and the list is one longer.
    EXPECT_EQ(field_stacks(f, 5, 9), (std::vector<Chips>{5, 100, 200, 300, 3, 3, 3}));
    f.chips_elsewhere = 2; // an average of 0 counts as one chip
    EXPECT_EQ(field_stacks(f, 5, 0), (std::vector<Chips>{5, 200, 300, 1, 1, 1}));
    // With nobody elsewhere there is no average to take and nothing is appended.
    f.players_elsewhere = 0;
    EXPECT_EQ(field_stacks(f, 5, 0), (std::vector<Chips>{5, 200, 300}));
}

TEST(SeatIcmEquity, HeroEntryOfTheField) {
    FieldState f = table_only({3000, 1000}, {0.6, 0.4});
    EXPECT_NEAR(seat_icm_equity(f, 3000), 0.55, 1e-15);
    // The stack passed in replaces the table's own 3000 for seat 0, so this is 1000 against 1000
    // and half of the pool.
    EXPECT_NEAR(seat_icm_equity(f, 1000), 0.5, 1e-15);
    // An empty field gives 0 even though the table still lists stacks.
    f.players_remaining = 0;
    EXPECT_EQ(seat_icm_equity(f, 3000), 0.0);

    const FieldState start = field_state_new({18, 15000, 9, 8});
    EXPECT_EQ(seat_icm_equity(start, 15000),
              icm_equities(field_stacks(start, 15000, 0), start.payouts)[0]);
}

// ---- Bubble factor ---------------------------------------------------------------------------

TEST(DoubleUp, LargestRemainder) {
    // Seat 1 of [20000, 10000, 5000, 3000] risks 10000: 7142.9, 1785.7 and 1071.4 floored lose
    // 9998, the two largest remainders pay the last two chips.
    std::vector<Chips> w = {10000, 20000, 5000, 3000};
    detail::double_up_stacks(w, 10000);
    EXPECT_EQ(w, (std::vector<Chips>{20000, 12857, 3214, 1929}));

    // The others hold 3000, less than the 5000 at risk, so all of them drop to 0 and the winner
    // ends on 8000.
    std::vector<Chips> covered = {5000, 1000, 0, 2000}; // wins only what the others hold
    detail::double_up_stacks(covered, 5000);
    EXPECT_EQ(covered, (std::vector<Chips>{8000, 0, 0, 0}));

    // Entry 0 is set from the amount passed in, not from its old value: 123 becomes 456 with
    // nobody to win from.
    std::vector<Chips> alone = {123};
    detail::double_up_stacks(alone, 456);
    EXPECT_EQ(alone, std::vector<Chips>{456});

    // Equal remainders go in index order.
    std::vector<Chips> ties = {2, 1, 1, 1};
    // Each opponent's share is 2 * 1 / 3, which floors to 0, so both chips are left over; entries
    // 1 and 2 pay them and entry 3 keeps its chip.
    detail::double_up_stacks(ties, 2);
    EXPECT_EQ(ties, (std::vector<Chips>{4, 0, 0, 1}));
}

TEST(DoubleUp, ConservesChips) {
    Rng gen = Rng::from_u64(2);
    for (int trial = 0; trial < 500; ++trial) {
        auto w = random_stacks(gen, 2 + uniform_below(gen, 40), true);
        // Copied before entry 0 is overwritten on the next line, so only the entries from 1 on are
        // meaningful in it.
        const auto before = w;
        const Chips b = w[0] = uniform_below(gen, 4) == 0 ? 1 : 1 + uniform_below(gen, 200000);
        detail::double_up_stacks(w, b);
        // This can be 0 when every opponent drew a zero stack; nothing is won then, and the share
        // below divides by 1 instead of 0.
        const Chips others = std::accumulate(before.begin() + 1, before.end(), Chips{0});
        const Chips won = std::min(others, b);
        EXPECT_EQ(w[0], b + won);
        EXPECT_EQ(std::accumulate(w.begin() + 1, w.end(), Chips{0}), others - won);
        for (std::size_t j = 1; j < w.size(); ++j) {
            EXPECT_LE(w[j], before[j]);
            // Nobody pays more than one chip beyond his proportional share.
            const double share = static_cast<double>(before[j]) * static_cast<double>(won) /
                                 static_cast<double>(std::max<Chips>(others, 1));
            EXPECT_LE(static_cast<double>(before[j] - w[j]), std::floor(share) + 1.0);
        }
    }
}

// The whole rule against the recursion on a small table.
TEST(BubbleFactor, MatchesTheModelOnAnExactField) {
    const FieldState f = table_only({20000, 10000, 5000, 3000}, {0.5, 0.3, 0.2});
    const std::vector<double>& pay = f.payouts;
    // The three lists put seat 1 first, as the code under test does. Only entry 0 of each result
    // is used.
    const double now = oracle_equities({10000, 20000, 5000, 3000}, pay)[0];
    const double win = oracle_equities({20000, 12857, 3214, 1929}, pay)[0];
    // Losing sets the seat to 0 without giving its chips to anyone, since a stack of 0 has no
    // equity however the others stand.
    const double lose = oracle_equities({0, 20000, 5000, 3000}, pay)[0];
    // What busting costs, divided by what doubling up gains, held between 1 and 6.
    const double bf = std::max((now - lose) / (win - now), 1.0);
    // avg = 38000 / 4 = 9500; ratio 10000 / 9500 is below 1.5: no damping.
    EXPECT_NEAR(compute_bubble_factor(f, 1, 10000), std::min(bf, 6.0), 1e-12);
    EXPECT_GT(compute_bubble_factor(f, 1, 10000), 1.0);
}

TEST(BubbleFactor, EdgeValues) {
    const FieldState f = table_only({20000, 10000, 5000, 3000}, {0.5, 0.3, 0.2});
    EXPECT_EQ(compute_bubble_factor(f, 1, 0), 1.0);
    // Seat 7 does not exist at this table; with no chips at risk the answer is still the neutral
    // 1.
    EXPECT_EQ(compute_bubble_factor(f, 7, 0), 1.0);

    // Equal prizes for every place: doubling up gains nothing, busting loses a share: capped.
    const FieldState flat = table_only({1000, 3000}, {0.5, 0.5});
    EXPECT_EQ(compute_bubble_factor(flat, 0, 1000), 6.0);

    // A chip leader with 4 average stacks: 6 damped by 1.5 / 4^1.6 to about 1.82.
    const FieldState leader = table_only({4000, 250, 250, 250, 250}, std::vector<double>(5, 0.2));
    // Damping acts only on the part above 1: 6 - 1 = 5 is scaled by about 0.163 and the 1 is added
    // back. The average is 5000 / 5 = 1000, hence the ratio of 4.
    const double damped = 5.0 * (1.5 / std::pow(4.0, 1.6)) + 1.0;
    EXPECT_NEAR(compute_bubble_factor(leader, 0, 4000), damped, 1e-12);
    EXPECT_NEAR(damped, 1.82, 0.005);

    // Past 60 players the three equities are proportional: b / T, 2b / T and 0 of one sum.
    FieldState big = field_state_new({200, 15000, 9, 8});
    EXPECT_EQ(compute_bubble_factor(big, 0, 15000), 1.0);
    // Uneven stacks, including a very small one, must still give exactly 1, because cost and gain
    // both equal b / T.
    big.table_stacks = {3000, 47000, 15000, 123457, 9, 15000, 15000, 15000, 2000};
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(compute_bubble_factor(big, k, big.table_stacks[k]), 1.0) << k;
}

// Sampled fields: all three equity calls run on the seed of the field as it stands.
TEST(BubbleFactor, SharedSeed) {
    FieldState f = field_state_new({90, 15000, 9, 8});
    // Nine at the table and eleven elsewhere make 20 players, which is inside the sampled range.
    f.players_remaining = 20;
    f.players_elsewhere = 11;
    // The table holds 9 * 15000 in all, so 1,175,000 chips are left for the eleven others, an
    // average of 106,818.
    f.chips_elsewhere = 90 * 15000 - 9 * 15000 - 40000;
    f.table_stacks = {8000, 30000, 15000, 2500, 15000, 15000, 22000, 19000, 8500};
    const Chips b = f.table_stacks[3];
    const auto now = field_stacks(f, b, 3);
    // Winning changes the opponents' stacks and so would derive a different seed of its own.
    // Passing this one keeps all three calls on the same random numbers, which the exact
    // comparison below depends on.
    const std::uint64_t seed = icm_seed(now, f.payouts.size());
    auto win = now;
    detail::double_up_stacks(win, b);
    auto lose = now;
    lose[0] = 0;
    const double eq_now = icm_equities(now, f.payouts, seed)[0];
    const double eq_win = icm_equities(win, f.payouts, seed)[0];
    const double eq_lose = icm_equities(lose, f.payouts, seed)[0];
    const double want = std::min(std::max((eq_now - eq_lose) / (eq_win - eq_now), 1.0), 6.0);
    EXPECT_EQ(compute_bubble_factor(f, 3, b), want);
    EXPECT_GT(want, 1.0);
}

TEST(BubbleFactorCached, FirstValueStaysForTheHand) {
    const FieldState f = table_only({20000, 10000, 5000, 3000}, {0.5, 0.3, 0.2});
    BubbleFactorCache cache;
    const double first = bubble_factor_cached(cache, f, 2, 5000);
    EXPECT_EQ(first, compute_bubble_factor(f, 2, 5000));
    // The stack argument counts only on a seat's first call; after that the stored value is
    // returned, even for 0 or 20000.
    EXPECT_EQ(bubble_factor_cached(cache, f, 2, 0), first);
    EXPECT_EQ(bubble_factor_cached(cache, f, 2, 20000), first);
    // Storing seat 2 grows the list to three entries; the seats before it stay empty until they
    // are asked for.
    EXPECT_EQ(cache.seats.size(), 3u);
    EXPECT_FALSE(cache.seats[0]);
    // A first call with no chips stores 1, so the later call with 20000 returns 1 as well.
    EXPECT_EQ(bubble_factor_cached(cache, f, 0, 0), 1.0);
    EXPECT_EQ(bubble_factor_cached(cache, f, 0, 20000), 1.0);
    // Forgets the stored factors, so the next call for seat 2 is worked out afresh and gives 1 for
    // a stack of 0.
    cache.clear();
    EXPECT_EQ(bubble_factor_cached(cache, f, 2, 0), 1.0);
    // A seat no table has is answered but never stored.
    EXPECT_EQ(bubble_factor_cached(cache, f, ~std::size_t{0}, 0), 1.0);
    EXPECT_EQ(cache.seats.size(), 3u);
}

// The share and the factor in one go are the two functions' own values: exact, sampled and
// chip-proportional fields, a stack that is not the seat's, a busted seat and an empty field.
TEST(HeroIcm, IsTheShareAndTheFactorOfTheStack) {
    // remaining selects the regime and v is the stack passed for seat 0, which need not be the
    // 4100 it has at the table.
    struct Case {
        const char* name;
        std::uint64_t remaining;
        Chips v;
    };
    // clang-format off
    const Case cases[] = {
        {"exact, the seat's stack",       6,   4100},
        {"exact, a stack after the hand", 6,   9200},
        {"sampled",                       30,  4100},
        {"sampled, a stack after it",     30,  650},
        {"chip-proportional",             70,  4100},
        {"busted",                        30,  0},
        {"nobody remaining",              0,   4100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldState f = field_state_new({100, 15000, 4, 8});
        f.table_stacks = {4100, 9000, 2500, 17000};
        f.players_remaining = c.remaining;
        // Guards the unsigned subtraction: with nobody remaining, 0 - 4 would wrap to a huge
        // player count.
        f.players_elsewhere = c.remaining > 4 ? c.remaining - 4 : 0;
        // Gives the players elsewhere an average of exactly 6000, with no remainder to drop.
        f.chips_elsewhere = 6000 * f.players_elsewhere;
        const SeatIcm got = hero_icm(f, c.v);
        // Compared exactly, so both values must come from the same seed and the same arithmetic as
        // the separate functions.
        EXPECT_EQ(got.share, seat_icm_equity(f, c.v));
        EXPECT_EQ(got.factor, compute_bubble_factor(f, 0, c.v));
    }
    const SeatIcm busted = hero_icm(table_only({0, 3000}, {0.6, 0.4}), 0);
    EXPECT_EQ(busted.share, 0.0);
    EXPECT_EQ(busted.factor, 1.0);
    // Hand-worked: 3000 against 1000, 0.6 / 0.4.
    EXPECT_DOUBLE_EQ(hero_icm(table_only({1000, 1000}, {0.6, 0.4}), 3000).share, 0.55);
}
