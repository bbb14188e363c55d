/*
 * Decides by name whether a call goes to a command or a service, commands first, and words the
 * answer for unknown names.
 */
#include "shell/bridge.hpp"

#include <algorithm>

namespace shell {

Route route_of(std::string_view name) {
    auto in = [name](const auto& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (in(kCommandNames)) return Route::Command;
    if (in(kServiceNames)) return Route::Service;
    return Route::NotFound;
}

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

} // namespace shell
