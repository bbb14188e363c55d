#include "app/history_files.hpp"

#include <chrono>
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

class HistoryFiles : public HistoryFolderTest {
  protected:
    static app::SaveError save(const app::HistoryLock& lock, const app::OptionalPath& path,
                               std::string_view bytes, app::LoadState loaded) {
        return app::save_history_file(lock, {path, bytes, loaded});
    }
};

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
    const app::HistoryLock lock(handle());
    EXPECT_EQ(app::read_history_file(lock, std::nullopt).state, app::LoadState::Missing);
    EXPECT_EQ(app::read_history_file(lock, path).state, app::LoadState::Missing); // no folder
    EXPECT_FALSE(fs::exists(folder()));                                           // nor made
    fs::create_directories(*path); // a folder where the file belongs
    EXPECT_EQ(app::read_history_file(lock, path).state, app::LoadState::Unreadable);
    fs::remove(*path);
    std::ofstream(*path, std::ios::binary) << std::string("[]\0x", 4);
    const auto loaded = app::read_history_file(lock, path);
    EXPECT_EQ(loaded.state, app::LoadState::Read);
    EXPECT_EQ(loaded.text, std::string("[]\0x", 4));
}

TEST_F(HistoryFiles, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
    const auto path = app::session_history_path(handle());
    const app::HistoryLock lock(handle()); // a Read lock locks at its first save
    EXPECT_EQ(save(lock, std::nullopt, "[]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(save(lock, path, "[1]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(contents(*path), "[1]");
    EXPECT_EQ(save(lock, path, "[1,2]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(contents(*path), "[1,2]");
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
}

TEST_F(HistoryFiles, LeftoversAreRemovedByTheNextSave) {
    fs::create_directories(folder());
    std::ofstream(folder() / "session_history.json.tmp-abc123") << "[9]";
    std::ofstream(folder() / "lifetime_overflow.json.tmp-zzz") << "{}";
    const auto path = app::session_history_path(handle());
    const app::HistoryLock lock(handle());
    EXPECT_EQ(app::read_history_file(lock, path).state, app::LoadState::Missing); // never read
    ASSERT_EQ(save(lock, path, "[]", app::LoadState::Missing), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "lifetime_overflow.json.tmp-zzz",
                                                 "session_history.json"}));
}

TEST_F(HistoryFiles, AnUnreadableFileIsSetAsideByteForByte) {
    const auto path = app::session_history_path(handle());
    fs::create_directories(folder());
    const std::string corrupt("\xEF\xBB\xBF[{\"id\":1,", 11);
    std::ofstream(*path, std::ios::binary) << corrupt;
    const app::HistoryLock lock(handle());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(save(lock, path, "[7]", app::LoadState::Unreadable), std::nullopt);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const auto files = names();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1], "session_history.json");
    ASSERT_TRUE(files[2].starts_with("session_history.json.unreadable-")) << files[2];
    EXPECT_EQ(contents(folder() / files[2]), corrupt);
    EXPECT_EQ(contents(*path), "[7]");
    EXPECT_NE(said.find(path->string()), std::string::npos) << said;
    EXPECT_NE(said.find(files[2]), std::string::npos) << said;
    // A later save over a readable file sets nothing aside.
    ASSERT_EQ(save(lock, path, "[8]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(HistoryFiles, AFailingSaveReportsAndKeepsWhatWasThere) {
    const auto path = app::lifetime_overflow_path(handle());
    fs::create_directories(*path / "inside"); // the file's name is a folder
    const app::HistoryLock lock(handle());
    const app::SaveError error = save(lock, path, "{}", app::LoadState::Read);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("lifetime_overflow.json"), std::string::npos) << *error;
    EXPECT_TRUE(fs::is_directory(*path / "inside"));
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "lifetime_overflow.json"}));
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
                const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
                if (save(lock, path, list, app::LoadState::Read)) ::_exit(3);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(1000, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
        const app::HistoryLock lock(handle());
        const auto loaded = app::read_history_file(lock, path);
        if (loaded.state == app::LoadState::Missing) continue; // killed before the first rename
        ASSERT_EQ(loaded.state, app::LoadState::Read);
        const records::Value value = records::parse_value(loaded.text); // throws when torn
        ASSERT_NE(value.array(), nullptr);
        last = value.array()->size();
    }
}

