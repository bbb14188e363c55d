/*
 * Checks how the history files are loaded, saved and edited, by planting exact bytes, calling the
 * store and comparing both the returned value and the folder afterwards. Loads and saves are
 * handed a lock that the test holds, while an edit is given only the handle and runs load, change
 * and save as one step. A load reports Read, Missing or Unreadable beside its value, and a save
 * takes such a state so that it knows what it is about to replace. Saves and edits report failure
 * through an optional error, so a false result means success.
 */
#include "app/history_store.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "history_folder.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"
#include "testutil/summaries.hpp"

namespace {

namespace fs = std::filesystem;
using app::LoadState;

class HistoryStore : public HistoryFolderTest {};

records::SessionRecord session_record(std::uint64_t id, std::uint64_t ts, std::uint64_t seed = 1) {
    records::SessionRecord r;
    r.id = id;
    r.ts_ms = ts;
    r.summary = testutil::realistic_session_summary(seed);
    return r;
}

std::string list_text(const app::SessionList& list) {
    return records::session_history_to_json(list);
}

TEST_F(HistoryStore, ListFixtures) {
    const std::string one = list_text({session_record(7, 7)});
    // Drops the list's outer brackets, so "[{...}]" becomes "{...}" and can be put beside a
    // second, broken record below.
    const std::string body = one.substr(1, one.size() - 2); // the record alone
    struct Case {
        const char* what;
        std::string text;
        LoadState state;
        std::size_t size;
    };
    // Only blanks may surround the single list; anything else makes the whole file Unreadable with
    // no records, even when one record is good. The NUL and UTF-16 texts are built with explicit
    // lengths because a plain literal would end at its first zero byte.
    const Case cases[] = {
        {"empty list", "[]", LoadState::Read, 0},
        {"trailing blanks", one + " \t\r\n", LoadState::Read, 1},
        {"leading blanks", "\n\t " + one, LoadState::Read, 1},
        {"trailing comma", one + ",", LoadState::Unreadable, 0},
        {"second value", one + "[]", LoadState::Unreadable, 0},
        {"NUL after", one + std::string(1, '\0'), LoadState::Unreadable, 0},
        {"form feed after", one + "\f", LoadState::Unreadable, 0},
        {"BOM", "\xEF\xBB\xBF" + one, LoadState::Unreadable, 0},
        {"UTF-16", std::string("\xFF\xFE[\0]\0", 6), LoadState::Unreadable, 0},
        {"empty file", "", LoadState::Unreadable, 0},
        {"not a list", "{}", LoadState::Unreadable, 0},
        {"one bad record empties all", "[" + body + ",{\"id\":1}]", LoadState::Unreadable, 0},
    };
    for (const Case& c : cases) {
        write("session_history.json", c.text);
        // Scoped to one pass of the loop, so the lock is released before the next case takes it
        // again.
        const app::HistoryLock lock(handle());
        const auto loaded = app::load_session_history(lock, handle());
        EXPECT_EQ(loaded.state, c.state) << c.what;
        EXPECT_EQ(loaded.value.size(), c.size) << c.what;
    }
}

TEST_F(HistoryStore, NoFolderAndNoFileAreMissingAndEmpty) {
    const app::HistoryLock lock(handle());
    // The first handle has no path at all, the second names a folder that was never created; both
    // must read as Missing rather than as an error.
    for (const app::AppHandle& h : {app::AppHandle(), handle()}) {
        const auto list = app::load_session_history(lock, h);
        EXPECT_EQ(list.state, LoadState::Missing);
        EXPECT_TRUE(list.value.empty());
        const auto aggregate = app::load_tourney_overflow(lock, h);
        EXPECT_EQ(aggregate.state, LoadState::Missing);
        EXPECT_EQ(aggregate.value, records::TourneyOverflow{});
    }
    // Neither taking the lock nor loading may create the folder.
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(HistoryStore, IdZeroOrMissingIsRepairedInMemoryOnly) {
    // The first record has no id and takes its ts_ms, 1700000000123; the second has id 0 and
    // becomes 42; the third keeps its 9. The summaries also show both accepted shapes, an object
    // with named fields and an array of nine values.
    const std::string text =
        R"([{"ts_ms":1700000000123,"summary":{"hands_played":3,"decisions":1,"accuracy_pct":100,)"
        R"("optimal_pct":100,"ev_lost_bb":0,"net_result_chips":-5,"bb_per_100":null,)"
        R"("big_blind":2,"difficulty":"Easy"}},)"
        R"({"id":0,"ts_ms":42,"name":"Sunday","notes":null,)"
        R"("summary":[1,0,0,0,0,0,0,2,"Hard"]},)"
        R"({"id":9,"ts_ms":43,"summary":[1,0,0,0,0,0,0,2,"Hard"]}])";
    write("session_history.json", text);
    const app::HistoryLock lock(handle());
    const auto loaded = app::load_session_history(lock, handle());
    ASSERT_EQ(loaded.state, LoadState::Read);
    ASSERT_EQ(loaded.value.size(), 3u);
    EXPECT_EQ(loaded.value[0].id, 1700000000123u);
    EXPECT_EQ(loaded.value[0].summary.bb_per_100, 0.0); // null reads as 0
    EXPECT_FALSE(loaded.value[0].name);
    EXPECT_EQ(loaded.value[1].id, 42u);
    EXPECT_EQ(loaded.value[1].name, "Sunday");
    EXPECT_EQ(loaded.value[2].id, 9u);
    // The repaired ids live only in the loaded list: a load leaves the file's bytes as they were.
    EXPECT_EQ(contents(file("session_history.json")), text);
}

TEST_F(HistoryStore, MissingTsMsOrSummaryEmptiesTheList) {
    // Unlike an id, these two have no fallback, so a record without either makes the whole list
    // unreadable.
    for (const char* text :
         {R"([{"id":1,"summary":[1,0,0,0,0,0,0,2,"Hard"]}])", R"([{"id":1,"ts_ms":1}])"}) {
        write("session_history.json", text);
        const app::HistoryLock lock(handle());
        const auto loaded = app::load_session_history(lock, handle());
        EXPECT_EQ(loaded.state, LoadState::Unreadable) << text;
        EXPECT_TRUE(loaded.value.empty()) << text;
    }
}

TEST_F(HistoryStore, A150RecordListReadsWhole) {
    app::SessionList list;
    // Ids and times run from 1000 down to 851, and each record gets its own seed, so a lost,
    // trimmed or reordered record would break the equality below.
    for (std::uint64_t i = 0; i < 150; ++i) list.push_back(session_record(1000 - i, 1000 - i, i));
    write("session_history.json", list_text(list));
    const app::HistoryLock lock(handle());
    const auto loaded = app::load_session_history(lock, handle());
    EXPECT_EQ(loaded.state, LoadState::Read);
    EXPECT_EQ(loaded.value, list);
}

TEST_F(HistoryStore, SaveRoundTripsEveryFileCompactly) {
    const app::HistoryLock lock(handle());
    const app::SessionList sessions = {session_record(5, 5, 3), session_record(4, 4, 2)};
    records::TournamentRecord tournament;
    tournament.id = 8;
    tournament.ts_ms = 8;
    tournament.notes = "deep run";
    tournament.summary = testutil::realistic_tournament_summary(4);
    records::CashOverflow cash;
    cash.sessions = 3;
    cash.net_bb = -12.5;
    records::TourneyOverflow tourney;
    tourney.leaks = {{"Push/fold", 4, 1, 2.5}};

    // Missing is passed because none of these files exists yet, so there is no old content to set
    // aside.
    ASSERT_FALSE(app::save_session_history(lock, handle(), sessions, LoadState::Missing));
    ASSERT_FALSE(app::save_tournament_history(lock, handle(), {tournament}, LoadState::Missing));
    ASSERT_FALSE(app::save_cash_overflow(lock, handle(), cash, LoadState::Missing));
    ASSERT_FALSE(app::save_tourney_overflow(lock, handle(), tourney, LoadState::Missing));

    // Compared byte for byte with the serializer's output, so added spacing or a trailing newline
    // would fail.
    EXPECT_EQ(contents(file("session_history.json")), records::session_history_to_json(sessions));
    EXPECT_EQ(app::load_session_history(lock, handle()).value, sessions);
    EXPECT_EQ(app::load_tournament_history(lock, handle()).value, app::TournamentList{tournament});
    EXPECT_EQ(app::load_cash_overflow(lock, handle()).value, cash);
    EXPECT_EQ(app::load_tourney_overflow(lock, handle()).value, tourney);
    // The full listing also proves that the saves left no temporary files behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "lifetime_overflow.json",
                                                 "session_history.json", "tournament_history.json",
                                                 "tournament_lifetime_overflow.json"}));
}

