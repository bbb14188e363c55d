#include "app/history_files.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "history_folder.hpp"
#include "records/json_value.hpp"
#include "records/session_history.hpp"

namespace {

namespace fs = std::filesystem;

class HistoryFiles : public HistoryFolderTest {
  protected:
    static app::SaveError save(const app::HistoryLock& lock, const app::OptionalPath& path,
                               std::string_view bytes, app::LoadState loaded) {
        return app::save_history_file(lock, {path, bytes, loaded});
    }
    // A file outside the data folder, which nothing done in the folder may change.
    fs::path outside(std::string_view bytes) const {
        const fs::path path = dir_ / "outside.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The entries of the folder whose names start with `prefix`.
    std::vector<std::string> named(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const std::string& name : names())
            if (name.starts_with(prefix)) out.push_back(name);
        return out;
    }
};

// A forked copy of this test that takes the history lock, tells the parent, and lives until
// released: still holding the lock, or done with it.
class LockChild {
  public:
    LockChild(const app::AppHandle& handle, bool keep_holding) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]); // should the parent die, the read ends
            char c = 1;
            std::optional<app::HistoryLock> lock;
            lock.emplace(handle, app::HistoryAccess::Change);
            if (lock->error()) ::_exit(2);
            if (!keep_holding) lock.reset();
            if (::write(ready[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(3);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        const bool told = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!told) throw std::runtime_error("the child did not take the lock");
    }
    ~LockChild() { release(); }
    LockChild(const LockChild&) = delete;
    LockChild& operator=(const LockChild&) = delete;

    pid_t pid() const { return pid_; }
    // Lets it end: its wait status, 0 when it ended well.
    int release() {
        if (release_ < 0) return status_;
        const char c = 1;
        if (::write(release_, &c, 1) != 1) status_ = -1;
        ::close(release_);
        release_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = status_ < 0 ? status_ : status;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    int status_ = 0;
};

// Bytes of two history forms as a save writes them: a list of one session with `id`, and the
// cash aggregate of `sessions` folded sessions.
std::string list_bytes(std::uint64_t id) {
    records::SessionRecord record;
    record.id = record.ts_ms = id;
    return records::session_history_to_json(std::vector{record});
}
std::string aggregate_bytes(std::uint64_t sessions) {
    records::CashOverflow aggregate;
    aggregate.sessions = sessions;
    return records::cash_overflow_to_json(aggregate);
}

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
    ASSERT_EQ(::mkfifo(path->c_str(), 0644), 0); // a pipe: no writer, and still no hang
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
    LockChild child(handle(), true); // holds it until released
    {
        const auto start = std::chrono::steady_clock::now();
        const app::HistoryLock lock(handle(), app::HistoryAccess::Change,
                                    std::chrono::milliseconds(300));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(300));
        ASSERT_TRUE(lock.error());
        const std::string want = "cannot lock " + (folder() / "history.lock").string() +
                                 ": another Veldrin process (pid " + std::to_string(child.pid()) +
                                 ") has held it for over 300 ms";
        EXPECT_EQ(*lock.error(), want);
        EXPECT_EQ(save(lock, path, "[9]", app::LoadState::Read), want);
        EXPECT_EQ(app::read_history_file(lock, path).text, "[1]"); // loads still read
    }
    EXPECT_EQ(contents(*path), "[1]");
    EXPECT_TRUE(fs::exists(folder() / "session_history.json.tmp-Other1"));
    ASSERT_EQ(child.release(), 0);
    // Now the lock is ours: the same temporary file is a leftover of a dead save.
    const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
    ASSERT_FALSE(lock.error());
    EXPECT_EQ(save(lock, path, "[9]", app::LoadState::Read), std::nullopt);
    EXPECT_EQ(contents(*path), "[9]");
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
}