TEST_F(HistoryFiles, CyclesUnderTheHistoryLockLoseNoUpdate) {
    const auto path = app::session_history_path(handle());
    constexpr int kThreads = 6, kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
                const auto loaded = app::read_history_file(lock, path);
                const std::uint64_t count =
                    loaded.state == app::LoadState::Read ? std::stoull(loaded.text) : 0;
                ASSERT_EQ(save(lock, path, std::to_string(count + 1), loaded.state), std::nullopt);
            }
        });
    for (auto& t : threads) t.join();
    const app::HistoryLock lock(handle());
    EXPECT_EQ(app::read_history_file(lock, path).text, std::to_string(kThreads * kEach));
}

// Another process holds the folder lock: a save waits its bounded time, then fails with a text
// that names the lock and the holder's pid, and touches nothing of the other process's files.
TEST_F(HistoryFiles, AnotherProcessesLockIsWaitedForThenNamed) {
    const auto path = app::session_history_path(handle());
    fs::create_directories(folder());
    std::ofstream(*path) << "[1]";
    std::ofstream(folder() / "session_history.json.tmp-Other1") << "[1,2"; // theirs, in flight
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
        char c = 1;
        if (lock.error() || ::write(held[1], &c, 1) != 1) ::_exit(2);
        if (::read(release[0], &c, 1) != 1) ::_exit(3); // holds it until told
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    {
        const auto start = std::chrono::steady_clock::now();
        const app::HistoryLock lock(handle(), app::HistoryAccess::Change,
                                    std::chrono::milliseconds(300));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(300));
        ASSERT_TRUE(lock.error());
        const std::string want = "cannot lock " + (folder() / "history.lock").string() +
                                 ": another Veldrin process (pid " + std::to_string(child) +
                                 ") has held it for over 300 ms";
        EXPECT_EQ(*lock.error(), want);
        EXPECT_EQ(save(lock, path, "[9]", app::LoadState::Read), want);
        EXPECT_EQ(app::read_history_file(lock, path).text, "[1]"); // loads still read
    }
    EXPECT_EQ(contents(*path), "[1]");
    EXPECT_TRUE(fs::exists(folder() / "session_history.json.tmp-Other1"));
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Now the lock is ours: the same temporary file is a leftover of a dead save.
    const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
    ASSERT_FALSE(lock.error());
    EXPECT_EQ(save(lock, path, "[9]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(contents(*path), "[9]");
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
}

// A commit marker left by a killed two-file save, as the next lock finds it. Old files hold
// "old"; the new ones would hold "new list" and "new aggregate".
struct MarkerCase {
    const char* what;
    // Which temporary files are there: whole, short (torn), or absent (already renamed).
    enum Temp { Whole, Short, Absent } aggregate, list;
    bool marker_reads;
    // What the targets hold afterwards.
    const char* want_aggregate;
    const char* want_list;
};

TEST_F(HistoryFiles, AStaleCommitMarkerIsCompletedOrDiscarded) {
    using T = MarkerCase;
    // clang-format off
    const MarkerCase cases[] = {
        {"both new files whole: completed",        T::Whole,  T::Whole,  true,  "new aggregate", "new list"},
        {"aggregate renamed, list whole: finished", T::Absent, T::Whole,  true,  "new aggregate", "new list"},
        {"both renamed, marker left: removed",     T::Absent, T::Absent, true,  "new aggregate", "new list"},
        {"list torn: discarded",                   T::Whole,  T::Short,  true,  "old",           "old"},
        {"aggregate torn: discarded",              T::Short,  T::Whole,  true,  "old",           "old"},
        {"marker unreadable: files stay",          T::Whole,  T::Whole,  false, "old",           "old"},
    };
    // clang-format on
    const std::string list_bytes = "new list", aggregate_bytes = "new aggregate";
    for (const MarkerCase& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        const auto put = [&](const std::string& name, std::string_view bytes) {
            std::ofstream(folder() / name, std::ios::binary) << bytes;
        };
        const std::string list_temp = "session_history.json.tmp-Ab12Cd";
        const std::string aggregate_temp = "lifetime_overflow.json.tmp-Zz9Yy8";
        put("session_history.json", c.list == T::Absent ? list_bytes : "old");
        put("lifetime_overflow.json", c.aggregate == T::Absent ? aggregate_bytes : "old");
        if (c.aggregate != T::Absent)
            put(aggregate_temp, c.aggregate == T::Whole ? aggregate_bytes : "new agg");
        if (c.list != T::Absent) put(list_temp, c.list == T::Whole ? list_bytes : "new");
        put("history.commit",
            std::string(c.marker_reads ? "veldrin-commit 1\n" : "veldrin-commit 2\n") +
                aggregate_temp + " 13 lifetime_overflow.json\n" + list_temp +
                " 8 session_history.json\n");
        ::testing::internal::CaptureStderr();
        { const app::HistoryLock lock(handle()); } // a plain load's lock settles it
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(contents(file("lifetime_overflow.json")), c.want_aggregate) << c.what;
        EXPECT_EQ(contents(file("session_history.json")), c.want_list) << c.what;
        EXPECT_FALSE(fs::exists(file("history.commit"))) << c.what;
        if (c.marker_reads) { // every temporary file is gone with it
            EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "lifetime_overflow.json",
                                                         "session_history.json"}))
                << c.what;
        }
        if (c.aggregate == T::Absent && c.list == T::Absent)
            EXPECT_EQ(said, "") << c.what;
        else
            EXPECT_NE(said.find(folder().string()), std::string::npos) << c.what << ": " << said;
    }
}

