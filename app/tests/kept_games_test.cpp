// The live games kept after every finished hand, and the start-up step that stores what a
// program that died had kept: once, never twice, never a live program's game.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/archive.hpp"
#include "app/history_store.hpp"
#include "app/kept_games.hpp"
#include "command_harness.hpp"
#include "history_faults.hpp"
#include "history_folder.hpp"
#include "poker/cash/stats.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"

namespace {

namespace fs = std::filesystem;
using app::KeptKind;
using app::RecoveredGame;
using harness::u64;

constexpr std::string_view kSixSeats =
    R"({"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":0,"difficulty":"Medium"})";
constexpr std::string_view kTournament =
    R"({"config":{"field_size":18,"starting_stack":15000,"seats_per_table":9,)"
    R"("minutes_per_level":8},"difficulty":"Medium"})";

bool flag(const records::Value& v, std::string_view key) {
    const records::Value* f = v.find(key);
    return f && std::get<bool>(f->data);
}

// A kept file's name for a process that no longer runs: another boot's.
std::string dead_name(KeptKind kind, int pid = 4242) {
    return "kept-" + std::string(app::kept_kind_name(kind)) + "-" + std::to_string(pid) +
           "-777-0123456789abcdef0123456789abcdef.json";
}

poker::SessionSummary session_summary_of(std::uint64_t hands) {
    poker::SessionSummary s;
    s.hands_played = hands;
    s.decisions = hands * 2;
    s.big_blind = 2;
    s.net_result_chips = static_cast<std::int64_t>(hands) - 3;
    s.accuracy_pct = 61.5;
    return s;
}

poker::TournamentSummary tournament_summary_of(std::uint32_t hands) {
    poker::TournamentSummary s;
    s.hands_played = hands;
    s.field_size = 18;
    s.finish_place = 7;
    return s;
}

class Kept : public HistoryFolderTest {
  protected:
    void TearDown() override {
        app::history_faults::disarm();
        HistoryFolderTest::TearDown();
    }

    // The folder's kept files (not their set-aside copies).
    std::vector<std::string> kept_files() const {
        std::vector<std::string> out;
        if (!fs::exists(folder())) return out;
        for (const std::string& name : names())
            if (name.starts_with("kept-") && name.ends_with(".json")) out.push_back(name);
        return out;
    }
    app::SessionList sessions() const {
        const app::HistoryLock lock(handle());
        return app::load_session_history(lock, handle()).value;
    }
    app::TournamentList tournaments() const {
        const app::HistoryLock lock(handle());
        return app::load_tournament_history(lock, handle()).value;
    }
    std::vector<RecoveredGame> recover() const {
        ::testing::internal::CaptureStderr();
        auto out = app::recover_kept_games(handle());
        said_ = ::testing::internal::GetCapturedStderr();
        return out;
    }
    mutable std::string said_;
};

// ---- Kept while playing -----------------------------------------------------------------------

// Bots stepped, the hero calls or checks, until the hand is over; each answer is one command.
template <class Step>
records::Value play_hand(harness::Harness& h, records::Value view, Step after_each) {
    for (int i = 0; i < 400 && !flag(view, "hand_complete"); ++i) {
        if (!flag(view, "hero_to_act")) {
            view = *h.ok("step_bot").find("view");
        } else {
            harness::Reply r = h.call("hero_action", R"({"action":{"kind":"Call"}})");
            if (!r.ok) r = h.call("hero_action", R"({"action":{"kind":"Check"}})");
            EXPECT_TRUE(r.ok) << r.text;
            view = r.json();
        }
        after_each();
    }
    EXPECT_TRUE(flag(view, "hand_complete"));
    return view;
}

TEST_F(Kept, EveryFinishedHandOfASessionIsOnDiskAsTheArchiveWouldStoreIt) {
    harness::Harness h(folder());
    auto view = h.ok("start_session", kSixSeats);
    const fs::path path = *app::kept_game_path(h.handle, KeptKind::Session);
    EXPECT_EQ(path.parent_path(), folder());
    EXPECT_TRUE(
        path.filename().string().starts_with("kept-session-" + std::to_string(getpid()) + "-"));
    EXPECT_FALSE(fs::exists(path)); // no hand finished yet
    poker::SessionSummary last;
    for (std::uint64_t hand = 1; hand <= 4; ++hand) {
        // After every command: the file holds the hands finished so far, never fewer.
        view = play_hand(h, view, [&] {
            h.state.kept->wait_idle();
            auto guard = h.state.session_slot.lock();
            const poker::SessionSummary now = poker::session_summary(**guard);
            if (now.hands_played == 0) return;
            const auto kept = records::session_history_from_json(contents(path));
            ASSERT_EQ(kept.size(), 1u);
            // As the archive would have stored it when its last hand finished: the decisions of
            // the hand under way are not in it.
            EXPECT_EQ(kept[0].summary, now.hands_played != last.hands_played ? now : last);
            EXPECT_EQ(kept[0].id, kept[0].ts_ms);
            EXPECT_FALSE(kept[0].name || kept[0].notes);
            if (now.hands_played != last.hands_played) last = now;
        });
        EXPECT_EQ(last.hands_played, hand);
        view = h.ok("next_hand");
    }
    EXPECT_EQ(kept_files(), std::vector<std::string>{path.filename().string()});
    // The end stores that record and the file goes.
    const auto stored = h.ok("end_session");
    ASSERT_EQ(stored.array()->size(), 1u);
    const auto list = sessions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].summary, last);
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
}