TEST_F(HistoryStore, NonFiniteFloatsAreStoredAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    app::SessionList list = {session_record(1, 1)};
    // JSON has no form for NaN or infinity, so the save has to replace them; the values are spread
    // over nested parts of the summary to show that the replacement reaches those too.
    list[0].summary.accuracy_pct = nan;
    list[0].summary.by_position[2].bb_per_100 = -inf;
    list[0].summary.mdf[1].var_sum = inf;
    list[0].summary.allin.actual_chips = nan;
    records::TourneyOverflow tourney;
    tourney.pf_correct = inf;
    tourney.regime_stats = {{"Bubble", 1, 0, nan}};
    tourney.by_skill = {{"Weak", 1, nan, 0.5, 2, -inf}};

    const app::HistoryLock lock(handle());
    ASSERT_FALSE(app::save_session_history(lock, handle(), list, LoadState::Missing));
    ASSERT_FALSE(app::save_tourney_overflow(lock, handle(), tourney, LoadState::Missing));
    // The zeros go into the written text only. The check uses isnan because NaN compares unequal
    // even to itself.
    EXPECT_TRUE(std::isnan(list[0].summary.accuracy_pct)); // the caller's value is untouched
    const std::string text = contents(file("session_history.json"));
    EXPECT_NE(text.find(R"("name":null,"notes":null,)"), std::string::npos);
    // The unset name and notes are rightly null, so the search starts just after them: 12
    // characters from the "n" of notes skips the rest of its key, the null and the comma.
    EXPECT_EQ(text.find("null", text.find("notes") + 12), std::string::npos) << text;
    EXPECT_EQ(contents(file("tournament_lifetime_overflow.json")).find("null"), std::string::npos);

    const auto back = app::load_session_history(lock, handle());
    ASSERT_EQ(back.state, LoadState::Read);
    // Starts from the original list and zeroes just the four spoiled fields, so the comparison
    // also shows that the other values came back unchanged.
    app::SessionList expected = list;
    expected[0].summary.accuracy_pct = 0.0;
    expected[0].summary.by_position[2].bb_per_100 = 0.0;
    expected[0].summary.mdf[1].var_sum = 0.0;
    expected[0].summary.allin.actual_chips = 0.0;
    EXPECT_EQ(back.value, expected);
    const auto aggregate = app::load_tourney_overflow(lock, handle()).value;
    EXPECT_EQ(aggregate.pf_correct, 0.0);
    EXPECT_EQ(aggregate.regime_stats[0].ev_lost_bb, 0.0);
    EXPECT_EQ(aggregate.by_skill[0].acc_weighted, 0.0);
    EXPECT_EQ(aggregate.by_skill[0].net_bb, 0.0);
    // A finite value between two replaced ones keeps its value.
    EXPECT_EQ(aggregate.by_skill[0].ev_lost_bb, 0.5);
}

