#pragma once
// Scaled rows: a node's f32 values kept as 16-bit integers times one f32 scale.
//
// A stored slice is two words holding the scale's bits, then one word per element:
// element i is word[2 + i] × scale. The scale maps the slice's largest magnitude to the top of
// the integer range (32767 signed, 65535 unsigned) and every element is rounded to nearest, so a
// decoded element is within half a scale of what was encoded. Regrets and stored values may be
// negative and use the signed form; cumulative strategies never are and use the unsigned one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace trelvane {

inline constexpr std::size_t kScaleWords = 2;

// Words a slice of `elements` takes: none for an empty slice, else the scale and the elements.
constexpr std::uint64_t scaled_words(std::uint64_t elements) {
    return elements == 0 ? 0 : elements + kScaleWords;
}

template <class Word>
float slice_scale(const Word* slice) {
    float scale;
    std::memcpy(&scale, slice, sizeof scale);
    return scale;
}

// Encodes `in` into the slice at `slice` (kScaleWords + in.size() words). A row of zeros has
// scale 0; unsigned, negative elements become 0; a row holding a NaN decodes as NaN.
void encode_row(std::span<const float> in, std::int16_t* slice);
void encode_row(std::span<const float> in, std::uint16_t* slice);

// The same for a row whose largest magnitude the caller has already found: the largest of the
// elements' |x| compared as bit patterns (a NaN over everything, an infinity over every finite
// value), exactly as the encode above would find it.
void encode_row(std::span<const float> in, float largest, std::int16_t* slice);
void encode_row(std::span<const float> in, float largest, std::uint16_t* slice);

// Decodes the slice's elements into `out` (its length is the element count).
void decode_row(const std::int16_t* slice, std::span<float> out);
void decode_row(const std::uint16_t* slice, std::span<float> out);

} // namespace trelvane