// A commit marker left by a killed two-file save, as the next lock finds it. Old and new files
// are history forms; "old" or "new" says which the targets hold afterwards.
struct MarkerCase {
    const char* what;
    // Which temporary files are there: whole, short (torn), or absent (already renamed).
    enum Temp { Whole, Short, Absent } aggregate, list;
    bool marker_reads;
    // What the targets hold afterwards: "old" or "new".
    const char* want_aggregate;
    const char* want_list;
};

TEST_F(HistoryFiles, AStaleCommitMarkerIsCompletedOrDiscarded) {
    using T = MarkerCase;
    // clang-format off
    const MarkerCase cases[] = {
        {"both new files whole: completed",        T::Whole,  T::Whole,  true,  "new", "new"},
        {"aggregate renamed, list whole: finished", T::Absent, T::Whole,  true,  "new", "new"},
        {"both renamed, marker left: removed",     T::Absent, T::Absent, true,  "new", "new"},
        {"list torn: discarded",                   T::Whole,  T::Short,  true,  "old", "old"},
        {"aggregate torn: discarded",              T::Short,  T::Whole,  true,  "old", "old"},
        {"marker unreadable: files stay",          T::Whole,  T::Whole,  false, "old", "old"},
    };
    // clang-format on
    const std::string new_list = list_bytes(2), new_aggregate = aggregate_bytes(1);
    const std::string old_list = list_bytes(1), old_aggregate = aggregate_bytes(0);
    for (const MarkerCase& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        const auto put = [&](const std::string& name, std::string_view bytes) {
            std::ofstream(folder() / name, std::ios::binary) << bytes;
        };
        const std::string list_temp = "session_history.json.tmp-Ab12Cd";
        const std::string aggregate_temp = "lifetime_overflow.json.tmp-Zz9Yy8";
        put("session_history.json", c.list == T::Absent ? new_list : old_list);
        put("lifetime_overflow.json", c.aggregate == T::Absent ? new_aggregate : old_aggregate);
        if (c.aggregate != T::Absent)
            put(aggregate_temp, c.aggregate == T::Whole ? new_aggregate : new_aggregate.substr(9));
        if (c.list != T::Absent) put(list_temp, c.list == T::Whole ? new_list : new_list.substr(5));
        put("history.commit",
            std::string(c.marker_reads ? "veldrin-commit 1\n" : "veldrin-commit 2\n") +
                aggregate_temp + " " + std::to_string(new_aggregate.size()) +
                " lifetime_overflow.json\n" + list_temp + " " + std::to_string(new_list.size()) +
                " session_history.json\n");
        ::testing::internal::CaptureStderr();
        { const app::HistoryLock lock(handle()); } // a plain load's lock settles it
        const std::string said = ::testing::internal::GetCapturedStderr();
        const auto want = [](const char* which, const std::string& was, const std::string& is) {
            return std::string_view(which) == "old" ? was : is;
        };
        EXPECT_EQ(contents(file("lifetime_overflow.json")),
                  want(c.want_aggregate, old_aggregate, new_aggregate))
            << c.what;
        EXPECT_EQ(contents(file("session_history.json")), want(c.want_list, old_list, new_list))
            << c.what;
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

// Whatever stands in the lock file's place but a regular file is refused with a text that says
// what it is; the save fails with it, and nothing the link names is created or written.
TEST_F(HistoryFiles, ALockThatIsNoRegularFileIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& lock, const fs::path& outside);
        const char* kind; // nullptr: the lock is taken
    };
    // clang-format off
    const Case cases[] = {
        {"a link to a file outside",  [](const fs::path& l, const fs::path& o) { fs::create_symlink(o, l); },
         "a symbolic link, not a regular file"},
        {"a link to nothing yet",     [](const fs::path& l, const fs::path& o) { fs::create_symlink(o.string() + ".new", l); },
         "a symbolic link, not a regular file"},
        {"a folder",                  [](const fs::path& l, const fs::path&) { fs::create_directories(l / "inside"); },
         "a folder, not a regular file"},
        {"a pipe",                    [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0644), 0); },
         "not a regular file"},
        {"a second name of a file outside", [](const fs::path& l, const fs::path& o) { fs::create_hard_link(o, l); },
         nullptr},
    };
    // clang-format on
    const std::string theirs = "not ours: 12 lines of someone's notes\n";
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        write("session_history.json", list_bytes(1));
        const fs::path other = outside(theirs);
        const fs::path lock_path = file("history.lock");
        c.make(lock_path, other);
        const auto before = names();
        const auto path = app::session_history_path(handle());
        {
            const app::HistoryLock lock(handle(), app::HistoryAccess::Change,
                                        std::chrono::milliseconds(100));
            if (c.kind) {
                const std::string want = "cannot lock " + lock_path.string() + ": it is " + c.kind;
                ASSERT_TRUE(lock.error()) << c.what;
                EXPECT_EQ(*lock.error(), want) << c.what;
                EXPECT_EQ(save(lock, path, list_bytes(2), app::LoadState::Read), want) << c.what;
                EXPECT_EQ(app::read_history_file(lock, path).text, list_bytes(1)) << c.what;
            } else {
                EXPECT_FALSE(lock.error()) << c.what << ": " << *lock.error();
                EXPECT_EQ(save(lock, path, list_bytes(2), app::LoadState::Read), std::nullopt);
            }
        }
        EXPECT_EQ(contents(other), theirs) << c.what;
        EXPECT_FALSE(fs::exists(other.string() + ".new")) << c.what;
        EXPECT_EQ(names(), before) << c.what;
        EXPECT_EQ(contents(*path), list_bytes(c.kind ? 1 : 2)) << c.what;
    }
}