// Kept when a hand finishes, with what an end would store then (its chips and its graded
// decisions), and again when the next hand settles it.
TEST_F(Kept, EveryFinishedHandOfATournamentIsOnDisk) {
    harness::Harness h(folder());
    auto view = h.ok("start_tournament", kTournament);
    const fs::path path = *app::kept_game_path(h.handle, KeptKind::Tourney);
    // The kept record against what the end would store now.
    auto as_an_end_would_store = [&] {
        h.state.kept->wait_idle();
        const auto kept = records::tournament_history_from_json(contents(path));
        ASSERT_EQ(kept.size(), 1u);
        auto guard = h.state.tournament_slot.lock();
        EXPECT_EQ(kept[0].summary, poker::build_tournament_summary(**guard));
    };
    std::uint64_t settled = 0, finished = 0;
    for (int step = 0; step < 3000 && settled < 4; ++step) {
        const auto* to_act = view.find("to_act");
        if (to_act == nullptr || to_act->is_null()) {
            if (flag(view, "hand_complete")) {
                ++finished;
                as_an_end_would_store();
            }
            view = h.ok("tournament_next_hand");
            ++settled;
            as_an_end_would_store();
            EXPECT_EQ(records::tournament_history_from_json(contents(path))[0].summary.hands_played,
                      settled);
        } else if (std::get<std::uint64_t>(to_act->data) != 0) {
            view = *h.ok("tournament_step_bot").find("view");
        } else {
            auto r = h.call("tournament_action", R"({"action":{"kind":"Check"}})");
            if (!r.ok) r = h.call("tournament_action", R"({"action":{"kind":"Fold"}})");
            ASSERT_TRUE(r.ok) << r.text;
            view = r.json();
        }
    }
    ASSERT_EQ(settled, 4u);
    EXPECT_EQ(finished, 4u);
    // A new tournament stores this one first: its file goes with it.
    h.ok("start_tournament", kTournament);
    EXPECT_EQ(tournaments().size(), 1u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
}

TEST_F(Kept, ALabHandAndTheDrillAreNeverKept) {
    harness::Harness h(folder());
    auto view = h.ok(
        "start_lab",
        R"({"config":{"num_seats":3,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":100},)"
        R"("heroSeat":0,"button":0,"stacks":[100,100,100],"deal":{"holes":[null,null,null],"board":[]}})");
    for (int i = 0; i < 60 && !flag(view, "hand_complete"); ++i) {
        const std::string seat = std::to_string(u64(view, "to_act"));
        auto r = h.call("lab_action", "{\"seat\":" + seat + ",\"action\":{\"kind\":\"Fold\"}}");
        ASSERT_TRUE(r.ok) << r.text;
        view = r.json();
    }
    EXPECT_TRUE(flag(view, "hand_complete"));
    h.ok("drill_next", R"({"bias":null,"format":"Cash","seats":6})");
    h.state.kept->wait_idle();
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
}

