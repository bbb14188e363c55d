#include "row_kernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "strategy_rows.hpp"

namespace {

using namespace trelvane;

// Hand counts around the vector widths (tails of 1 to 7 elements) and a full range; one to five
// actions.
// clang-format off
constexpr std::size_t kHands[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 1326};
constexpr std::size_t kActions[] = {1, 2, 3, 5};
// clang-format on

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    // memcmp may not be given the null data of an empty vector, even for no bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Values a walk meets: zeros of both signs, hands whose every part is zero or negative,
// subnormals, large and tiny magnitudes.
float awkward(std::mt19937& rng) {
    // clang-format off
    static const float kSpecial[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 3e30f, -3e30f, 1e-20f, 1.0f,
                                     -1.0f, 0.5f};
    // clang-format on
    const std::uint32_t pick = rng() % 16;
    if (pick < 10) return kSpecial[pick];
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

struct WideLevel {
    const char* name; // as a test name
    const RowKernels* (*kernels)();
};

const WideLevel kWideLevels[] = {{"x86_64_v3", avx2_row_kernels},
                                 {"x86_64_v4", avx512_row_kernels}};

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
void expect_same_update(const RowKernels& a, const RowKernels& b, std::mt19937& rng) {
    for (std::size_t hands : kHands) {
        for (std::size_t actions : kActions) {
            const std::size_t n = actions * hands;
            const std::vector<float> values = random_floats(rng, n);
            const std::vector<Regret> regrets = random_parts<Regret>(rng, n);
            const std::vector<Cumulative> cumulative = random_parts<Cumulative>(rng, n);
            struct Result {
                std::vector<float> out, next_regrets, next_cumulative;
            };
            const auto run = [&](const RowKernels& k) {
                Result r{std::vector<float>(hands), std::vector<float>(n), std::vector<float>(n)};
                std::vector<float> scratch(2 * hands);
                k.update(OwnRowsUpdate<Regret, Cumulative>{
                    actions, hands, values.data(), regrets.data(), 0.75f * 1.3e-3f, 0.5f * 1.3e-3f,
                    cumulative.data(), 0.9f * 2.1e-5f, r.out.data(), scratch.data(),
                    scratch.data() + hands, r.next_regrets.data(), r.next_cumulative.data()});
                return r;
            };
            const Result ra = run(a), rb = run(b);
            EXPECT_TRUE(same_bits(ra.out, rb.out)) << actions << " x " << hands;
            EXPECT_TRUE(same_bits(ra.next_regrets, rb.next_regrets)) << actions << " x " << hands;
            EXPECT_TRUE(same_bits(ra.next_cumulative, rb.next_cumulative))
                << actions << " x " << hands;
        }
    }
}

TEST_P(RowKernelLevels, OwnNodeUpdatesAreBitIdentical) {
    std::mt19937 rng(12);
    expect_same_update<std::int16_t, std::uint16_t>(narrow, *wide, rng);
    expect_same_update<float, float>(narrow, *wide, rng);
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