// A marker from disk that names a link, a folder or bytes of another form as a temporary file,
// or something other than a regular file as a target: no such marker is a save of ours, so it
// is discarded and both history files stay byte for byte; nothing outside changes.
TEST_F(HistoryFiles, AMarkerNamingWhatNoSaveWroteIsDiscarded) {
    const std::string list_temp = "session_history.json.tmp-Ab12Cd";
    const std::string aggregate_temp = "lifetime_overflow.json.tmp-Zz9Yy8";
    const std::string new_list = list_bytes(2), new_aggregate = aggregate_bytes(1);
    const std::string old_list = list_bytes(1), old_aggregate = aggregate_bytes(0);
    struct Case {
        const char* what;
        // Puts the list's temporary (or changes the list) in `folder`; `other` is outside.
        void (*make)(const fs::path& folder, const fs::path& other, const std::string& temp,
                     const std::string& bytes);
    };
    // clang-format off
    const Case cases[] = {
        {"the temporary a link to a whole list outside",
         [](const fs::path& f, const fs::path& o, const std::string& t, const std::string& b) {
             std::ofstream(o, std::ios::binary) << b; fs::create_symlink(o, f / t); }},
        {"the temporary a link to nothing",
         [](const fs::path& f, const fs::path& o, const std::string& t, const std::string&) {
             fs::create_symlink(o.string() + ".new", f / t); }},
        {"the temporary a folder",
         [](const fs::path& f, const fs::path&, const std::string& t, const std::string&) {
             fs::create_directories(f / t); }},
        {"the temporary garbage of the stated size",
         [](const fs::path& f, const fs::path&, const std::string& t, const std::string& b) {
             std::ofstream(f / t, std::ios::binary) << std::string(b.size(), 'x'); }},
        {"the temporary JSON of another form",
         [](const fs::path& f, const fs::path&, const std::string& t, const std::string& b) {
             std::ofstream(f / t, std::ios::binary) << "{\"sessions\":1" + std::string(b.size() - 14, ' ') + "}"; }},
        {"the temporary a whole list but one record cut short",
         [](const fs::path& f, const fs::path&, const std::string& t, const std::string& b) {
             std::ofstream(f / t, std::ios::binary) << b.substr(0, b.size() - 3) + "   "; }},
        {"the list a link to a file outside",
         [](const fs::path& f, const fs::path& o, const std::string& t, const std::string& b) {
             std::ofstream(f / t, std::ios::binary) << b;
             fs::rename(f / "session_history.json", o); fs::create_symlink(o, f / "session_history.json"); }},
        {"the list a folder",
         [](const fs::path& f, const fs::path&, const std::string& t, const std::string& b) {
             std::ofstream(f / t, std::ios::binary) << b;
             fs::remove(f / "session_history.json"); fs::create_directories(f / "session_history.json" / "x"); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        write("session_history.json", old_list);
        write("lifetime_overflow.json", old_aggregate);
        write(aggregate_temp, new_aggregate);
        const fs::path other = outside("someone else's file\n");
        c.make(folder(), other, list_temp, new_list);
        const std::string other_bytes = contents(other);
        const fs::file_type list_type = fs::symlink_status(file("session_history.json")).type();
        write("history.commit", "veldrin-commit 1\n" + aggregate_temp + " " +
                                    std::to_string(new_aggregate.size()) +
                                    " lifetime_overflow.json\n" + list_temp + " " +
                                    std::to_string(new_list.size()) + " session_history.json\n");
        ::testing::internal::CaptureStderr();
        { const app::HistoryLock lock(handle()); }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("which no save wrote"), std::string::npos) << c.what << said;
        EXPECT_EQ(contents(file("lifetime_overflow.json")), old_aggregate) << c.what;
        EXPECT_EQ(fs::symlink_status(file("session_history.json")).type(), list_type) << c.what;
        if (list_type == fs::file_type::regular) {
            EXPECT_EQ(contents(file("session_history.json")), old_list) << c.what;
        }
        EXPECT_EQ(contents(other), other_bytes) << c.what;
        EXPECT_FALSE(fs::exists(other.string() + ".new")) << c.what;
        EXPECT_FALSE(fs::exists(file("history.commit"))) << c.what;
        EXPECT_FALSE(fs::exists(file(aggregate_temp))) << c.what;
        EXPECT_FALSE(fs::is_symlink(file(list_temp))) << c.what; // a link goes, never its file
    }
}

// A folder, a link or a pipe where the marker belongs is set aside as it is, like an unreadable
// file, and the two-file save after it lands; what the link names stays unread and unchanged.
TEST_F(HistoryFiles, ANonFileInTheMarkersPlaceIsSetAsideAndTheSaveGoesOn) {
    struct Case {
        const char* what;
        fs::file_type type;
    };
    const Case cases[] = {{"a folder", fs::file_type::directory},
                          {"a link to a marker outside", fs::file_type::symlink},
                          {"a pipe", fs::file_type::fifo}};
    const std::string list_temp = "session_history.json.tmp-Ab12Cd";
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        write("session_history.json", list_bytes(1));
        write("lifetime_overflow.json", aggregate_bytes(0));
        const fs::path marker = file("history.commit");
        std::string other_bytes;
        if (c.type == fs::file_type::directory) {
            fs::create_directories(marker / "inside");
            std::ofstream(marker / "inside" / "note") << "kept";
        } else if (c.type == fs::file_type::symlink) {
            // A marker that would rename a forged list over the history, were it followed.
            write(list_temp, list_bytes(9));
            other_bytes = "veldrin-commit 1\n" + list_temp + " " +
                          std::to_string(list_bytes(9).size()) + " session_history.json\n";
            fs::create_symlink(outside(other_bytes), marker);
        } else {
            ASSERT_EQ(::mkfifo(marker.c_str(), 0644), 0);
        }
        ::testing::internal::CaptureStderr();
        app::SaveError error;
        {
            const app::HistoryLock lock(handle(), app::HistoryAccess::Change);
            const std::string list = list_bytes(2), aggregate = aggregate_bytes(1);
            const app::FileChange changes[] = {
                {app::lifetime_overflow_path(handle()), aggregate, app::LoadState::Read},
                {app::session_history_path(handle()), list, app::LoadState::Read}};
            error = app::save_history_files(lock, changes);
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, std::nullopt) << c.what << ": " << *error;
        EXPECT_EQ(contents(file("session_history.json")), list_bytes(2)) << c.what;
        EXPECT_EQ(contents(file("lifetime_overflow.json")), aggregate_bytes(1)) << c.what;
        const auto aside = named("history.commit");
        ASSERT_EQ(aside.size(), 1u) << c.what;
        ASSERT_TRUE(aside[0].starts_with("history.commit.unreadable-")) << aside[0];
        const fs::path kept = file(aside[0]);
        EXPECT_EQ(fs::symlink_status(kept).type(), c.type) << c.what;
        EXPECT_NE(said.find("kept as " + kept.string()), std::string::npos) << c.what << said;
        if (c.type == fs::file_type::directory) {
            EXPECT_EQ(contents(kept / "inside" / "note"), "kept");
        }
        if (c.type == fs::file_type::symlink) {
            EXPECT_EQ(contents(dir_ / "outside.txt"), other_bytes);
            EXPECT_EQ(fs::read_symlink(kept), dir_ / "outside.txt");
        }
        EXPECT_EQ(names(),
                  (std::vector<std::string>{aside[0], "history.lock", "lifetime_overflow.json",
                                            "session_history.json"}))
            << c.what;
    }
}

