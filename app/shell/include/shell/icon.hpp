#pragma once
// The application icon: a poker chip on a rounded emerald square, drawn at any size. The window's
// 32-pixel icon and the installed theme icons (32, 128, 256 pixels) all come from here.
#include <cstdint>
#include <vector>

namespace shell {

// `size`×`size` pixels, 4 bytes each (R, G, B, A), rows top to bottom. Throws
// std::invalid_argument for a size below 1 or above 1024.
std::vector<std::uint8_t> draw_app_icon(int size);

} // namespace shell
