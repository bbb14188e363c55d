// The all-in snapshot: only once the betting is over with a showdown, on the board of the last
// action, counting only contested chips; and its booking.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"

#include "testutil/cards.hpp"
#include "testutil/games.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

TableConfig blinds() {
    TableConfig c;
    c.small_blind = 5;
    c.big_blind = 10;
    c.starting_stack = 1000;
    return c;
}

Game deal(std::vector<Chips> stacks, std::vector<HoleCards> holes, std::string_view board) {
    const auto cards = parse_cards(board);
    Game g = new_game(blinds(), 0, std::move(stacks), testutil::stacked_deck(holes, cards));
    return g;
}

void act(Game& g, Action a) {
    ASSERT_FALSE(apply_action(g, a).has_value());
}

// Exact turn equity of `hero` against one hole: every river card, settled at showdown.
double turn_equity(const HoleCards& hero, const HoleCards& villain, std::vector<Card> board) {
    double sum = 0;
    int n = 0;
    for (const Card c : new_deck()) {
        auto used = [&](Card x) { return x == c; };
        if (std::any_of(board.begin(), board.end(), used) || used(hero[0]) || used(hero[1]) ||
            used(villain[0]) || used(villain[1]))
            continue;
        std::vector<Card> full = board;
        full.push_back(c);
        sum += showdown_share(hero, std::vector<HoleCards>{villain}, full);
        ++n;
    }
    return sum / n;
}

TEST(AllInSnapshot, ShoveFoldedToIsNoSnapshot) {
    // Heads-up: the button (seat 0, the hero) is the small blind and acts first.
    Game g = deal({1000, 1000}, {parse_hole("AsAd"), parse_hole("7c2h")}, "");
    act(g, Action::raise(1000));
    EXPECT_FALSE(take_allin_snapshot(g, 0)) << "the villain has yet to answer";
    act(g, Action::fold());
    ASSERT_EQ(g.street, Street::Complete);
    EXPECT_FALSE(take_allin_snapshot(g, 0)) << "a pot won outright is no all-in spot";
}

TEST(AllInSnapshot, CalledShoveKeepsThePreflopBoardAndTheUncalledExcess) {
    Game g = deal({1000, 300}, {parse_hole("AsAd"), parse_hole("KcKh")}, "2c7d9hTsJs");
    act(g, Action::raise(1000));
    act(g, Action::call());
    ASSERT_EQ(g.street, Street::Complete);
    ASSERT_EQ(g.board.size(), 5u) << "the engine ran the board out inside the call";
    const auto snap = take_allin_snapshot(g, 0);
    ASSERT_TRUE(snap);
    EXPECT_TRUE(snap->board.empty());
    EXPECT_EQ(snap->at_stake, 600u) << "300 called, 300 of the hero's matched";
    EXPECT_EQ(snap->uncalled, 700u);
    EXPECT_EQ(snap->hero_hole, parse_hole("AsAd"));
    EXPECT_EQ(snap->villain_holes, std::vector<HoleCards>{parse_hole("KcKh")});
    // From the villain's seat he is the one all-in, and covered.
    const auto theirs = take_allin_snapshot(g, 1);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->at_stake, 600u);
    EXPECT_EQ(theirs->uncalled, 0u);
}

TEST(AllInSnapshot, HeroCallOnTheTurnBooksTheExactTurnEquityOfTheContestedChips) {
    // The hero (seat 0) is the shorter stack; the villain shoves the turn and he calls.
    const HoleCards hero = parse_hole("AhKh");
    const HoleCards villain = parse_hole("QsQc");
    Game g = deal({600, 1000}, {hero, villain}, "2h7h9c4d3s");
    act(g, Action::call());  // completes the small blind
    act(g, Action::check()); // the big blind
    act(g, Action::check()); // flop: the big blind acts first after the flop
    act(g, Action::check());
    act(g, Action::raise(990)); // turn: the villain shoves his 990
    act(g, Action::call());     // the hero calls his last 590
    ASSERT_EQ(g.street, Street::Complete);
    const auto snap = take_allin_snapshot(g, 0);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->board, parse_cards("2h7h9c4d"));
    EXPECT_EQ(snap->at_stake, 1200u) << "the villain's 400 above the hero's 600 went back";
    EXPECT_EQ(snap->uncalled, 0u);

    AllInEv ev;
    Rng rng = Rng::from_u64(3);
    book_allin_sample(ev, *snap, g.seats[0].stack, rng);
    EXPECT_EQ(ev.count, 1u);
    EXPECT_NEAR(ev.expected_chips, turn_equity(hero, villain, parse_cards("2h7h9c4d")) * 1200,
                1e-9);
    EXPECT_EQ(ev.actual_chips, static_cast<double>(g.seats[0].stack));
}

