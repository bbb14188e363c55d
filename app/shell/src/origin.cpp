/*
 * Tells the app's own addresses and links for other programs apart by prefix alone; letter case
 * counts.
 */
#include "shell/origin.hpp"

#include <array>

namespace shell {

bool is_app_uri(std::string_view uri, std::string_view origin) {
    if (!uri.starts_with(origin)) return false;
    auto rest = uri.substr(origin.size());
    // The origin must end here: one ending in "app" must not match "apple".
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool is_external_link(std::string_view uri) {
    constexpr std::array<std::string_view, 4> kSchemes{"http:", "https:", "mailto:", "tel:"};
    for (auto scheme : kSchemes)
        if (uri.size() > scheme.size() && uri.starts_with(scheme)) return true;
    return false;
}

} // namespace shell
