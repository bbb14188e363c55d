// Showdown: side pots by commitment level, carried layers and odd chips.
#include "poker/engine/game.hpp"

#include <gtest/gtest.h>

#include "testutil/cards.hpp"
#include "testutil/case_names.hpp"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

using namespace poker;
using testutil::card;

namespace {

// A deck whose dealing order (from its end) starts with `order`: the hole cards of the seats
// with chips in seat order, then the board.
Deck stacked(std::initializer_list<std::string_view> order) {
    std::vector<Card> first;
    for (auto t : order) first.push_back(card(t));
    Deck deck;
    for (Card c : new_deck())
        if (std::find(first.begin(), first.end(), c) == first.end()) deck.push_back(c);
    deck.insert(deck.end(), first.rbegin(), first.rend());
    return deck;
}

TableConfig blinds(Chips sb, Chips bb, Chips ante = 0) {
    TableConfig c;
    c.small_blind = sb;
    c.big_blind = bb;
    c.ante = ante;
    return c;
}

void play(Game& g, std::initializer_list<Action> actions) {
    for (Action a : actions) ASSERT_FALSE(apply_action(g, a));
}

void check_down(Game& g) {
    while (g.street != Street::Complete) ASSERT_FALSE(apply_action(g, Action::check()));
}

std::vector<Chips> stacks_of(const Game& g) {
    std::vector<Chips> out;
    for (const Seat& s : g.seats) out.push_back(s.stack);
    return out;
}

using Seats = std::vector<std::size_t>;

} // namespace

TEST(SidePots, ThreeAllInsMakeMainSideAndReturnedPots) {
    // The biggest stack jams first and both shorter ones call all in (raising them is not
    // possible once nobody else could answer).
    Game g = new_game(blinds(5, 10), 0, {500, 100, 300},
                      stacked({"2c", "7d", "As", "Ad", "Ks", "Kd", "3h", "8h", "9c", "Jd", "4s"}));
    play(g, {Action::raise(500), Action::call(), Action::call()});
    // Nobody can bet any more: the board is run out and shown down in the same call.
    EXPECT_EQ(g.street, Street::Complete);
    EXPECT_FALSE(g.to_act);
    EXPECT_EQ(g.board.size(), 5u);
    EXPECT_EQ(g.history.size(), 3u);
    ASSERT_EQ(g.pots.size(), 3u);
    EXPECT_EQ(g.pots[0].amount, 300u);
    EXPECT_EQ(g.pots[0].eligible, (Seats{0, 1, 2}));
    EXPECT_EQ(g.pots[0].winners, (Seats{1}));
    EXPECT_EQ(g.pots[1].amount, 400u);
    EXPECT_EQ(g.pots[1].eligible, (Seats{0, 2}));
    EXPECT_EQ(g.pots[1].winners, (Seats{2}));
    EXPECT_EQ(g.pots[2].amount, 200u);
    EXPECT_EQ(g.pots[2].eligible, (Seats{0}));
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{200, 300, 400}));
}

TEST(SidePots, BigBlindAnteAboveTheRaiseComesBack) {
    Game g = new_game(blinds(50, 100, 100), 0, {1000, 1000, 1000},
                      stacked({"As", "Ad", "5c", "6c", "Ks", "Kd", "3h", "8h", "9c", "Jd", "4s"}));
    play(g, {Action::raise(300), Action::fold(), Action::call()});
    EXPECT_EQ(g.seats[2].committed_total, 400u);
    EXPECT_EQ(g.to_act, 2u); // first seat left of the button that can act
    EXPECT_EQ(copy_commit_levels(g), (std::vector<Chips>{300, 50, 400}));
    EXPECT_EQ(eligible_seats(g, 300), (Seats{0, 2}));
    EXPECT_EQ(eligible_seats(g, 301), (Seats{2}));
    check_down(g);
    ASSERT_EQ(g.pots.size(), 3u);
    EXPECT_EQ(g.pots[0].amount, 150u); // the folded small blind's 50 from each of three
    EXPECT_EQ(g.pots[0].winners, (Seats{0}));
    EXPECT_EQ(g.pots[1].amount, 500u);
    EXPECT_EQ(g.pots[1].winners, (Seats{0}));
    EXPECT_EQ(g.pots[2].amount, 100u); // only the big blind reached its ante's top layer
    EXPECT_EQ(g.pots[2].eligible, (Seats{2}));
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{1350, 950, 700}));

    const Seats both = {0, 2};
    const HandValue aces = evaluate_cards(seat_cards(g, 0)).value;
    EXPECT_EQ(showdown_winners(g, both, aces), (Seats{0}));
    EXPECT_EQ(find_seat_with_value(g, both, aces), 0u);
    EXPECT_FALSE(find_seat_with_value(g, both, aces + 1));
}

