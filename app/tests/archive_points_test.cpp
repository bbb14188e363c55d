// Where the commands store a live game: start over a played one, end, and the refusals that
// must store nothing; a live game that cannot be stored stays live until it is.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/cash/session.hpp"
#include "poker/tournament/tourney.hpp"

namespace {

namespace fs = std::filesystem;
using harness::Harness;

constexpr std::string_view kSixSeats =
    R"({"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":0,"difficulty":"Easy"})";

// Gives each test a data folder of its own. The process id and the test's name are both in the
// path, so tests run at the same time in separate processes do not touch each other's history.
class ArchivePoints : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("veldrin-archive-points-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed skips TearDown, and its process id can come round again, so
        // whatever lies at this path is cleared first.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::size_t stored(Harness& h, const char* command = "session_history") {
        return harness::length(h.ok(command));
    }

    fs::path dir_;
};

// Finishes the hand in play with the session's own services and deals the next.
void play_one_hand(Harness& h) {
    // The slot stays locked until the function returns, so no command that takes the session slot
    // may be sent through the harness in here.
    auto guard = h.state.session_slot.lock();
    auto& s = guard->value();
    // The loop ends when nobody is to act, which is when the hand is over. The cap of 400 steps
    // keeps a hand that does not move on from hanging the test.
    for (int step = 0; step < 400 && s.game.to_act; ++step) {
        if (*s.game.to_act != s.hero_seat) {
            poker::bot_step(s);
        } else if (poker::seat_action(s, s.hero_seat, poker::Action::fold())) {
            (void)poker::seat_action(s, s.hero_seat, poker::Action::check());
        }
    }
    poker::next_session_hand(s);
}

TEST_F(ArchivePoints, StartOverAPlayedSessionStoresItAtTheHead) {
    Harness h(dir_);
    h.ok("start_session", kSixSeats);
    h.ok("start_session", kSixSeats); // nothing played: nothing stored
    EXPECT_EQ(stored(h), 0u);
    play_one_hand(h);
    play_one_hand(h);
    h.ok("start_session", kSixSeats);
    const auto list = h.ok("session_history");
    ASSERT_EQ(harness::length(list), 1u);
    // Two hands were played out. The third, dealt by the second play_one_hand, is still in play
    // and is not counted.
    EXPECT_EQ(harness::u64(harness::at(list.array()->front(), "summary"), "hands_played"), 2u);
    play_one_hand(h);
    h.ok("start_session", kSixSeats);
    const auto two = h.ok("session_history");
    ASSERT_EQ(harness::length(two), 2u);
    // The newer session, with one hand, now stands ahead of the one with two.
    EXPECT_EQ(harness::u64(harness::at(two.array()->front(), "summary"), "hands_played"), 1u);
    EXPECT_EQ(h.epoch(), 0u);
}

TEST_F(ArchivePoints, EndSessionTwiceStoresOnceAndMovesTheEpochTwice) {
    Harness h(dir_);
    // With no live session the end still answers the list, here empty, and still moves the epoch.
    EXPECT_EQ(h.call("end_session").text, "[]");
    EXPECT_EQ(h.epoch(), 1u);
    h.ok("start_session", kSixSeats);
    play_one_hand(h);
    const auto first = h.ok("end_session");
    EXPECT_EQ(harness::length(first), 1u);
    EXPECT_EQ(h.epoch(), 2u);
    EXPECT_EQ(h.call("get_view").text, "no active session");
    // The slot is already empty, so this end adds no entry and the list matches the first answer,
    // while the epoch goes from 2 to 3.
    const auto second = h.ok("end_session");
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(h.epoch(), 3u);
}

TEST_F(ArchivePoints, ARefusedStartLeavesThePlayedSessionAndTheHistory) {
    Harness h(dir_);
    h.ok("start_session", kSixSeats);
    play_one_hand(h);
    const auto view = h.ok("get_view");
    const auto refused = h.call(
        "start_session",
        R"({"config":{"num_seats":11,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},"heroSeat":0,"difficulty":"Easy"})");
    EXPECT_EQ(refused.text, "table supports 2–10 seats (got 11)");
    EXPECT_EQ(h.ok("get_view").data, view.data);
    EXPECT_EQ(stored(h), 0u);
    // The list alone could be empty with a file written, so the file itself is checked: the
    // refusal has to come before any store.
    EXPECT_FALSE(fs::exists(dir_ / "session_history.json"));
    // The session is stored once, by its end.
    EXPECT_EQ(harness::length(h.ok("end_session")), 1u);
}