TEST_F(HistoryStore, NoPathWritesNothingAndSucceeds) {
    {
        // Braces are needed: with parentheses this line would declare a function instead of taking
        // a lock.
        const app::HistoryLock lock{app::AppHandle()};
        EXPECT_FALSE(app::save_session_history(lock, app::AppHandle(), {session_record(1, 1)},
                                               LoadState::Missing));
    }
    EXPECT_FALSE(app::edit_tournament_history(app::AppHandle(), [](auto&) {}).error);
}

TEST_F(HistoryStore, EditRunsOneCycleAndRepliesWithTheList) {
    // The first record's id of 0 is repaired to 77 on load, before the callback sees the list; the
    // callback then names it and drops record 3.
    write("session_history.json", list_text({session_record(0, 77), session_record(3, 3)}));
    const auto edited = app::edit_session_history(handle(), [](app::SessionList& list) {
        list[0].name = "renamed";
        list.pop_back();
    });
    ASSERT_FALSE(edited.error);
    ASSERT_EQ(edited.records.size(), 1u);
    EXPECT_EQ(edited.records[0].id, 77u); // the repair reaches the file with this save
    EXPECT_EQ(contents(file("session_history.json")), list_text(edited.records));
}

TEST_F(HistoryStore, AnEditOverAnUnreadableFileSetsItAsideFirst) {
    const std::string corrupt = "\xEF\xBB\xBF[{\"id\":1,\"ts_ms\":";
    write("tournament_history.json", corrupt);
    ::testing::internal::CaptureStderr();
    // The unreadable file loads as an empty list, so the callback has nothing to clear and the
    // edit saves "[]".
    const auto edited = app::edit_tournament_history(handle(), [](auto& list) { list.clear(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(edited.error);
    EXPECT_EQ(contents(file("tournament_history.json")), "[]");
    const auto all = names();
    // The lock, the new file and the set-aside copy. A name sorts before any longer name that
    // begins with it, so the copy is last.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], "history.lock");
    EXPECT_TRUE(all[2].starts_with("tournament_history.json.unreadable-")) << all[2];
    EXPECT_EQ(contents(file(all[2])), corrupt);
    // The message names the copy, so its user can find the old bytes.
    EXPECT_NE(err.find(all[2]), std::string::npos) << err;
}

TEST_F(HistoryStore, AFailedEditSaveKeepsWhatWasThereAndReportsTheReason) {
    // A file cannot be written or renamed over a directory, so the save must fail; the inner
    // folder shows afterwards that the obstacle was left whole.
    fs::create_directories(file("session_history.json") / "inside"); // a folder in its place
    const auto edited = app::edit_session_history(
        handle(), [](app::SessionList& list) { list.push_back(session_record(3, 3)); });
    ASSERT_TRUE(edited.error);
    EXPECT_NE(edited.error->find("session_history.json"), std::string::npos) << *edited.error;
    // The added record is in the reply although it was never stored, so a caller has to look at
    // the error before trusting the list.
    EXPECT_EQ(edited.records.size(), 1u); // the reply is the list in memory
    EXPECT_TRUE(fs::is_directory(file("session_history.json") / "inside"));
    // A failed save leaves neither a temporary file nor a set-aside copy.
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
}

} // namespace
