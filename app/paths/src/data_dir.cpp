/*
 * Picks a base from the environment, falling back to the password database, and only forms the
 * path; the folder is neither created nor checked.
 */
#include "paths/data_dir.hpp"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace shell {

std::optional<std::filesystem::path> app_data_dir(std::string_view identifier) {
    std::filesystem::path base;
    // Relative or empty values are skipped, so the result cannot depend on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return std::nullopt;
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / identifier;
}

} // namespace shell
