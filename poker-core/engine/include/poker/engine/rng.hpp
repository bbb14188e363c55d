#pragma once
// ChaCha12 stream generator and the only random operations the game code uses.
//
// State: the 256-bit key is the seed; the block counter is 64 bits (words 12, 13) and the
// stream id 64 bits (words 14, 15, always 0). Output words come from each 16-word block in
// order, block after block; next_u64 takes two consecutive words, the first as the low half.
//
// Seeding from a 64-bit value fills the key with eight 32-bit words of a PCG32 step:
//   s = s * 6364136223846793005 + 11634580456548003063
//   word = rotr32(u32(((s >> 18) ^ s) >> 27), s >> 59)
// each word stored little-endian.
#include <array>
#include <bit>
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
    // The stream from block `block` on (the counter in words 12, 13).
    ChaCha12Rng(const Seed& seed, std::uint64_t block);
    static ChaCha12Rng from_u64(std::uint64_t value);
    // 32 bytes from the operating system's entropy source.
    static ChaCha12Rng from_entropy();

    std::uint32_t next_u32() {
        if (index_ >= kBufferWords) [[unlikely]]
            refill();
        return buffer_[index_++];
    }
    std::uint64_t next_u64() {
        if (index_ + 2 > kBufferWords) [[unlikely]] {
            const std::uint64_t lo = next_u32();
            return lo | std::uint64_t{next_u32()} << 32;
        }
        const std::uint64_t lo = buffer_[index_], hi = buffer_[index_ + 1];
        index_ += 2;
        return lo | hi << 32;
    }

  private:
    // Blocks are made several at a time (in SIMD lanes where the target has them) and handed
    // out in counter order, so the words are the same as one block after another.
    static constexpr std::size_t kBlocks = 8;
    static constexpr std::size_t kBufferWords = 16 * kBlocks;

    void refill();

    std::array<std::uint32_t, 16> state_{};
    alignas(32) std::array<std::uint32_t, kBufferWords> buffer_{};
    std::size_t index_ = kBufferWords;
};

using Rng = ChaCha12Rng;

// Uniform in [0, 1): the top 53 bits of one 64-bit output times 2^-53.
inline double uniform_f64(Rng& rng) {
    return static_cast<double>(rng.next_u64() >> 11) * 0x1.0p-53;
}

// The bounded draws' std::invalid_argument for n = 0, kept out of line.
[[noreturn]] void throw_empty_range(const char* operation);

// Uniform integer below n (0 < n < 2^32) from 32-bit outputs: widening multiply with rejection.
inline std::uint32_t uniform_below(Rng& rng, std::uint32_t n) {
    if (n == 0) [[unlikely]]
        throw_empty_range("uniform_below");
    const std::uint32_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        const std::uint64_t m = std::uint64_t{rng.next_u32()} * n;
        if (static_cast<std::uint32_t>(m) <= zone) return static_cast<std::uint32_t>(m >> 32);
    }
}

// g++ offers a 128-bit integer as an extension; the product below needs it.
__extension__ using Uint128 = unsigned __int128;

// The same from 64-bit outputs with a 128-bit product.
inline std::uint64_t uniform_below_u64(Rng& rng, std::uint64_t n) {
    if (n == 0) [[unlikely]]
        throw_empty_range("uniform_below_u64");
    const std::uint64_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        const Uint128 m = static_cast<Uint128>(rng.next_u64()) * n;
        if (static_cast<std::uint64_t>(m) <= zone) return static_cast<std::uint64_t>(m >> 64);
    }
}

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
