// The history commands on real files in a temporary folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/history_files.hpp"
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
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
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
    trelvane::set_memory_source([] { // nothing to spare
        trelvane::MemoryFigures f;
        f.physical = std::uint64_t{16} << 30;
        f.available = 0;
        return f;
    });
    fs::create_directories(dir_);
    std::ofstream(dir_ / "session_history.json") << "[";
    fs::resize_file(dir_ / "session_history.json", app::kHistoryReadFloor + 1); // sparse
    const std::string want = "cannot read " + (dir_ / "session_history.json").string() +
                             ": its 0.07 GB are more than the 0.00 GB of memory this machine "
                             "can spare now";
    Harness h(dir_);
    for (const char* name : {"session_history", "rename_session", "set_session_notes",
                             "delete_session", "clear_history"}) {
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