// A store that fails keeps the game and its file; the store once the cause is gone removes it.
TEST_F(Kept, AFailedStoreKeepsTheFile) {
    harness::Harness h(folder());
    play_hand(h, h.ok("start_session", kSixSeats), [] {});
    h.state.kept->wait_idle();
    fs::create_directories(file("history.lock")); // the lock refused
    ::testing::internal::CaptureStderr();
    const harness::Reply refused = h.call("end_session");
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(kept_files().size(), 1u);
    const auto kept = records::session_history_from_json(
        contents(*app::kept_game_path(h.handle, KeptKind::Session)));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].summary.hands_played, 1u);
    fs::remove(file("history.lock"));
    h.ok("end_session");
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    EXPECT_EQ(sessions().size(), 1u);
}

// A keep that fails is told in the game's views until one works again; the stamp of an end
// counts as a keep.
TEST_F(Kept, AFailedKeepIsToldInTheViewsUntilAKeepWorks) {
    harness::Harness h(folder());
    auto view = play_hand(h, h.ok("start_session", kSixSeats), [] {});
    h.state.kept->wait_idle();
    EXPECT_EQ(view.find("keep_failed"), nullptr);
    app::history_faults::arm(1, app::history_faults::Fault::FailFrom); // a full disk
    ::testing::internal::CaptureStderr();
    view = play_hand(h, h.ok("next_hand"), [] {});
    h.state.kept->wait_idle();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("veldrin: cannot keep the live game: "), std::string::npos) << said;
    const auto failure = h.state.kept->keep_failure(KeptKind::Session);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("No space left on device"), std::string::npos) << *failure;
    // Every view of the session tells it, the step's inside its view; the tournament's do not.
    for (const auto& [command, nested] :
         std::vector<std::pair<std::string, bool>>{{"get_view", false}, {"step_bot", true}}) {
        const records::Value reply = h.ok(command);
        const records::Value& v = nested ? *reply.find("view") : reply;
        ASSERT_NE(v.find("keep_failed"), nullptr) << command;
        EXPECT_EQ(std::get<std::string>(v.find("keep_failed")->data), *failure) << command;
    }
    h.ok("start_tournament", kTournament);
    EXPECT_EQ(h.ok("tournament_view").find("keep_failed"), nullptr);
    // The older file holds the first hand; the disk has room again: the next keep clears it.
    EXPECT_EQ(h.state.kept->kept_hands(KeptKind::Session), 1u);
    app::history_faults::disarm();
    view = play_hand(h, h.ok("next_hand"), [] {});
    h.state.kept->wait_idle();
    EXPECT_FALSE(h.state.kept->keep_failure(KeptKind::Session));
    EXPECT_EQ(h.ok("get_view").find("keep_failed"), nullptr);
    EXPECT_EQ(h.state.kept->kept_hands(KeptKind::Session), 3u);
}

// ---- The start-up step ------------------------------------------------------------------------

