#include "row_kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "strategy_rows.hpp"

namespace {

using namespace trelvane;

// Hand counts around the vector widths (tails of 1 to 31 elements at every level), whole blocks
// of 32 and blocks with a last one overlapping the one before, and a full range; one to seven
// actions, so every count of the one-pass loops and the general passes past them.
// clang-format off
constexpr std::size_t kHands[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 334, 1326};
constexpr std::size_t kActions[] = {1, 2, 3, 4, 5, 6, 7};
// clang-format on

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    // memcmp may not be given the null data of an empty vector, even for no bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Values a walk meets: zeros of both signs, hands whose every part is zero or negative,
// subnormals, large and tiny magnitudes, and the NaN of a fault, which must stay visible. One NaN
// only: the levels need not pick the same one of two NaN operands.
float awkward(std::mt19937& rng) {
    // clang-format off
    static const float kSpecial[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 3e30f, -3e30f, 1e-20f, 1.0f,
                                     -1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    // clang-format on
    const std::uint32_t pick = rng() % 64;
    if (pick < std::size(kSpecial)) return kSpecial[pick];
    return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
}

template <class T>
std::vector<T> random_parts(std::mt19937& rng, std::size_t n) {
    std::vector<T> out(n);
    for (auto& x : out) {
        if constexpr (std::is_same_v<T, float>) {
            x = awkward(rng);
        } else {
            // A third of the elements zero, so whole hands have no positive part.
            const auto r = static_cast<std::int32_t>(rng() % 3 == 0 ? 0 : rng());
            x = static_cast<T>(r);
        }
    }
    return out;
}

std::vector<float> random_floats(std::mt19937& rng, std::size_t n) {
    return random_parts<float>(rng, n);
}

// The bits of a row's largest |x| as the encode finds it: the largest pattern with the sign
// cleared, so a NaN over everything.
std::uint32_t largest_bits(const std::vector<float>& row) {
    std::uint32_t top = 0;
    for (float x : row) top = std::max(top, std::bit_cast<std::uint32_t>(x) & 0x7FFF'FFFFu);
    return top;
}

struct WideLevel {
    const char* name; // as a test name
    const RowKernels* (*kernels)();
};

const WideLevel kWideLevels[] = {{"x86_64_v3", avx2_row_kernels},
                                 {"x86_64_v4", avx512_row_kernels}};

void PrintTo(const WideLevel& level, std::ostream* os) {
    *os << level.name;
}

// Each wider level the processor has, against the portable one.
class RowKernelLevels : public testing::TestWithParam<WideLevel> {
  protected:
    void SetUp() override {
        wide = GetParam().kernels();
        if (!wide) GTEST_SKIP() << "this processor has no " << GetParam().name;
    }
    const RowKernels& narrow = portable_row_kernels();
    const RowKernels* wide = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Wider, RowKernelLevels, testing::ValuesIn(kWideLevels),
                         [](const auto& level) { return std::string(level.param.name); });

template <class Part>
void expect_same_reach(const RowKernels& a, const RowKernels& b, std::mt19937& rng) {
    for (std::size_t hands : kHands) {
        for (std::size_t actions : kActions) {
            const std::vector<Part> parts = random_parts<Part>(rng, actions * hands);
            const std::vector<float> reach = random_floats(rng, hands);
            std::vector<float> scratch(2 * hands);
            std::vector<float> out_a(actions * hands), out_b(actions * hands);
            a.reach(parts.data(), actions, hands, reach.data(), scratch.data(),
                    scratch.data() + hands, out_a.data());
            b.reach(parts.data(), actions, hands, reach.data(), scratch.data(),
                    scratch.data() + hands, out_b.data());
            EXPECT_TRUE(same_bits(out_a, out_b)) << actions << " x " << hands;
        }
    }
}

TEST_P(RowKernelLevels, ReachProductsAreBitIdentical) {
    std::mt19937 rng(11);
    expect_same_reach<std::int16_t>(narrow, *wide, rng);
    expect_same_reach<std::uint16_t>(narrow, *wide, rng);
    expect_same_reach<float>(narrow, *wide, rng);
}

template <class Regret, class Cumulative>
struct UpdateCase {
    std::size_t actions;
    std::size_t hands;
    std::vector<float> values;
    std::vector<Regret> regrets;
    std::vector<Cumulative> cumulative;
    // The stored rows' scales times the discounts, as a walk passes them.
    float alpha = 0.75f * 1.3e-3f;
    float beta = 0.5f * 1.3e-3f;
    float gamma = 0.9f * 2.1e-5f;
};

struct UpdateResult {
    std::vector<float> out, next_regrets, next_cumulative;
    NextRowsLargest largest;
};

template <class Regret, class Cumulative>
UpdateCase<Regret, Cumulative> random_update(std::mt19937& rng, std::size_t actions,
                                             std::size_t hands) {
    const std::size_t n = actions * hands;
    return {actions, hands, random_floats(rng, n), random_parts<Regret>(rng, n),
            random_parts<Cumulative>(rng, n)};
}

template <class Regret, class Cumulative>
UpdateResult run_update(const RowKernels& k, const UpdateCase<Regret, Cumulative>& c) {
    const std::size_t n = c.actions * c.hands;
    UpdateResult r{std::vector<float>(c.hands), std::vector<float>(n), std::vector<float>(n), {}};
    std::vector<float> scratch(2 * c.hands);
    r.largest = k.update(OwnRowsUpdate<Regret, Cumulative>{
        c.actions, c.hands, c.values.data(), c.regrets.data(), c.alpha, c.beta, c.cumulative.data(),
        c.gamma, r.out.data(), scratch.data(), scratch.data() + c.hands, r.next_regrets.data(),
        r.next_cumulative.data()});
    return r;
}

// The strategy of the parts, element by element as strategy_rows.hpp defines it: each positive
// part over the f32 sum of the hand's positive parts in action order, or uniform for a hand
// without one.
template <class Part>
std::vector<float> defined_strategy(const std::vector<Part>& parts, std::size_t actions,
                                    std::size_t hands) {
    const auto positive = [](Part x) { return x > Part{0} ? static_cast<float>(x) : 0.0f; };
    std::vector<float> sigma(parts.size());
    for (std::size_t h = 0; h < hands; ++h) {
        float sum = 0.0f;
        for (std::size_t a = 0; a < actions; ++a) sum += positive(parts[a * hands + h]);
        const float divisor = sum == 0.0f ? 1.0f : sum;
        const float fill = sum == 0.0f ? 1.0f / static_cast<float>(actions) : 0.0f;
        for (std::size_t a = 0; a < actions; ++a)
            sigma[a * hands + h] = positive(parts[a * hands + h]) / divisor + fill;
    }
    return sigma;
}

// What an update must give, element by element in the order its comment defines: σ, out =
// Σ σ × v in action order, next cumulative c × gamma + σ, next regret r × (alpha, or beta where
// negative) + v − out, and the bits of both rows' largest magnitudes.
template <class Regret, class Cumulative>
UpdateResult defined_update(const UpdateCase<Regret, Cumulative>& c) {
    const std::size_t n = c.actions * c.hands;
    UpdateResult r{std::vector<float>(c.hands), std::vector<float>(n), std::vector<float>(n), {}};
    const std::vector<float> sigmas = defined_strategy(c.regrets, c.actions, c.hands);
    for (std::size_t h = 0; h < c.hands; ++h) {
        float out = 0.0f;
        for (std::size_t a = 0; a < c.actions; ++a) {
            const std::size_t i = a * c.hands + h;
            const float sigma = sigmas[i];
            out = a == 0 ? sigma * c.values[i] : out + sigma * c.values[i];
            r.next_cumulative[i] = static_cast<float>(c.cumulative[i]) * c.gamma + sigma;
        }
        r.out[h] = out;
        for (std::size_t a = 0; a < c.actions; ++a) {
            const std::size_t i = a * c.hands + h;
            const Regret x = c.regrets[i];
            r.next_regrets[i] =
                (static_cast<float>(x) * (x < Regret{0} ? c.beta : c.alpha) + c.values[i]) - out;
        }
    }
    r.largest = {std::bit_cast<float>(largest_bits(r.next_regrets)),
                 std::bit_cast<float>(largest_bits(r.next_cumulative))};
    return r;
}

void expect_same_update(const UpdateResult& a, const UpdateResult& b, std::size_t actions,
                        std::size_t hands) {
    EXPECT_TRUE(same_bits(a.out, b.out)) << actions << " x " << hands;
    EXPECT_TRUE(same_bits(a.next_regrets, b.next_regrets)) << actions << " x " << hands;
    EXPECT_TRUE(same_bits(a.next_cumulative, b.next_cumulative)) << actions << " x " << hands;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.largest.regrets),
              std::bit_cast<std::uint32_t>(b.largest.regrets))
        << actions << " x " << hands;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.largest.cumulative),
              std::bit_cast<std::uint32_t>(b.largest.cumulative))
        << actions << " x " << hands;
}

