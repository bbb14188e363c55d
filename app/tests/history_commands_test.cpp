// The history commands on real files in a temporary folder.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/archive.hpp"
#include "app/history_files.hpp"
#include "app/history_store.hpp"
#include "command_harness.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"
#include "trelvane/memory.hpp"

namespace {

namespace fs = std::filesystem;
using harness::Harness;

class HistoryCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("veldrin-history-commands-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        dir_ = root_ / "data";
    }
    void TearDown() override {
        trelvane::set_memory_source({});
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    // The machine as a stand-in says it is: 16 GiB, none of it available.
    static void spare_nothing() {
        trelvane::set_memory_source([] {
            trelvane::MemoryFigures f;
            f.physical = std::uint64_t{16} << 30;
            f.available = 0;
            return f;
        });
    }
    static records::SessionRecord session(std::uint64_t id, std::uint64_t ts,
                                          std::optional<std::string> name = {}) {
        records::SessionRecord r;
        r.id = id;
        r.ts_ms = ts;
        r.name = std::move(name);
        r.summary.hands_played = 10;
        r.summary.big_blind = 2;
        return r;
    }
    void write_sessions(const std::vector<records::SessionRecord>& list) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "session_history.json") << records::session_history_to_json(list);
    }
    std::string read(const char* name) const {
        std::ifstream in(dir_ / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<records::SessionRecord> stored_sessions() const {
        return records::session_history_from_json(read("session_history.json"));
    }

    fs::path root_, dir_;
};

std::string rename_args(std::uint64_t id, const std::string& name) {
    std::string out = "{\"id\":" + std::to_string(id) + ",\"name\":";
    records::write_string(out, name);
    return out + "}";
}

TEST_F(HistoryCommands, NamesAreTrimmedOfUnicodeBlanks) {
    struct Case {
        std::string name;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"  Friday game \t", "Friday game"},    {"\u00A0Final table\u3000", "Final table"},
        {"\u2028\u2000x y\u205F\u0085", "x y"}, {"inner  \u00A0 blanks", "inner  \u00A0 blanks"},
        {" \t\r\n\v\f", std::nullopt},          {"", std::nullopt},
        {"\u3000\u00A0", std::nullopt},
    };
    Harness h(dir_);
    for (const auto& c : cases) {
        write_sessions({session(5, 5, "old")});
        const auto reply = h.ok("rename_session", rename_args(5, c.name));
        const auto stored = stored_sessions();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].name, c.stored) << c.name;
        EXPECT_EQ(reply.data, records::parse_value(read("session_history.json")).data);
    }
}

TEST_F(HistoryCommands, EditsAddressTheFirstMatchAndDeleteEveryMatch) {
    write_sessions({session(7, 7), session(3, 3), session(7, 7), session(0, 42)});
    Harness h(dir_);
    h.ok("rename_session", rename_args(7, "newer"));
    h.ok("set_session_notes", R"({"id":7,"notes":" note "})");
    auto stored = stored_sessions();
    EXPECT_EQ(stored[0].name, "newer");
    EXPECT_EQ(stored[0].notes, "note");
    EXPECT_EQ(stored[2].name, std::nullopt);
    EXPECT_EQ(stored[2].notes, std::nullopt);
    // id 0 reads as its ts_ms.
    h.ok("rename_session", rename_args(42, "repaired"));
    stored = stored_sessions();
    EXPECT_EQ(stored[3].name, "repaired");
    const auto reply = h.ok("delete_session", R"({"id":7})");
    stored = stored_sessions();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].ts_ms, 3u);
    EXPECT_EQ(stored[1].ts_ms, 42u);
    EXPECT_EQ(harness::length(reply), 2u);
    // No match: saved all the same, unchanged.
    h.ok("delete_session", R"({"id":999})");
    EXPECT_EQ(stored_sessions(), stored);
    h.ok("delete_session", R"({"id":3})");
    h.ok("delete_session", R"({"id":42})");
    EXPECT_EQ(read("session_history.json"), "[]");
}

TEST_F(HistoryCommands, RenameWithNoFileCreatesTheEmptyList) {
    Harness h(dir_);
    EXPECT_EQ(h.call("rename_session", rename_args(1, "x")).text, "[]");
    EXPECT_EQ(read("session_history.json"), "[]");
    EXPECT_EQ(h.call("rename_tournament", rename_args(1, "x")).text, "[]");
    EXPECT_EQ(read("tournament_history.json"), "[]");
}

TEST_F(HistoryCommands, ClearKeepsTheAggregate) {
    write_sessions({session(1, 1)});
    records::CashOverflow aggregate;
    aggregate.sessions = 4;
    aggregate.hands_played = 400;
    std::ofstream(dir_ / "lifetime_overflow.json") << records::cash_overflow_to_json(aggregate);
    Harness h(dir_);
    const std::string before = h.call("lifetime_overflow").text;
    EXPECT_EQ(harness::u64(records::parse_value(before), "sessions"), 4u);
    EXPECT_EQ(h.call("clear_history").text, "[]");
    EXPECT_EQ(read("session_history.json"), "[]");
    EXPECT_EQ(h.call("lifetime_overflow").text, before);
    EXPECT_EQ(h.call("session_history").text, "[]");
    EXPECT_EQ(h.call("clear_tournament_history").text, "[]");
    EXPECT_EQ(h.call("tournament_history").text, "[]");
}