TEST_F(Kept, ADeadProgramsGamesAreStoredOnceWithTheirOwnRecord) {
    write(dead_name(KeptKind::Session), app::kept_record_text(session_summary_of(3008), 1234));
    write(dead_name(KeptKind::Tourney), app::kept_record_text(tournament_summary_of(41), 5678));
    write(dead_name(KeptKind::Session) + ".tmp-a1B2c3", "[{\"half"); // its last write, cut short
    EXPECT_EQ(recover(),
              (std::vector<RecoveredGame>{{KeptKind::Session, 3008}, {KeptKind::Tourney, 41}}));
    EXPECT_NE(said_.find("stored the session of a program that ended (3008 hands"),
              std::string::npos)
        << said_;
    const auto list = sessions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ts_ms, 1234u);
    EXPECT_EQ(list[0].id, 1234u);
    EXPECT_EQ(list[0].summary, session_summary_of(3008));
    ASSERT_EQ(tournaments().size(), 1u);
    EXPECT_EQ(tournaments()[0].summary, tournament_summary_of(41));
    // The history is what an archive at that moment would have written.
    const fs::path other = dir_ / "other";
    ASSERT_FALSE(
        app::archive_session_summary(app::AppHandle(other), session_summary_of(3008), 1234));
    EXPECT_EQ(contents(file("session_history.json")), contents(other / "session_history.json"));
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    EXPECT_EQ(recover(), std::vector<RecoveredGame>{}); // and never again
    EXPECT_EQ(sessions().size(), 1u);
}

TEST_F(Kept, ALiveProgramsGameIsLeftAlone) {
    // This test's own process, and a child still running: both alive.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    harness::Harness h(folder());
    play_hand(h, h.ok("start_session", kSixSeats), [] {});
    h.state.kept->wait_idle();
    const std::string ours = app::kept_game_path(h.handle, KeptKind::Session)->filename().string();
    // The child's name, as its keeper would write it: its start time read as ours is.
    const std::string theirs = [&] {
        // "kept-session-<pid>-<start>-<boot>.json": the boot part stays, pid and start are the
        // child's, its start time read as the keeper reads its own.
        const std::string boot = ours.substr(ours.rfind('-'));
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string start;
        for (int i = 3; i <= 22; ++i) fields >> start;
        std::string name = "kept-session-";
        name += std::to_string(child);
        name += '-';
        name += start;
        name += boot;
        return name;
    }();
    write(theirs, app::kept_record_text(session_summary_of(5), 77));
    const std::string before = contents(file(theirs));
    EXPECT_EQ(recover(), std::vector<RecoveredGame>{});
    EXPECT_EQ(sessions().size(), 0u);
    EXPECT_EQ(kept_files(),
              (std::vector<std::string>{std::min(ours, theirs), std::max(ours, theirs)}));
    EXPECT_EQ(contents(file(theirs)), before);
    // Once the child has ended, its game is stored; ours still is not.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Session, 5}}));
    EXPECT_EQ(kept_files(), std::vector<std::string>{ours});
}

TEST_F(Kept, ADamagedKeptFileIsSetAsideAndNeverReadAgain) {
    const std::string bad[] = {"", "[", "[]", "{\"id\":1}", "not json"};
    int n = 0;
    for (const std::string& bytes : bad) write(dead_name(KeptKind::Session, 100 + n++), bytes);
    write(dead_name(KeptKind::Tourney, 200), app::kept_record_text(session_summary_of(4), 5));
    // Two records in one file are no kept game either.
    const std::string one = app::kept_record_text(session_summary_of(1), 1);
    const std::string inner = one.substr(1, one.size() - 2);
    write(dead_name(KeptKind::Session, 300), "[" + inner + "," + inner + "]");
    EXPECT_EQ(recover(), std::vector<RecoveredGame>{});
    EXPECT_EQ(kept_files().size(), 0u);
    const auto all = names();
    const auto aside = std::count_if(all.begin(), all.end(), [](const std::string& name) {
        return name.starts_with("kept-") && name.find(".json.unreadable-") != std::string::npos;
    });
    EXPECT_EQ(aside, 7);
    std::size_t told = 0;
    for (std::size_t at = 0;
         (at = said_.find("could not be read; kept as", at)) != std::string::npos; ++at)
        ++told;
    EXPECT_EQ(told, 7u) << said_;
    EXPECT_EQ(sessions().size(), 0u);
    EXPECT_EQ(tournaments().size(), 0u);
    EXPECT_EQ(recover(), std::vector<RecoveredGame>{});
    EXPECT_EQ(said_, "");
}

