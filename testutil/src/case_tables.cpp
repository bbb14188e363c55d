/*
 * Loads a tab-separated case table into rows of strings, leaving their meaning to the caller.
 */
#include "testutil/case_tables.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

std::vector<std::vector<std::string>> case_table(const std::filesystem::path& given) {
    const std::filesystem::path path =
        given.is_relative() ? std::filesystem::path(VELDRIN_BUILD_DIR) / given : given;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no case table at " + path.string());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        // An empty field between two tabs is kept as "", but a tab at the end of the line adds no
        // further field, so such a row comes out one shorter.
        for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
    }
    return rows;
}

} // namespace testutil
