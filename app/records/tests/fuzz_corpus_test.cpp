// Replays the committed fuzz corpus and every saved crash input through the fuzz entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_entries.hpp"

namespace {

namespace fs = std::filesystem;

// Feeds the files stored for each fuzz entry back through that entry's function, read as raw
// bytes, and expects no exception. The replay returns how many files it ran, and each test demands
// more than a set minimum, so a wrong path cannot pass by running nothing.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files under fuzz/corpus/<entry> and fuzz/crashes/<entry>.
int replay(const std::string& entry, void (*run)(std::string_view)) {
    int files = 0;
    for (const char* folder : {"corpus", "crashes"}) {
        const fs::path dir = fs::path(VELDRIN_FUZZ_DIR) / folder / entry;
        // Iterating a folder that does not exist would throw, so an entry without one is passed
        // over.
        if (!fs::exists(dir)) continue;
        for (const auto& file : fs::directory_iterator(dir)) {
            if (!file.is_regular_file()) continue;
            EXPECT_NO_THROW(run(contents(file.path()))) << file.path();
            ++files;
        }
    }
    return files;
}

TEST(FuzzCorpus, Arguments) {
    EXPECT_GT(replay("arguments", records::fuzz::arguments), 10);
}

TEST(FuzzCorpus, Rows) {
    EXPECT_GT(replay("rows", records::fuzz::rows), 5);
}

TEST(FuzzCorpus, History) {
    EXPECT_GT(replay("history", records::fuzz::history), 5);
}

} // namespace