constexpr std::string_view kTournament =
    R"({"config":{"field_size":18,"starting_stack":15000,"seats_per_table":9,)"
    R"("minutes_per_level":8},"difficulty":"Easy"})";

// Plays the hand in play out (the hero folds) and settles it, dealing the next.
void play_tournament_hand(Harness& h) {
    // Held for the whole hand, as in play_one_hand, so tournament commands have to wait until this
    // returns.
    auto guard = h.state.tournament_slot.lock();
    auto& t = guard->value();
    for (int step = 0; step < 400 && t.game.to_act; ++step) {
        if (*t.game.to_act != 0) {
            poker::tourney_step_bot(t);
        } else if (poker::tourney_hero_action(t, poker::Action::fold())) {
            (void)poker::tourney_hero_action(t, poker::Action::check());
        }
    }
    poker::tourney_next_hand(t);
}

TEST_F(ArchivePoints, TheTournamentTwins) {
    Harness h(dir_);
    h.ok("start_tournament", kTournament);
    h.ok("start_tournament", kTournament); // nothing played: nothing stored
    EXPECT_EQ(stored(h, "tournament_history"), 0u);
    play_tournament_hand(h);
    play_tournament_hand(h);
    h.ok("start_tournament", kTournament);
    const auto list = h.ok("tournament_history");
    ASSERT_EQ(harness::length(list), 1u);
    EXPECT_EQ(harness::u64(harness::at(list.array()->front(), "summary"), "hands_played"), 2u);
    play_tournament_hand(h);
    const auto first = h.ok("end_tournament");
    // One entry came from the start over the two-hand tournament, the other from this end.
    EXPECT_EQ(harness::length(first), 2u);
    EXPECT_EQ(h.call("tournament_view").text, "no active tournament");
    EXPECT_EQ(h.ok("end_tournament").data, first.data);
    // Neither the starts nor the ends move the epoch.
    EXPECT_EQ(h.epoch(), 0u);
    // A refused start over a played tournament keeps it and stores nothing.
    h.ok("start_tournament", kTournament);
    play_tournament_hand(h);
    const auto view = h.ok("tournament_view");
    EXPECT_FALSE(h.call("start_tournament",
                        R"({"config":{"field_size":1,"starting_stack":15000,"seats_per_table":9,)"
                        R"("minutes_per_level":8},"difficulty":"Easy"})")
                     .ok);
    EXPECT_EQ(h.ok("tournament_view").data, view.data);
    // Still the two from before: the tournament being played was neither stored nor replaced by
    // the refused start.
    EXPECT_EQ(stored(h, "tournament_history"), 2u);
}

// ---- A save that cannot be made ----------------------------------------------------------

// What keeps a save from being made, how it is brought about and mended, and the reason told.
// `prepare` answers false where the cause cannot be had (no right to mount).
struct Cause {
    const char* name;
    std::function<bool()> prepare;
    // `make` runs once a session has been stored, so there is a lock and a history file to get in
    // the way of. `mend` has to leave the history files as they were, because the snapshots on
    // either side of the pair are compared.
    std::function<void()> make, mend;
    // The answer is this text after "could not store the session: ", and the same text is looked
    // for in what was written to stderr.
    std::string reason;
};

class FailedSave : public ArchivePoints {
  protected:
    // A failed assertion can leave the test between make and mend, so the lock holder and the
    // mount are cleared here too. Both go before the base class removes the folder, since a mount
    // point cannot be removed while something is mounted on it.
    void TearDown() override {
        if (holder_ > 0) release_lock();
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        ArchivePoints::TearDown();
    }

