// The situation-lab commands through the dispatcher.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "records/arguments.hpp"

namespace {

using harness::Harness;

// Builds the JSON text of one card by plain concatenation with no escaping, so rank and suit must
// be words that need none.
std::string card(const char* rank, const char* suit) {
    return std::string("{\"rank\":\"") + rank + "\",\"suit\":\"" + suit + "\"}";
}
const std::string kAs = card("Ace", "Spades"), kKs = card("King", "Spades"),
                  kQh = card("Queen", "Hearts"), kJh = card("Jack", "Hearts"),
                  k2c = card("Two", "Clubs"), k3c = card("Three", "Clubs"),
                  k4c = card("Four", "Clubs"), k5d = card("Five", "Diamonds");

// Items must already be JSON text, since they are pasted in unquoted. The comma goes before each
// item but the first, so an empty vector gives "[]", which is how an unset board is sent. Two
// cards joined this way form one seat's hole entry.
std::string join(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
}

// The defaults form a valid six-seat request, so a test changes only what it wants to probe. The
// vectors do not follow seats: changing seats alone leaves six stacks and six holes.
struct LabSetup {
    std::size_t seats = 6;
    std::size_t hero = 0;
    std::size_t button = 0;
    // Stacks are kept as text and written out as bare JSON numbers, which lets a case send
    // 18446744073709551615 without any arithmetic here.
    std::vector<std::string> stacks = std::vector<std::string>(6, "100");
    // The text null stands for a seat with no fixed cards.
    std::vector<std::string> holes = std::vector<std::string>(6, "null");
    std::vector<std::string> board;