// Whatever stands in a kept file's place besides a file is set aside once, unread, and the
// game behind it is stored: a folder, a pipe (whose open must not wait for a writer), a link to
// a whole record elsewhere (the link moves, never what it names), a link to nothing.
TEST_F(Kept, WhatIsNoFileInAKeptFilesPlaceIsSetAsideOnce) {
    fs::create_directories(folder());
    const fs::path outside = dir_ / "elsewhere.json";
    const std::string record = app::kept_record_text(session_summary_of(6), 60);
    std::ofstream(outside) << record;
    struct Odd {
        std::string what;
        std::string name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Odd> odd = {
        {"a folder", dead_name(KeptKind::Session, 801),
         [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a pipe", dead_name(KeptKind::Tourney, 802),
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a record", dead_name(KeptKind::Session, 803),
         [&](const fs::path& p) { fs::create_symlink(outside, p); }},
        {"a link to nothing", dead_name(KeptKind::Session, 804),
         [&](const fs::path& p) { fs::create_symlink(dir_ / "nothing-here.json", p); }},
    };
    for (const Odd& o : odd) o.make(file(o.name));
    write(dead_name(KeptKind::Session, 805), app::kept_record_text(session_summary_of(9), 90));
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Session, 9}}));
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].summary.hands_played, 9u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    const auto all = names();
    for (const Odd& o : odd) {
        EXPECT_NE(said_.find("veldrin: " + file(o.name).string() + " could not be read; kept as " +
                             file(o.name).string() + ".unreadable-"),
                  std::string::npos)
            << o.what << "\n"
            << said_;
        const auto aside = std::find_if(all.begin(), all.end(), [&](const std::string& n) {
            return n.starts_with(o.name + ".unreadable-");
        });
        ASSERT_NE(aside, all.end()) << o.what;
        // What it was, moved whole.
        const auto status = fs::symlink_status(file(*aside)).type();
        EXPECT_EQ(status, o.what == "a folder" ? fs::file_type::directory
                          : o.what == "a pipe" ? fs::file_type::fifo
                                               : fs::file_type::symlink)
            << o.what;
    }
    EXPECT_EQ(contents(outside), record); // never followed
    EXPECT_TRUE(fs::exists(file(*std::find_if(all.begin(), all.end(),
                                              [&](const std::string& n) {
                                                  return n.starts_with(odd[0].name +
                                                                       ".unreadable-");
                                              })) /
                           "inside"));
    // The next start finds nothing of them under their old names and says nothing.
    EXPECT_EQ(recover(), std::vector<RecoveredGame>{});
    EXPECT_EQ(said_, "");
    EXPECT_EQ(names(), all);
}

// A kept file far larger than any record is set aside unread, and the games beside it are
// stored, also with little memory to spare (the damaged file sorts first).
TEST_F(Kept, AKeptFileFarLargerThanARecordDoesNotStopTheOthers) {
    const std::string big = dead_name(KeptKind::Session, 1000);
    write(big, "");
    fs::resize_file(file(big), std::uint64_t{100} << 20); // 100 MB of zeros, sparse
    write(dead_name(KeptKind::Session, 2000), app::kept_record_text(session_summary_of(12), 120));
    write(dead_name(KeptKind::Tourney, 3000), app::kept_record_text(tournament_summary_of(3), 130));
    const pid_t child = ::fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // 150 MiB more than is mapped now: reading the large file whole would not fit.
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const auto mapped = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{mapped + (std::uint64_t{150} << 20),
                           mapped + (std::uint64_t{150} << 20)};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        ::close(2);
        ::_exit(static_cast<int>(app::recover_kept_games(handle()).size()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(sessions().size(), 1u);
    EXPECT_EQ(tournaments().size(), 1u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    const auto all = names();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [&](const std::string& n) {
                                return n.starts_with(big + ".unreadable-") &&
                                       fs::file_size(file(n)) == std::uint64_t{100} << 20;
                            }),
              1);
}

// A kept file is read up to 4 MiB (4,194,304 bytes) whole, and one byte more is set aside
// unread: a record padded with the blanks a list may end with, at the bound and past it.
TEST_F(Kept, AKeptFileIsReadUpToFourMebibytesAndSetAsideAboveThem) {
    constexpr std::size_t kBound = std::size_t{4} << 20;
    auto padded = [](std::uint32_t hands, std::uint64_t ts, std::size_t size) {
        std::string text = app::kept_record_text(tournament_summary_of(hands), ts);
        text.resize(size, ' ');
        return text;
    };
    const std::string at = dead_name(KeptKind::Tourney, 1000);
    const std::string over = dead_name(KeptKind::Tourney, 2000);
    write(at, padded(4, 100, kBound));
    write(over, padded(5, 200, kBound + 1));
    ASSERT_EQ(fs::file_size(file(at)), kBound);
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Tourney, 4}}));
    const auto list = tournaments();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].summary.hands_played, 4u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
    const auto all = names();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [&](const std::string& n) {
                                return n.starts_with(over + ".unreadable-") &&
                                       fs::file_size(file(n)) == kBound + 1;
                            }),
              1)
        << said_;
}

