#include "shell/app_context.hpp"

#include <algorithm>
#include <cmath>

#include "build_settings.hpp"
#include "shell/origin.hpp"

namespace shell {

namespace {

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

// A poker chip on a rounded emerald square: drawn, not stored, so no image file is needed.
// Edges are anti-aliased by coverage of the distance to each shape's border.
WindowIcon draw_icon() {
    WindowIcon icon{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5 - 16.0, py = y + 0.5 - 16.0;
            // rounded square of half-side 15 and corner radius 7
            const double qx = std::max(std::fabs(px) - 8.0, 0.0);
            const double qy = std::max(std::fabs(py) - 8.0, 0.0);
            const double square = std::clamp(7.5 - std::hypot(qx, qy), 0.0, 1.0);
            const double r = std::hypot(px, py);
            const double chip = std::clamp(11.5 - r, 0.0, 1.0) - std::clamp(8.5 - r, 0.0, 1.0) +
                                std::clamp(5.5 - r, 0.0, 1.0);
            const double c = std::clamp(chip, 0.0, 1.0);
            // emerald (0.02, 0.47, 0.34) blended towards ivory (0.98, 0.96, 0.90)
            std::uint8_t* p = &icon[static_cast<std::size_t>((y * 32 + x) * 4)];
            p[0] = channel(0.02 + (0.98 - 0.02) * c);
            p[1] = channel(0.47 + (0.96 - 0.47) * c);
            p[2] = channel(0.34 + (0.90 - 0.34) * c);
            p[3] = channel(square);
        }
    return icon;
}

} // namespace

AppContext build_app_context(EmbeddedAssets assets) {
    AppContext context;
    context.identity = {"Veldrin", VELDRIN_VERSION, "com.brenhold.veldrin", "veldrin"};
    context.window.title = context.identity.product_name;
    context.updater.endpoint = VELDRIN_UPDATE_ENDPOINT;
    context.updater.pubkey = VELDRIN_UPDATE_PUBKEY;
    context.updater.current_version = context.identity.version;
    context.update_domain = VELDRIN_UPDATE_DOMAIN;
    context.assets = assets;
    context.icon = draw_icon();
    if (VELDRIN_DEV_SERVER) {
        context.page_origin = kDevServerOrigin;
        context.page_url = std::string(kDevServerOrigin) + "/";
    } else {
        context.page_origin = kAppOrigin;
        context.page_url = kAppPage;
    }
    return context;
}

} // namespace shell
