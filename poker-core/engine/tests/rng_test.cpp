/*
 * Checks the random generator by recomputing its results a second way. A fixed vector pins the
 * scalar block function, which then serves as the reference for the generator's buffered stream
 * and for the multi-block kernels, so a failure in the first test puts the next two in doubt. Most
 * later tests run two generators from one seed: one goes through the operation under test while
 * the other replays the raw draws it should have used. That makes draw order and draw count part
 * of what is checked, along with the values.
 */
#include "poker/engine/rng.hpp"

#include "rng_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace poker;

// The published ChaCha20 block function vector: key 00..1f, counter 1,
// nonce 00:00:00:09:00:00:00:4a:00:00:00:00.
TEST(ChaCha, PublishedChaCha20BlockVector) {
    // Four constant words, eight key words, the counter, then three nonce words. Bytes are read
    // little-endian, so key bytes 00 01 02 03 become 0x03020100.
    std::array<std::uint32_t, 16> in = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574,
                                        0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c,
                                        0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c,
                                        0x00000001, 0x09000000, 0x4a000000, 0x00000000};
    std::array<std::uint32_t, 16> out{};
    chacha_block(in, out, 20);
    const std::array<std::uint32_t, 16> expected = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                                                    0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                                                    0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                                    0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
    EXPECT_EQ(out, expected);
}

// The generator's buffered stream is block after block of the scalar block function, across
// buffer refills, a next_u64 that straddles two refills, and the carry of the counter from
// word 12 into word 13.
TEST(ChaCha, StreamIsTheBlocksInCounterOrder) {
    ChaCha12Rng::Seed seed{};
    // The largest value is 7 * 31 + 3 = 220, so no byte wraps and all 32 differ; a swapped key
    // byte would change the stream.
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(7 * i + 3);
    std::array<std::uint32_t, 16> key_state = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        key_state[4 + i] = std::uint32_t(seed[4 * i]) | std::uint32_t(seed[4 * i + 1]) << 8 |
                           std::uint32_t(seed[4 * i + 2]) << 16 |
                           std::uint32_t(seed[4 * i + 3]) << 24;
    // The low counter word wraps after 6 blocks from 0xFFFFFFFA and after 2 from 0x1FFFFFFFE; the
    // last start wraps the whole 64-bit counter to 0 after 3 blocks.
    for (const std::uint64_t first : {std::uint64_t{0}, std::uint64_t{0xFFFFFFFF} - 5,
                                      std::uint64_t{0x1FFFFFFFE}, ~std::uint64_t{0} - 2}) {
        std::vector<std::uint32_t> expected;
        // Bounded by the words collected, not by b, because b itself wraps to 0 in the last case.
        for (std::uint64_t b = first; expected.size() < 16 * 41; ++b) {
            std::array<std::uint32_t, 16> in = key_state, out{};
            in[12] = static_cast<std::uint32_t>(b);
            in[13] = static_cast<std::uint32_t>(b >> 32);
            chacha_block(in, out, 12);
            expected.insert(expected.end(), out.begin(), out.end());
        }
        ChaCha12Rng rng(seed, first);
        // One single word first, so the 64-bit reads fall across every refill boundary.
        std::vector<std::uint32_t> got = {rng.next_u32()};
        // Of the 656 words, one single and 327 pairs make 655; the last is read singly below.
        while (got.size() + 2 <= expected.size()) {
            const std::uint64_t w = rng.next_u64();
            got.push_back(static_cast<std::uint32_t>(w));
            got.push_back(static_cast<std::uint32_t>(w >> 32));
        }
        while (got.size() < expected.size()) got.push_back(rng.next_u32());
        EXPECT_EQ(got, expected) << std::hex << first;
    }
    // Leaving out the start counter must mean block 0.
    ChaCha12Rng a(seed), b(seed, 0);
    EXPECT_EQ(a.next_u64(), b.next_u64());
}

// Each multi-block kernel the target has gives the scalar blocks, whichever one the
// generator picks on this processor.
TEST(ChaCha, MultiBlockKernelsMatchTheScalarBlocks) {
    std::array<std::uint32_t, 16> state = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    // Words 14 and 15 are nonzero here, unlike in the stream test, so a kernel that dropped them
    // would fail. Words 12 and 13 are filled too, but the counter passed as `first` must replace
    // them.
    for (int i = 4; i < 16; ++i) state[i] = 0x9E3779B9u * static_cast<std::uint32_t>(i);
    auto expected = [&](std::uint64_t first, int blocks) {
        std::vector<std::uint32_t> words;
        for (int j = 0; j < blocks; ++j) {
            std::array<std::uint32_t, 16> in = state, out{};
            in[12] = static_cast<std::uint32_t>(first + j);
            in[13] = static_cast<std::uint32_t>((first + j) >> 32);
            chacha_block(in, out, 12);
            words.insert(words.end(), out.begin(), out.end());
        }
        return words;
    };
    // From 0xFFFFFFFD the carry into word 13 falls on the fourth block, inside one kernel call;
    // from 0x7FFFFFFFFFFFFFFF it falls on the second.
    for (const std::uint64_t first :
         {std::uint64_t{0}, std::uint64_t{0xFFFFFFFD}, std::uint64_t{0x7FFFFFFFFFFFFFFF}}) {
#if defined(__SSE2__)
        alignas(16) std::array<std::uint32_t, 64> four{};
        rng_detail::chacha12_four_blocks(state, first, four.data());
        EXPECT_EQ(std::vector<std::uint32_t>(four.begin(), four.end()), expected(first, 4));
#endif
#if defined(VELDRIN_CHACHA_AVX2)
        // Being compiled in does not mean the processor can run it, so the eight-block kernel is
        // called only after this runtime check.
        if (rng_detail::has_avx2()) {
            alignas(32) std::array<std::uint32_t, 128> eight{};
            rng_detail::chacha12_eight_blocks(state, first, eight.data());
            EXPECT_EQ(std::vector<std::uint32_t>(eight.begin(), eight.end()), expected(first, 8));
        }
#endif
    }
}