// The store of one dead game fails (its history's save, on a disk that refused one write): the
// later games are stored all the same, and the failed one waits in its file for the next start.
TEST_F(Kept, OneFailedStoreDoesNotStopTheLaterGames) {
    write(dead_name(KeptKind::Session, 100), app::kept_record_text(session_summary_of(2), 1000));
    write(dead_name(KeptKind::Tourney, 200), app::kept_record_text(tournament_summary_of(3), 2000));
    write(dead_name(KeptKind::Session, 300), app::kept_record_text(session_summary_of(4), 3000));
    app::history_faults::arm(1, app::history_faults::Fault::Fail);
    EXPECT_EQ(recover(),
              (std::vector<RecoveredGame>{{KeptKind::Tourney, 3}, {KeptKind::Session, 4}}));
    app::history_faults::disarm();
    EXPECT_NE(said_.find("is not stored yet: "), std::string::npos) << said_;
    EXPECT_EQ(tournaments().size(), 1u);
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].summary.hands_played, 4u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{dead_name(KeptKind::Session, 100)});
    // The next start stores it.
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Session, 2}}));
    EXPECT_EQ(sessions().size(), 2u);
    EXPECT_EQ(kept_files(), std::vector<std::string>{});
}

// Games of several dead programs go into the list in the order their last hands were played,
// whatever their names' order, so the list stays newest first.
TEST_F(Kept, SeveralDeadProgramsGamesAreStoredInTheOrderTheyWerePlayed) {
    // pid, kind, hands, when its last hand was kept
    struct Game {
        int pid;
        KeptKind kind;
        std::uint32_t hands;
        std::uint64_t ts;
    };
    // clang-format off
    const Game games[] = {
        {100, KeptKind::Session, 1, 3000},
        {200, KeptKind::Session, 2, 1000},
        {300, KeptKind::Tourney, 3, 2000},
        {400, KeptKind::Session, 4, 2500},
        {500, KeptKind::Tourney, 5,  500},
    };
    // clang-format on
    for (const Game& g : games)
        write(dead_name(g.kind, g.pid),
              g.kind == KeptKind::Session
                  ? app::kept_record_text(session_summary_of(g.hands), g.ts)
                  : app::kept_record_text(tournament_summary_of(g.hands), g.ts));
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Tourney, 5},
                                                     {KeptKind::Session, 2},
                                                     {KeptKind::Tourney, 3},
                                                     {KeptKind::Session, 4},
                                                     {KeptKind::Session, 1}}));
    std::vector<std::uint64_t> session_ts, tournament_ts;
    for (const auto& r : sessions()) session_ts.push_back(r.ts_ms);
    for (const auto& r : tournaments()) tournament_ts.push_back(r.ts_ms);
    EXPECT_EQ(session_ts, (std::vector<std::uint64_t>{3000, 2500, 1000}));
    EXPECT_EQ(tournament_ts, (std::vector<std::uint64_t>{2000, 500}));
}