TEST_F(HistoryCommands, ReadsNeverFail) {
    Harness none(std::nullopt);
    EXPECT_EQ(none.call("session_history").text, "[]");
    EXPECT_EQ(none.call("tournament_history").text, "[]");
    EXPECT_TRUE(none.call("lifetime_overflow").ok);
    EXPECT_TRUE(none.call("tournament_lifetime_overflow").ok);
    // An unreadable file reads as empty and is left as it is.
    fs::create_directories(dir_);
    std::ofstream(dir_ / "session_history.json") << "[{torn";
    Harness h(dir_);
    EXPECT_EQ(h.call("session_history").text, "[]");
    EXPECT_EQ(read("session_history.json"), "[{torn");
}

TEST_F(HistoryCommands, FailedSavesAnswerTheirText) {
    const std::string kSession = "could not save session history: ";
    const std::string kTournament = "could not save tournament history: ";
    // The data folder's parent is a regular file: no folder can be made.
    std::ofstream(root_ / "file") << "x";
    Harness blocked(root_ / "file" / "data");
    for (const char* name :
         {"rename_session", "set_session_notes", "delete_session", "clear_history"}) {
        const auto reply = blocked.call(name, R"({"id":1,"name":"a","notes":"b"})");
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_EQ(reply.text.rfind(kSession, 0), 0u) << name << ": " << reply.text;
        EXPECT_GT(reply.text.size(), kSession.size());
    }
    for (const char* name : {"rename_tournament", "set_tournament_notes", "delete_tournament",
                             "clear_tournament_history"}) {
        const auto reply = blocked.call(name, R"({"id":1,"name":"a","notes":"b"})");
        EXPECT_EQ(reply.text.rfind(kTournament, 0), 0u) << name << ": " << reply.text;
    }
    // No data folder at all.
    Harness none(std::nullopt);
    EXPECT_EQ(none.call("clear_history").text.rfind(kSession, 0), 0u);
    EXPECT_EQ(none.call("delete_tournament", R"({"id":1})").text.rfind(kTournament, 0), 0u);
    // The target name is an existing folder: the save fails, the folder stays as it was.
    fs::create_directories(dir_ / "session_history.json" / "inside");
    Harness h(dir_);
    for (const char* name : {"rename_session", "clear_history"}) {
        const auto reply = h.call(name, R"({"id":1,"name":"a"})");
        EXPECT_EQ(reply.text.rfind(kSession, 0), 0u) << name << ": " << reply.text;
        EXPECT_TRUE(fs::is_directory(dir_ / "session_history.json" / "inside"));
    }
    // The read commands still answer the empty list.
    EXPECT_EQ(h.call("session_history").text, "[]");
}

// A file too large for the memory left: every command on it answers the load's own text and the
// file stays as it is.
TEST_F(HistoryCommands, AFileTooLargeToReadAnswersItsText) {
    spare_nothing();
    fs::create_directories(dir_);
    std::ofstream(dir_ / "session_history.json") << "[";
    fs::resize_file(dir_ / "session_history.json", app::kHistoryReadFloor + 1); // sparse
    const std::string want = "cannot read " + (dir_ / "session_history.json").string() +
                             ": its 0.07 GB are more than the 0.00 GB of memory this machine "
                             "can spare now";
    Harness h(dir_);
    for (const char* name :
         {"session_history", "rename_session", "set_session_notes", "delete_session"}) {
        const auto reply = h.call(name, R"({"id":1,"name":"a","notes":"b"})");
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_EQ(reply.text, want) << name;
    }
    EXPECT_TRUE(h.call("lifetime_overflow").ok);
    trelvane::set_memory_source({});
    EXPECT_EQ(fs::file_size(dir_ / "session_history.json"), app::kHistoryReadFloor + 1);
    EXPECT_FALSE(fs::exists(dir_ / "session_history.json.tmp"));
}

} // namespace

