// The commands over the session and lab slots, against sessions put into the slots directly.
#include <array>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "poker/cash/session.hpp"

namespace {

using harness::Harness;

// Indexed by the numeric value of a profile's style, so the order must match the enumerators; a
// swapped pair would turn right guesses into wrong ones.
constexpr std::array<const char*, 5> kStyleArg = {"Nit", "Tag", "Lag", "Station", "Reg"};
// Indexed in the same way by the value `family_of_style` returns.
constexpr std::array<const char*, 4> kFamilyArg = {"Tight", "Balanced", "Aggressive", "Loose"};

// The fixed default seed makes the generator start alike on each run. The stack of 200 at a big
// blind of 2 is 100 big blinds.
poker::Session seeded_session(std::size_t seats = 6, std::uint64_t seed = 7) {
    poker::TableConfig config;
    config.num_seats = seats;
    config.small_blind = 1;
    config.big_blind = 2;
    config.starting_stack = 200;
    return poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(seed));
}

// The seat goes in as a bare number and the guess unescaped, so `guess` must hold no quotes or
// backslashes. Seat 1 with "Nit" gives {"seat":1,"guess":"Nit"}.
std::string read_args(std::size_t seat, const char* guess) {
    return "{\"seat\":" + std::to_string(seat) + ",\"guess\":\"" + guess + "\"}";
}

