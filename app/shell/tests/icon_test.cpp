#include "shell/icon.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel at(const std::vector<std::uint8_t>& icon, int size, int x, int y) {
    const auto* p = &icon[static_cast<std::size_t>((y * size + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// The window's icon as it was drawn before the theme icons shared its code (FNV-1a of the 4,096
// bytes): the window keeps its exact pixels.
TEST(AppIcon, WindowSizeKeepsItsPixels) {
    const auto icon = shell::draw_app_icon(32);
    ASSERT_EQ(icon.size(), 4096u);
    std::uint64_t h = 1469598103934665603ull;
    for (auto b : icon) h = (h ^ b) * 1099511628211ull;
    EXPECT_EQ(h, 0xf4d5ea3eb09cf7ebull);
}

TEST(AppIcon, EverySizeDrawsTheSameChip) {
    for (int size : {16, 32, 48, 128, 256}) {
        const auto icon = shell::draw_app_icon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size * 4));
        const double u = size / 32.0; // pixels per design unit
        auto sample = [&](double ux, double uy) {
            return at(icon, size, static_cast<int>(ux * u), static_cast<int>(uy * u));
        };
        EXPECT_EQ(sample(0.2, 0.2).a, 0) << size;       // outside the rounded corner
        EXPECT_EQ(sample(16, 16).a, 255) << size;       // the centre
        EXPECT_GT(sample(16, 16).r, 240) << size;       // ivory disc
        EXPECT_LT(sample(16, 16 - 6.5).r, 20) << size;  // emerald between disc and ring
        EXPECT_GT(sample(16, 16 - 9.5).r, 240) << size; // ivory ring
        EXPECT_LT(sample(16, 16 - 13).r, 20) << size;   // emerald square outside the ring
        EXPECT_EQ(sample(16, 16 - 13).a, 255) << size;
    }
}

// Anti-aliasing by coverage: each pixel of the small icon is close to the mean of the 8×8 pixels
// of the large one that it covers.
TEST(AppIcon, SmallSizeIsTheLargeOneAveraged) {
    const auto small = shell::draw_app_icon(32), large = shell::draw_app_icon(256);
    double worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double sum = 0;
            for (int dy = 0; dy < 8; ++dy)
                for (int dx = 0; dx < 8; ++dx) sum += at(large, 256, x * 8 + dx, y * 8 + dy).a;
            worst = std::max(worst, std::fabs(sum / 64 - at(small, 32, x, y).a));
        }
    EXPECT_LT(worst, 40.0);
}

TEST(AppIcon, SizesOutOfRangeAreRefused) {
    for (int size : {0, -1, 1025}) EXPECT_THROW(shell::draw_app_icon(size), std::invalid_argument);
}

} // namespace
