#pragma once
// Strict UTF-8: the shortest form only, no encoded surrogates, nothing above U+10FFFF.
#include <array>
#include <cstddef>
#include <cstdint>

namespace records {

// Bytes inside a JSON string: 0 plain ASCII, 1 written escaped (quote, backslash, below 0x20),
// 2 the start of a multi-byte sequence or an invalid byte.
inline constexpr std::array<std::uint8_t, 256> kStringByteClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 1;
    t['"'] = 1;
    t['\\'] = 1;
    for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = 2;
    return t;
}();

// The length of the valid sequence that starts at `p` (a byte of 0x80 or above), or 0.
inline std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
    const std::size_t left = static_cast<std::size_t>(end - p);
    const unsigned lead = p[0];
    auto tail = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (lead < 0xC2) return 0; // a continuation byte, or a two-byte form of an ASCII value
    if (lead < 0xE0) return tail(1, 0x80, 0xBF) ? 2 : 0;
    if (lead < 0xF0) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80; // E0 80..9F would be overlong
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF; // ED A0..BF encodes a surrogate
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead < 0xF5) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80; // F0 80..8F would be overlong
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF; // F4 90.. lies above U+10FFFF
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace records
