#pragma once
// Case tables beside the tests that the page's tests read too: one case a line, its fields
// separated by tabs; empty lines and lines starting with '#' are skipped.
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

// The rows of the table at `path`, each split at its tabs. A relative path (a __FILE__ of a
// build through ccache) is taken from the build folder. A missing file throws.
std::vector<std::vector<std::string>> case_table(const std::filesystem::path& path);

} // namespace testutil
