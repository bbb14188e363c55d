// Finished hands as the engine plays them, for the page's replayer and lab result line: seeded
// cash hands with a big-blind ante (random hero play, bots for the rest) and lab hands whose
// pots split with odd chips, each hand's record beside the table shown at Complete. The page
// checks its last replay step and its result line against these tables
// (ui/src/history/handEnds.test.ts); this test keeps the file what the engine plays today.
// VELDRIN_WRITE_GOLDEN=1 rewrites it after a change of the engine or the bots.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "poker/cash/session.hpp"
#include "poker/cash/view.hpp"
#include "records/game_view.hpp"
#include "records/json_names.hpp"
#include "records/json_writer.hpp"
#include "testutil/golden.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

namespace {

using poker::Chips;

// A uniformly chosen legal action; a raise to a uniform amount between the bounds, so all-ins
// and side pots come up often.
poker::Action random_action(const poker::LegalActions& legal, poker::Rng& rng) {
    std::vector<poker::Action> options{poker::Action::fold()};
    if (legal.can_check) options.push_back(poker::Action::check());
    if (legal.can_call) options.push_back(poker::Action::call());
    if (legal.can_raise) {
        const Chips span = legal.max_raise_to - legal.min_raise_to;
        options.push_back(
            poker::Action::raise(legal.min_raise_to + poker::uniform_below_u64(rng, span + 1)));
    }
    return options[poker::uniform_below(rng, static_cast<std::uint32_t>(options.size()))];
}

// The table at Complete, as much of it as the replayer and the result line draw.
void write_table(const poker::GameView& v, std::string& out) {
    records::ObjectWriter o(out);
    records::write_u64(o.key("total_pot"), v.total_pot);
    records::write_list(o.key("pots"), std::span<const poker::Pot>(v.pots), records::write_pot);
    records::write_list(o.key("seats"), std::span<const poker::SeatView>(v.seats),
                        [](const poker::SeatView& s, std::string& w) {
                            records::ObjectWriter so(w);
                            records::write_u64(so.key("stack"), s.stack);
                            records::write_u64(so.key("committed_street"), s.committed_street);
                            records::write_u64(so.key("committed_total"), s.committed_total);
                            records::write_name(
                                so.key("status"),
                                records::kSeatStatusNames[static_cast<std::size_t>(s.status)]);
                            so.close();
                        });
    o.close();
}

// One line per hand: its record (the hole cards and the graded decisions left out: only chips
// are checked) and the table it ended on.
void write_hand(const poker::Session& s, std::string& out) {
    poker::HandRecord record = s.hand_records.back();
    record.decisions.clear();
    for (auto& hole : record.holes) hole.reset();
    out += out.empty() ? "[\n" : ",\n";
    records::ObjectWriter o(out);
    records::write_hand_record(record, o.key("record"));
    write_table(poker::build_game_view(s), o.key("table"));
    o.close();
}

TEST(HandEndFixture, TheEngineHandsThePageChecks) {
    std::string out;

    // 150 hands at six seats, blinds 1/2 with an ante of 2, stacks of 200, the hero in seat 0.
    poker::TableConfig config = testutil::cash_table(6, 200, 1, 2);
    config.ante = 2;
    poker::Session s =
        poker::new_session(config, 0, poker::Difficulty::Medium, poker::Rng::from_u64(57));
    poker::Rng hero_rng = poker::Rng::from_u64(57 * 7919);
    for (int hand = 0; hand < 150; ++hand) {
        for (int guard = 0; guard < 1000 && s.game.street != poker::Street::Complete; ++guard) {
            if (poker::bot_step(s)) continue;
            const auto legal = poker::legal_actions(s.game);
            ASSERT_TRUE(legal);
            ASSERT_FALSE(poker::seat_action(s, 0, random_action(*legal, hero_rng)));
        }
        ASSERT_EQ(s.game.street, poker::Street::Complete);
        write_hand(s, out);
        poker::next_session_hand(s);
    }

    // Lab hands on a royal flush board, so every seat still in splits every pot it reached.
    struct LabCase {
        std::vector<Chips> stacks;
        std::size_t button;
        Chips ante;
        std::string_view script;
    };
    const LabCase labs[] = {
        // The small blind's folded chip makes a layer of 3 between two seats.
        {{200, 200, 200}, 0, 0, "c f k k k k k k k"},
        {{200, 200, 200}, 1, 0, "c f k k k k k k k"},
        {{200, 200, 200}, 2, 0, "c f k k k k k k k"},
        // Four layers and a folded seat's 2 chips: an all-in small blind, the big blind's ante
        // above everybody's total.
        {{100, 7, 100, 100}, 0, 2, "c r10 c c f k k k k k k"},
        {{100, 100, 7, 100}, 1, 2, "c r10 c c f k k k k k k"},
        // A big blind too short for its ante and blind: the ante comes first, the blind from
        // what is left, and the others limp for the larger blind posted.
        {{100, 100, 3}, 0, 2, "c k k k k k k k"},
        {{100, 100, 1}, 0, 2, "c k k k k k k k"},
    };
    for (const LabCase& c : labs) {
        poker::TableConfig lab = testutil::cash_table(c.stacks.size(), 200, 1, 2);
        lab.ante = c.ante;
        poker::Session hand =
            testutil::lab_hand(lab, 0, c.button, c.stacks, "2c3d 4c5d 6c7d 8c9d", "AsKsQsJsTs");
        testutil::play(hand, c.script);
        ASSERT_EQ(hand.game.street, poker::Street::Complete) << c.script;
        write_hand(hand, out);
    }
    out += "\n]\n";

    const auto path =
        std::filesystem::path(__FILE__).parent_path() / "../../../ui/src/history/handEnds.json";
    EXPECT_EQ(out, testutil::golden(path, out))
        << "the engine's hands changed: rerun with VELDRIN_WRITE_GOLDEN=1 and the page's "
           "handEnds test";
}

} // namespace
