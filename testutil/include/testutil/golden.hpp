#pragma once
// Golden files beside the tests: compared as text, rewritten only on purpose.
#include <filesystem>
#include <string>

namespace testutil {

// The golden text stored at `path`, for the caller to compare with `text`. With the environment
// variable VELDRIN_WRITE_GOLDEN set, `text` is written there first (and so comes back). A missing
// file reads as "(missing golden file PATH)". A relative path (a __FILE__ of a build through
// ccache) is taken from the build folder, wherever the test runs.
std::string golden(const std::filesystem::path& path, const std::string& text);

} // namespace testutil
