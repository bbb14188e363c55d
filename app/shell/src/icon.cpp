#include "shell/icon.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace shell {

namespace {

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

// Coverage of a pixel whose centre lies `inside` design units within a shape's border, with one
// pixel of anti-aliasing: `scale` pixels per design unit.
double coverage(double inside, double scale) {
    return std::clamp(inside * scale + 0.5, 0.0, 1.0);
}

} // namespace

// Designed on a 32-unit grid: a rounded square of half-side 15 and corner radius 7, a chip ring
// between radii 8 and 11 and a centre disc of radius 5.
std::vector<std::uint8_t> draw_app_icon(int size) {
    if (size < 1 || size > 1024)
        throw std::invalid_argument("icon size out of range: " + std::to_string(size));
    const double scale = size / 32.0;
    std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                   4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5) / scale - 16.0, py = (y + 0.5) / scale - 16.0;
            const double qx = std::max(std::fabs(px) - 8.0, 0.0);
            const double qy = std::max(std::fabs(py) - 8.0, 0.0);
            const double square = coverage(7.0 - std::hypot(qx, qy), scale);
            const double r = std::hypot(px, py);
            const double chip =
                coverage(11.0 - r, scale) - coverage(8.0 - r, scale) + coverage(5.0 - r, scale);
            const double c = std::clamp(chip, 0.0, 1.0);
            // emerald (0.02, 0.47, 0.34) blended towards ivory (0.98, 0.96, 0.90)
            std::uint8_t* p = &icon[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                     static_cast<std::size_t>(x)) *
                                    4];
            p[0] = channel(0.02 + (0.98 - 0.02) * c);
            p[1] = channel(0.47 + (0.96 - 0.47) * c);
            p[2] = channel(0.34 + (0.90 - 0.34) * c);
            p[3] = channel(square);
        }
    return icon;
}

} // namespace shell
