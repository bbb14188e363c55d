// The solve request builders on lab hands played with seat_action: when a hand offers a spot or
// a line, the worked numbers, the four range cases and the line of the two players.
#include "app/solve_requests.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gto/service.hpp"
#include "poker/cash/session.hpp"
#include "poker/preflop/advice.hpp"
#include "testutil/cards.hpp"
#include "testutil/lab_hands.hpp"
#include "trelvane/game/interpreter.hpp"

namespace {

using poker::Action;
using poker::Chips;
using poker::Session;
using poker::Street;

poker::TableConfig table(std::size_t seats, Chips sb, Chips bb, Chips ante = 0) {
    poker::TableConfig c;
    c.num_seats = seats;
    c.small_blind = sb;
    c.big_blind = bb;
    c.ante = ante;
    c.starting_stack = 10000;
    c.rake_bps = 500;
    c.rake_cap = 300;
    return c;
}

Session lab(const poker::TableConfig& config, std::size_t hero, std::size_t button,
            const std::vector<Chips>& stacks, std::string_view holes = "",
            std::string_view board = "2c7d9hJsKc") {
    return testutil::lab_hand(config, hero, button, stacks, holes, board);
}

Session played(Session s, std::string_view script) {
    testutil::play(s, script);
    return s;
}

// Heads-up, seat 0 on the button (the small blind), seat 1 the big blind.
Session heads_up(std::size_t hero, Chips stack0, Chips stack1, Chips sb, Chips bb,
                 std::string_view script) {
    return played(lab(table(2, sb, bb), hero, 0, {stack0, stack1}, "AhKh QsQd"), script);
}

// Stacks whose three-way flop after a 300 open stays within 4.5 pots for the line.
const std::vector<Chips> kShort(6, 4000);

// Six-max, blinds 50/100, button on seat 5: seat 0 small blind, 1 big blind, 2 first to act.
Session six_max(std::size_t hero, std::string_view script,
                std::vector<Chips> stacks = std::vector<Chips>(6, 10000)) {
    return played(lab(table(6, 50, 100), hero, 5, stacks, "AhKh QsQd JcJd Tc9c 8s8h 6d5d"), script);
}

TEST(SpotBuilder, WhenAHandOffersASpotOrALine) {
    struct Row {
        const char* name;
        Session session;
        bool spot;
        bool line;
    };
    const Row rows[] = {
        {"preflop, hero to act", six_max(2, ""), false, false},
        {"folded round to the big blind: complete", six_max(1, "f f f f f"), false, false},
        {"checked down to the end", heads_up(1, 1000, 1000, 50, 100, "c k k k k k k k"), false,
         false},
        {"flop, hero to act", heads_up(1, 1000, 1000, 50, 100, "c k"), true, false},
        {"flop, villain to act", heads_up(0, 1000, 1000, 50, 100, "c k"), false, false},
        {"turn, hero to act", heads_up(1, 1000, 1000, 50, 100, "c k k k"), true, true},
        {"river, hero to act", heads_up(1, 1000, 1000, 50, 100, "c k k k k k"), true, true},
        {"hero checked, faces a bet", heads_up(1, 1000, 1000, 50, 100, "c k k b100"), true, false},
        {"hero bet, faces a raise", heads_up(1, 1000, 1000, 50, 100, "c k b100 r300"), false,
         false},
        {"hero checked, faces a bet, turn", heads_up(1, 1000, 1000, 50, 100, "c k k k k b100"),
         true, true},
        {"hero bet on the turn, faces a raise",
         heads_up(1, 1000, 1000, 50, 100, "c k k k b100 r300"), false, false},
        // Seat 0 (small blind) calls all-in for 200 and stays in the hand.
        {"a third seat all-in",
         six_max(1, "r300 f f f c c", {200, 10000, 10000, 10000, 10000, 10000}), false, false},
        {"a third seat folded", six_max(1, "r300 f f f f c"), true, false},
        // Seat 1 sits out: heads-up the seat after the button (2) is the big blind, seat 0.
        {"a third seat sitting out",
         played(lab(table(3, 50, 100), 0, 2, {10000, 0, 10000}, "AhKh - QsQd"), "c k"), true,
         false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(app::build_spot_request(r.session).has_value(), r.spot) << r.name;
        EXPECT_EQ(app::build_line_request(r.session).has_value(), r.line) << r.name;
    }
}

TEST(SpotBuilder, TheFlopExample) {
    // Blinds 15/30: the button calls, the big blind checks, flop pot 60; the big blind bets 40.
    const Session s = heads_up(0, 1000, 1000, 15, 30, "c k b40");
    const auto r = app::build_spot_request(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->starting_pot, 60);
    ASSERT_TRUE(r->facing_bet);
    EXPECT_DOUBLE_EQ(*r->facing_bet, 40.0 / 60.0);
    EXPECT_EQ(r->effective_stack, 970); // min(970 + 0, 930 + 40)
    EXPECT_EQ(r->hero_hand, "AhKh");
    EXPECT_EQ(r->board, "2c7d9h");
    EXPECT_FALSE(r->hero_is_oop); // heads-up the big blind is out of position
    EXPECT_DOUBLE_EQ(r->rake_rate, 0.05);
    EXPECT_DOUBLE_EQ(r->rake_cap, 300.0);
    // No bet faced: the field is absent.
    const auto unbet = app::build_spot_request(heads_up(1, 1000, 1000, 15, 30, "c k"));
    ASSERT_TRUE(unbet);
    EXPECT_FALSE(unbet->facing_bet);
    EXPECT_TRUE(unbet->hero_is_oop);
    EXPECT_EQ(unbet->hero_hand, "QsQd");
}

TEST(SpotBuilder, StreetPotAndStackOnTheRiver) {
    // Flop pot 200; flop: bet 100, call (400); turn: bet 100, raise to 300, call (1000); river:
    // the big blind bets 200 and the button is to act.
    const Session s = heads_up(0, 1000, 1200, 50, 100, "c k b100 c b100 r300 c b200");
    ASSERT_EQ(s.game.street, Street::River);
    const auto r = app::build_spot_request(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->board, "2c7d9hJsKc");
    EXPECT_EQ(r->starting_pot, 1000);
    EXPECT_DOUBLE_EQ(*r->facing_bet, 200.0 / 1000.0);
    EXPECT_EQ(r->effective_stack, 500); // the button's 500; the big blind 500 + 200
}

// A heads-up turn with flop pot 100 and stacks at the flop of `a` and `b`.
Session turn_at(Chips a, Chips b) {
    return heads_up(1, a + 50, b + 50, 25, 50, "c k k k");
}

TEST(LineBuilder, StackToPotLimit) {
    const auto at_limit = app::build_line_request(turn_at(450, 600));
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->flop_pot, 100);
    EXPECT_EQ(at_limit->effective_stack, 450);
    EXPECT_FALSE(app::build_line_request(turn_at(451, 600)));
    EXPECT_FALSE(app::build_line_request(turn_at(600, 451)));
    // The spot has no such limit.
    EXPECT_TRUE(app::build_spot_request(turn_at(451, 600)));
}

TEST(LineBuilder, TurnAndRiverCards) {
    const Session turn = turn_at(300, 300);
    const auto t = app::build_line_request(turn);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->flop, "2c7d9h");
    EXPECT_EQ(t->turn, "Js");
    EXPECT_FALSE(t->river);
    EXPECT_EQ(t->hero_hand, "QsQd");
    EXPECT_TRUE(t->hero_is_oop);
    ASSERT_EQ(t->line.size(), 2u);
    const auto r = app::build_line_request(played(turn, "k k"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->turn, "Js");
    EXPECT_EQ(r->river, "Kc");
    EXPECT_EQ(r->line.size(), 4u);
}

TEST(LineBuilder, ChipsSinceTheFlopRebuildTheFlopStacks) {
    // Stacks 500 / 600, blinds 50/100: flop pot 200, stacks at the flop 400 and 500. The flop
    // goes bet 100, raise to 300, call; on the turn the big blind is to act.
    const Session s = heads_up(1, 500, 600, 50, 100, "c k b100 r300 c");
    const auto r = app::build_line_request(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->flop_pot, 200);
    EXPECT_EQ(r->effective_stack, 400);
    // bet 100 into 200; raise to 300 over the 300 in the pot before it
    ASSERT_EQ(r->line.size(), 3u);
    EXPECT_EQ(r->line[0].kind, gto::LineAction::Kind::Bet);
    EXPECT_DOUBLE_EQ(r->line[0].fraction, 0.5);
    EXPECT_EQ(r->line[1].kind, gto::LineAction::Kind::Raise);
    EXPECT_DOUBLE_EQ(r->line[1].fraction, 1.0);
    EXPECT_EQ(r->line[2].kind, gto::LineAction::Kind::Call);
}

TEST(LineBuilder, WithoutAPreflopRecordTheTotalPotIsTheFlopPot) {
    Session s = heads_up(1, 1000, 1000, 50, 100, "c k b100 c");
    std::erase_if(s.game.history,
                  [](const poker::ActionRecord& a) { return a.stage == Street::Preflop; });
    const auto r = app::build_line_request(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->flop_pot, 400);
    // Nothing counts as put in since that pot: the stacks now.
    EXPECT_EQ(r->effective_stack, 800);
}

TEST(SpotBuilder, RangesByThePreflopAggressor) {
    using poker::caller_range_text;
    using poker::opener_range_text;
    struct Row {
        const char* name;
        Session session;
        std::string oop, ip;
    };
    Session absent = heads_up(1, 1000, 1000, 50, 100, "c k");
    absent.preflop_aggressor.reset();
    const Row rows[] = {
        // Seat 0 is the small blind (offset 1), out of position against the big blind.
        {"aggressor out of position", six_max(0, "f f f f r300 c"), opener_range_text(1, 6),
         caller_range_text(true)},
        // Seat 2 opens (offset 3); the big blind calls.
        {"aggressor in position", six_max(1, "r300 f f f f c"), caller_range_text(false),
         opener_range_text(3, 6)},
        // Seat 2 opens, the button (seat 5) 3-bets, seat 2 calls: the 3-bettor has the opener's.
        {"3-bettor after the opener calls", six_max(2, "r300 f f r900 f f c"),
         caller_range_text(false), opener_range_text(0, 6)},
        // Nobody raised: the big blind (offset 2) is the aggressor, in position to the small.
        {"unraised, the big blind opens", six_max(0, "f f f f c k"), caller_range_text(false),
         opener_range_text(2, 6)},
        // Seat 2 opens, seat 4 and the big blind call; on the flop seat 2 folds to a bet.
        {"aggressor folded", six_max(1, "r300 f c f f c k k b500 c f", kShort),
         opener_range_text(4, 6), caller_range_text(true)},
        {"no preflop record", absent, poker::default_range_text(), poker::default_range_text()},
    };
    for (const Row& r : rows) {
        const auto spot = app::build_spot_request(r.session);
        ASSERT_TRUE(spot) << r.name;
        EXPECT_EQ(spot->oop_range, r.oop) << r.name;
        EXPECT_EQ(spot->ip_range, r.ip) << r.name;
        EXPECT_EQ(spot->oop_range.find(' '), std::string::npos) << r.name;
    }
}

TEST(SpotBuilder, TheSameStateGivesTheSameRequest) {
    const Session s = six_max(1, "r300 f c f f c k k b500 c f", kShort);
    const Session copy = s;
    const auto a = app::build_line_request(s);
    const auto b = app::build_line_request(copy);
    const auto again = app::build_line_request(s);
    ASSERT_TRUE(a && b && again);
    for (const auto* r : {&*b, &*again}) {
        EXPECT_EQ(a->oop_range, r->oop_range);
        EXPECT_EQ(a->ip_range, r->ip_range);
        EXPECT_EQ(a->flop, r->flop);
        EXPECT_EQ(a->turn, r->turn);
        EXPECT_EQ(a->flop_pot, r->flop_pot);
        EXPECT_EQ(a->effective_stack, r->effective_stack);
        ASSERT_EQ(a->line.size(), r->line.size());
        for (std::size_t i = 0; i < a->line.size(); ++i) {
            EXPECT_EQ(a->line[i].kind, r->line[i].kind);
            EXPECT_EQ(a->line[i].fraction, r->line[i].fraction);
        }
    }
}

TEST(LineBuilder, OnlyTheTwoPlayersActionsGoIntoTheLine) {
    using Kind = gto::LineAction::Kind;
    // Three-way flop (seats 1, 2, 4): the big blind checks, seat 2 checks, seat 4 bets, the big
    // blind calls, seat 2 folds; turn: the big blind is to act.
    const Session s = six_max(1, "r300 f c f f c k k b500 c f", kShort);
    ASSERT_EQ(s.game.street, Street::Turn);
    const auto r = app::build_line_request(s);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->line.size(), 3u);
    EXPECT_EQ(r->line[0].kind, Kind::Check);
    EXPECT_EQ(r->line[1].kind, Kind::Bet);
    EXPECT_DOUBLE_EQ(r->line[1].fraction, 500.0 / 950.0);
    EXPECT_EQ(r->line[2].kind, Kind::Call);
    EXPECT_EQ(r->flop_pot, 950);
    EXPECT_TRUE(r->hero_is_oop);