TEST(AllInSnapshot, MultiwayWaitsUntilTheSidePotBettingEnds) {
    // Three-handed, button 0 acts first: the hero (seat 0) shoves 200, both blinds call and
    // play on with 800 behind.
    Game g = deal({200, 1000, 1000}, {parse_hole("AsAd"), parse_hole("KcKh"), parse_hole("QcQh")},
                  "2c7d9h4s5s");
    act(g, Action::raise(200));
    act(g, Action::call());
    act(g, Action::call());
    EXPECT_FALSE(take_allin_snapshot(g, 0)) << "two seats can still bet";
    act(g, Action::bet(100)); // flop: the small blind bets into the side pot
    EXPECT_FALSE(take_allin_snapshot(g, 0));
    act(g, Action::fold()); // the big blind gives up his 200 in the main pot
    ASSERT_EQ(g.street, Street::Complete);
    const auto snap = take_allin_snapshot(g, 0);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->board, parse_cards("2c7d9h"));
    EXPECT_EQ(snap->villain_holes, std::vector<HoleCards>{parse_hole("KcKh")});
    EXPECT_EQ(snap->at_stake, 600u) << "the folded blind's 200 is dead money the hero can win";
    EXPECT_EQ(snap->uncalled, 0u);
}

TEST(AllInSnapshot, NoneWithoutAnAllInHero) {
    Game g = deal({1000, 1000}, {parse_hole("AsAd"), parse_hole("KcKh")}, "");
    act(g, Action::raise(1000));
    act(g, Action::call());
    EXPECT_TRUE(take_allin_snapshot(g, 0));
    EXPECT_FALSE(take_allin_snapshot(g, 2)) << "a hero seat beyond the table";

    Game folded = deal({1000, 1000}, {parse_hole("AsAd"), parse_hole("KcKh")}, "");
    act(folded, Action::fold());
    EXPECT_FALSE(take_allin_snapshot(folded, 0));
    EXPECT_FALSE(take_allin_snapshot(folded, 1));
}

// Through the session: the snapshot is taken by the action that ends the betting and booked
// when the hand is recorded.
Session lab(std::vector<Chips> stacks, std::vector<std::optional<HoleCards>> holes,
            std::string_view board) {
    TableConfig c = blinds();
    c.num_seats = stacks.size();
    LabDeal d{std::move(holes), parse_cards(board)};
    auto made = start_lab_hand(c, 0, 0, stacks, d, Rng::from_u64(5));
    return std::get<Session>(std::move(made));
}

TEST(AllInSnapshot, SessionBooksOnlyACalledShove) {
    Session folded = lab({1000, 1000}, {parse_hole("AsAd"), parse_hole("7c2h")}, "");
    ASSERT_FALSE(seat_action(folded, 0, Action::raise(1000)));
    ASSERT_FALSE(seat_action(folded, 1, Action::fold()));
    EXPECT_EQ(folded.allin, AllInEv{});
    EXPECT_FALSE(folded.allin_snapshot);

    Session called = lab({1000, 1000}, {parse_hole("AsAd"), parse_hole("7c2h")}, "");
    ASSERT_FALSE(seat_action(called, 0, Action::raise(1000)));
    ASSERT_FALSE(seat_action(called, 1, Action::call()));
    EXPECT_EQ(called.allin.count, 1u);
    EXPECT_GT(called.allin.expected_chips, 0.8 * 2000);
    EXPECT_LT(called.allin.expected_chips, 0.95 * 2000);
    EXPECT_EQ(called.allin.actual_chips, static_cast<double>(called.game.seats[0].stack));
    EXPECT_FALSE(called.allin_snapshot) << "taken out when the hand was recorded";
}

TEST(AllInSnapshot, SessionBooksAHeroTurnCallAtTheExactTurnEquity) {
    const HoleCards hero = parse_hole("AhKh");
    const HoleCards villain = parse_hole("QsQc");
    Session s = lab({600, 1000}, {hero, villain}, "2h7h9c4d3s");
    for (const Action a :
         {Action::call(), Action::check(), Action::check(), Action::check(), Action::raise(990)})
        ASSERT_FALSE(seat_action(s, *s.game.to_act, a));
    ASSERT_EQ(s.game.to_act, 0u);
    ASSERT_FALSE(coach_hero_action(s, Action::call()));
    ASSERT_EQ(s.game.street, Street::Complete);
    EXPECT_EQ(s.allin.count, 1u);
    // The villain's 400 above the hero's 600 went back to him: 1200 were contested.
    EXPECT_NEAR(s.allin.expected_chips, turn_equity(hero, villain, parse_cards("2h7h9c4d")) * 1200,
                1e-9);
    EXPECT_EQ(s.allin.actual_chips, static_cast<double>(s.game.seats[0].stack));
    EXPECT_EQ(s.hand_records.size(), 1u);
}

} // namespace
} // namespace poker
