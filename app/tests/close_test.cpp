/*
 * Checks what closing the window does to the live games: a finished session or tournament goes
 * into its history file, and its slot empties only once that save succeeds. The helpers play real
 * hands with fixed seeds and place the games in an AppState's slots; each test then closes the
 * window or calls the archiving directly, and reads back both the slots and the files on disk.
 * Expected summaries are built before a game is moved into its slot. The later tests make storing
 * fail, to pin which game stays in memory and what the error text tells the player.
 */
#include "app/close.hpp"

#include <gtest/gtest.h>

#include "app/archive.hpp"
#include "app/history_store.hpp"
#include "app/kept_games.hpp"
#include "history_faults.hpp"
#include "history_folder.hpp"
#include "poker/cash/session.hpp"
#include "poker/cash/stats.hpp"
#include "poker/engine/rng.hpp"
#include "poker/tournament/tourney.hpp"

namespace {

// Fills the four slots with games in which no hand has been played, so emptying one shows up while
// nothing in them is worth storing. Tests that need something to archive replace the session or
// the tournament afterwards.
void fill(app::AppState& state) {
    state.session_slot.lock()->emplace(poker::Rng::from_u64(1));
    state.lab_slot.lock()->emplace(poker::Rng::from_u64(2));
    state.drill_slot.lock()->emplace(poker::Rng::from_u64(3));
    state.tournament_slot.lock()->emplace(poker::Rng::from_u64(4));
    // An arbitrary nonzero mark: reading 7 back later shows that the close left the solve epoch
    // alone.
    state.solve_epoch->store(7);
}

// A six-seat session in which the hero checks or folds through `hands` whole hands.
poker::Session played_session(int hands) {
    const poker::TableConfig config{6, 50, 100, 0, 10000, 0, 0, false};
    poker::Session s =
        poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(9));
    for (int h = 0; h < hands; ++h) {
        // The first hand comes with the new session, so only later ones are asked for: `hands` = 3
        // makes two calls. The last hand is left finished, with no next one dealt.
        if (h > 0) poker::next_session_hand(s);
        while (s.game.to_act) {
            if (poker::bot_step(s)) continue;
            // A returned value means the action was refused. A check is refused when there is a
            // bet to call; it is then still the hero's turn, and the fold has to be accepted or
            // the loop would never end.
            if (poker::seat_action(s, 0, poker::Action::check())) {
                EXPECT_FALSE(poker::seat_action(s, 0, poker::Action::fold()));
            }
        }
    }
    return s;
}

// The hero checks or folds until the hand is over; its settle is left to come.
void finish_hand(poker::Tourney& t) {
    // Stops as soon as nobody is left to act and does not call tourney_next_hand, so the finished
    // hand is not yet in hands_played.
    while (t.game.to_act) {
        if (poker::tourney_step_bot(t)) continue;
        if (poker::tourney_hero_action(t, poker::Action::check())) {
            EXPECT_FALSE(poker::tourney_hero_action(t, poker::Action::fold()));
        }
    }
}

// A 90-player tournament in which the hero checks or folds through `hands` settled hands.
poker::Tourney played_tournament(int hands) {
    const poker::TournamentConfig config{90, 3000, 9, 10};
    poker::Tourney t = poker::tourney_new(config, poker::Difficulty::Easy, poker::Rng::from_u64(5));
    for (int h = 0; h < hands; ++h) {
        finish_hand(t);
        // Settles the finished hand and moves on to the next, so the tournament returned has
        // `hands` counted hands and a further one not yet played out.
        poker::tourney_next_hand(t);
    }
    return t;
}

class Close : public HistoryFolderTest {};

TEST_F(Close, CloseRequestEmptiesSessionAndTournamentOnly) {
    app::AppState state;
    fill(state);
    app::handle_window_close(app::WindowEvent::CloseRequested, state, handle());
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    EXPECT_TRUE(state.lab_slot.lock()->has_value());
    EXPECT_TRUE(state.drill_slot.lock()->has_value());
    EXPECT_EQ(state.solve_epoch->load(), 7u);
    EXPECT_FALSE(std::filesystem::exists(folder())); // no hand played: nothing stored
}

TEST_F(Close, APlayedSessionIsArchivedAtTheHeadBeforeItsSlotEmpties) {
    app::AppState state;
    fill(state);
    poker::Session played = played_session(3);
    // Taken before the session is moved into the slot below, since the moved-from object can no
    // longer be summarised.
    const poker::SessionSummary summary = poker::session_summary(played);
    ASSERT_EQ(summary.hands_played, 3u);
    state.session_slot.lock()->emplace(std::move(played));
    // A false result means the save succeeded. Timestamp 1 is older than any real clock time, so a
    // head record with a greater one must come from the close.
    ASSERT_FALSE(app::archive_session_summary(handle(), summary, 1)); // an older record

    app::handle_window_close(app::WindowEvent::CloseRequested, state, handle());
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    EXPECT_TRUE(state.lab_slot.lock()->has_value());
    // Taken only after the close has returned, because the close has to lock the history itself.
    const app::HistoryLock lock(handle());
    const auto list = app::load_session_history(lock, handle()).value;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GT(list[0].ts_ms, 1u);
    EXPECT_EQ(list[0].id, list[0].ts_ms);
    EXPECT_EQ(list[0].summary, summary);
    // The tournament from fill had no finished hand, so its slot empties without a history file
    // being made.
    EXPECT_EQ(app::load_tournament_history(lock, handle()).state, app::LoadState::Missing);
}

