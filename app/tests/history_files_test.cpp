#include "app/history_files.hpp"

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "history_folder.hpp"
#include "records/json_value.hpp"

namespace {

namespace fs = std::filesystem;

class HistoryFiles : public HistoryFolderTest {};

TEST_F(HistoryFiles, PathsJoinTheFourNames) {
    const app::AppHandle none;
    EXPECT_FALSE(app::session_history_path(none));
    EXPECT_EQ(app::session_history_path(handle()), folder() / "session_history.json");
    EXPECT_EQ(app::lifetime_overflow_path(handle()), folder() / "lifetime_overflow.json");
    EXPECT_EQ(app::tournament_history_path(handle()), folder() / "tournament_history.json");
    EXPECT_EQ(app::tournament_overflow_path(handle()),
              folder() / "tournament_lifetime_overflow.json");
}

TEST_F(HistoryFiles, LoadStates) {
    const auto path = app::session_history_path(handle());
    EXPECT_EQ(app::read_history_file(std::nullopt).state, app::LoadState::Missing);
    EXPECT_EQ(app::read_history_file(path).state, app::LoadState::Missing); // no folder
    fs::create_directories(*path); // a folder where the file belongs
    EXPECT_EQ(app::read_history_file(path).state, app::LoadState::Unreadable);
    fs::remove(*path);
    std::ofstream(*path, std::ios::binary) << std::string("[]\0x", 4);
    const auto loaded = app::read_history_file(path);
    EXPECT_EQ(loaded.state, app::LoadState::Read);
    EXPECT_EQ(loaded.text, std::string("[]\0x", 4));
}

TEST_F(HistoryFiles, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
    const auto path = app::session_history_path(handle());
    EXPECT_EQ(app::save_history_file(std::nullopt, "[]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(app::save_history_file(path, "[1]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(contents(*path), "[1]");
    EXPECT_EQ(app::save_history_file(path, "[1,2]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(contents(*path), "[1,2]");
    EXPECT_EQ(names(), std::vector<std::string>{"session_history.json"});
}

TEST_F(HistoryFiles, LeftoversAreRemovedByTheNextSave) {
    fs::create_directories(folder());
    std::ofstream(folder() / "session_history.json.tmp-abc123") << "[9]";
    std::ofstream(folder() / "lifetime_overflow.json.tmp-zzz") << "{}";
    const auto path = app::session_history_path(handle());
    EXPECT_EQ(app::read_history_file(path).state, app::LoadState::Missing); // never read
    ASSERT_EQ(app::save_history_file(path, "[]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"lifetime_overflow.json.tmp-zzz", "session_history.json"}));
}

TEST_F(HistoryFiles, AnUnreadableFileIsSetAsideByteForByte) {
    const auto path = app::session_history_path(handle());
    fs::create_directories(folder());
    const std::string corrupt("\xEF\xBB\xBF[{\"id\":1,", 11);
    std::ofstream(*path, std::ios::binary) << corrupt;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(app::save_history_file(path, "[7]", app::LoadState::Unreadable), std::nullopt);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const auto files = names();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "session_history.json");
    ASSERT_TRUE(files[1].starts_with("session_history.json.unreadable-")) << files[1];
    EXPECT_EQ(contents(folder() / files[1]), corrupt);
    EXPECT_EQ(contents(*path), "[7]");
    EXPECT_NE(said.find(path->string()), std::string::npos) << said;
    EXPECT_NE(said.find(files[1]), std::string::npos) << said;
    // A later save over a readable file sets nothing aside.
    ASSERT_EQ(app::save_history_file(path, "[8]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(HistoryFiles, AFailingSaveReportsAndKeepsWhatWasThere) {
    const auto path = app::lifetime_overflow_path(handle());
    fs::create_directories(*path / "inside"); // the file's name is a folder
    const app::SaveError error = app::save_history_file(path, "{}", app::LoadState::Read);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("lifetime_overflow.json"), std::string::npos) << *error;
    EXPECT_TRUE(fs::is_directory(*path / "inside"));
    EXPECT_EQ(names(), std::vector<std::string>{"lifetime_overflow.json"}); // no temporary file
}

// A child saves ever longer lists in a loop; whenever it is killed, the file is the whole of
// one of them.
TEST_F(HistoryFiles, KilledMidSaveTheFileStillReadsWhole) {
    const auto path = app::session_history_path(handle());
    std::mt19937 random(12345);
    std::size_t last = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (std::size_t n = last + 1;; ++n) {
                std::string list = "[";
                for (std::size_t i = 0; i < n % 200 + 1; ++i)
                    list += (i ? "," : "") + std::string(600, 'x').insert(0, "\"") + "\"";
                list += "]";
                if (app::save_history_file(path, list, app::LoadState::Read)) ::_exit(3);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(1000, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
        const auto loaded = app::read_history_file(path);
        if (loaded.state == app::LoadState::Missing) continue; // killed before the first rename
        ASSERT_EQ(loaded.state, app::LoadState::Read);
        const records::Value value = records::parse_value(loaded.text); // throws when torn
        ASSERT_NE(value.array(), nullptr);
        last = value.array()->size();
    }
}

TEST_F(HistoryFiles, CyclesUnderTheHistoryMutexLoseNoUpdate) {
    const auto path = app::session_history_path(handle());
    constexpr int kThreads = 6, kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                std::lock_guard lock(app::history_mutex());
                const auto loaded = app::read_history_file(path);
                const std::uint64_t count =
                    loaded.state == app::LoadState::Read ? std::stoull(loaded.text) : 0;
                ASSERT_EQ(app::save_history_file(path, std::to_string(count + 1), loaded.state),
                          std::nullopt);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(app::read_history_file(path).text, std::to_string(kThreads * kEach));
}

TEST(Clock, MillisecondsSinceTheEpoch) {
    const std::uint64_t a = app::now_ms();
    EXPECT_GT(a, 1'600'000'000'000u);
    EXPECT_LE(a, app::now_ms());
}

} // namespace
