// Degenerate set-ups through the dispatcher: each answers a text or a valid view, and a table
// that starts can be played on. Run in the sanitizer build too.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace {

using harness::Harness;

// 2^64 - 1, the largest unsigned 64-bit value, so adding a single chip to it would wrap to 0. It
// is text because it gets spliced into JSON.
constexpr const char* kMax = "18446744073709551615";

// Each field is pasted unquoted into the JSON arguments, so it must be a valid JSON number on its
// own.
struct Table {
    std::string seats, sb, bb, stack, hero = "0";
};

std::string config(const Table& t) {
    return "{\"num_seats\":" + t.seats + ",\"small_blind\":" + t.sb + ",\"big_blind\":" + t.bb +
           ",\"ante\":0,\"starting_stack\":" + t.stack + "}";
}

// Columns are seats, small blind, big blind, stack and optional hero seat. For example {"6", "1",
// "2", "200", "10"} puts the hero in seat 10 of a six-seat table, and {"6", "5", "2", "200"} makes
// the small blind larger than the big one.
const std::vector<Table> kTables = {
    {"0", "1", "2", "200"},        {"1", "1", "2", "200"},       {"11", "1", "2", "200"},
    {"30", "1", "2", "200"},       {"6", "1", "2", "200", "10"}, {"6", "1", "0", "200"},
    {"6", "5", "2", "200"},        {"6", "1", "2", "0"},         {"6", "1", "2", kMax},
    {"6", kMax, kMax, kMax},       {"2", "0", "1", "1"},         {"10", "1", "1", "1"},
    {"2", "1", "2", "2147483647"},
};

// A refusal is a plain text of the command's own, never an internal error.
void expect_text_or_view(const harness::Reply& reply, const std::string& what) {
    EXPECT_EQ(reply.answers, 1) << what;
    if (!reply.ok) {
        EXPECT_FALSE(reply.text.empty()) << what;
        EXPECT_EQ(reply.text.find("internal error"), std::string::npos) << what << reply.text;
        return;
    }
    const auto view = reply.json();
    // The "seats" key is what marks a success as a view, so only commands that reply with a view
    // can be checked here.
    EXPECT_NE(view.find("seats"), nullptr) << what;
}

TEST(DegenerateSetups, CashTables) {
    for (const auto& t : kTables) {
        Harness h;
        const std::string args =
            "{\"config\":" + config(t) + ",\"heroSeat\":" + t.hero + ",\"difficulty\":\"Hard\"}";
        const auto reply = h.call("start_session", args);
        expect_text_or_view(reply, args);
        if (!reply.ok) continue;
        // Forty rounds, with next_hand after rounds 6, 13, 20, 27 and 34. step_bot has to succeed
        // in every round, whatever point the hand has reached; the reply to the hero's Call is
        // dropped, so a refusal does not end the run.
        for (int i = 0; i < 40; ++i) {
            const auto step = h.call("step_bot");
            ASSERT_TRUE(step.ok) << args << step.text;
            h.call("hero_action", R"({"action":{"kind":"Call"}})");
            if (i % 7 == 6) expect_text_or_view(h.call("next_hand"), args);
        }
        EXPECT_TRUE(h.call("range_snapshot").ok);
        EXPECT_TRUE(h.call("hand_history").ok);
    }
}

TEST(DegenerateSetups, LabTables) {
    for (const auto& t : kTables) {
        for (const std::string& stack : {t.stack, std::string("0"), std::string(kMax)}) {
            // Zero seats gives n = 0, and so empty stacks and holes arrays.
            const int n = std::min(std::atoi(t.seats.c_str()), 30);
            std::string stacks = "[", holes = "[";
            for (int i = 0; i < n; ++i) {
                // Only seat 1 takes the varied stack, the others keep the table's own. With fewer
                // than two seats the three passes therefore send the same arguments.
                stacks += (i ? "," : "") + (i == 1 ? stack : t.stack);
                holes += i ? ",null" : "null";
            }
            const std::string args = "{\"config\":" + config(t) + ",\"heroSeat\":" + t.hero +
                                     ",\"button\":0,\"stacks\":" + stacks +
                                     "],\"deal\":{\"holes\":" + holes + "],\"board\":[]}}";
            Harness h;
            const auto reply = h.call("start_lab", args);
            expect_text_or_view(reply, args);
            if (!reply.ok) continue;
            // The bound ends the loop even if the seat to act never changes, as when both actions
            // below are refused.
            for (int i = 0; i < 40; ++i) {
                const auto view = h.ok("lab_view");
                const auto* to_act = view.find("to_act");
                if (to_act == nullptr || to_act->is_null()) break;
                const std::string seat = std::to_string(std::get<std::uint64_t>(to_act->data));
                auto acted =
                    h.call("lab_action", "{\"seat\":" + seat + ",\"action\":{\"kind\":\"Call\"}}");
                // Call is tried first and Check only after a refusal. If both are refused, the
                // last refusal still has to be a plain text.
                if (!acted.ok)
                    acted = h.call("lab_action",
                                   "{\"seat\":" + seat + ",\"action\":{\"kind\":\"Check\"}}");
                expect_text_or_view(acted, args);
            }
            EXPECT_TRUE(h.call("lab_range_snapshot").ok);
        }
    }
}

} // namespace