TEST_F(Close, APlayedTournamentIsArchivedWithItsSummary) {
    app::AppState state;
    fill(state);
    poker::Tourney t = played_tournament(2);
    const poker::TournamentSummary summary = poker::build_tournament_summary(t);
    ASSERT_EQ(summary.hands_played, 2u);
    // Leaving a tournament midway still archives it, marked as not completed.
    EXPECT_FALSE(summary.completed);
    state.tournament_slot.lock()->emplace(std::move(t));

    app::handle_window_close(app::WindowEvent::CloseRequested, state, handle());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    const app::HistoryLock lock(handle());
    const auto list = app::load_tournament_history(lock, handle()).value;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].summary, summary);
}

TEST_F(Close, TheSessionIsArchivedBeforeTheTournament) {
    app::AppState state;
    fill(state);
    state.session_slot.lock()->emplace(played_session(2));
    poker::Tourney tourney = played_tournament(3);
    const poker::TournamentSummary summary = poker::build_tournament_summary(tourney);
    ASSERT_EQ(summary.hands_played, 3u);
    state.tournament_slot.lock()->emplace(std::move(tourney));

    app::archive_live_games(state, handle());
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    EXPECT_TRUE(state.lab_slot.lock()->has_value());
    EXPECT_TRUE(state.drill_slot.lock()->has_value());
    EXPECT_EQ(state.solve_epoch->load(), 7u);
    const app::HistoryLock lock(handle());
    const auto sessions = app::load_session_history(lock, handle()).value;
    const auto tournaments = app::load_tournament_history(lock, handle()).value;
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_EQ(tournaments.size(), 1u);
    EXPECT_EQ(tournaments[0].summary, summary);
    EXPECT_FALSE(tournaments[0].summary.completed);
    // Equality is allowed: both records can be stamped within the same millisecond.
    EXPECT_LE(sessions[0].ts_ms, tournaments[0].ts_ms);
    // The session's file was written first.
    EXPECT_LE(std::filesystem::last_write_time(file("session_history.json")),
              std::filesystem::last_write_time(file("tournament_history.json")));
}