TEST(SlotCommands, EmptySlotsAnswerTheirFamilysText) {
    struct Case {
        const char* name;
        const char* args;
        const char* answer;  // the error text, or the reply
        std::uint64_t epoch; // after the command
    };
    constexpr const char* kRead = R"({"seat":1,"guess":"Nit"})";
    constexpr const char* kCoarse = R"({"seat":1,"guess":"Loose"})";
    constexpr const char* kAct = R"({"action":{"kind":"Fold"}})";
    // The rows run in this order on one harness, so `epoch` is a running total and a row can't be
    // moved alone: `next_hand` takes it from 0 to 1 even though it fails, `end_session` to 2 and
    // `tournament_next_hand` to 3, while `end_lab` and `end_tournament` leave it as it was.
    const Case cases[] = {
        {"get_view", "{}", "no active session", 0},
        {"hero_action", kAct, "no active session", 0},
        {"step_bot", "{}", "no active session", 0},
        {"next_hand", "{}", "no active session", 1},
        {"submit_read", kRead, "no active session", 1},
        {"submit_read_coarse", kCoarse, "no active session", 1},
        {"hand_history", "{}", "no active session", 1},
        {"range_snapshot", "{}", "no active session", 1},
        {"end_session", "{}", "[]", 2},
        {"lab_view", "{}", "no active lab", 2},
        {"lab_action", R"({"seat":0,"action":{"kind":"Fold"}})", "no active lab", 2},
        {"lab_range_snapshot", "{}", "no active lab", 2},
        {"end_lab", "{}", "null", 2},
        {"tournament_view", "{}", "no active tournament", 2},
        {"tournament_action", kAct, "no active tournament", 2},
        {"tournament_step_bot", "{}", "no active tournament", 2},
        {"tournament_next_hand", "{}", "no active tournament", 3},
        {"tournament_submit_read", kRead, "no active tournament", 3},
        {"tournament_submit_read_coarse", kCoarse, "no active tournament", 3},
        {"end_tournament", "{}", "[]", 3},
        {"clear_history", "{}", "[]", 3},
        {"clear_tournament_history", "{}", "[]", 3},
    };
    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("veldrin-empty-slots-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; a folder that doesn't exist
    // is no error here.
    std::filesystem::remove_all(dir);
    Harness h(dir);
    for (const auto& c : cases) {
        const auto reply = h.call(c.name, c.args);
        EXPECT_EQ(reply.text, c.answer) << c.name;
        EXPECT_EQ(h.epoch(), c.epoch) << c.name;
    }
    // None of the commands above may have filled a slot, whether it answered an error or a plain
    // reply.
    EXPECT_FALSE(h.state.session_slot.lock()->has_value());
    EXPECT_FALSE(h.state.lab_slot.lock()->has_value());
    EXPECT_FALSE(h.state.tournament_slot.lock()->has_value());
    EXPECT_FALSE(h.state.drill_slot.lock()->has_value());
    std::filesystem::remove_all(dir);
}

// Each seat goes through one sequence of reads: a wrong one leaves the level at None, a right
// family raises it to Coarse, the right style to Full, and a repeated family read leaves it at
// Full.
TEST(SlotCommands, ReadsCheckTheTrueStyleAndNeverFail) {
    Harness h;
    h.state.session_slot.lock()->emplace(seeded_session());
    // A copy, so the true styles can be looked up without holding the slot while the commands run.
    const auto profiles = h.state.session_slot.lock()->value().profiles;
    for (std::size_t seat = 1; seat < profiles.size(); ++seat) {
        const auto truth = static_cast<std::size_t>(profiles[seat].style);
        // The next style round the list is sure to differ from the true one; the modulo wraps
        // index 4 to 0, so "Reg" is guessed as "Nit".
        const auto wrong = h.ok("submit_read", read_args(seat, kStyleArg[(truth + 1) % 5]));
        EXPECT_EQ(wrong.data, records::parse_value(R"({"correct":false,"exploit":null})").data);
        EXPECT_EQ(h.state.session_slot.lock()->value().read_levels[seat], poker::ReadLevel::None);
        const auto family = static_cast<std::size_t>(poker::family_of_style(profiles[seat].style));
        const auto coarse = h.ok("submit_read_coarse", read_args(seat, kFamilyArg[family]));
        EXPECT_TRUE(std::get<bool>(harness::at(coarse, "correct").data));
        EXPECT_EQ(h.state.session_slot.lock()->value().read_levels[seat], poker::ReadLevel::Coarse);
        const auto right = h.ok("submit_read", read_args(seat, kStyleArg[truth]));
        EXPECT_TRUE(std::get<bool>(harness::at(right, "correct").data));
        EXPECT_FALSE(harness::at(right, "exploit").is_null());
        // A right coarse read keeps the full read.
        h.ok("submit_read_coarse", read_args(seat, kFamilyArg[family]));
        EXPECT_EQ(h.state.session_slot.lock()->value().read_levels[seat], poker::ReadLevel::Full);
    }
    // The hero's seat and seats beyond the table are wrong guesses, not errors.
    const auto hero_truth = static_cast<std::size_t>(profiles[0].style);
    // With six seats these are 0, 6 (the first index past the end) and 1000.
    for (std::size_t seat : {std::size_t{0}, profiles.size(), std::size_t{1000}}) {
        // The guess is the hero's true style, so for seat 0 the false answer must come from the
        // seat and not from a wrong guess.
        const auto r = h.ok("submit_read", read_args(seat, kStyleArg[hero_truth]));
        EXPECT_FALSE(std::get<bool>(harness::at(r, "correct").data)) << seat;
        EXPECT_TRUE(harness::at(r, "exploit").is_null());
    }
}

TEST(SlotCommands, HandHistoryAndRangesOfTheLiveSession) {
    Harness h;
    h.state.session_slot.lock()->emplace(seeded_session(9));
    // A session without finished hands answers an empty list, where an empty slot answers an
    // error.
    EXPECT_EQ(h.call("hand_history").text, "[]");
    const auto ranges = h.ok("range_snapshot");
    // An assertion that ends the test, since the loop below indexes nine entries.
    ASSERT_EQ(harness::length(ranges), 9u); // every seat is live before the first action
    for (std::size_t i = 0; i < 9; ++i) {
        const auto& entry = ranges.array()->at(i);
        EXPECT_EQ(harness::u64(entry, "seat"), i);
        EXPECT_EQ(std::get<bool>(harness::at(entry, "is_hero").data), i == 0);
    }
    // The history answers the session's records as held, oldest first.
    {
        // The guard's block ends before `hand_history` is called, because that command needs the
        // same slot.
        auto guard = h.state.session_slot.lock();
        for (std::uint64_t n = 1; n <= 3; ++n) {
            poker::HandRecord record;
            record.hand_number = n;
            guard->value().hand_records.push_back(record);
        }
    }
    const auto history = h.ok("hand_history");
    ASSERT_EQ(harness::length(history), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(harness::u64(history.array()->at(i), "hand_number"), i + 1);
    // Four seats against the session's nine, so the count shows which slot the snapshot was taken
    // from.
    h.state.lab_slot.lock()->emplace(seeded_session(4));
    EXPECT_EQ(harness::length(h.ok("lab_range_snapshot")), 4u);
    EXPECT_EQ(h.call("end_lab").text, "null");
    // `end_lab` answers null on an empty slot too, so this error is what shows that the lab was
    // removed.
    EXPECT_EQ(h.call("lab_range_snapshot").text, "no active lab");
    EXPECT_TRUE(h.state.session_slot.lock()->has_value());
}

} // namespace