    // The history files as they stand: every entry but the lock, regular files with their bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        // With the error code, a folder that cannot be opened gives an empty map instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
            const std::string name = fs::relative(entry.path(), dir_).string();
            // Some causes delete the lock file and their mend does not put it back, so counting it
            // would show a difference where the history has none.
            if (name == "history.lock") continue;
            std::string bytes = "(not a file)";
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                bytes = text.str();
            }
            out[name] = bytes;
        }
        return out;
    }

    // A small file system of our own on the data folder, in a mount namespace of this process
    // only, so nothing outlives the test. False without the right to mount.
    bool mount_small(const char* options) {
        fs::create_directories(dir_);
        // The order matters. unshare first gives the process its own mount namespace, then every
        // mount in it is made private so that nothing spreads back to the namespace it was copied
        // from, and only then is the tmpfs mounted. The first step that fails ends the chain.
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) != 0)
            return false;
        mounted_ = true;
        return true;
    }
    void remount(unsigned long flags) {
        // MS_RDONLY makes the mount read-only and 0 makes it writable again, with the files on it
        // kept. A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | flags, "size=256k"), 0)
            << std::strerror(errno);
    }
    void fill_disk() {
        std::ofstream filler(dir_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Ends only when a write fails, so it belongs on the small mount: 256 KiB holds at most 64
        // blocks of 4096 bytes.
        while (filler.write(block.data(), block.size())) {
        }
    }

    // Another process takes the history lock and keeps it until released.
    void hold_lock() {
        // The pipe tells the parent when the lock is really held. Without it the next command
        // could run before the child had reached flock, and the save would succeed.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holder_ = ::fork();
        if (holder_ == 0) {
            const int fd = ::open((dir_ / "history.lock").c_str(), O_RDWR | O_CREAT, 0644);
            // The child leaves through _exit, so it runs none of the exit handlers or destructors
            // it shares with the test process.
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
            if (::write(ready[1], "x", 1) != 1) ::_exit(3);
            // The lock lasts as long as the child keeps the descriptor open, so it sleeps until it
            // is killed.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char tick = 0;
        // A child that failed exits without writing. As the parent has closed its own write end,
        // the read then returns 0 and the assertion fails instead of blocking forever.
        ASSERT_EQ(::read(ready[0], &tick, 1), 1);
        ::close(ready[0]);
    }
    void release_lock() {
        ::kill(holder_, SIGKILL);
        ::waitpid(holder_, nullptr, 0);
        // Killing the child drops its lock, and waitpid returns once it is gone. The reset keeps
        // TearDown from sending a signal to a process id that may by then belong to another
        // process.
        holder_ = -1;
    }

    std::vector<Cause> causes() {
        const std::string lock = (dir_ / "history.lock").string();
        const std::string list = (dir_ / "session_history.json").string();
        // Beside the data folder rather than in it, because a folder cannot be renamed into
        // itself.
        const fs::path moved = dir_.string() + ".moved";
        auto nothing = [] { return true; };
        return {
            {"a full disk", [this] { return mount_small("size=256k"); }, [this] { fill_disk(); },
             [this] { fs::remove(dir_ / "filler"); },
             "cannot write " + list + ": No space left on device"},
            {"a read-only folder", [this] { return mount_small("size=256k"); },
             [this] { remount(MS_RDONLY); }, [this] { remount(0); },
             "cannot create a file beside " + list + ": Read-only file system"},
            {"a file in the data folder's place", nothing,
             [this, moved] {
                 fs::rename(dir_, moved);
                 // With a regular file here, opening any path below it fails with "Not a
                 // directory", the ending of the expected reason.
                 std::ofstream(dir_) << "not a folder";
             },
             [this, moved] {
                 fs::remove(dir_);
                 fs::rename(moved, dir_);
             },
             "cannot open the history lock " + lock + ": Not a directory"},
            {"the lock as a folder", nothing,
             [this] {
                 // The stored session left a regular file by this name, and create_directory does
                 // not replace one.
                 fs::remove(dir_ / "history.lock");
                 fs::create_directory(dir_ / "history.lock");
             },
             [this] { fs::remove(dir_ / "history.lock"); },
             "cannot lock " + lock + ": it is a folder, not a regular file"},
            {"the lock as a link", nothing,
             [this] {
                 fs::remove(dir_ / "history.lock");
                 // The link's target does not exist. A save that followed the link and created it
                 // would leave "elsewhere" in the folder, and the snapshot comparison would show
                 // it.
                 fs::create_symlink(dir_ / "elsewhere", dir_ / "history.lock");
             },
             [this] { fs::remove(dir_ / "history.lock"); },
             "cannot lock " + lock + ": it is a symbolic link, not a regular file"},
            {"the lock held by another process", nothing, [this] { hold_lock(); },
             [this] { release_lock(); },
             "cannot lock " + lock + ": another process has held it for over 5 s"},
        };
    }

    bool mounted_ = false;
    // Process id of the child that holds the lock, or -1 when there is none.
    pid_t holder_ = -1;
};

// The end and the start over the live session both answer why, the session stays live and the
// history files stay byte for byte; once the cause is gone the end stores it, once.
TEST_F(FailedSave, TheSessionStaysLiveUntilItIsStoredOnce) {
    for (const Cause& cause : causes()) {
        SCOPED_TRACE(cause.name);
        // The last cause's mount goes first, so that remove_all clears the real folder and each
        // cause starts with no history.
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        mounted_ = false;
        fs::remove_all(dir_);
        if (!cause.prepare()) {
            std::printf("skipped: %s (no small file system can be mounted here)\n", cause.name);
            // Only this cause is passed over. GTEST_SKIP would return from the whole test and drop
            // the causes that need no mount.
            continue;
        }
        Harness h(dir_);
        h.ok("start_session", kSixSeats);
        play_one_hand(h);
        // One session is stored while saving still works, so the failed saves have an existing
        // history to leave alone.
        ASSERT_EQ(harness::length(h.ok("end_session")), 1u);
        h.ok("start_session", kSixSeats);
        play_one_hand(h);
        // Two hands here against one in the stored session let the count at the end tell which
        // entry is at the head.
        play_one_hand(h);
        const std::string view = h.call("get_view").text;
        const auto before = snapshot();
        ::testing::internal::CaptureStderr();
        cause.make();
        const std::string want = "could not store the session: " + cause.reason;
        const auto ended = h.call("end_session");
        EXPECT_FALSE(ended.ok);
        EXPECT_EQ(ended.text, want);
        EXPECT_EQ(h.call("get_view").text, view);
        // A start stores the live session before replacing it, so it has to fail for the same
        // reason and leave the same view.
        const auto started = h.call("start_session", kSixSeats);
        EXPECT_FALSE(started.ok);
        EXPECT_EQ(started.text, want);
        EXPECT_EQ(h.call("get_view").text, view);
        cause.mend();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(cause.reason), std::string::npos) << said;
        // Taken only after mend: until then the filler, or the file in the folder's place, would
        // make the comparison fail by itself.
        EXPECT_EQ(snapshot(), before);

        const auto list = h.ok("end_session");
        // One entry from before the cause and one from this end; the two failed attempts left
        // none.
        ASSERT_EQ(harness::length(list), 2u);
        EXPECT_EQ(harness::u64(harness::at(list.array()->front(), "summary"), "hands_played"), 2u);
        EXPECT_EQ(h.call("get_view").text, "no active session");
        EXPECT_EQ(h.ok("end_session").data, list.data);
    }
}

TEST_F(FailedSave, TheTournamentTwins) {
    Harness h(dir_);
    h.ok("start_tournament", kTournament);
    play_tournament_hand(h);
    const auto view = h.ok("tournament_view");
    // This needs the name to be free, since create_directories fails where a regular file already
    // has it.
    fs::create_directories(dir_ / "history.lock");
    const std::string want = "could not store the tournament: cannot lock " +
                             (dir_ / "history.lock").string() +
                             ": it is a folder, not a regular file";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(h.call("end_tournament").text, want);
    EXPECT_EQ(h.call("start_tournament", kTournament).text, want);
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.ok("tournament_view").data, view.data);
    EXPECT_FALSE(fs::exists(dir_ / "tournament_history.json"));
    fs::remove(dir_ / "history.lock");
    h.ok("start_tournament", kTournament); // stores the live one, then replaces it
    EXPECT_EQ(stored(h, "tournament_history"), 1u);
    EXPECT_EQ(harness::length(h.ok("end_tournament")), 1u); // the new one has no hand
}

} // namespace