TEST_F(Close, OtherEventsChangeNothing) {
    using E = app::WindowEvent;
    // Destroyed is in the list because archiving hangs on CloseRequested alone. Each event gets a
    // fresh state, so no pass can hide what another changed.
    for (E event : {E::Resized, E::Moved, E::Focused, E::ScaleChanged, E::ThemeChanged, E::FileDrop,
                    E::Destroyed}) {
        app::AppState state;
        fill(state);
        // With a hand played there is something to store, which gives the check for a missing
        // folder at the end its force.
        state.session_slot.lock()->emplace(played_session(1));
        app::handle_window_close(event, state, handle());
        EXPECT_TRUE(state.session_slot.lock()->has_value());
        EXPECT_TRUE(state.tournament_slot.lock()->has_value());
        EXPECT_TRUE(state.lab_slot.lock()->has_value());
        EXPECT_EQ(state.solve_epoch->load(), 7u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

// A close that cannot store keeps each unstored game in its slot and says why; the next close
// stores them, once.
TEST_F(Close, AGameThatCannotBeStoredKeepsItsSlotUntilACloseStoresIt) {
    app::AppState state;
    fill(state);
    state.session_slot.lock()->emplace(played_session(2));
    state.tournament_slot.lock()->emplace(played_tournament(3));
    // A folder standing where the lock file belongs makes locking fail for both games alike.
    std::filesystem::create_directories(file("history.lock"));
    const std::string lock =
        "cannot lock " + file("history.lock").string() + ": it is a folder, not a regular file";
    ::testing::internal::CaptureStderr();
    const app::SaveError error =
        app::handle_window_close(app::WindowEvent::CloseRequested, state, handle());
    (void)::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error);
    // Nothing of either is on disk: closing without saving would lose both.
    const std::string lost = "; it is lost if the window closes without saving";
    // Each game gets its own line with its own reason, the session first, even when the cause is
    // shared.
    EXPECT_EQ(*error, "could not store the session: " + lock + lost +
                          "\ncould not store the tournament: " + lock + lost);
    EXPECT_TRUE(state.session_slot.lock()->has_value());
    EXPECT_TRUE(state.tournament_slot.lock()->has_value());
    EXPECT_EQ(names(), std::vector<std::string>{"history.lock"});

    std::filesystem::remove(file("history.lock"));
    // The second close finds both slots empty and must add nothing, so each history still holds
    // one record.
    for (int close = 0; close < 2; ++close) {
        EXPECT_FALSE(app::handle_window_close(app::WindowEvent::CloseRequested, state, handle()));
        EXPECT_FALSE(state.session_slot.lock()->has_value());
        EXPECT_FALSE(state.tournament_slot.lock()->has_value());
        // Scoped to the loop body, so it is released before the next close needs the lock.
        const app::HistoryLock lock_held(handle());
        EXPECT_EQ(app::load_session_history(lock_held, handle()).value.size(), 1u);
        EXPECT_EQ(app::load_tournament_history(lock_held, handle()).value.size(), 1u);
    }
}

// Only the game whose save failed stays: here the session's file could not be created.
TEST_F(Close, OnlyTheUnstoredGameStays) {
    app::AppState state;
    fill(state);
    state.session_slot.lock()->emplace(played_session(1));
    state.tournament_slot.lock()->emplace(played_tournament(1));
    // Only the first faulted operation fails. The session is stored first and takes the failure;
    // the tournament after it goes through.
    app::history_faults::arm(1, app::history_faults::Fault::Fail);
    ::testing::internal::CaptureStderr();
    const app::SaveError error = app::archive_live_games(state, handle());
    (void)::testing::internal::GetCapturedStderr();
    // Disarmed before the assertion, which returns from the test on failure and would otherwise
    // leave the fault armed.
    app::history_faults::disarm();
    ASSERT_TRUE(error);
    // The text ends at the system's reason: the warning about losing the game is absent when
    // archive_live_games is called directly.
    EXPECT_EQ(*error, "could not store the session: cannot create a file beside " +
                          file("session_history.json").string() + ": No space left on device");
    EXPECT_TRUE(state.session_slot.lock()->has_value());
    EXPECT_FALSE(state.tournament_slot.lock()->has_value());
    EXPECT_FALSE(std::filesystem::exists(file("session_history.json")));
    // The retry stores the session alone. The tournament's slot is already empty, so its history
    // stays at one record.
    EXPECT_FALSE(app::archive_live_games(state, handle()));
    EXPECT_FALSE(state.session_slot.lock()->has_value());
    const app::HistoryLock lock(handle());
    EXPECT_EQ(app::load_session_history(lock, handle()).value.size(), 1u);
    EXPECT_EQ(app::load_tournament_history(lock, handle()).value.size(), 1u);
}

// A close that cannot store a tournament says what of it stays: the hands of its kept file out
// of every finished hand, the one whose settle is still to come included. In the window that is
// what closing without saving would leave.
TEST_F(Close, AnUnstoredGameIsToldWithTheHandsItsKeptFileHolds) {
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "the window's close" : "the program's end");
        // Clears what the previous pass kept, so both passes start from an empty disk.
        std::filesystem::remove_all(folder());
        app::AppState state;
        poker::Tourney t = played_tournament(3);
        // Three settled hands plus this finished one make the 4 in the expected message, although
        // hands_played still says 3.
        finish_hand(t);
        ASSERT_EQ(t.hands_played, 3u);
        ASSERT_EQ(t.game.street, poker::Street::Complete);
        poker::TournamentSummary two;
        // The kept file is deliberately behind the game: it holds 2 hands, so the message must
        // count 2 of 4 as kept.
        two.hands_played = 2;
        state.kept->keep(handle(), two);
        // The kept file has to be written before the faults are armed below, or there would be no
        // 2 hands to report.
        state.kept->wait_idle();
        state.tournament_slot.lock()->emplace(std::move(t));
        // The disk full from now on: neither the store nor the kept file's last write lands.
        app::history_faults::arm(1, app::history_faults::Fault::FailFrom);
        ::testing::internal::CaptureStderr();
        const app::SaveError error =
            window ? app::handle_window_close(app::WindowEvent::CloseRequested, state, handle())
                   : app::archive_live_games_at_exit(state, handle());
        (void)::testing::internal::GetCapturedStderr();
        app::history_faults::disarm();
        ASSERT_TRUE(error);
        // Only the beginning and the end are pinned; the reason between them is left open.
        EXPECT_TRUE(error->starts_with("could not store the tournament: ")) << *error;
        const std::string left =
            std::string("; 2 of its 4 finished hands stay kept, and the next "
                        "start stores them; the rest are lost ") +
            (window ? "if the window closes without saving" : "as the program ends");
        EXPECT_TRUE(error->ends_with(left)) << *error;
        EXPECT_TRUE(state.tournament_slot.lock()->has_value());
    }
}

} // namespace
