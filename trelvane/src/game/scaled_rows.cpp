/*
 * Hands each row to the row_kernels() entry for its word type, signed or unsigned, with the float
 * span supplying the element count.
 */
#include "game/scaled_rows.hpp"

#include "row_kernels.hpp"

namespace trelvane {

void encode_row(std::span<const float> in, std::int16_t* slice) {
    row_kernels().encode_i16(in.data(), in.size(), slice);
}

void encode_row(std::span<const float> in, std::uint16_t* slice) {
    row_kernels().encode_u16(in.data(), in.size(), slice);
}

// `largest` goes to the kernel as given; nothing here checks it against `in`.
void encode_row(std::span<const float> in, float largest, std::int16_t* slice) {
    row_kernels().encode_largest_i16(in.data(), in.size(), largest, slice);
}

void encode_row(std::span<const float> in, float largest, std::uint16_t* slice) {
    row_kernels().encode_largest_u16(in.data(), in.size(), largest, slice);
}

// The slice does not record its length, so `out` must not exceed the encoded count: five words
// hold three elements.
void decode_row(const std::int16_t* slice, std::span<float> out) {
    row_kernels().decode_i16(slice, out.size(), out.data());
}

void decode_row(const std::uint16_t* slice, std::span<float> out) {
    row_kernels().decode_u16(slice, out.size(), out.data());
}

} // namespace trelvane