// A marker is read from disk: names that leave the folder or are not history files make it
// unreadable, and nothing they name is touched.
TEST_F(HistoryFiles, AMarkerNamingFilesOutsideTheFolderTouchesNothing) {
    // clang-format off
    const char* const markers[] = {
        "veldrin-commit 1\n../outside.tmp-abcdef 3 ../outside\n",
        "veldrin-commit 1\nnotes.txt.tmp-abcdef 3 notes.txt\n",
        "veldrin-commit 1\nsession_history.json.tmp-ab/def 3 session_history.json\n",
        "veldrin-commit 1\nlifetime_overflow.json.tmp-abcdef 3 session_history.json\n",
        "veldrin-commit 1\nsession_history.json.tmp-abcdef 3x session_history.json\n",
        "veldrin-commit 1\nsession_history.json.tmp-abcdef 3 session_history.json",
        "veldrin-commit 1\n",
    };
    // clang-format on
    for (const char* marker : markers) {
        fs::remove_all(dir_);
        fs::create_directories(folder());
        std::ofstream(dir_ / "outside.tmp-abcdef") << "new";
        std::ofstream(dir_ / "outside") << "old";
        std::ofstream(file("notes.txt.tmp-abcdef")) << "new";
        std::ofstream(file("notes.txt")) << "old";
        std::ofstream(file("session_history.json")) << "old";
        std::ofstream(file("history.commit")) << marker;
        ::testing::internal::CaptureStderr();
        { const app::HistoryLock lock(handle()); }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("unreadable commit marker"), std::string::npos) << marker << said;
        EXPECT_FALSE(fs::exists(file("history.commit"))) << marker;
        EXPECT_EQ(contents(dir_ / "outside"), "old") << marker;
        EXPECT_TRUE(fs::exists(dir_ / "outside.tmp-abcdef")) << marker;
        EXPECT_EQ(contents(file("notes.txt")), "old") << marker;
        EXPECT_EQ(contents(file("session_history.json")), "old") << marker;
    }
}

TEST(Clock, MillisecondsSinceTheEpoch) {
    const std::uint64_t a = app::now_ms();
    EXPECT_GT(a, 1'600'000'000'000u);
    EXPECT_LE(a, app::now_ms());
}

} // namespace