TEST_F(Kept, TwoStartsTogetherStoreTheGameOnce) {
    for (int round = 0; round < 5; ++round) {
        write(dead_name(KeptKind::Session, 500 + round),
              app::kept_record_text(session_summary_of(10 + round), 1000 + round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (pid_t& c : children) {
            c = ::fork();
            if (c == 0) {
                char tick;
                ::close(go[1]);
                if (::read(go[0], &tick, 1) != 0) ::_exit(3);
                ::_exit(app::recover_kept_games(handle()).size() > 1 ? 2 : 0);
            }
        }
        ::close(go[0]);
        ::close(go[1]); // both start now
        for (pid_t c : children) {
            int status = 0;
            ::waitpid(c, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const auto list = sessions();
        ASSERT_EQ(list.size(), static_cast<std::size_t>(round + 1));
        EXPECT_EQ(list[0].summary.hands_played, static_cast<std::uint64_t>(10 + round));
        EXPECT_EQ(kept_files(), std::vector<std::string>{});
    }
}

// A start killed before each file step of its store: the next start stores the game, once.
TEST_F(Kept, AStartKilledAtEveryStepStoresTheGameOnce) {
    // A full list, so the store folds: the longest road through the files.
    for (std::uint64_t k = 1; k <= app::kHistoryCap; ++k)
        ASSERT_FALSE(app::archive_session_summary(handle(), session_summary_of(k), k));
    const std::string full = contents(file("session_history.json"));
    const std::string name = dead_name(KeptKind::Session, 600);
    int died = 0;
    for (int n = 1; n < 60; ++n) {
        // Every round from the same files.
        write("session_history.json", full);
        fs::remove(file("lifetime_overflow.json"));
        write(name, app::kept_record_text(session_summary_of(777), 5000));
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(2);
            app::history_faults::arm(n, app::history_faults::Fault::Exit);
            app::recover_kept_games(handle());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const bool dead = WEXITSTATUS(status) == app::history_faults::kExitStatus;
        recover(); // the next start
        const auto list = sessions();
        const auto count = std::count_if(
            list.begin(), list.end(), [](const auto& r) { return r.summary.hands_played == 777; });
        EXPECT_EQ(count, 1) << "killed at step " << n;
        EXPECT_EQ(list.front().summary.hands_played, 777u) << n;
        EXPECT_EQ(kept_files(), std::vector<std::string>{}) << n;
        if (!dead) break;
        ++died;
    }
    EXPECT_GT(died, 10);
}

// An end killed after its store and before the file's removal: the next start does not store
// the game a second time.
TEST_F(Kept, AnEndKilledBeforeTheFileWentStoresOnce) {
    harness::Harness h(folder());
    play_hand(h, h.ok("start_session", kSixSeats), [] {});
    h.state.kept->wait_idle();
    const fs::path path = *app::kept_game_path(h.handle, KeptKind::Session);
    std::string kept_at_end;
    {
        // The end as far as the store, with the file copied aside before it goes.
        auto guard = h.state.session_slot.lock();
        const auto summary = poker::session_summary(**guard);
        h.state.kept->stamp(h.handle, summary, 4242);
        kept_at_end = contents(path);
        ASSERT_FALSE(app::archive_session_summary(h.handle, summary, 4242));
    }
    const std::string name = dead_name(KeptKind::Session, 700);
    write(name, kept_at_end);
    EXPECT_EQ(recover(), (std::vector<RecoveredGame>{{KeptKind::Session, 1}}));
    EXPECT_EQ(sessions().size(), 1u);
    EXPECT_FALSE(fs::exists(file(name)));
}

TEST_F(Kept, TheRecoveredGamesAreAnsweredOnce) {
    harness::Harness h(folder());
    EXPECT_EQ(h.call("recovered_games").text, "[]");
    h.state.kept->set_recovered({{KeptKind::Session, 3008}, {KeptKind::Tourney, 7}});
    EXPECT_EQ(h.call("recovered_games").text,
              R"([{"game":"session","hands":3008},{"game":"tournament","hands":7}])");
    EXPECT_EQ(h.call("recovered_games").text, "[]");
}

} // namespace
