// Where the commands store a live game: start over a played one, end, and the refusals that
// must store nothing.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

class ArchivePoints : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("veldrin-archive-points-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    auto guard = h.state.session_slot.lock();
    auto& s = guard->value();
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
    EXPECT_EQ(harness::u64(harness::at(list.array()->front(), "summary"), "hands_played"), 2u);
    play_one_hand(h);
    h.ok("start_session", kSixSeats);
    const auto two = h.ok("session_history");
    ASSERT_EQ(harness::length(two), 2u);
    EXPECT_EQ(harness::u64(harness::at(two.array()->front(), "summary"), "hands_played"), 1u);
    EXPECT_EQ(h.epoch(), 0u);
}

TEST_F(ArchivePoints, EndSessionTwiceStoresOnceAndMovesTheEpochTwice) {
    Harness h(dir_);
    EXPECT_EQ(h.call("end_session").text, "[]");
    EXPECT_EQ(h.epoch(), 1u);
    h.ok("start_session", kSixSeats);
    play_one_hand(h);
    const auto first = h.ok("end_session");
    EXPECT_EQ(harness::length(first), 1u);
    EXPECT_EQ(h.epoch(), 2u);
    EXPECT_EQ(h.call("get_view").text, "no active session");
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
    EXPECT_FALSE(fs::exists(dir_ / "session_history.json"));
    // The session is stored once, by its end.
    EXPECT_EQ(harness::length(h.ok("end_session")), 1u);
}

constexpr std::string_view kTournament =
    R"({"config":{"field_size":18,"starting_stack":15000,"seats_per_table":9,)"
    R"("minutes_per_level":8},"difficulty":"Easy"})";

// Plays the hand in play out (the hero folds) and settles it, dealing the next.
void play_tournament_hand(Harness& h) {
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
    EXPECT_EQ(stored(h, "tournament_history"), 2u);
}

} // namespace