    // Seat 2 calls the flop bet too; on the turn seat 2 bets and seat 4 folds. Seat 4's flop bet
    // left chips the heads-up replay cannot rebuild, so no line; the spot is still there.
    const Session called = six_max(1, "r300 f c f f c k k b500 c c k b800 f", kShort);
    ASSERT_EQ(called.game.street, Street::Turn);
    EXPECT_FALSE(app::build_line_request(called));
    EXPECT_TRUE(app::build_spot_request(called));
}

TEST(LineBuilder, ToLineActionsMapsEachKind) {
    using Kind = gto::LineAction::Kind;
    using SK = poker::BetSampleKind;
    const std::vector<poker::BetSample> samples = {
        {0, 0.5, 0.5, Street::Flop, SK::Bet},   {1, 0.75, 1.5, Street::Flop, SK::Raise},
        {2, 0.6, 0.0, Street::Flop, SK::Fold},  {0, 0.4, 0.0, Street::Flop, SK::Call},
        {2, 0.0, 0.0, Street::Turn, SK::Check}, {0, 0.0, 0.0, Street::Turn, SK::Check},
        {1, 0.0, 0.0, Street::Turn, SK::Check},
    };
    const std::size_t open[] = {0, 1};
    const auto line = app::to_line_actions(samples, open);
    ASSERT_TRUE(line);
    const std::vector<std::pair<Kind, double>> expected = {{Kind::Bet, 0.5},
                                                           {Kind::Raise, 1.5},
                                                           {Kind::Call, 0.0},
                                                           {Kind::Check, 0.0},
                                                           {Kind::Check, 0.0}};
    ASSERT_EQ(line->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*line)[i].kind, expected[i].first) << i;
        EXPECT_DOUBLE_EQ((*line)[i].fraction, expected[i].second) << i;
    }
    for (const SK chips : {SK::Bet, SK::Raise, SK::Call}) {
        std::vector<poker::BetSample> third = samples;
        third.push_back({2, 0.3, 0.3, Street::Turn, chips});
        EXPECT_FALSE(app::to_line_actions(third, open));
    }
}