template <class Regret, class Cumulative>
void expect_same_updates(const RowKernels& a, const RowKernels& b, std::mt19937& rng) {
    for (std::size_t hands : kHands) {
        for (std::size_t actions : kActions) {
            const auto c = random_update<Regret, Cumulative>(rng, actions, hands);
            expect_same_update(run_update(a, c), run_update(b, c), actions, hands);
        }
    }
}

TEST_P(RowKernelLevels, OwnNodeUpdatesAreBitIdentical) {
    std::mt19937 rng(12);
    expect_same_updates<std::int16_t, std::uint16_t>(narrow, *wide, rng);
    expect_same_updates<float, float>(narrow, *wide, rng);
}

// The portable level and every wider one the processor has.
std::vector<const RowKernels*> processor_levels() {
    std::vector<const RowKernels*> levels = {&portable_row_kernels()};
    for (const WideLevel& level : kWideLevels)
        if (const RowKernels* k = level.kernels()) levels.push_back(k);
    return levels;
}

template <class Part>
void expect_defined_reach(const std::vector<const RowKernels*>& levels, std::mt19937& rng) {
    for (std::size_t hands : kHands) {
        for (std::size_t actions : kActions) {
            std::vector<Part> parts = random_parts<Part>(rng, actions * hands);
            // The first hand without a positive part.
            for (std::size_t a = 0; a < actions; ++a) parts[a * hands] = Part{0};
            const std::vector<float> reach = random_floats(rng, hands);
            std::vector<float> defined = defined_strategy(parts, actions, hands);
            for (std::size_t i = 0; i < defined.size(); ++i) defined[i] *= reach[i % hands];
            for (const RowKernels* k : levels) {
                std::vector<float> scratch(2 * hands), out(actions * hands);
                k->reach(parts.data(), actions, hands, reach.data(), scratch.data(),
                         scratch.data() + hands, out.data());
                EXPECT_TRUE(same_bits(out, defined))
                    << k->level << ": " << actions << " x " << hands;
            }
        }
    }
}