namespace {

// This process's virtual size (VmSize) in bytes; 0 when it cannot be read.
std::uint64_t mapped_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs `body` in a child and answers the text it gives back.
template <class Body>
std::string in_child(Body body) {
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const std::string text = body();
        if (::write(report[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

// `body` in a child with a private mount namespace in which `mount_point` is a small tmpfs that
// `prepare` fills and that is then remounted read-only. Answers what the body gave back, or
// "skip: …" when the machine cannot give such a mount (no privilege, no namespaces).
template <class Prepare, class Body>
std::string on_read_only_mount(const fs::path& mount_point, Prepare prepare, Body body) {
    fs::create_directories(mount_point);
    return in_child([&]() -> std::string {
        const auto skip = [](const char* step) {
            return std::string("skip: ") + step + ": " + std::strerror(errno);
        };
        if (::unshare(CLONE_NEWNS) != 0) return skip("unshare(CLONE_NEWNS)");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return skip("making the mounts private");
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
            return skip("mount tmpfs");
        prepare();
        if (::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return skip("remount read-only");
        return body();
    });
}

} // namespace

// A read-only data folder with no lock file yet: the save names what stops it, the read-only
// file system, not the lock file that could not be made; a folder that cannot be made names
// the folder. The reads still answer the list.
TEST_F(HistoryCommands, AReadOnlyFolderNamesTheReadOnlyFileSystem) {
    const fs::path mount_point = root_;
    const fs::path data = dir_; // inside the mount
    const fs::path missing = mount_point / "missing";
    const std::string text = on_read_only_mount(
        mount_point,
        [&] {
            fs::create_directories(data);
            write_sessions({session(5, 5, "kept")});
        },
        [&] {
            Harness h(data);
            Harness none(missing);
            poker::SessionSummary summary;
            summary.hands_played = 3;
            summary.big_blind = 2;
            const app::SaveError archived = app::archive_session_summary(h.handle, summary, 9);
            return h.call("rename_session", rename_args(5, "new")).text + "\n" +
                   archived.value_or("stored") + "\n" + h.call("session_history").text + "\n" +
                   none.call("clear_history").text;
        });
    if (text.starts_with("skip: ")) GTEST_SKIP() << text.substr(6);
    const std::string lock = "cannot open the history lock " + (data / "history.lock").string() +
                             ": Read-only file system";
    const std::string want = "could not save session history: " + lock + "\n" + lock + "\n" +
                             records::session_history_to_json(std::vector{session(5, 5, "kept")}) +
                             "\n" +
                             "could not save session history: cannot create the data folder " +
                             missing.string() + ": Read-only file system";
    EXPECT_EQ(text, want);
}

// A list that reads, under an address-space limit that leaves room to read it but not to write
// its reply: the store's memory text for the file, not an internal error.
TEST_F(HistoryCommands, AListTooLargeToAnswerSaysSo) {
#ifdef VELDRIN_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve address space past any limit and abort on a failed "
                    "allocation";
#endif
    // About 48 MB of notes: under the read floor, so the file is always read.
    std::vector<records::SessionRecord> list;
    for (std::uint64_t i = 1; i <= 24; ++i) {
        list.push_back(session(i, i));
        list.back().notes = std::string(2'000'000, 'n');
    }
    write_sessions(list);
    list.clear();
    const fs::path path = dir_ / "session_history.json";
    const std::uint64_t size = fs::file_size(path);
    ASSERT_LT(size, app::kHistoryReadFloor);
    const std::string text = in_child([&]() -> std::string {
        Harness h(dir_);
        std::uint64_t with_list = 0;
        {
            const app::HistoryLock lock(h.handle);
            const auto loaded = app::load_session_history(lock, h.handle);
            if (loaded.value.size() != 24) return "not read";
            with_list = mapped_bytes();
        }
        // Reading needs the list and the file's text at once; the reply needs the list and a
        // growing text, which at its last doubling holds one and a half times the file at least.
        const rlim_t cap = with_list + size + size / 4;
        const rlimit limit{cap, cap};
        if (with_list == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return "no limit";
        const auto reply = h.call("session_history");
        return reply.ok ? "answered " + std::to_string(reply.text.size()) + " bytes" : reply.text;
    });
    EXPECT_EQ(text, "cannot read " + path.string() + " (" + trelvane::format_gigabytes(size) +
                        "): not enough memory");
    // Without the limit the same file answers whole.
    Harness h(dir_);
    EXPECT_EQ(h.call("session_history").text.size(), size);
}

// A file too large to read is not read to be cleared: the empty list is stored and the old file
// is set aside whole under the set-aside name, for each list; the aggregate stays.
TEST_F(HistoryCommands, ClearingAFileTooLargeToReadSetsItAside) {
    spare_nothing();
    fs::create_directories(dir_);
    records::CashOverflow aggregate;
    aggregate.sessions = 4;
    std::ofstream(dir_ / "lifetime_overflow.json") << records::cash_overflow_to_json(aggregate);
    const std::uint64_t size = app::kHistoryReadFloor + 1;
    for (const char* name : {"session_history.json", "tournament_history.json"}) {
        std::ofstream(dir_ / name) << "[";
        fs::resize_file(dir_ / name, size); // sparse
    }
    Harness h(dir_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(h.call("clear_history").text, "[]");
    EXPECT_EQ(h.call("clear_tournament_history").text, "[]");
    (void)::testing::internal::GetCapturedStderr();
    trelvane::set_memory_source({});
    for (const std::string name : {"session_history.json", "tournament_history.json"}) {
        ASSERT_EQ(fs::file_size(dir_ / name), 2u) << name; // not the old file's bytes
        EXPECT_EQ(read(name.c_str()), "[]") << name;
        std::vector<std::uintmax_t> aside;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with(name + ".unreadable-"))
                aside.push_back(fs::file_size(entry.path()));
        EXPECT_EQ(aside, std::vector<std::uintmax_t>{size}) << name;
    }
    EXPECT_EQ(h.call("session_history").text, "[]");
    EXPECT_EQ(harness::u64(h.ok("lifetime_overflow"), "sessions"), 4u);
}
