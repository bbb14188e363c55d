#include "game/scaled_rows.hpp"

#include <bit>
#include <cmath>

namespace trelvane {

namespace {

// The largest |x| of the row. Non-negative floats order like their bit patterns as unsigned
// integers, so the maximum is taken over the bits with the sign cleared: an integer max the
// compiler vectorises, where a float max under strict semantics stays scalar. A NaN has the
// largest pattern of all and so wins, as does an infinity over every finite value.
float largest_magnitude(std::span<const float> in) {
    std::uint32_t top = 0;
    for (float x : in) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFF'FFFFu;
        top = bits > top ? bits : top;
    }
    return std::bit_cast<float>(top);
}

void put_scale(void* slice, float scale) {
    std::memcpy(slice, &scale, sizeof scale);
}

// in[i] × inverse rounded to nearest (ties to even) and clamped to [low, high]. The products
// are at most the top of the range in magnitude (by the choice of the scale), so the clamp only
// matters for NaN, which the first comparison sends to `low`.
template <class Word>
void quantize(std::span<const float> in, float inverse, float low, float high, Word* out) {
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        float q = std::nearbyint(in[i] * inverse);
        q = q > low ? q : low;
        q = q < high ? q : high;
        out[i] = static_cast<Word>(static_cast<std::int32_t>(q));
    }
}

template <class Word>
void encode(std::span<const float> in, Word* slice, float top, float low) {
    const float largest = largest_magnitude(in);
    // A zero row keeps scale 0 and zero words. A row holding a NaN gets a NaN scale, so it
    // decodes as NaN and the fault stays visible.
    const float scale = largest / top;
    const float inverse = largest > 0.0f ? top / largest : 0.0f;
    put_scale(slice, scale);
    quantize(in, inverse, low, top, slice + kScaleWords);
}

// out[i] = word[i] × scale.
template <class Word>
void decode(const Word* slice, std::span<float> out) {
    const float scale = slice_scale(slice);
    const Word* words = slice + kScaleWords;
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(words[i]) * scale;
}

} // namespace

void encode_row(std::span<const float> in, std::int16_t* slice) {
    encode(in, slice, 32767.0f, -32767.0f);
}

void encode_row(std::span<const float> in, std::uint16_t* slice) {
    encode(in, slice, 65535.0f, 0.0f);
}

void decode_row(const std::int16_t* slice, std::span<float> out) {
    decode(slice, out);
}

void decode_row(const std::uint16_t* slice, std::span<float> out) {
    decode(slice, out);
}

} // namespace trelvane