TEST(ChaCha, EqualSeedsGiveEqualStreams) {
    Rng a = Rng::from_u64(42), b = Rng::from_u64(42), c = Rng::from_u64(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t x = a.next_u64();
        EXPECT_EQ(x, b.next_u64());
        // The operator |= does not short-circuit, so c advances on every pass and stays in step
        // with a and b.
        differs |= x != c.next_u64();
    }
    EXPECT_TRUE(differs);
    Rng e1 = Rng::from_entropy(), e2 = Rng::from_entropy();
    EXPECT_NE(e1.next_u64(), e2.next_u64());
}

TEST(ChaCha, WordOrderOfSixtyFourBitOutputs) {
    Rng a = Rng::from_u64(7), b = Rng::from_u64(7);
    // The declarators are evaluated left to right, so lo is the earlier draw.
    std::uint64_t lo = a.next_u32(), hi = a.next_u32();
    EXPECT_EQ(b.next_u64(), lo | hi << 32);
}

TEST(RandomOps, UniformFloatAndBoundedIntegers) {
    Rng a = Rng::from_u64(1), b = Rng::from_u64(1);
    double u = uniform_f64(a);
    // The divisor is 2^53 and the shift leaves 53 bits, so the quotient is exact and stays below
    // 1.
    EXPECT_EQ(u, double(b.next_u64() >> 11) / 9007199254740992.0);
    std::vector<int> hist(6);
    for (int i = 0; i < 60000; ++i) {
        auto v = uniform_below(a, 6);
        // An ASSERT rather than an EXPECT, since a value of 6 or more would index past hist.
        ASSERT_LT(v, 6u);
        ++hist[v];
    }
    // The standard deviation of a bin is about 91, so 500 is a wide margin, and the fixed seed
    // makes the counts repeat.
    for (int h : hist) EXPECT_NEAR(h, 10000, 500);
    EXPECT_EQ(uniform_below(a, 1), 0u);
    for (int i = 0; i < 100; ++i) EXPECT_LT(uniform_below_u64(a, 1000000007ULL), 1000000007ULL);
    EXPECT_THROW(uniform_below(a, 0), std::invalid_argument);
}

TEST(RandomOps, BoundedIntegerRejectsAboveZone) {
    // With n = 3 the zone is (3 << 30) - 1; the mapping of one known draw is checked by hand.
    Rng a = Rng::from_u64(9), b = Rng::from_u64(9);
    std::uint32_t got = uniform_below(a, 3);
    std::uint32_t expected = 0;
    for (;;) {
        std::uint64_t m = std::uint64_t(b.next_u32()) * 3;
        // The low half decides acceptance and the high half is the result. Draw 0x80000000 gives
        // 0x180000000, accepted as 1; draw 0x50000000 gives 0xF0000000, above 0xBFFFFFFF, so
        // another word is drawn. Each result keeps exactly 2^30 of the possible draws.
        if (std::uint32_t(m) <= (3u << 30) - 1) {
            expected = std::uint32_t(m >> 32);
            break;
        }
    }
    EXPECT_EQ(got, expected);
}

TEST(RandomOps, ShufflesArePermutationsAndRepeat) {
    std::vector<int> v(52), w(52);
    std::iota(v.begin(), v.end(), 0);
    w = v;
    Rng a = Rng::from_u64(5), b = Rng::from_u64(5);
    shuffle(a, std::span<int>(v));
    shuffle(b, std::span<int>(w));
    EXPECT_EQ(v, w);
    EXPECT_TRUE(std::is_permutation(v.begin(), v.end(), w.begin()));
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    // Comparing with 0..51 shows that no item was lost or duplicated.
    for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i);

    // A partial shuffle of k makes exactly k draws, from the last position down.
    std::vector<int> p(10);
    std::iota(p.begin(), p.end(), 0);
    Rng c = Rng::from_u64(11), d = Rng::from_u64(11);
    partial_shuffle(c, std::span<int>(p), 3);
    std::vector<int> q(10);
    std::iota(q.begin(), q.end(), 0);
    // Replays k = 3 on ten items: positions 9, 8 and 7 with bounds 10, 9 and 8.
    for (std::size_t i = 9; i >= 7; --i) std::swap(q[i], q[uniform_below(d, std::uint32_t(i + 1))]);
    EXPECT_EQ(p, q);
    // Equal next words show that both generators used the same number of draws, which an equal
    // order alone would not reveal.
    EXPECT_EQ(c.next_u32(), d.next_u32());
}
