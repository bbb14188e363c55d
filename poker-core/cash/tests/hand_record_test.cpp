// Booking a finished hand: the hero's result, the hand record, the observed statistics, once.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"

#include "coach_internal.hpp"

#include "testutil/cards.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

// A lab hand with the hero in seat 0 on the button, blinds 5/10.
Session lab(std::vector<Chips> stacks, std::vector<std::optional<HoleCards>> holes,
            std::string_view board = "Qd Jh 9c 4s 3d") {
    TableConfig c;
    c.num_seats = stacks.size();
    c.small_blind = 5;
    c.big_blind = 10;
    c.starting_stack = 1000;
    LabDeal d{std::move(holes), parse_cards(board)};
    return std::get<Session>(start_lab_hand(c, 0, 0, stacks, d, Rng::from_u64(9)));
}

void act(Session& s, Action a) {
    ASSERT_TRUE(s.game.to_act);
    ASSERT_FALSE(seat_action(s, *s.game.to_act, a));
}

Session three_handed() {
    return lab({1000, 1000, 1000}, {parse_hole("Ah Ad"), parse_hole("As Ks"), parse_hole("7c 2h")});
}

// The hero folds; the small blind limps and the big blind checks it down against him.
void check_down_without_hero(Session& s) {
    act(s, Action::fold());
    act(s, Action::call());
    act(s, Action::check());
    for (int street = 0; street < 3; ++street) {
        act(s, Action::check());
        act(s, Action::check());
    }
}

Session villains_showdown() {
    Session s = three_handed();
    check_down_without_hero(s);
    return s;
}

TEST(HandRecord, UncontestedWinShowsOnlyTheHero) {
    Session s =
        lab({1000, 1000, 1000}, {parse_hole("Ah Ad"), parse_hole("As Ks"), parse_hole("7c 2h")});
    act(s, Action::raise(30));
    act(s, Action::fold());
    act(s, Action::fold());
    ASSERT_EQ(s.game.street, Street::Complete);
    ASSERT_EQ(s.hand_records.size(), 1u);
    const HandRecord& r = s.hand_records.back();
    EXPECT_EQ(r.shown, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r.net, (std::vector<std::int64_t>{15, -5, -10}));
    EXPECT_EQ(r.stacks, (std::vector<Chips>{1000, 1000, 1000}));
    EXPECT_EQ(r.board, std::vector<Card>{});
    EXPECT_EQ(r.actions.size(), 3u);
    EXPECT_EQ(r.big_blind, 10u);
    EXPECT_FALSE(r.styles[0]);
    EXPECT_EQ(r.styles[1], std::string(style_name(s.profiles[1].style)));
    for (const ObservedStats& o : s.observed) {
        EXPECT_EQ(o.hands_dealt, 1u);
        EXPECT_EQ(o.showdowns, 0u);
        EXPECT_TRUE(o.shown_hands.empty());
    }
    EXPECT_EQ(s.observed[0].pfr, 1u);
    EXPECT_EQ(s.observed[0].vpip, 1u);
    EXPECT_EQ(s.observed[2].vpip, 0u);
    EXPECT_EQ(s.stats.hands_played, 1u);
    EXPECT_EQ(s.stats.net_result_chips, 15);
    EXPECT_EQ(s.stats.by_position.at("BTN").hands, 1u);
    // The big blind's forced bet was the bet the hero faced: the hand counts against him.
    ASSERT_EQ(s.villain_style, s.profiles[2].style);
    EXPECT_EQ(s.stats.by_style[static_cast<std::size_t>(s.profiles[2].style)].net_chips, 15);
}

