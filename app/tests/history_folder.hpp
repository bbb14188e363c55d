/*
 * Plants raw bytes as history files and reads back what ended up on disk, so tests can compare
 * whole files. Setup removes leftovers but does not create the folder: the first write here or the
 * code under test does, which lets a test see it absent.
 */
#pragma once
// A fresh history folder for each test under the temporary directory, and ways to look in it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/app_state.hpp"

class HistoryFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // separates tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("veldrin-history-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path folder() const { return dir_ / "com.brenhold.veldrin"; }
    app::AppHandle handle() const { return app::AppHandle(folder()); }
    std::filesystem::path file(std::string_view name) const { return folder() / name; }

    void write(std::string_view name, std::string_view bytes) const {
        std::filesystem::create_directories(folder());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The folder's entries, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Iteration order is unspecified, hence the sort; a folder that does not exist makes this
        // throw.
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path dir_;
};
