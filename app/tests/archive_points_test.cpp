// Where the commands store a live game: start over a played one, end, and the refusals that
// must store nothing.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/session.hpp"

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

} // namespace