TEST(RowKernels, ReachProductsAreTheDefinedOnes) {
    std::mt19937 rng(17);
    expect_defined_reach<std::int16_t>(processor_levels(), rng);
    expect_defined_reach<std::uint16_t>(processor_levels(), rng);
    expect_defined_reach<float>(processor_levels(), rng);
}

// Every level the processor has against the update's definition. Rows of random parts, and rows
// a solve makes: all regrets zero (a fresh node), all negative, one positive regret the top of
// the range, and a NaN among the values.
TEST(RowKernels, OwnNodeUpdatesAreTheDefinedOnes) {
    const std::vector<const RowKernels*> levels = processor_levels();
    std::mt19937 rng(16);
    for (std::size_t hands : kHands) {
        for (std::size_t actions : kActions) {
            const std::size_t n = actions * hands;
            std::vector<UpdateCase<std::int16_t, std::uint16_t>> cases;
            cases.push_back(random_update<std::int16_t, std::uint16_t>(rng, actions, hands));
            auto fresh = cases.back();
            std::fill(fresh.regrets.begin(), fresh.regrets.end(), std::int16_t{0});
            std::fill(fresh.cumulative.begin(), fresh.cumulative.end(), std::uint16_t{0});
            cases.push_back(fresh);
            auto negative = cases.front();
            for (auto& r : negative.regrets) r = static_cast<std::int16_t>(-1 - (r & 0x3FFF));
            cases.push_back(negative);
            auto top = fresh;
            top.regrets[n - 1] = 32767;
            top.cumulative[n - 1] = 65535;
            top.values[n / 2] = std::numeric_limits<float>::quiet_NaN();
            cases.push_back(top);
            for (const auto& c : cases) {
                const UpdateResult defined = defined_update(c);
                for (const RowKernels* k : levels) {
                    SCOPED_TRACE(k->level);
                    expect_same_update(run_update(*k, c), defined, actions, hands);
                }
            }
            const auto f32 = random_update<float, float>(rng, actions, hands);
            const UpdateResult defined = defined_update(f32);
            for (const RowKernels* k : levels) {
                SCOPED_TRACE(k->level);
                expect_same_update(run_update(*k, f32), defined, actions, hands);
            }
        }
    }
}

TEST_P(RowKernelLevels, EncodeAndDecodeAreBitIdentical) {
    std::mt19937 rng(13);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> rows = {{}, {0.0f}, {-0.0f, 0.0f}, {nan, 1.0f}, {inf, -2.0f}};
    for (std::size_t n : kHands) rows.push_back(random_floats(rng, n * 3));
    // Exact halves of a step, where rounding to nearest even decides.
    std::vector<float> halves;
    for (int i = -40; i <= 40; ++i) halves.push_back(float(i) + 0.5f);
    halves.push_back(32767.0f);
    rows.push_back(halves);
    for (const auto& row : rows) {
        std::vector<std::int16_t> sa(row.size() + 2), sb(row.size() + 2);
        narrow.encode_i16(row.data(), row.size(), sa.data());
        wide->encode_i16(row.data(), row.size(), sb.data());
        EXPECT_TRUE(same_bits(sa, sb)) << row.size();
        std::vector<std::uint16_t> ua(row.size() + 2), ub(row.size() + 2);
        narrow.encode_u16(row.data(), row.size(), ua.data());
        wide->encode_u16(row.data(), row.size(), ub.data());
        EXPECT_TRUE(same_bits(ua, ub)) << row.size();

        std::vector<float> da(row.size()), db(row.size());
        narrow.decode_i16(sa.data(), row.size(), da.data());
        wide->decode_i16(sa.data(), row.size(), db.data());
        EXPECT_TRUE(same_bits(da, db)) << row.size();
        narrow.decode_u16(ua.data(), row.size(), da.data());
        wide->decode_u16(ua.data(), row.size(), db.data());
        EXPECT_TRUE(same_bits(da, db)) << row.size();
    }
}

