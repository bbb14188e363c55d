#pragma once
// Where the program keeps its per-user data; plain C++, so the command-line driver has it
// without the window's libraries.
#include <filesystem>
#include <optional>
#include <string_view>

namespace shell {

// The per-user data folder: $XDG_DATA_HOME (or ~/.local/share) joined with the identifier; none
// when neither is known. The history files and the web view's own data (`webview/`) live there.
std::optional<std::filesystem::path> app_data_dir(std::string_view identifier);

} // namespace shell
