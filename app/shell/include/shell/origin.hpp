#pragma once
// Which addresses the window may show: our own page only, everything else is refused.
#include <string_view>

namespace shell {

inline constexpr std::string_view kAppScheme = "veldrin";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "veldrin://app";
inline constexpr std::string_view kAppPage = "veldrin://app/index.html";
// Where a development build loads the page instead (Vite's dev server).
inline constexpr std::string_view kDevServerOrigin = "http://127.0.0.1:1420";

// True for an address on exactly `origin` ("veldrin://app/…"): no other host of the scheme, no
// port, no user part, no other scheme (http, file, data, about:blank).
bool is_app_uri(std::string_view uri, std::string_view origin = kAppOrigin);

// True for the addresses a user's link click hands to the system's handler: http, https,
// mailto and tel.
bool is_external_link(std::string_view uri);

} // namespace shell
