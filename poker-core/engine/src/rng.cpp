/*
 * Expands a 32-byte seed into a stream of ChaCha12 words. The constructors lay out constants, key
 * and block counter in state_, and the two factories only differ in how they obtain the seed.
 * refill() then computes kBlocks consecutive blocks into buffer_ with the AVX2, SSE2 or scalar
 * code and stores the advanced counter back in state_. The three paths must give the same words in
 * the same order, or a seed's stream would depend on the processor.
 */
#include "poker/engine/rng.hpp"

#include "rng_blocks.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/random.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif
#if defined(VELDRIN_CHACHA_AVX2)
#include <immintrin.h>
#endif

namespace poker {

namespace {

// Needs c between 1 and 31: with 0 the right shift would be by the full 32 bits, which is
// undefined.
constexpr std::uint32_t rotl(std::uint32_t v, int c) {
    return (v << c) | (v >> (32 - c));
}

// The ChaCha quarter round on four words of x. Each step reads what the one before it has just
// written, so the order is fixed.
inline void quarter(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 16);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 12);
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 8);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 7);
}

// Assembles the word byte by byte, so a seed gives the same key whatever the host's byte order,
// and p needs no alignment.
std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

namespace rng_detail {

#if defined(__SSE2__)
namespace {

// Four blocks side by side: lane j of vector i is word i of block j.
using Lanes = __m128i;

template <int C>
inline Lanes rotl_lanes(Lanes v) {
#if defined(__SSSE3__)
    // Whole-byte rotations are one byte shuffle.
    if constexpr (C == 16)
        return _mm_shuffle_epi8(v,
                                _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
    if constexpr (C == 8)
        return _mm_shuffle_epi8(v,
                                _mm_set_epi8(14, 13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2, 1, 0, 3));
#endif
    // SSE2 has no 32-bit rotate, so two shifts are joined. Rotations by 12 and 7 always come here,
    // those by 16 and 8 only without SSSE3.
    return _mm_or_si128(_mm_slli_epi32(v, C), _mm_srli_epi32(v, 32 - C));
}

// Same steps as the scalar quarter round, applied to four independent blocks at once; the lanes
// never mix here.
inline void quarter(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    a = _mm_add_epi32(a, b);
    d = rotl_lanes<16>(_mm_xor_si128(d, a));
    c = _mm_add_epi32(c, d);
    b = rotl_lanes<12>(_mm_xor_si128(b, c));
    a = _mm_add_epi32(a, b);
    d = rotl_lanes<8>(_mm_xor_si128(d, a));
    c = _mm_add_epi32(c, d);
    b = rotl_lanes<7>(_mm_xor_si128(b, c));
}

} // namespace

// Writes 64 words to out. The results are stored through Lanes pointers, which is why out has to
// be 16-byte aligned.
void chacha12_four_blocks(const std::array<std::uint32_t, 16>& state, std::uint64_t counter,
                          std::uint32_t* out) {
    Lanes in[16];
    for (int i = 0; i < 16; ++i) in[i] = _mm_set1_epi32(static_cast<int>(state[i]));
    std::array<std::uint64_t, 4> c;
    // The addition is done in 64 bits so that a carry reaches word 13 of the right block only:
    // from 0xFFFFFFFE the low words are FFFFFFFE, FFFFFFFF, 0, 1 and the high words 0, 0, 1, 1.
    for (int j = 0; j < 4; ++j) c[j] = counter + static_cast<std::uint64_t>(j);
    auto low = [](std::uint64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
    auto high = [](std::uint64_t v) {
        return static_cast<int>(static_cast<std::uint32_t>(v >> 32));
    };
    // _mm_set_epi32 takes the highest lane first, so the reversed arguments put block 0 in lane 0.
    in[12] = _mm_set_epi32(low(c[3]), low(c[2]), low(c[1]), low(c[0]));
    in[13] = _mm_set_epi32(high(c[3]), high(c[2]), high(c[1]), high(c[0]));

    Lanes x[16];
    std::copy(in, in + 16, x);
    // Each pass is a column round followed by a diagonal round, so six passes make the twelve
    // rounds.
    for (int r = 0; r < 12; r += 2) {
        quarter(x[0], x[4], x[8], x[12]);
        quarter(x[1], x[5], x[9], x[13]);
        quarter(x[2], x[6], x[10], x[14]);
        quarter(x[3], x[7], x[11], x[15]);
        quarter(x[0], x[5], x[10], x[15]);
        quarter(x[1], x[6], x[11], x[12]);
        quarter(x[2], x[7], x[8], x[13]);
        quarter(x[3], x[4], x[9], x[14]);
    }
    // The input added back must be in, not state: it holds each lane's own counter.
    for (int i = 0; i < 16; ++i) x[i] = _mm_add_epi32(x[i], in[i]);

    // Transpose each group of four words so every block comes out whole.
    for (int g = 0; g < 4; ++g) {
        // With words a, b, c, d of the group, t0 is a0 b0 a1 b1 and t1 is c0 d0 c1 d1; joining
        // their low halves gives a0 b0 c0 d0, block 0's four words.
        const Lanes t0 = _mm_unpacklo_epi32(x[4 * g], x[4 * g + 1]);
        const Lanes t1 = _mm_unpacklo_epi32(x[4 * g + 2], x[4 * g + 3]);
        const Lanes t2 = _mm_unpackhi_epi32(x[4 * g], x[4 * g + 1]);
        const Lanes t3 = _mm_unpackhi_epi32(x[4 * g + 2], x[4 * g + 3]);
        // Indexed in vectors of four words, so a step of 4 moves on by one 16-word block.
        auto* block = reinterpret_cast<Lanes*>(out + 4 * g);
        block[0] = _mm_unpacklo_epi64(t0, t1);
        block[4] = _mm_unpackhi_epi64(t0, t1);
        block[8] = _mm_unpacklo_epi64(t2, t3);
        block[12] = _mm_unpackhi_epi64(t2, t3);
    }
}
#endif

#if defined(VELDRIN_CHACHA_AVX2)
namespace {

// The same with eight blocks in 256-bit lanes, for processors that have AVX2 (checked at run
// time: the build targets processors without it).
using Lanes8 = __m256i;

template <int C>
__attribute__((target("avx2"))) inline Lanes8 rotl_lanes8(Lanes8 v) {
    // The AVX2 byte shuffle works within each 128-bit half, so the SSE pattern is given twice.
    if constexpr (C == 16)
        return _mm256_shuffle_epi8(v, _mm256_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1,
                                                      0, 3, 2, 13, 12, 15, 14, 9, 8, 11, 10, 5, 4,
                                                      7, 6, 1, 0, 3, 2));
    if constexpr (C == 8)
        return _mm256_shuffle_epi8(v, _mm256_set_epi8(14, 13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2,
                                                      1, 0, 3, 14, 13, 12, 15, 10, 9, 8, 11, 6, 5,
                                                      4, 7, 2, 1, 0, 3));
    return _mm256_or_si256(_mm256_slli_epi32(v, C), _mm256_srli_epi32(v, 32 - C));
}

__attribute__((target("avx2"))) inline void quarter8(Lanes8& a, Lanes8& b, Lanes8& c, Lanes8& d) {
    a = _mm256_add_epi32(a, b);
    d = rotl_lanes8<16>(_mm256_xor_si256(d, a));
    c = _mm256_add_epi32(c, d);
    b = rotl_lanes8<12>(_mm256_xor_si256(b, c));
    a = _mm256_add_epi32(a, b);
    d = rotl_lanes8<8>(_mm256_xor_si256(d, a));
    c = _mm256_add_epi32(c, d);
    b = rotl_lanes8<7>(_mm256_xor_si256(b, c));
}

} // namespace

// Writes 128 words to out, which must be 32-byte aligned for the stores through Lanes8 pointers.
// The target attribute lets this function use AVX2 in a build for lesser processors, so callers
// must check has_avx2() first.
__attribute__((target("avx2"))) void
chacha12_eight_blocks(const std::array<std::uint32_t, 16>& state, std::uint64_t counter,
                      std::uint32_t* out) {
    Lanes8 in[16];
    for (int i = 0; i < 16; ++i) in[i] = _mm256_set1_epi32(static_cast<int>(state[i]));
    std::array<int, 8> low, high;
    for (int j = 0; j < 8; ++j) {
        const std::uint64_t c = counter + static_cast<std::uint64_t>(j);
        low[j] = static_cast<int>(static_cast<std::uint32_t>(c));
        high[j] = static_cast<int>(static_cast<std::uint32_t>(c >> 32));
    }
    // The setr form takes lane 0 first, so the order here is the opposite of the four-block code.
    in[12] = _mm256_setr_epi32(low[0], low[1], low[2], low[3], low[4], low[5], low[6], low[7]);
    in[13] =
        _mm256_setr_epi32(high[0], high[1], high[2], high[3], high[4], high[5], high[6], high[7]);

    Lanes8 x[16];
    std::copy(in, in + 16, x);
    for (int r = 0; r < 12; r += 2) {
        quarter8(x[0], x[4], x[8], x[12]);
        quarter8(x[1], x[5], x[9], x[13]);
        quarter8(x[2], x[6], x[10], x[14]);
        quarter8(x[3], x[7], x[11], x[15]);
        quarter8(x[0], x[5], x[10], x[15]);
        quarter8(x[1], x[6], x[11], x[12]);
        quarter8(x[2], x[7], x[8], x[13]);
        quarter8(x[3], x[4], x[9], x[14]);
    }
    for (int i = 0; i < 16; ++i) x[i] = _mm256_add_epi32(x[i], in[i]);

    // Transpose each group of eight words (8 x 8 of 32-bit lanes): row j is block j's words.
    for (int g = 0; g < 2; ++g) {
        const Lanes8* a = x + 8 * g;
        Lanes8 t[8], u[8];
        for (int p = 0; p < 4; ++p) {
            t[2 * p] = _mm256_unpacklo_epi32(a[2 * p], a[2 * p + 1]);
            t[2 * p + 1] = _mm256_unpackhi_epi32(a[2 * p], a[2 * p + 1]);
        }
        for (int h = 0; h < 2; ++h) { // words 8g..8g+3, then 8g+4..8g+7
            // Unpacking stays within 128-bit halves, so u[j] ends up with four words of block j in
            // its low half and the same four words of block j + 4 in its high half.
            u[4 * h] = _mm256_unpacklo_epi64(t[4 * h], t[4 * h + 2]);
            u[4 * h + 1] = _mm256_unpackhi_epi64(t[4 * h], t[4 * h + 2]);
            u[4 * h + 2] = _mm256_unpacklo_epi64(t[4 * h + 1], t[4 * h + 3]);
            u[4 * h + 3] = _mm256_unpackhi_epi64(t[4 * h + 1], t[4 * h + 3]);
        }
        for (int j = 0; j < 4; ++j) {
            auto* lo = reinterpret_cast<Lanes8*>(out + 16 * j + 8 * g);
            // Selector 0x20 joins the two low halves into eight words of block j, and 0x31 the two
            // high halves into those of block j + 4.
            auto* hi = reinterpret_cast<Lanes8*>(out + 16 * (j + 4) + 8 * g);
            *lo = _mm256_permute2x128_si256(u[j], u[4 + j], 0x20);
            *hi = _mm256_permute2x128_si256(u[j], u[4 + j], 0x31);
        }
    }
}

bool has_avx2() {
    // The processor is asked once, on the first call, and the answer is kept for later refills.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace rng_detail

void throw_empty_range(const char* operation) {
    throw std::invalid_argument(std::string(operation) + ": empty range");
}

// Rounds are done in pairs, so rounds should be even: 7 would run 8. The arrays in and out must be
// distinct, because the final addition needs the untouched input.
void chacha_block(const std::array<std::uint32_t, 16>& in, std::array<std::uint32_t, 16>& out,
                  int rounds) {
    out = in;
    for (int r = 0; r < rounds; r += 2) {
        quarter(out, 0, 4, 8, 12);
        quarter(out, 1, 5, 9, 13);
        quarter(out, 2, 6, 10, 14);
        quarter(out, 3, 7, 11, 15);
        quarter(out, 0, 5, 10, 15);
        quarter(out, 1, 6, 11, 12);
        quarter(out, 2, 7, 8, 13);
        quarter(out, 3, 4, 9, 14);
    }
    for (int i = 0; i < 16; ++i) out[i] += in[i];
}

ChaCha12Rng::ChaCha12Rng(const Seed& seed) {
    state_[0] = 0x61707865; // "expand 32-byte k"
    state_[1] = 0x3320646e;
    state_[2] = 0x79622d32;
    state_[3] = 0x6b206574;
    for (int i = 0; i < 8; ++i) state_[4 + i] = load_le32(seed.data() + 4 * i);
    // counter (12, 13) and stream id (14, 15) start at zero
}

// Starts the same seed's stream at a given block; as a block has 16 words, block 3 begins at word
// 48.
ChaCha12Rng::ChaCha12Rng(const Seed& seed, std::uint64_t block) : ChaCha12Rng(seed) {
    state_[12] = static_cast<std::uint32_t>(block);
    state_[13] = static_cast<std::uint32_t>(block >> 32);
}

// Stretches 64 bits to a full seed with eight steps of a PCG32 generator. It is deterministic, so
// changing a constant or the byte order changes the stream of every value.
ChaCha12Rng ChaCha12Rng::from_u64(std::uint64_t value) {
    Seed seed{};
    std::uint64_t s = value;
    for (int i = 0; i < 8; ++i) {
        // Wrapping modulo 2^64 is intended. The state advances before its first output, so value
        // itself is never output directly.
        s = s * 6364136223846793005ULL + 11634580456548003063ULL;
        auto xorshifted = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
        // The top five bits of the state choose a rotation from 0 to 31.
        auto word = std::rotr(xorshifted, static_cast<int>(s >> 59));
        for (int b = 0; b < 4; ++b) seed[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    return ChaCha12Rng(seed);
}

ChaCha12Rng ChaCha12Rng::from_entropy() {
    Seed seed{};
    std::size_t got = 0;
    while (got < seed.size()) {
        // May deliver fewer bytes than asked for, hence the loop and the offset got.
        ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // getrandom is missing or interrupted: fall back to the device.
        std::ifstream dev("/dev/urandom", std::ios::binary);
        // Reads the whole seed afresh, overwriting any bytes getrandom had already delivered; a
        // short read throws instead of leaving a partly filled seed.
        if (!dev.read(reinterpret_cast<char*>(seed.data()), seed.size()))
            throw std::runtime_error("cannot read the operating system's entropy source");
        got = seed.size();
    }
    return ChaCha12Rng(seed);
}

void ChaCha12Rng::refill() {
    static_assert(kBlocks % 4 == 0);
    std::uint64_t counter = state_[12] | std::uint64_t{state_[13]} << 32;
#if defined(VELDRIN_CHACHA_AVX2)
    // The eight-block code fills exactly eight blocks, so it is used only when that is the whole
    // buffer. The else takes the braces after the #endif as its body; without AVX2 support
    // compiled in, they are a plain block.
    if (kBlocks == 8 && rng_detail::has_avx2()) {
        rng_detail::chacha12_eight_blocks(state_, counter, buffer_.data());
        counter += kBlocks;
    } else
#endif
    {
#if defined(__SSE2__)
        // With kBlocks at 8 this runs twice, the second time from counter + 4 into word 64
        // onwards.
        for (std::size_t j = 0; j < kBlocks; j += 4, counter += 4)
            rng_detail::chacha12_four_blocks(state_, counter, buffer_.data() + 16 * j);
#else
        std::array<std::uint32_t, 16> block;
        for (std::size_t j = 0; j < kBlocks; ++j, ++counter) {
            // chacha_block has no counter argument, so the scalar path sets it in the state before
            // each block.
            state_[12] = static_cast<std::uint32_t>(counter);
            state_[13] = static_cast<std::uint32_t>(counter >> 32);
            chacha_block(state_, block, 12);
            std::copy(block.begin(), block.end(), buffer_.begin() + 16 * j);
        }
#endif
    }
    // On every path counter is now one past the last block made, so the next refill continues
    // without repeating or skipping a block.
    state_[12] = static_cast<std::uint32_t>(counter);
    state_[13] = static_cast<std::uint32_t>(counter >> 32);
    index_ = 0;
}

} // namespace poker
