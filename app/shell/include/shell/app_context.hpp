#pragma once
// The program's fixed shell configuration: identity, the one window, updater settings, icon and
// page assets, assembled once at start-up.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "paths/data_dir.hpp"
#include "shell/assets.hpp"
#include "shell/updater.hpp"

namespace shell {

struct Identity {
    std::string product_name; // window title
    std::string version;      // semantic version, shown by the page and compared by the updater
    std::string identifier;   // names the per-user data folder
    std::string package_name;
};

// Sizes in logical pixels; the window opens centred, resizable and decorated.
struct WindowConfig {
    std::string label = "main";
    std::string title;
    int width = 1440;
    int height = 900;
    int min_width = 1100;
    int min_height = 720;
    // The page's own background (--color-canvas of ui/src/index.css, as sRGB): the window and the
    // web view paint it from their first frame, so nothing light shows before the page draws.
    std::array<std::uint8_t, 3> background{9, 18, 14};
};

// 32×32 pixels, 4 bytes each (R, G, B, A), rows top to bottom.
using WindowIcon = std::array<std::uint8_t, 32 * 32 * 4>;

struct AppContext {
    Identity identity;
    WindowConfig window;
    UpdaterSettings updater;
    std::string update_domain; // named in the page's "Update failed — download the latest from …"
    EmbeddedAssets assets;
    WindowIcon icon{};
    std::string page_url; // what the window loads first
    std::string page_origin;
};

AppContext build_app_context(EmbeddedAssets assets);

} // namespace shell