// Given the row's largest magnitude, as an update finds it, every level writes the slice the
// encode writes: zeros, one element, rows below the product's range, NaN and infinity.
TEST(RowKernels, EncodesOfAKnownLargestAreTheEncodes) {
    std::mt19937 rng(18);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> rows = {
        {},          {0.0f},       {-0.0f, 0.0f},           {-3.0f},
        {nan, 1.0f}, {inf, -2.0f}, {1e-36f, -4e-37f, 0.0f}, {3e38f, -1e-45f}};
    for (std::size_t n : kHands) rows.push_back(random_floats(rng, n * 3));
    for (const RowKernels* k : processor_levels()) {
        for (const auto& row : rows) {
            const float largest = std::bit_cast<float>(largest_bits(row));
            std::vector<std::int16_t> sa(row.size() + 2), sb(row.size() + 2);
            k->encode_i16(row.data(), row.size(), sa.data());
            k->encode_largest_i16(row.data(), row.size(), largest, sb.data());
            EXPECT_TRUE(same_bits(sa, sb)) << k->level << ": " << row.size();
            std::vector<std::uint16_t> ua(row.size() + 2), ub(row.size() + 2);
            k->encode_u16(row.data(), row.size(), ua.data());
            k->encode_largest_u16(row.data(), row.size(), largest, ub.data());
            EXPECT_TRUE(same_bits(ua, ub)) << k->level << ": " << row.size();
        }
    }
}

TEST_P(RowKernelLevels, ChanceSumsAreBitIdentical) {
    std::mt19937 rng(14);
    for (std::size_t hands : kHands) {
        std::vector<double> sa(hands, 0.0), sb(hands, 0.0);
        for (int child = 0; child < 48; ++child) {
            const std::vector<float> values = random_floats(rng, hands);
            narrow.add_to_sum(sa.data(), values.data(), hands);
            wide->add_to_sum(sb.data(), values.data(), hands);
        }
        EXPECT_TRUE(same_bits(sa, sb)) << hands;
    }
}

// The 16-bit parts are summed as integers; the f32 sums of the same values in action order are
// the oracle. Up to 256 actions (the bound of exact f32 sums), rows of the largest parts.
template <class Part>
void expect_integer_sums_as_float_sums(std::mt19937& rng) {
    for (std::size_t hands : kHands) {
        for (std::size_t actions :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{256}}) {
            std::vector<Part> parts = random_parts<Part>(rng, actions * hands);
            for (std::size_t h = 0; h < hands; h += 2)
                for (std::size_t a = 0; a < actions; ++a)
                    parts[a * hands + h] = std::numeric_limits<Part>::max();
            const std::vector<float> as_floats(parts.begin(), parts.end());
            std::vector<float> divisor(hands), fill(hands), float_divisor(hands), float_fill(hands);
            strategy_parts(parts.data(), actions, hands, divisor.data(), fill.data());
            strategy_parts(as_floats.data(), actions, hands, float_divisor.data(),
                           float_fill.data());
            EXPECT_TRUE(same_bits(divisor, float_divisor)) << actions << " x " << hands;
            EXPECT_TRUE(same_bits(fill, float_fill)) << actions << " x " << hands;
        }
    }
}

TEST(StrategyParts, IntegerSumsAreTheFloatSums) {
    std::mt19937 rng(15);
    expect_integer_sums_as_float_sums<std::int16_t>(rng);
    expect_integer_sums_as_float_sums<std::uint16_t>(rng);
}

TEST(RowKernels, TheWidestLevelTheProcessorHasIsChosen) {
    const RowKernels* wide = avx2_row_kernels();
    const RowKernels* widest = avx512_row_kernels();
    EXPECT_EQ(&row_kernels(), widest ? widest : wide ? wide : &portable_row_kernels());
    EXPECT_STREQ(portable_row_kernels().level, "x86-64-v2");
    if (wide) {
        EXPECT_STREQ(wide->level, "x86-64-v3");
    }
    if (widest) {
        EXPECT_STREQ(widest->level, "x86-64-v4");
        EXPECT_NE(wide, nullptr); // x86-64-v4 includes x86-64-v3
    }
}

} // namespace