    std::string args() const {
        return "{\"config\":{\"num_seats\":" + std::to_string(seats) +
               ",\"small_blind\":1,\"big_blind\":2,\"ante\":0,\"starting_stack\":100}," +
               "\"heroSeat\":" + std::to_string(hero) + ",\"button\":" + std::to_string(button) +
               ",\"stacks\":" + join(stacks) + ",\"deal\":{\"holes\":" + join(holes) +
               ",\"board\":" + join(board) + "}}";
    }
};

// Several cases break two rules at once; the expected message then shows which check runs first.
TEST(LabCommands, SetUpChecksInTheirOrder) {
    struct Case {
        const char* what;
        LabSetup setup;
        std::string text;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh default LabSetup, so changes never leak between cases. The
    // change parameter is auto because every lambda has its own type.
    const auto add = [&](const char* what, auto change, std::string text) {
        LabSetup s;
        change(s);
        cases.push_back({what, s, std::move(text)});
    };
    const std::string dup = "card Card { rank: Ace, suit: Spades } is used twice in the deal";
    add(
        "11 seats, every other check failing too",
        [](LabSetup& s) {
            // Hero 20 and the single zero stack are wrong as well, yet the seat count must be
            // reported.
            s.seats = 11;
            s.hero = 20;
            s.stacks = {"0"};
        },
        "lab supports 2–10 seats (got 11)");
    add(
        "1 seat", [](LabSetup& s) { s.seats = 1; }, "lab supports 2–10 seats (got 1)");
    add(
        "5 stacks, 6 holes", [](LabSetup& s) { s.stacks.pop_back(); },
        "stacks (5) and holes (6) must both have 6 entries");
    add(
        "6 stacks, 7 holes", [](LabSetup& s) { s.holes.push_back("null"); },
        "stacks (6) and holes (7) must both have 6 entries");
    // With six seats the valid indexes are 0 to 5, so 6 is the first one out of range.
    add(
        "hero out", [](LabSetup& s) { s.hero = 6; }, "hero seat / button out of range");
    add(
        "button out", [](LabSetup& s) { s.button = 9; }, "hero seat / button out of range");
    add(
        "6 board cards and no hero chips",
        [&](LabSetup& s) {
            // The six cards all differ, so no repeat is involved; the empty hero stack shows that
            // the board size is checked before the hero's chips.
            s.board = {k2c, k3c, k4c, k5d, kQh, kJh};
            s.stacks[0] = "0";
        },
        "board can fix at most 5 cards");
    add(
        "no hero chips", [](LabSetup& s) { s.stacks[0] = "0"; }, "the hero needs chips");
    // Seat 0 is the hero and keeps its chips, so the previous rule passes and only the two-seat
    // rule can fail.
    add(
        "one stack", [](LabSetup& s) { s.stacks = {"100", "0", "0", "0", "0", "0"}; },
        "at least two seats need chips");
    add(
        "hole of seat 2 and the board",
        [&](LabSetup& s) {
            s.holes[2] = join({kKs, kAs});
            s.board = {k2c, kAs};
        },
        dup);
    add(
        "holes of seats 0 and 3",
        [&](LabSetup& s) {
            s.holes[0] = join({kAs, kKs});
            s.holes[3] = join({kQh, kAs});
        },
        dup);
    add(
        "first repeat met wins",
        [&](LabSetup& s) {
            // Read in seat order the cards are Qh, Jh, Jh, Qh. The first one already seen is the
            // Jack, although the Queen appears earlier in the deal.
            s.holes[1] = join({kQh, kJh});
            s.holes[4] = join({kJh, kQh});
        },
        "card Card { rank: Jack, suit: Hearts } is used twice in the deal");
    add(
        "a sitting-out seat's cards still count",
        [&](LabSetup& s) {
            s.stacks[5] = "0";
            s.holes[5] = join({kAs, k2c});
            s.board = {kAs};
        },
        dup);
    // This is one above the ceiling of 2147483647, so it pins the exact limit.
    add(
        "chip ceiling after the seven", [](LabSetup& s) { s.stacks[1] = "2147483648"; },
        "chip amounts above 2147483647 are not supported");
    add(
        "the largest u64 stack", [](LabSetup& s) { s.stacks[1] = "18446744073709551615"; },
        "chip amounts above 2147483647 are not supported");
    add(
        "a repeated card before the ceiling",
        [&](LabSetup& s) {
            s.stacks[1] = "18446744073709551615";
            s.holes[0] = join({kAs, kAs});
        },
        dup);

    Harness h;
    // A valid hand is started first, and its reply is the baseline that lab_view must still match
    // after every refused start.
    const auto live = h.ok("start_lab", LabSetup{}.args());
    for (const auto& c : cases) {
        const auto reply = h.call("start_lab", c.setup.args());
        EXPECT_FALSE(reply.ok) << c.what;
        EXPECT_EQ(reply.text, c.text) << c.what;
        EXPECT_EQ(h.ok("lab_view").data, live.data) << c.what; // the old hand stays
    }
    EXPECT_EQ(h.epoch(), 0u);
}

TEST(LabCommands, FixedCardsDealtAndEverySeatPlayedByHand) {
    LabSetup setup;
    setup.holes[0] = join({kAs, kKs});
    setup.holes[3] = join({kQh, kJh});
    // Only three of the five board cards are fixed here; the other two are left open.
    setup.board = {k2c, k3c, k4c};
    Harness h;
    auto view = h.ok("start_lab", setup.args());
    EXPECT_EQ(harness::u64(view, "hand_number"), 1u);
    {
        // The inner braces release this guard before the loop below sends further commands.
        auto guard = h.state.lab_slot.lock();
        const auto& game = guard->value().game;
        // ASSERT rather than EXPECT, because the next lines dereference both holes.
        ASSERT_TRUE(game.seats[0].hole && game.seats[3].hole);
        EXPECT_EQ(game.seats[0].hole->at(0), records::decode_card(records::parse_value(kAs)));
        EXPECT_EQ(game.seats[3].hole->at(1), records::decode_card(records::parse_value(kJh)));
    }
    // Every seat acts for itself; a seat not to act, the hero's included, is refused.
    for (int step = 0; step < 100 && !std::get<bool>(harness::at(view, "hand_complete").data);
         ++step) {
        // The view is replaced after each accepted action, so this is the current turn. The limit
        // of 100 steps keeps a hand that never completes from looping forever.
        const auto to_act = harness::u64(view, "to_act");
        const auto other = (to_act + 1) % 6;
        const auto refused = h.call("lab_action", "{\"seat\":" + std::to_string(other) +
                                                      ",\"action\":{\"kind\":\"Fold\"}}");
        // Requests count seats from 0 but messages count from 1, and hero seat 0 is addressed as
        // "you". With to_act 5, other wraps to 0 and the text is "it is not your turn: Seat 6 is
        // to act".
        EXPECT_EQ(refused.text, "it is not " +
                                    (other == 0 ? std::string("your")
                                                : "Seat " + std::to_string(other + 1) + "'s") +
                                    " turn: " +
                                    (to_act == 0 ? std::string("you are")
                                                 : "Seat " + std::to_string(to_act + 1) + " is") +
                                    " to act")
            << other;
        // Everyone calls or checks down.
        auto reply = h.call("lab_action", "{\"seat\":" + std::to_string(to_act) +
                                              ",\"action\":{\"kind\":\"Call\"}}");
        // Call is tried first; its only accepted refusal is that there is no bet, and the same
        // seat then checks.
        if (!reply.ok) {
            EXPECT_EQ(reply.text, "there is no bet to call: check instead");
            reply = h.call("lab_action", "{\"seat\":" + std::to_string(to_act) +
                                             ",\"action\":{\"kind\":\"Check\"}}");
        }
        ASSERT_TRUE(reply.ok) << reply.text;
        view = reply.json();
    }
    // Separates a finished hand from a loop that merely ran out of steps.
    ASSERT_TRUE(std::get<bool>(harness::at(view, "hand_complete").data));
    for (const auto& [seat, whose] :
         {std::pair<std::size_t, const char*>{0, "your"}, {1, "Seat 2's"}, {5, "Seat 6's"}})
        EXPECT_EQ(h.call("lab_action",
                         "{\"seat\":" + std::to_string(seat) + ",\"action\":{\"kind\":\"Check\"}}")
                      .text,
                  std::string("it is not ") + whose + " turn: the hand is over");
    // A finished lab hand stays; the lab never moves the epoch.
    EXPECT_EQ(h.ok("lab_view").data, view.data);
    EXPECT_EQ(h.epoch(), 0u);
    // Ending comes last because it empties the lab: afterwards both viewing and acting must report
    // that none is active.
    EXPECT_EQ(h.call("end_lab").text, "null");
    EXPECT_EQ(h.call("lab_view").text, "no active lab");
    EXPECT_EQ(h.call("lab_action", R"({"seat":0,"action":{"kind":"Fold"}})").text, "no active lab");
}

} // namespace
