/*
 * Produces random numbers from the ChaCha stream cipher with 12 rounds, seeded from a fixed number
 * or from the operating system. A block of 16 words is computed at a time and handed out word by
 * word, and the counter in the state moves on after each block. The uniform helpers build on that
 * word stream; the integer ones may reject draws, so the number of words they use varies.
 */
#include "poker/rng.hpp"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/random.h>

namespace poker {

namespace {

// c must lie between 1 and 31, since a shift by 32 bits is undefined.
constexpr std::uint32_t rotl(std::uint32_t v, int c) {
    return (v << c) | (v >> (32 - c));
}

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

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

void chacha_block(const std::array<std::uint32_t, 16>& in, std::array<std::uint32_t, 16>& out,
                  int rounds) {
    // The input is needed again for the final addition, so in and out must be different arrays.
    out = in;
    // Each pass does two rounds, four columns and then four diagonals, so 12 rounds take 6 passes.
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
    // Without adding the input back, the rounds could be run in reverse to recover the state.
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

// Stretches 64 bits to a full seed with eight steps of a PCG32 generator, each word stored low
// byte first, so a given value yields the same stream on any platform.
ChaCha12Rng ChaCha12Rng::from_u64(std::uint64_t value) {
    Seed seed{};
    std::uint64_t s = value;
    for (int i = 0; i < 8; ++i) {
        s = s * 6364136223846793005ULL + 11634580456548003063ULL;
        auto xorshifted = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
        auto word = std::rotr(xorshifted, static_cast<int>(s >> 59));
        for (int b = 0; b < 4; ++b) seed[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    return ChaCha12Rng(seed);
}

ChaCha12Rng ChaCha12Rng::from_entropy() {
    Seed seed{};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop continues after what it has.
    while (got < seed.size()) {
        ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // getrandom is missing or interrupted: fall back to the device.
        std::ifstream dev("/dev/urandom", std::ios::binary);
        if (!dev.read(reinterpret_cast<char*>(seed.data()), seed.size()))
            throw std::runtime_error("cannot read the operating system's entropy source");
        // The device read filled the seed from its start, replacing any bytes gathered before.
        got = seed.size();
    }
    return ChaCha12Rng(seed);
}

void ChaCha12Rng::refill() {
    chacha_block(state_, block_, 12);
    // Words 12 and 13 form one 64-bit counter, so a wrap of the low word carries into the high
    // one.
    if (++state_[12] == 0) ++state_[13];
    index_ = 0;
}

std::uint32_t ChaCha12Rng::next_u32() {
    if (index_ >= 16) refill();
    return block_[index_++];
}

std::uint64_t ChaCha12Rng::next_u64() {
    // The low half is drawn first; two separate statements fix that order, which the stream
    // depends on.
    std::uint64_t lo = next_u32();
    std::uint64_t hi = next_u32();
    return lo | (hi << 32);
}

double uniform_f64(Rng& rng) {
    // The top 53 bits fill a double's precision exactly, so the result is at least 0 and stays
    // below 1.
    return static_cast<double>(rng.next_u64() >> 11) * 0x1.0p-53;
}

std::uint32_t uniform_below(Rng& rng, std::uint32_t n) {
    if (n == 0) throw std::invalid_argument("uniform_below: empty range");
    // The high half of the product is the result, and the low half decides whether to keep it. For
    // n = 12 the zone is 12 * 2^28 - 1, which leaves exactly 2^28 accepted words for each result,
    // so none is favoured.
    const std::uint32_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        std::uint64_t m = std::uint64_t(rng.next_u32()) * n;
        if (static_cast<std::uint32_t>(m) <= zone) return static_cast<std::uint32_t>(m >> 32);
    }
}

std::uint64_t uniform_below_u64(Rng& rng, std::uint64_t n) {
    if (n == 0) throw std::invalid_argument("uniform_below_u64: empty range");
    // Same scheme as uniform_below, with a 128-bit product.
    const std::uint64_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        unsigned __int128 m = static_cast<unsigned __int128>(rng.next_u64()) * n;
        if (static_cast<std::uint64_t>(m) <= zone) return static_cast<std::uint64_t>(m >> 64);
    }
}

} // namespace poker