TEST(SidePots, LayerOfFoldedSeatsIsCarriedIntoTheLastPot) {
    // Button 0 and the small blind are short; the big blind and seat 3 fold on the flop with
    // nothing to call, so the layer above 300 has no seat left to contest it.
    Game g = new_game(
        blinds(50, 100), 0, {200, 300, 5000, 5000},
        stacked({"As", "Ad", "Ks", "Kd", "Qs", "Qd", "Js", "Jd", "3h", "8h", "9c", "2d", "4s"}));
    play(g, {Action::raise(1000), Action::call(), Action::call(), Action::call()});
    ASSERT_EQ(g.street, Street::Flop);
    ASSERT_EQ(g.to_act, 2u);
    play(g, {Action::fold(), Action::fold()});
    EXPECT_EQ(g.street, Street::Complete);
    ASSERT_EQ(g.pots.size(), 2u);
    EXPECT_EQ(g.pots[0].amount, 800u);
    EXPECT_EQ(g.pots[0].winners, (Seats{0}));
    EXPECT_EQ(g.pots[1].amount, 1700u); // 300 of its own level and the carried 1400
    EXPECT_EQ(g.pots[1].eligible, (Seats{1}));
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{800, 1700, 4000, 4000}));
}

TEST(SidePots, ChipsOfFoldedSeatsOnlyStillGoToTheSeatsInTheHand) {
    // Without blinds the big blind's ante is the only chip in; it folds its option, so no
    // seat in the hand reaches any level: the remaining seats contest the ante.
    Game g = new_game(blinds(0, 0, 10), 0, {1000, 1000, 1000},
                      stacked({"As", "Ad", "Ks", "Kd", "Qs", "Qd", "3h", "8h", "9c", "2d", "4s"}));
    play(g, {Action::check(), Action::check(), Action::fold()});
    check_down(g);
    ASSERT_EQ(g.pots.size(), 1u);
    EXPECT_EQ(g.pots[0].amount, 10u);
    EXPECT_EQ(g.pots[0].eligible, (Seats{0, 1}));
    EXPECT_EQ(g.pots[0].winners, (Seats{0}));
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{1010, 1000, 990}));
}

TEST(SidePots, TieSplitsWithOddChipLeftOfTheButton) {
    // Royal flush on the board: seats 0 and 2 tie; the folded small blind's 5 makes it odd.
    Game g = new_game(blinds(5, 10), 0, {1000, 1000, 1000},
                      stacked({"2c", "3d", "4c", "5d", "2d", "3c", "Ah", "Kh", "Qh", "Jh", "Th"}));
    play(g, {Action::call(), Action::fold(), Action::check()});
    check_down(g);
    ASSERT_EQ(g.pots.size(), 2u);
    EXPECT_EQ(g.pots[0].amount, 15u);
    EXPECT_EQ(g.pots[1].amount, 10u);
    for (const Pot& p : g.pots) EXPECT_EQ(p.winners, (Seats{0, 2})); // seat order
    // Seat 2 is nearer the button's left than seat 0 and takes the odd chip.
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{1002, 995, 1003}));
}

TEST(Streets, ShortDeckStillAdvancesToTheShowdown) {
    // Only the hole cards are in the deck: every street is played on an empty board.
    Game g = new_game(blinds(50, 100), 0, {1000, 1000},
                      Deck{card("2c"), card("3d"), card("Ah"), card("Kh")});
    play(g, {Action::call(), Action::check()});
    EXPECT_EQ(g.street, Street::Flop);
    EXPECT_TRUE(g.board.empty());
    EXPECT_EQ(g.to_act, 1u);
    check_down(g);
    EXPECT_TRUE(g.board.empty());
    ASSERT_EQ(g.pots.size(), 1u);
    EXPECT_EQ(g.pots[0].winners, (Seats{0})); // Kh Ah against 3d 2c
    EXPECT_EQ(stacks_of(g), (std::vector<Chips>{1100, 900}));
}

struct AwardCase {
    std::string name;
    std::size_t seats, button;
    Chips amount;
    Seats winners;
    std::vector<Chips> gains;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const AwardCase& c, std::ostream* os) {
    *os << c.name;
}

class AwardPot : public testing::TestWithParam<AwardCase> {};

TEST_P(AwardPot, OddChipsGoRoundFromTheButtonsLeft) {
    const AwardCase& c = GetParam();
    Game g = new_game(blinds(0, 0), c.button, std::vector<Chips>(c.seats, 1000), new_deck());
    const auto before = stacks_of(g);
    award_pot(g, c.amount, c.winners);
    for (std::size_t s = 0; s < c.seats; ++s)
        EXPECT_EQ(g.seats[s].stack - before[s], c.gains[s]) << "seat " << s;
}

INSTANTIATE_TEST_SUITE_P(
    Showdown, AwardPot,
    testing::Values(AwardCase{"TieOf101", 4, 2, 101, {0, 3}, {50, 0, 0, 51}},
                    AwardCase{"TieOf101ButtonZero", 4, 0, 101, {1, 3}, {0, 51, 0, 50}},
                    AwardCase{"ThreeWayTwoOddChips", 6, 5, 101, {0, 2, 4}, {34, 0, 34, 0, 33, 0}},
                    AwardCase{"ButtonIsLast", 3, 1, 3, {0, 1}, {2, 1, 0}},
                    AwardCase{"SingleWinner", 3, 1, 100, {1}, {0, 100, 0}},
                    AwardCase{"NothingToPay", 3, 0, 0, {1}, {0, 0, 0}},
                    AwardCase{"NoWinners", 3, 0, 50, {}, {0, 0, 0}}),
    testutil::CaseName{});
