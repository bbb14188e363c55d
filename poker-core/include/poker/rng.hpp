#pragma once
// ChaCha12 stream generator and the only random operations the game code uses.
//
// State: the 256-bit key is the seed; the block counter is 64 bits (words 12, 13) and the
// stream id 64 bits (words 14, 15, always 0). Output words come from each 16-word block in
// order; next_u64 takes two consecutive words, the first as the low half.
//
// Seeding from a 64-bit value fills the key with eight 32-bit words of a PCG32 step:
//   s = s * 6364136223846793005 + 11634580456548003063
//   word = rotr32(u32(((s >> 18) ^ s) >> 27), s >> 59)
// each word stored little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace poker {

// One ChaCha block with the given number of rounds (even): out = rounds(in) + in.
void chacha_block(const std::array<std::uint32_t, 16>& in, std::array<std::uint32_t, 16>& out,
                  int rounds);

class ChaCha12Rng {
  public:
    using Seed = std::array<std::uint8_t, 32>;

    explicit ChaCha12Rng(const Seed& seed);
    static ChaCha12Rng from_u64(std::uint64_t value);
    // 32 bytes from the operating system's entropy source.
    static ChaCha12Rng from_entropy();

    std::uint32_t next_u32();
    std::uint64_t next_u64();

  private:
    void refill();

    std::array<std::uint32_t, 16> state_{};
    std::array<std::uint32_t, 16> block_{};
    std::size_t index_ = 16;
};

using Rng = ChaCha12Rng;

// Uniform in [0, 1): the top 53 bits of one 64-bit output times 2^-53.
double uniform_f64(Rng& rng);
// Uniform integer below n (0 < n < 2^32) from 32-bit outputs: widening multiply with rejection.
std::uint32_t uniform_below(Rng& rng, std::uint32_t n);
// The same from 64-bit outputs with a 128-bit product.
std::uint64_t uniform_below_u64(Rng& rng, std::uint64_t n);

// Fisher-Yates from the last position down to 1.
template <class T>
void shuffle(Rng& rng, std::span<T> items) {
    for (std::size_t i = items.size(); i-- > 1;) {
        std::size_t j = uniform_below(rng, static_cast<std::uint32_t>(i + 1));
        std::swap(items[i], items[j]);
    }
}

// Partial Fisher-Yates for k items: positions from the last down to size - k (a draw is made
// even at position 0). The chosen items are the last k positions, in position order.
template <class T>
void partial_shuffle(Rng& rng, std::span<T> items, std::size_t k) {
    const std::size_t n = items.size();
    if (k > n) k = n;
    for (std::size_t i = n; i-- > n - k;) {
        std::size_t j = uniform_below(rng, static_cast<std::uint32_t>(i + 1));
        std::swap(items[i], items[j]);
    }
}

} // namespace poker