TEST(SpotBuilder, PotsAndStacksBeyondThe32BitFields) {
    constexpr Chips kMax = std::numeric_limits<std::int32_t>::max();
    // An ante of 1 makes the flop pot odd: 2 × 1,073,741,823 + 1 is the largest field value.
    const auto pot_of = [](Chips to) {
        std::string script = std::to_string(to);
        script.insert(0, 1, 'r');
        script += " c";
        return played(lab(table(2, 50, 100, 1), 1, 0, {3'000'000'000, 3'000'000'000}, "AhKh QsQd"),
                      script);
    };
    const Session at_max = pot_of(1'073'741'823);
    ASSERT_EQ(poker::total_pot(at_max.game), kMax);
    const auto spot = app::build_spot_request(at_max);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->starting_pot, std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(app::build_spot_request(pot_of(1'073'741'824)));
    // A stack behind beyond the field: no spot, never a wrapped value.
    const Session deep = heads_up(1, 3'000'000'000, 3'000'000'000, 50, 100, "c k");
    EXPECT_FALSE(app::build_spot_request(deep));
    const Session fits = heads_up(1, kMax + 100, kMax + 100, 50, 100, "c k");
    const auto edge = app::build_spot_request(fits);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->effective_stack, std::numeric_limits<std::int32_t>::max());
}

TEST(SpotBuilder, Helpers) {
    const auto cards = testutil::parse_cards("Ah Td 2c");
    EXPECT_EQ(app::board_text(cards), "AhTd2c");
    EXPECT_EQ(app::board_text({}), "");
    EXPECT_EQ(app::card_text(testutil::card("9s")), "9s");
    const Session s = six_max(1, "r300 f c f f c");
    const auto open = app::collect_open_seats(s.game);
    EXPECT_EQ(open, (std::vector<std::size_t>{1, 2, 4}));
    // The button (5) is tried last: 0 first, then 1.
    EXPECT_EQ(app::first_live_seat_after(s.game, open), 1u);
    const std::size_t only_button[] = {5};
    EXPECT_EQ(app::first_live_seat_after(s.game, only_button), 5u);
    EXPECT_FALSE(app::first_live_seat_after(s.game, {}));
    const std::vector<Chips> addend = {0, 10, 0, 0, 5, 0};
    EXPECT_EQ(app::min_effective_stack(s.game, open, addend), 9700u);
    EXPECT_FALSE(app::min_effective_stack(s.game, {}, addend));
}

} // namespace

namespace {

// The table's action a solver row names: "Check", "Call", "Fold", "Bet N", "Raise N" or
// "All-in N" (a bet or raise to N).
poker::Action row_action(const std::string& label, Chips current_bet) {
    if (label == "Check") return Action::check();
    if (label == "Call") return Action::call();
    if (label == "Fold") return Action::fold();
    const std::size_t space = label.rfind(' ');
    const Chips to = std::stoull(label.substr(space + 1));
    const std::string kind = label.substr(0, space);
    if (kind == "Bet" || (kind == "All-in" && current_bet == 0)) return Action::bet(to);
    return Action::raise(to);
}

} // namespace

// At 1/2 into a limped pot of 4, a third of the pot is 1.32 chips: the solve bets no less than
// the big blind, so every row it answers goes to the table as it is named.
TEST(SpotBuilder, EveryRowOfASolveAtOneTwoIsPlayableAsNamed) {
    struct Row {
        const char* name;
        Session session;
    };
    const Row rows[] = {
        {"river, first to act", heads_up(1, 200, 200, 1, 2, "c k k k k k")},
        {"river, checked to", heads_up(0, 200, 200, 1, 2, "c k k k k k k")},
        {"river, facing the smallest bet", heads_up(0, 200, 200, 1, 2, "c k k k k k b2")},
    };
    for (const Row& row : rows) {
        const auto request = app::build_spot_request(row.session);
        ASSERT_TRUE(request) << row.name;
        EXPECT_EQ(request->min_bet, 2) << row.name;
        // Every action the hero could be given, whatever the solve makes of it.
        auto game = gto::build_spot_game(*request);
        ASSERT_TRUE(game) << row.name << ": " << game.error();
        if (request->hero_is_oop) {
            EXPECT_EQ(trelvane::available_actions(*game),
                      (std::vector<trelvane::TreeAction>{
                          trelvane::TreeAction::check(), trelvane::TreeAction::bet(2),
                          trelvane::TreeAction::bet(3), trelvane::TreeAction::bet(5)}))
                << row.name;
        }
        const auto solved = gto::solve_spot(*request, 100);
        ASSERT_TRUE(solved) << row.name << ": " << solved.error();
        ASSERT_FALSE(solved->actions.empty()) << row.name;
        for (const gto::ActionRow& action : solved->actions) {
            poker::Game table = row.session.game;
            const auto refused =
                poker::apply_action(table, row_action(action.label, table.current_bet));
            EXPECT_FALSE(refused) << row.name << ": " << action.label;
        }
    }
}

TEST(LineBuilder, TheTablesSmallestBetGoesWithTheLine) {
    // 18 behind at the flop against a pot of 4: within the line's 4.5 pots.
    const auto line = app::build_line_request(heads_up(1, 20, 20, 1, 2, "c k k k"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->min_bet, 2);
    const auto deep = app::build_spot_request(heads_up(1, 1000, 1000, 50, 100, "c k"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->min_bet, 100);
}
