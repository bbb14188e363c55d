/*
 * Reads a golden file back as text, after rewriting it when the environment asks for that.
 */
#include "testutil/golden.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testutil {

std::string golden(const std::filesystem::path& given, const std::string& text) {
    const std::filesystem::path path =
        given.is_relative() ? std::filesystem::path(VELDRIN_BUILD_DIR) / given : given;
    // The temporary stream closes at the end of this statement, so the read below sees the
    // complete text.
    if (std::getenv("VELDRIN_WRITE_GOLDEN")) std::ofstream(path) << text;
    std::ifstream in(path);
    if (!in) return "(missing golden file " + path.string() + ")";
    std::stringstream stored;
    stored << in.rdbuf();
    return stored.str();
}

} // namespace testutil
