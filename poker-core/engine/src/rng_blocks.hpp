#pragma once
// The generator's multi-block ChaCha12 kernels: blocks counter, counter + 1, ... of a state
// (whose words 12 and 13 are replaced by each block's counter), each block's 16 words in
// order, one block after another: the same words as chacha_block one counter at a time.
#include <array>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define VELDRIN_CHACHA_AVX2 1
#endif

namespace poker::rng_detail {

#if defined(__SSE2__)
// Four blocks in 128-bit lanes; `out` 16-byte aligned.
void chacha12_four_blocks(const std::array<std::uint32_t, 16>& state, std::uint64_t counter,
                          std::uint32_t* out);
#endif

#if defined(VELDRIN_CHACHA_AVX2)
// Eight blocks in 256-bit lanes; `out` 32-byte aligned. Only where has_avx2().
void chacha12_eight_blocks(const std::array<std::uint32_t, 16>& state, std::uint64_t counter,
                           std::uint32_t* out);
bool has_avx2();
#endif

} // namespace poker::rng_detail