TEST(HandRecord, ShowdownBetweenVillainsAfterTheHeroFolded) {
    Session s = villains_showdown();
    ASSERT_EQ(s.game.street, Street::Complete);
    const HandRecord& r = s.hand_records.back();
    EXPECT_EQ(r.shown, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(r.board.size(), 5u);
    EXPECT_EQ(s.observed[0].showdowns, 0u);
    EXPECT_EQ(s.observed[1].showdowns, 1u);
    EXPECT_EQ(s.observed[2].showdowns, 1u);
    EXPECT_EQ(s.observed[1].shown_hands, std::vector<std::string>{"AKs · limped"});
    EXPECT_EQ(s.observed[1].vpip, 1u);
    // The big blind only checked: dealt in, no vpip, and his hand reads by his tag.
    EXPECT_EQ(s.observed[2].shown_hands, std::vector<std::string>{"72o · checked BB"});
    EXPECT_EQ(s.observed[2].vpip, 0u);
    EXPECT_EQ(s.observed[2].hands_dealt, 1u);
    EXPECT_EQ(s.stats.net_result_chips, 0) << "the hero's button fold cost nothing";
}

TEST(HandRecord, SeatWithoutChipsIsNotObserved) {
    Session s = lab({1000, 0, 1000, 1000},
                    {parse_hole("Ah Ad"), parse_hole("As Ks"), std::nullopt, std::nullopt});
    while (s.game.street != Street::Complete) act(s, Action::fold());
    const HandRecord& r = s.hand_records.back();
    EXPECT_FALSE(r.holes[1]);
    EXPECT_TRUE(r.holes[0] && r.holes[2] && r.holes[3]);
    EXPECT_EQ(r.net[1], 0);
    EXPECT_EQ(s.observed[1], ObservedStats{});
    EXPECT_EQ(s.observed[2].hands_dealt, 1u);
}

TEST(HandRecord, KeepsTheNewest500RecordsAndFiveShownHands) {
    Session s =
        lab({1000, 1000, 1000}, {parse_hole("Ah Ad"), parse_hole("As Ks"), parse_hole("7c 2h")});
    for (std::uint64_t i = 0; i < 500; ++i) {
        s.hand_records.emplace_back();
        s.hand_records.back().hand_number = i;
    }
    s.observed[1].shown_hands = {"a", "b", "c", "d", "e"};
    // Decisions of this hand go into its record, older ones do not.
    s.stats.recent.push_back(
        DecisionRecord{0, "Flop", "BTN", "check", "Check", Verdict::InRange, 0, "Check"});
    s.stats.recent.push_back(
        DecisionRecord{1, "Preflop", "BTN", "open / RFI", "Fold", Verdict::Optimal, 0, ""});
    check_down_without_hero(s);
    ASSERT_EQ(s.hand_records.size(), 500u);
    EXPECT_EQ(s.hand_records.front().hand_number, 1u);
    EXPECT_EQ(s.hand_records.back().hand_number, s.hand_number);
    EXPECT_EQ(s.observed[1].shown_hands,
              (std::vector<std::string>{"b", "c", "d", "e", "AKs · limped"}));
    const auto& decisions = s.hand_records.back().decisions;
    ASSERT_FALSE(decisions.empty());
    for (const DecisionRecord& d : decisions) EXPECT_EQ(d.hand_number, s.hand_number);
}

TEST(HandRecord, BookedOnceWhenCalledTwice) {
    Session s = villains_showdown();
    const SessionStats stats = s.stats;
    const auto observed = s.observed;
    record_finished_hand(s);
    record_finished_hand(s);
    EXPECT_EQ(s.hand_records.size(), 1u);
    EXPECT_EQ(s.stats, stats);
    EXPECT_EQ(s.observed, observed);
}

TEST(HandRecord, UnfinishedHandIsNotBooked) {
    Session s =
        lab({1000, 1000, 1000}, {parse_hole("Ah Ad"), parse_hole("As Ks"), parse_hole("7c 2h")});
    act(s, Action::call());
    record_finished_hand(s);
    EXPECT_TRUE(s.hand_records.empty());
    EXPECT_FALSE(s.hand_recorded);
    EXPECT_EQ(s.stats.hands_played, 0u);
}

struct Observed {
    std::uint32_t vpip, pfr, threebets, aggr, calls, folds_to_bet, showdowns;
    std::vector<std::string> shown;
};

void expect_observed(const Session& s, const std::vector<Observed>& expected) {
    ASSERT_EQ(s.observed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ObservedStats& o = s.observed[i];
        const Observed& e = expected[i];
        EXPECT_EQ(o.hands_dealt, 1u) << "seat " << i;
        EXPECT_EQ(o.vpip, e.vpip) << "seat " << i;
        EXPECT_EQ(o.pfr, e.pfr) << "seat " << i;
        EXPECT_EQ(o.threebets, e.threebets) << "seat " << i;
        EXPECT_EQ(o.postflop_aggr, e.aggr) << "seat " << i;
        EXPECT_EQ(o.postflop_calls, e.calls) << "seat " << i;
        EXPECT_EQ(o.folds_to_bet, e.folds_to_bet) << "seat " << i;
        EXPECT_EQ(o.showdowns, e.showdowns) << "seat " << i;
        EXPECT_EQ(o.shown_hands, e.shown) << "seat " << i;
    }
}

TEST(ObservedStats, RaisesCallsAndFoldsOfAFourBetPot) {
    // Five seats, the hero on the button (seat 0). Preflop UTG opens, the cutoff 3-bets, the
    // hero cold-calls, the small blind folds, the big blind calls, UTG 4-bets and everybody
    // calls. Flop: the big blind bets, UTG raises, the cutoff calls, the hero and the big blind
    // fold to it. Turn: UTG checks, the cutoff bets, UTG calls; river checked down.
    Session s = testutil::lab_hand(testutil::cash_table(5), 0, 0, std::vector<Chips>(5, 10000),
                                   "AhAd 8c8d Tc9c KhKd QsJs", "2c7d9h4s3c");
    testutil::play(s, "r300 r900 c f c r2700 c c c");
    testutil::play(s, "b1000 r3000 c f f");
    testutil::play(s, "k b2000 c k k");
    ASSERT_EQ(s.game.street, Street::Complete);
    expect_observed(s, {
                           {1, 0, 0, 0, 0, 1, 0, {}},              // hero: folded to the raise
                           {0, 0, 0, 0, 0, 0, 0, {}},              // small blind
                           {1, 0, 0, 1, 0, 1, 0, {}},              // big blind
                           {1, 1, 0, 1, 1, 0, 1, {"KK · 4-bet+"}}, // UTG: a 4-bet is no 3-bet
                           {1, 1, 1, 1, 1, 0, 1, {"QJs · 3-bet"}}, // cutoff
                       });
}

TEST(ObservedStats, ShownHandLabelsOfTheCallers) {
    // Four seats: UTG opens, the hero folds, the small blind and the big blind call; checked
    // down. Each shown hand reads by its preflop line.
    Session s = testutil::lab_hand(testutil::cash_table(4), 0, 0, std::vector<Chips>(4, 10000),
                                   "AhAd 8c8d Tc9c KhKd", "2c7d9h4s3c");
    testutil::play(s, "r300 f c c");
    testutil::play(s, "k k k k k k k k k");
    ASSERT_EQ(s.game.street, Street::Complete);
    expect_observed(s, {
                           {0, 0, 0, 0, 0, 0, 0, {}},
                           {1, 0, 0, 0, 0, 0, 1, {"88 · cold-called"}},
                           {1, 0, 0, 0, 0, 0, 1, {"T9s · defended BB"}},
                           {1, 1, 0, 0, 0, 0, 1, {"KK · opened"}},
                       });
}

TEST(HeroPositionName, FromTheButtonOverTheSeatList) {
    Game g;
    g.seats.resize(6);
    g.button = 4;
    const std::string_view names[] = {"BB", "UTG", "HJ", "CO", "BTN", "SB"};
    for (std::size_t seat = 0; seat < 6; ++seat)
        EXPECT_EQ(hero_position_name(g, seat), names[seat]);
    g.seats.resize(1);
    g.button = 0;
    EXPECT_EQ(hero_position_name(g, 0), "?");
    g.seats.resize(11);
    EXPECT_EQ(hero_position_name(g, 0), "?");
}

} // namespace
} // namespace poker