// The lock file names the last Veldrin holder, but another program may hold the lock now
// (here flock(1)): the text names a pid only when that process holds the lock and runs this
// program, else "another process". The pid the file holds before flock(1) takes it varies.
TEST_F(HistoryFiles, ALockHeldByAnotherProgramNamesNoPid) {
    if (::access("/usr/bin/flock", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/flock";
    const fs::path lock_path = file("history.lock");
    LockChild veldrin(handle(), false); // done with the lock, alive
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    struct Case {
        const char* what;
        std::string pid_text;
    };
    const Case cases[] = {
        {"a live Veldrin process done with it", std::to_string(veldrin.pid()) + "\n"},
        {"a process that is gone", std::to_string(gone) + "\n"},
        {"this process itself", std::to_string(::getpid()) + "\n"},
        {"no pid", ""},
    };
    for (const Case& k : cases) {
        std::ofstream(lock_path, std::ios::binary | std::ios::trunc) << k.pid_text;
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            // -o: only flock(1) holds it, not its sleep, so the lock ends when it is reaped.
            ::setpgid(0, 0);
            ::execl("/usr/bin/flock", "flock", "-o", lock_path.c_str(), "sleep", "30", nullptr);
            ::_exit(127);
        }
        // Wait until flock(1) holds it (a busy machine can take seconds to start it; a minute
        // only catches a flock that never runs).
        const int probe = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        bool held = false;
        for (int i = 0; i < 6000 && !held; ++i) {
            held = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
            if (!held) {
                ::flock(probe, LOCK_UN);
                ::usleep(10000);
            }
        }
        ::close(probe);
        if (!held) {
            ::kill(-holder, SIGKILL);
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
            FAIL() << k.what << ": flock(1) never took the lock";
        }
        {
            const app::HistoryLock lock(handle(), app::HistoryAccess::Change,
                                        std::chrono::milliseconds(100));
            ASSERT_TRUE(lock.error()) << k.what;
            EXPECT_EQ(*lock.error(), "cannot lock " + lock_path.string() +
                                         ": another process has held it for over 100 ms")
                << k.what;
        }
        EXPECT_EQ(contents(lock_path), k.pid_text) << k.what; // a waiter writes nothing
        ::kill(-holder, SIGKILL);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    EXPECT_EQ(veldrin.release(), 0);
}

TEST(Clock, MillisecondsSinceTheEpoch) {
    const std::uint64_t a = app::now_ms();
    EXPECT_GT(a, 1'600'000'000'000u);
    EXPECT_LE(a, app::now_ms());
}

} // namespace
