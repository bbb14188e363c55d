// The deal (forced bets, hole cards, first to act) and the betting rules.
#include "poker/engine/game.hpp"

#include <gtest/gtest.h>

#include "testutil/case_names.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>

using namespace poker;

namespace {

// The largest size_t can't be a seat index, so a comparison such as s == c.straddler matches no
// seat when the case has no straddle.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Fields of the config that aren't set here keep their defaults. The ante and the straddle are off
// unless a test asks for them.
TableConfig blinds(Chips sb, Chips bb, Chips ante = 0, bool straddle = false) {
    TableConfig c;
    c.small_blind = sb;
    c.big_blind = bb;
    c.ante = ante;
    c.straddle = straddle;
    return c;
}

std::vector<Chips> repeat(std::size_t n, Chips stack) {
    // The parentheses matter: with braces this would be a list of two stacks, n and stack, and not
    // n equal stacks.
    return std::vector<Chips>(n, stack);
}

Chips committed_street_of(const Game& g, std::size_t s) {
    return g.seats[s].committed_street;
}

// Everything an action may change, to check that a refusal changes nothing.
auto snapshot(const Game& g) {
    // One tuple per seat, holding chips, commitments, status and whether the seat has acted.
    // Everything is copied, so a snapshot keeps the old values while the game moves on and can be
    // compared with a later one.
    std::vector<std::tuple<Chips, Chips, Chips, SeatStatus, bool>> seats;
    for (const Seat& s : g.seats)
        seats.emplace_back(s.stack, s.committed_street, s.committed_total, s.status, s.acted);
    // The board, deck, samples, history and pots enter by size, which shows a card drawn or an
    // entry added by an action that should have been refused.
    return std::make_tuple(seats, g.to_act, g.aggressor, g.raiser, g.current_bet, g.min_raise,
                           g.open_size, g.raise_count, g.street, g.board.size(), g.deck.size(),
                           g.preflop_tags, g.bet_samples.size(), g.history.size(), g.pots.size());
}

// Applies the actions in turn order, each for whichever seat is to act at that moment. A failed
// ASSERT leaves this helper but not the calling test, so tests that depend on the position reached
// assert the street or the seat to act afterwards.
void play(Game& g, std::initializer_list<Action> actions) {
    for (Action a : actions) {
        // Read before the action is applied, because apply_action moves to_act on and the failure
        // message must name the seat that was refused.
        const auto seat = g.to_act;
        const auto err = apply_action(g, a);
        // apply_action returns an empty optional when it accepts the action, so any value here is
        // a refusal.
        ASSERT_FALSE(err) << "seat " << (seat ? *seat : kNone) << " refused with "
                          << action_error_name(*err);
    }
}

} // namespace

// ---- Forced bets and the first seat to act ----

struct PlacementCase {
    std::string name;
    std::vector<Chips> stacks;
    std::size_t button;
    bool straddle;
    // Expected seat indexes. Heads-up, sb is the button itself when the button has chips.
    std::size_t sb, bb, straddler; // kNone: no straddle
    std::size_t first;
    Chips current_bet, min_raise;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public testing::TestWithParam<PlacementCase> {};

// Deals one hand and checks the forced bets seat by seat, then the state the first decision starts
// from. There is no ante in these cases, so the street and total commitments of a seat are equal.
TEST_P(Placement, BlindsStraddleAndFirstToAct) {
    const PlacementCase& c = GetParam();
    Game g = new_game(blinds(50, 100, 0, c.straddle), c.button, c.stacks, new_deck());
    const std::size_t n = c.stacks.size();
    for (std::size_t s = 0; s < n; ++s) {
        // A seat that posts nothing keeps zero and the None tag. The three forced seats differ in
        // each case, so at most one of the conditions below applies to a seat.
        Chips posted = 0;
        PreflopTag tag = preflop_tag::None;
        if (s == c.sb) posted = 50, tag = preflop_tag::Posted;
        if (s == c.bb) posted = 100, tag = preflop_tag::Posted;
        if (s == c.straddler) posted = 200, tag = preflop_tag::Posted;
        EXPECT_EQ(committed_street_of(g, s), posted) << "seat " << s;
        EXPECT_EQ(g.seats[s].committed_total, posted) << "seat " << s;
        EXPECT_EQ(g.preflop_tags[s], tag) << "seat " << s;
        // An empty stack at the start means the seat is out of the hand: it gets no cards and no
        // blind, though it keeps its index and its entry in the tags.
        const bool sits_out = c.stacks[s] == 0;
        EXPECT_EQ(g.seats[s].status, sits_out ? SeatStatus::SittingOut : SeatStatus::Active);
        EXPECT_EQ(g.seats[s].hole.has_value(), !sits_out) << "seat " << s;
    }
    EXPECT_EQ(g.bb_seat, c.bb);
    EXPECT_EQ(g.straddle_posted, c.straddler != kNone);
    // straddle_seat is compared only when a straddle was posted; without one the test makes no
    // demand on its value.
    if (c.straddler != kNone) {
        EXPECT_EQ(g.straddle_seat, c.straddler);
    }
    // The last forced bet counts as the aggression to answer, so the straddler or the big blind is
    // aggressor. raiser stays empty until somebody raises by choice, and open_size and raise_count
    // likewise start at zero.
    EXPECT_EQ(g.aggressor, c.straddler != kNone ? c.straddler : c.bb);
    EXPECT_FALSE(g.raiser);
    EXPECT_EQ(g.to_act, c.first);
    EXPECT_EQ(g.current_bet, c.current_bet);
    EXPECT_EQ(g.min_raise, c.min_raise);
    EXPECT_EQ(g.street, Street::Preflop);
    EXPECT_EQ(g.open_size, 0u);
    EXPECT_EQ(g.raise_count, 0u);
}

// Roles go round over seats with chips. Six-handed with button 0 and a straddle, seats 1 and 2
// post 50 and 100, seat 3 posts 200 and seat 4 acts first, with both the bet and the minimum raise
// at 200. Three-handed the straddle lands on the button, so the small blind opens. With two stacks
// left the first seat left of the button is the big blind and the other posts the small blind:
// with stacks 0, 1000, 1000 and button 0, seat 1 is big and seat 2 small.
INSTANTIATE_TEST_SUITE_P(
    Deal, Placement,
    testing::Values(
        PlacementCase{"HeadsUpButtonPostsSmallBlind", repeat(2, 1000), 0, false, 0, 1, kNone, 0,
                      100, 100},
        PlacementCase{"HeadsUpButtonOne", repeat(2, 1000), 1, false, 1, 0, kNone, 1, 100, 100},
        PlacementCase{"HeadsUpNeverStraddles", repeat(2, 1000), 0, true, 0, 1, kNone, 0, 100, 100},
        PlacementCase{"SixHanded", repeat(6, 1000), 0, false, 1, 2, kNone, 3, 100, 100},
        PlacementCase{"SixHandedWraps", repeat(6, 1000), 4, false, 5, 0, kNone, 1, 100, 100},
        PlacementCase{"ThreeHandedButtonStraddles", repeat(3, 1000), 0, true, 1, 2, 0, 1, 200, 200},
        PlacementCase{"SixHandedStraddle", repeat(6, 1000), 0, true, 1, 2, 3, 4, 200, 200},
        PlacementCase{
            "EmptySeatSkipped", {1000, 0, 1000, 1000}, 0, false, 2, 3, kNone, 0, 100, 100},
        PlacementCase{
            "EmptySeatsLeaveHeadsUp", {1000, 0, 1000}, 0, false, 0, 2, kNone, 0, 100, 100},
        PlacementCase{
            "HeadsUpEmptyButtonGetsNoBlind", {0, 1000, 1000}, 0, false, 2, 1, kNone, 2, 100, 100},
        PlacementCase{
            "EmptySeatLeavesNoStraddle", {1000, 1000, 0}, 0, true, 0, 1, kNone, 0, 100, 100},
        PlacementCase{
            "StraddleSkipsEmptySeat", {1000, 1000, 0, 1000}, 0, true, 1, 3, 0, 1, 200, 200}),
    testutil::CaseName{});

struct ShortStackCase {
    std::string name;
    std::vector<Chips> stacks; // button 0, so seat 1 posts the small and seat 2 the big blind
    Chips ante;
    bool straddle;
    // Expected commitments by seat: street holds what counts towards the current bet, total also
    // includes the ante.
    std::vector<Chips> street, total;
    std::vector<SeatStatus> status;
    Chips current_bet;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const ShortStackCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortForcedBets : public testing::TestWithParam<ShortStackCase> {};

// Each forced bet is cut to the chips its seat holds, and a seat emptied by it becomes all in. The
// ante goes into committed_total but not into committed_street, so it never has to be matched by
// the others.
TEST_P(ShortForcedBets, PostWhatTheyHave) {
    const ShortStackCase& c = GetParam();
    Game g = new_game(blinds(50, 100, c.ante, c.straddle), 0, c.stacks, new_deck());
    for (std::size_t s = 0; s < c.stacks.size(); ++s) {
        EXPECT_EQ(g.seats[s].committed_street, c.street[s]) << "seat " << s;
        EXPECT_EQ(g.seats[s].committed_total, c.total[s]) << "seat " << s;
        EXPECT_EQ(g.seats[s].status, c.status[s]) << "seat " << s;
        // The stack must fall by the total, ante included, so no chip is lost between the stack
        // and the pot.
        EXPECT_EQ(g.seats[s].stack, c.stacks[s] - c.total[s]) << "seat " << s;
    }
    EXPECT_EQ(g.current_bet, c.current_bet);
    // The start value is a Chips zero because accumulate adds in the type of that value; a plain 0
    // would sum in int.
    EXPECT_EQ(total_pot(g), std::accumulate(c.total.begin(), c.total.end(), Chips{0}));
}

constexpr auto A = SeatStatus::Active;
constexpr auto I = SeatStatus::AllIn;

// The big blind pays the ante before the blind. With 150 chips and an ante of 100, 50 is left for
// the blind, so the street shows 50 and the total 150. With 80 or exactly 100 the ante takes
// everything and the street shows 0. The current bet is the largest amount really posted, not the
// nominal blind: 50 from the small blind in those cases, and 150 under a straddler who holds only
// 150.
INSTANTIATE_TEST_SUITE_P(Deal, ShortForcedBets,
                         testing::Values(ShortStackCase{"AnteOnTopOfBigBlind",
                                                        repeat(4, 1000),
                                                        100,
                                                        false,
                                                        {0, 50, 100, 0},
                                                        {0, 50, 200, 0},
                                                        {A, A, A, A},
                                                        100},
                                         ShortStackCase{"AnteTakesWholeBigBlindStack",
                                                        {1000, 1000, 80, 1000},
                                                        100,
                                                        false,
                                                        {0, 50, 0, 0},
                                                        {0, 50, 80, 0},
                                                        {A, A, I, A},
                                                        50},
                                         ShortStackCase{"AnteExactlyEmptiesBigBlind",
                                                        {1000, 1000, 100, 1000},
                                                        100,
                                                        false,
                                                        {0, 50, 0, 0},
                                                        {0, 50, 100, 0},
                                                        {A, A, I, A},
                                                        50},
                                         ShortStackCase{"AnteLeavesShortBigBlind",
                                                        {1000, 1000, 150, 1000},
                                                        100,
                                                        false,
                                                        {0, 50, 50, 0},
                                                        {0, 50, 150, 0},
                                                        {A, A, I, A},
                                                        50},
                                         ShortStackCase{"AnteAllInUnderStraddle",
                                                        {1000, 1000, 80, 1000},
                                                        100,
                                                        true,
                                                        {0, 50, 0, 200},
                                                        {0, 50, 80, 200},
                                                        {A, A, I, A},
                                                        200},
                                         ShortStackCase{"ShortSmallBlind",
                                                        {1000, 30, 1000, 1000},
                                                        0,
                                                        false,
                                                        {0, 30, 100, 0},
                                                        {0, 30, 100, 0},
                                                        {A, I, A, A},
                                                        100},
                                         ShortStackCase{"SmallBlindExactlyAllIn",
                                                        {1000, 50, 1000, 1000},
                                                        0,
                                                        false,
                                                        {0, 50, 100, 0},
                                                        {0, 50, 100, 0},
                                                        {A, I, A, A},
                                                        100},
                                         ShortStackCase{"ShortStraddler",
                                                        {1000, 1000, 1000, 150},
                                                        0,
                                                        true,
                                                        {0, 50, 100, 150},
                                                        {0, 50, 100, 150},
                                                        {A, A, A, I},
                                                        150}),
                         testutil::CaseName{});

// Walks an unshuffled deck through a whole hand to fix the dealing order: both hole cards of seat
// 0, then of seat 1, then of seat 2, then the board. Tests that stack a deck by hand depend on
// this order.
TEST(Deal, UnshuffledDeckDealsFromTheEnd) {
    Game g = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    const auto as = Card{Rank::Ace, Suit::Spades}, ks = Card{Rank::King, Suit::Spades};
    const auto qs = Card{Rank::Queen, Suit::Spades}, js = Card{Rank::Jack, Suit::Spades};
    // The ace of spades is the last card of a new deck and so is dealt first. Seat 0 takes ace and
    // king, seat 1 queen and jack, and seat 2 ten and nine.
    EXPECT_EQ(g.seats[0].hole, (HoleCards{as, ks}));
    EXPECT_EQ(g.seats[1].hole, (HoleCards{qs, js}));
    EXPECT_EQ(g.deck.size(), 52u - 6u);
    EXPECT_EQ(seat_cards(g, 0), (std::vector<Card>{as, ks}));
    EXPECT_TRUE(g.board.empty());
    EXPECT_EQ(g.preflop_tags.size(), 3u);

    // No burn cards: the flop, turn and river are the next cards from the end.
    const auto spade = [](Rank r) { return Card{r, Suit::Spades}; };
    // Three-handed the button opens before the flop, followed by the small blind and the big
    // blind. The check ends the round and deals the flop within the same call.
    play(g, {Action::call(), Action::call(), Action::check()});
    const std::vector<Card> flop = {spade(Rank::Eight), spade(Rank::Seven), spade(Rank::Six)};
    EXPECT_EQ(g.board, flop);
    // seat_cards lists the board first and the hole cards after it. Before the flop it returns the
    // hole cards alone, as checked above.
    EXPECT_EQ(seat_cards(g, 2),
              (std::vector<Card>{flop[0], flop[1], flop[2], spade(Rank::Ten), spade(Rank::Nine)}));
    play(g, {Action::check(), Action::check(), Action::check()});
    EXPECT_EQ(g.board.back(), spade(Rank::Five));
    play(g, {Action::check(), Action::check(), Action::check()});
    EXPECT_EQ(g.board.back(), spade(Rank::Four));
    // Six hole cards and five board cards are gone, which confirms that no card was burned on any
    // street.
    EXPECT_EQ(g.deck.size(), 52u - 6u - 5u);
}

// An empty seat is passed over without using up cards: seat 2 gets queen and jack, the pair right
// after seat 0's. With no hole cards and no board, seat_cards for the empty seat is an empty list
// and not an error.
TEST(Deal, SittingOutSeatTakesNoCards) {
    Game g = new_game(blinds(50, 100), 0, {1000, 0, 1000}, new_deck());
    EXPECT_FALSE(g.seats[1].hole);
    EXPECT_EQ(g.seats[2].hole,
              (HoleCards{Card{Rank::Queen, Suit::Spades}, Card{Rank::Jack, Suit::Spades}}));
    EXPECT_TRUE(seat_cards(g, 1).empty());
}

TEST(Deal, TotalPotCountsEveryForcedBet) {
    EXPECT_EQ(total_pot(new_game(blinds(50, 100), 0, repeat(6, 1000), new_deck())), 150u);
    // The ante is paid once, by the big blind, and not by each seat: 50 + 100 + 25 + 200 for the
    // straddle makes 375.
    EXPECT_EQ(total_pot(new_game(blinds(50, 100, 25, true), 0, repeat(6, 1000), new_deck())), 375u);
}

// Two generators with the same seed must give the same hand, once through deal_new_hand and once
// through a shuffle written out here. This fixes the shuffle itself, so a change in the order or
// number of draws shows even if the result would still be random.
TEST(Deal, DealNewHandShufflesTheFreshDeckWithTheGenerator) {
    Rng a = Rng::from_u64(7);
    Rng b = Rng::from_u64(7);
    Game dealt = deal_new_hand(blinds(50, 100), 2, repeat(6, 1000), a);
    Deck deck = new_deck();
    // Swaps from the last card down, each with a random card at or below its place. The bound is i
    // + 1 so that a card may stay where it is. The loop stops at 1, because the first card has no
    // other place left to go.
    for (std::size_t i = 51; i >= 1; --i)
        std::swap(deck[i], deck[uniform_below(b, static_cast<std::uint32_t>(i + 1))]);
    Game manual = new_game(blinds(50, 100), 2, repeat(6, 1000), deck);
    for (std::size_t s = 0; s < 6; ++s) EXPECT_EQ(dealt.seats[s].hole, manual.seats[s].hole);
    EXPECT_EQ(dealt.deck, manual.deck);
    // The next outputs agree only if both generators have advanced equally far, so dealing must
    // not take extra numbers beyond the shuffle.
    EXPECT_EQ(a.next_u64(), b.next_u64());
}

// new_game needs a button that is a seat index, at least two seats with chips, and a deck with two
// cards for each of those seats.
TEST(Deal, ViolatedPreconditionsThrow) {
    EXPECT_THROW(new_game(blinds(50, 100), 3, repeat(3, 1000), new_deck()), std::invalid_argument);
    EXPECT_THROW(new_game(blinds(50, 100), 0, {1000, 0, 0}, new_deck()), std::invalid_argument);
    EXPECT_THROW(new_game(blinds(50, 100), 0, {0, 0}, new_deck()), std::invalid_argument);
    EXPECT_THROW(new_game(blinds(50, 100), 0, {}, new_deck()), std::invalid_argument);
    // Three seats need six hole cards, so five are refused. Six are accepted below although none
    // remain for the board, and although they're all the same card: the deck's size is checked,
    // not its content.
    EXPECT_THROW(new_game(blinds(50, 100), 0, repeat(3, 1000), Deck(5, Card{})),
                 std::invalid_argument);
    EXPECT_NO_THROW(new_game(blinds(50, 100), 0, repeat(3, 1000), Deck(6, Card{})));
    Game g = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    EXPECT_THROW(seat_cards(g, 3), std::out_of_range);
}

// When nobody has a decision left after the forced bets the hand is played out at once.
struct RunOutCase {
    std::string name;
    std::vector<Chips> stacks;
    Chips ante;
    bool straddle;
    std::size_t first; // kNone: run out and shown down in new_game
};

// The case in the test list and in a failure: its name.
static void PrintTo(const RunOutCase& c, std::ostream* os) {
    *os << c.name;
}

class ForcedAllIn : public testing::TestWithParam<RunOutCase> {};

// Compares hands that end inside new_game with hands that wait for a first decision, and checks
// where the chips are in both.
TEST_P(ForcedAllIn, RunsOutOnlyWhenNobodyHasADecision) {
    const RunOutCase& c = GetParam();
    const Chips start = std::accumulate(c.stacks.begin(), c.stacks.end(), Chips{0});
    Game g = new_game(blinds(50, 100, c.ante, c.straddle), 0, c.stacks, new_deck());
    Chips stacks = 0;
    for (const Seat& s : g.seats) stacks += s.stack;
    if (c.first == kNone) {
        EXPECT_EQ(g.street, Street::Complete);
        EXPECT_FALSE(g.to_act);
        EXPECT_EQ(g.board.size(), 5u);
        EXPECT_FALSE(g.pots.empty());
        // The pots have been paid by now, so the stacks alone add up to the starting chips. While
        // a hand runs, the pot must be added to them, as in the other branch.
        EXPECT_EQ(stacks, start);
        // A finished hand accepts no action, even a check that would cost nothing.
        EXPECT_EQ(apply_action(g, Action::check()), ActionError::HandComplete);
    } else {
        EXPECT_EQ(g.street, Street::Preflop);
        EXPECT_EQ(g.to_act, c.first);
        EXPECT_TRUE(can_act(g.seats[c.first]));
        EXPECT_EQ(stacks + total_pot(g), start);
    }
}

// What decides is whether a seat with chips still owes something, or has another seat with chips
// to bet against. Heads-up, a big blind of 40 lies below the button's 50, so nothing is owed and
// the board runs out; with 60 the button owes 10 and must choose. With stacks 1000, 50, 100 the
// straddling button already covers both all-in blinds, but without the straddle it still has to
// answer the 100.
INSTANTIATE_TEST_SUITE_P(
    Deal, ForcedAllIn,
    testing::Values(RunOutCase{"HeadsUpBothBlindsAllIn", {50, 100}, 0, false, kNone},
                    RunOutCase{"HeadsUpButtonAllInForSmallBlind", {30, 1000}, 0, false, kNone},
                    RunOutCase{"HeadsUpBigBlindAllInFromAnte", {1000, 80}, 100, false, kNone},
                    RunOutCase{"HeadsUpBigBlindAllInBelowSmallBlind", {1000, 40}, 0, false, kNone},
                    RunOutCase{"HeadsUpShortBigBlindStillCalled", {1000, 60}, 0, false, 0},
                    RunOutCase{
                        "ThreeHandedAllInFromBlindsAndStraddle", {150, 50, 100}, 0, true, kNone},
                    RunOutCase{"StraddlerAloneCoversBothBlinds", {1000, 50, 100}, 0, true, kNone},
                    RunOutCase{"ButtonStillFacesTheBigBlind", {1000, 50, 100}, 0, false, 0},
                    RunOutCase{"TwoSeatsStillAct", {1000, 1000, 100}, 100, false, 0},
                    RunOutCase{"HeadsUpButtonWithChipsActs", {1000, 100}, 0, false, 0}),
    testutil::CaseName{});

// ---- Betting ----

TEST(Betting, LimpedPotLeavesTheBigBlindItsOption) {
    Game g = new_game(blinds(50, 100), 0, repeat(4, 1000), new_deck());
    play(g, {Action::call(), Action::call(), Action::call()}); // UTG, button, small blind
    ASSERT_EQ(g.to_act, 2u);
    const auto la = legal_actions(g);
    ASSERT_TRUE(la);
    EXPECT_TRUE(la->can_check);
    EXPECT_FALSE(la->can_call);
    EXPECT_TRUE(la->can_raise);
    // The minimum is the current bet plus the last full raise, 100 + 100. Both limits are totals
    // for the street, not chips to add: 1000 is the 100 already posted plus the 900 behind.
    EXPECT_EQ(la->min_raise_to, 200u);
    EXPECT_EQ(la->max_raise_to, 1000u);
    // Seats that called the blind hold 2, while the big blind keeps the 1 it got for posting until
    // it acts; its check then turns that into 8.
    EXPECT_EQ(g.preflop_tags, (std::vector<PreflopTag>{2, 2, 1, 2}));
    play(g, {Action::check()});
    EXPECT_EQ(g.preflop_tags, (std::vector<PreflopTag>{2, 2, 8, 2}));
    EXPECT_EQ(g.street, Street::Flop);
    EXPECT_EQ(g.board.size(), 3u);
    // A new street starts left of the button and drops the betting state of the one before: no
    // current bet, no aggressor and no street commitments. The minimum raise returns to the big
    // blind.
    EXPECT_EQ(g.to_act, 1u);
    EXPECT_EQ(g.current_bet, 0u);
    EXPECT_EQ(g.min_raise, 100u);
    EXPECT_FALSE(g.aggressor);
    for (const Seat& s : g.seats) EXPECT_EQ(s.committed_street, 0u);
}

// Follows one short all-in round the table. It raises the price for everyone, but it gives no new
// right to raise to a seat that had already acted.
TEST(Betting, ShortAllInRaiseDoesNotReopen) {
    // Button 0: seat 1 small blind, 2 big blind, 3 first to act; seat 0 holds only 450.
    Game g = new_game(blinds(50, 100), 0, {450, 5000, 5000, 5000}, new_deck());
    // The first raise goes from 100 to 300, a full raise of 200. Seat 0 then adds only 150 on top
    // with its last chips, so min_raise, aggressor and raiser stay as seat 3 left them.
    play(g, {Action::raise(300), Action::raise(450)});
    EXPECT_EQ(g.current_bet, 450u);
    EXPECT_EQ(g.min_raise, 200u);
    EXPECT_EQ(g.aggressor, 3u);
    EXPECT_EQ(g.raiser, 3u);
    EXPECT_EQ(g.seats[0].status, SeatStatus::AllIn);

    auto la = legal_actions(g); // small blind: has not acted, may still raise
    ASSERT_TRUE(la);
    EXPECT_TRUE(la->can_raise);
    // The next full raise is measured from the new bet but uses the old size: 450 + 200.
    EXPECT_EQ(la->min_raise_to, 650u);
    // A refused action leaves the turn where it was, so the small blind can still call on the next
    // line.
    EXPECT_EQ(apply_action(g, Action::raise(600)), ActionError::RaiseTooSmall);
    play(g, {Action::call(), Action::call()}); // small and big blind call
    ASSERT_EQ(g.to_act, 3u);
    la = legal_actions(g);
    ASSERT_TRUE(la);
    // Seat 3 has acted since the last full raise and faces just the 150 of the short all-in. It
    // may call or fold, but not raise.
    EXPECT_FALSE(la->can_raise);
    EXPECT_TRUE(la->can_call);
    EXPECT_EQ(la->call_amount, 150u);
    // Seat 3 has the chips for 2000, so the refusal comes from the closed betting and not from the
    // size.
    EXPECT_EQ(apply_action(g, Action::raise(2000)), ActionError::BettingNotReopened);
    play(g, {Action::call()});
    EXPECT_EQ(g.street, Street::Flop);
}

// The counterpart of the short all-in. The small blind goes from 300 to 1000, a raise of 700
// against a required 200, so the opener may raise again although it has acted, now to at least
// 1000 + 700.
TEST(Betting, FullRaiseReopensForSeatsThatActed) {
    Game g = new_game(blinds(50, 100), 0, repeat(4, 5000), new_deck());
    play(g, {Action::raise(300), Action::call(), Action::raise(1000)}); // UTG, button, SB
    EXPECT_EQ(g.min_raise, 700u);
    EXPECT_EQ(g.aggressor, 1u);
    play(g, {Action::fold()}); // big blind
    ASSERT_EQ(g.to_act, 3u);
    const auto la = legal_actions(g);
    ASSERT_TRUE(la);
    EXPECT_TRUE(la->can_raise);
    EXPECT_EQ(la->min_raise_to, 1700u);
}

TEST(Betting, SmallestLegalRaiseIsAccepted) {
    Game g = new_game(blinds(0, 0), 0, repeat(3, 500), new_deck());
    const auto la = legal_actions(g);
    ASSERT_TRUE(la);
    EXPECT_EQ(g.min_raise, 0u);
    EXPECT_EQ(la->min_raise_to, 1u); // without blinds a raise is still at least one chip
    // A raise has to go above the current bet, and 0 only equals it. This is reported as
    // NotARaise, not as a raise that is too small.
    EXPECT_EQ(apply_action(g, Action::raise(0)), ActionError::NotARaise);
    play(g, {Action::raise(la->min_raise_to)});
}

struct RefusalCase {
    std::string name;
    std::vector<Action> before;
    Action action;
    ActionError error;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

// Brings the hand to the position of the case, tries one illegal action and compares the state
// before and after. A caller may therefore report the error and ask the same seat again.
TEST_P(Refusal, ChangesNothing) {
    const RefusalCase& c = GetParam();
    // Button 0, blinds 50/100, seat 3 first to act with 400 chips behind.
    Game g = new_game(blinds(50, 100), 0, {5000, 5000, 5000, 400}, new_deck());
    // Asserted here and not through play, so that a setup action that fails ends the test at once.
    for (Action a : c.before) ASSERT_FALSE(apply_action(g, a));
    const auto before = snapshot(g);
    EXPECT_EQ(apply_action(g, c.action), c.error);
    EXPECT_EQ(snapshot(g), before);
}

// Amounts are totals for the street, so bet(60) is below the blind of 100 and is no raise at all.
// Seat 3 can reach 400: 401 is too large, and 199 is too small because it isn't all in and the
// minimum is 200. In RaiseAfterCallingShortAllIn seat 0 raises to 300 and seat 3 answers with its
// last chips at 400, only 100 more, so seat 0 may not raise again.
INSTANTIATE_TEST_SUITE_P(
    Betting, Refusal,
    testing::Values(
        RefusalCase{"CheckFacingBlind", {}, Action::check(), ActionError::CannotCheck},
        RefusalCase{"CallWithNothingToCall",
                    {Action::call(), Action::call(), Action::call()},
                    Action::call(),
                    ActionError::CannotCall},
        RefusalCase{"RaiseToCurrentBet", {}, Action::raise(100), ActionError::NotARaise},
        RefusalCase{"BetBelowCurrentBet", {}, Action::bet(60), ActionError::NotARaise},
        RefusalCase{"RaiseBeyondStack", {}, Action::raise(401), ActionError::RaiseTooLarge},
        RefusalCase{"RaiseBelowMinimum", {}, Action::raise(199), ActionError::RaiseTooSmall},
        RefusalCase{"HalfBigBlindBetPostflop",
                    {Action::call(), Action::call(), Action::call(), Action::check()},
                    Action::bet(50),
                    ActionError::RaiseTooSmall},
        RefusalCase{"RaiseAfterCallingShortAllIn",
                    {Action::call(), Action::raise(300), Action::call(), Action::call(),
                     Action::raise(400)},
                    Action::raise(2000),
                    ActionError::BettingNotReopened},
        RefusalCase{"HandOver",
                    {Action::fold(), Action::fold(), Action::fold()},
                    Action::check(),
                    ActionError::HandComplete}),
    testutil::CaseName{});

// UTG (seat 3) opens to 300, a raise of 200; the button calls; the small blind (seat 1) re-raises
// to `to`. A raise of at least the last full raise makes its maker aggressor and raiser and
// re-opens the betting for the seats that acted; a short all-in does neither.
struct ReRaiseCase {
    std::string name;
    Chips small_blind_stack;
    Chips to;
    bool full;
    Chips min_raise;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const ReRaiseCase& c, std::ostream* os) {
    *os << c.name;
}

class ReRaise : public testing::TestWithParam<ReRaiseCase> {};

// The same position is reached with three re-raise sizes around the limit, first checking what the
// raise did to the state and then what the opener may do about it.
TEST_P(ReRaise, FullRaisesReopenTheBetting) {
    const ReRaiseCase& c = GetParam();
    Game g = new_game(blinds(50, 100), 0, {5000, c.small_blind_stack, 5000, 5000}, new_deck());
    play(g, {Action::raise(300), Action::call(), Action::raise(c.to)});
    // A full raise hands the role to the small blind in seat 1, and a short one leaves it with the
    // opener in seat 3.
    const std::size_t expected_aggressor = c.full ? 1 : 3;
    EXPECT_EQ(g.aggressor, expected_aggressor);
    EXPECT_EQ(g.raiser, expected_aggressor);
    EXPECT_EQ(g.min_raise, c.min_raise);
    EXPECT_EQ(g.current_bet, c.to);
    EXPECT_EQ(g.to_act, 2u); // the big blind
    play(g, {Action::fold()});
    ASSERT_EQ(g.to_act, 3u); // the opener owes the difference either way
    const auto la = legal_actions(g);
    ASSERT_TRUE(la);
    EXPECT_EQ(la->can_raise, c.full);
    // The price rises by the whole re-raise in both cases; only the right to raise back depends on
    // its size.
    EXPECT_EQ(la->call_amount, c.to - 300);
}

// The limit is 300 + 200 = 500. A raise to 499 is legal only because it is the seat's whole stack,
// and it leaves min_raise at 200. A raise to 501 is full and sets the new minimum to its own size,
// 201.
INSTANTIATE_TEST_SUITE_P(Betting, ReRaise,
                         testing::Values(ReRaiseCase{"ExactMinimum", 5000, 500, true, 200},
                                         ReRaiseCase{"OneChipShortAsAllIn", 499, 499, false, 200},
                                         ReRaiseCase{"OneChipOver", 5000, 501, true, 201}),
                         testutil::CaseName{});

// A seat without chips is all in even if its call was complete, since it can't act on later
// streets.
TEST(Betting, CallingExactlyTheStackIsAllIn) {
    Game g = new_game(blinds(50, 100), 0, {400, 5000, 5000, 5000}, new_deck());
    play(g, {Action::raise(400), Action::call()}); // the button calls with all of its 400
    EXPECT_EQ(g.seats[0].stack, 0u);
    EXPECT_EQ(g.seats[0].status, SeatStatus::AllIn);
}

TEST(Betting, AllInForLessThanMinimumIsAccepted) {
    Game g = new_game(blinds(50, 100), 0, {5000, 5000, 5000, 150}, new_deck());
    play(g, {Action::raise(150)}); // increment 50 < 100: not a full raise
    EXPECT_EQ(g.seats[3].status, SeatStatus::AllIn);
    EXPECT_EQ(g.current_bet, 150u);
    // The increment of 50 doesn't become the new minimum raise, which stays at the big blind's
    // 100, and the big blind stays the aggressor.
    EXPECT_EQ(g.min_raise, 100u);
    EXPECT_EQ(g.aggressor, 2u); // still the big blind
    EXPECT_FALSE(g.raiser);
    // For the preflop record the short all-in still counts as the opening raise: it sets
    // open_size, raises raise_count and earns the Raise1 tag, though raiser stays empty.
    EXPECT_EQ(g.open_size, 150u);
    EXPECT_EQ(g.raise_count, 1u);
    EXPECT_EQ(g.preflop_tags[3], preflop_tag::Raise1);
}

// A call for more than the stack isn't refused. It takes what is there, and the seat stays in the
// hand without getting another turn.
TEST(Betting, ShortCallIsAllInAndSkippedAfterwards) {
    Game g = new_game(blinds(50, 100), 0, {250, 5000, 5000, 5000}, new_deck());
    play(g, {Action::raise(400), Action::call()}); // seat 0 calls 400 with 250
    EXPECT_EQ(g.seats[0].status, SeatStatus::AllIn);
    EXPECT_EQ(g.seats[0].committed_street, 250u);
    EXPECT_EQ(g.seats[0].stack, 0u);
    play(g, {Action::call(), Action::call()});
    ASSERT_EQ(g.street, Street::Flop);
    EXPECT_EQ(g.to_act, 1u);
    // Three checks end the round although four seats are still in the hand, because the all-in
    // seat is passed over.
    play(g, {Action::check(), Action::check(), Action::check()});
    EXPECT_EQ(g.street, Street::Turn);
    EXPECT_EQ(g.to_act, 1u);
}

// When one seat is left the hand ends at once, without dealing a board. The winner takes its own
// bet back as part of the pot.
TEST(Betting, FoldsToOneSeatAwardTheWholePot) {
    Game g = new_game(blinds(50, 100, 20), 0, repeat(4, 1000), new_deck());
    play(g, {Action::raise(300), Action::fold(), Action::fold(), Action::fold()});
    EXPECT_EQ(g.street, Street::Complete);
    EXPECT_FALSE(g.to_act);
    EXPECT_TRUE(g.board.empty());
    ASSERT_EQ(g.pots.size(), 1u);
    // 300 from the raiser, 50 and 100 from the blinds, and the ante of 20.
    EXPECT_EQ(g.pots[0].amount, 470u);
    EXPECT_EQ(g.pots[0].eligible, (std::vector<std::size_t>{3}));
    EXPECT_EQ(g.pots[0].winners, (std::vector<std::size_t>{3}));
    // The stack of 700 after the raise plus the 470 won.
    EXPECT_EQ(g.seats[3].stack, 1170u);
    EXPECT_EQ(g.seats[3].committed_total, 300u); // commitments stay as they were
    EXPECT_FALSE(legal_actions(g));
}

// ---- Facing players who are all in ----

struct AllInFacingCase {
    std::string name;
    std::vector<Chips> stacks; // button 0, blinds 50/100
    std::vector<Action> before;
    std::size_t seat; // to act after `before`
    bool can_raise;
    bool can_check;
    Chips call_amount;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const AllInFacingCase& c, std::ostream* os) {
    *os << c.name;
}

class FacingAllIns : public testing::TestWithParam<AllInFacingCase> {};

// A raise needs somebody besides the raiser who can still put chips in; when every other seat
// in the hand is all in, the call (or the check) is the most there is, and a raise is refused.
TEST_P(FacingAllIns, RaiseOnlyWhileSomebodyCouldAnswerIt) {
    const AllInFacingCase& c = GetParam();
    Game g = new_game(blinds(50, 100), 0, c.stacks, new_deck());
    for (Action a : c.before) ASSERT_FALSE(apply_action(g, a));
    ASSERT_EQ(g.to_act, c.seat);
    const auto la = legal_actions(g);
    ASSERT_TRUE(la);
    EXPECT_EQ(la->can_raise, c.can_raise);
    EXPECT_EQ(la->can_check, c.can_check);
    // Exactly one of check and call is on offer: call when something is owed, check when nothing
    // is.
    EXPECT_EQ(la->can_call, !c.can_check);
    EXPECT_EQ(la->call_amount, c.call_amount);
    // Where a raise is allowed, pushing everything in must be accepted too, and the case ends
    // there. The rest of the test is for seats that may not raise.
    if (c.can_raise) {
        EXPECT_FALSE(apply_action(g, Action::raise(la->max_raise_to)));
        return;
    }
    const auto before = snapshot(g);
    // Both ends of the range are tried, to show that no size makes the raise legal. The error is
    // the same one a seat gets after a short all-in.
    EXPECT_EQ(apply_action(g, Action::raise(la->max_raise_to)), ActionError::BettingNotReopened);
    EXPECT_EQ(apply_action(g, Action::raise(la->min_raise_to)), ActionError::BettingNotReopened);
    EXPECT_EQ(snapshot(g), before);
    play(g, {c.can_check ? Action::check() : Action::call()});
    EXPECT_EQ(g.street, Street::Complete) << "nobody is left to bet: the board runs out";
}

// In ThreeHandedBothOthersAllIn the last raise goes from 500 to 800, which is full and would
// re-open the betting, yet seat 0 can only call its 800 - 300 = 500 because nobody else has chips.
// In the last case the raise to 1000 is also full, and seat 1 still has chips, so seat 0 may
// raise. With a stack of 80, the button's call leaves the big blind a free check and no raise.
INSTANTIATE_TEST_SUITE_P(
    Betting, FacingAllIns,
    testing::Values(
        // Heads-up the button posts the small blind and acts first.
        AllInFacingCase{
            "HeadsUpShortJamFirst", {600, 5000}, {Action::raise(600)}, 1, false, false, 500},
        AllInFacingCase{"HeadsUpReJamAfterARaise",
                        {5000, 600},
                        {Action::raise(300), Action::raise(600)},
                        0,
                        false,
                        false,
                        300},
        AllInFacingCase{"HeadsUpBigBlindOptionOverAShortAllIn",
                        {80, 5000},
                        {Action::call()},
                        1,
                        false,
                        true,
                        0},
        // Three-handed the button acts first, then the small blind (1) and the big blind (2).
        AllInFacingCase{"ThreeHandedBothOthersAllIn",
                        {5000, 500, 800},
                        {Action::raise(300), Action::raise(500), Action::raise(800)},
                        0,
                        false,
                        false,
                        500},
        AllInFacingCase{"ThreeHandedOneFoldedOneAllIn",
                        {5000, 5000, 600},
                        {Action::raise(300), Action::fold(), Action::raise(600)},
                        0,
                        false,
                        false,
                        300},
        AllInFacingCase{"ThreeHandedDeepPlayerStillToAct",
                        {5000, 500, 5000},
                        {Action::raise(300), Action::raise(500)},
                        2,
                        true,
                        false,
                        400},
        AllInFacingCase{"ThreeHandedDeepPlayerAlreadyCalled",
                        {5000, 5000, 1000},
                        {Action::raise(300), Action::call(), Action::raise(1000)},
                        0,
                        true,
                        false,
                        700}),
    testutil::CaseName{});

// ---- The table as shown at hand end ----

TEST(ShownTable, FoldedToABetShowsOnlyWhatWasCalled) {
    // Only 100 of the raise to 300 was matched, by the big blind, so 200 is uncalled. The table
    // shown takes it out of the pot, the seat's commitments and the pots, while the game itself
    // still holds the full 450.
    Game g = new_game(blinds(50, 100), 0, repeat(4, 1000), new_deck());
    play(g, {Action::raise(300), Action::fold(), Action::fold(), Action::fold()});
    ASSERT_EQ(uncalled_bet(g)->seat, 3u);
    EXPECT_EQ(uncalled_bet(g)->amount, 200u);
    const ShownTable t = shown_table(g);
    EXPECT_EQ(total_pot(g), 450u);
    EXPECT_EQ(t.pot, 250u);
    EXPECT_EQ(t.seats[3].committed_street, 100u);
    EXPECT_EQ(t.seats[3].committed_total, 100u);
    ASSERT_EQ(t.pots.size(), 1u);
    EXPECT_EQ(t.pots[0].amount, 250u);
    EXPECT_EQ(t.pots[0].winners, (std::vector<std::size_t>{3}));
    // The winner had 700 left and is paid the full 450. Paying the shown 250 and returning the
    // uncalled 200 comes to the same stack.
    EXPECT_EQ(g.seats[3].stack, 1150u) << "the engine pays as before";
}

// The part of a jam that nobody matched is taken off the shown table. If the big blind folds, each
// seat shows 100 and the pot is 200. If it calls with 1200, each shows 1200 and the pot is 2400,
// with 3800 returned to seat 0.
TEST(ShownTable, UncalledAllInIsNoBetAndNoAllIn) {
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        Action answer;
        Chips pot;
        std::size_t pots;
    };
    // Heads-up, the button (seat 0) jams 5000 first.
    for (const Case& c : {Case{"FoldedTo", {5000, 5000}, Action::fold(), 200, 1},
                          Case{"CalledForLess", {5000, 1200}, Action::call(), 2400, 1}}) {
        SCOPED_TRACE(c.name);
        Game g = new_game(blinds(50, 100), 0, c.stacks, new_deck());
        play(g, {Action::raise(5000), c.answer});
        ASSERT_EQ(g.street, Street::Complete);
        const ShownTable t = shown_table(g);
        EXPECT_EQ(t.pot, c.pot);
        // After the return both seats have put in equal amounts, so each holds half the pot and a
        // single pot is enough.
        EXPECT_EQ(t.seats[0].committed_total, c.pot / 2);
        // The engine marked this seat all in when it jammed; the shown status follows from the
        // chips that came back.
        EXPECT_EQ(t.seats[0].status, SeatStatus::Active) << "its chips came back";
        ASSERT_EQ(t.pots.size(), c.pots);
        Chips paid = 0;
        for (const Pot& p : t.pots) paid += p.amount;
        EXPECT_EQ(paid, c.pot);
    }
}

TEST(ShownTable, UnchangedWhileTheHandRunsOrWhenEveryBetIsMatched) {
    Game g = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    play(g, {Action::raise(300)});
    // The raise is above every other commitment here too, but it's left in place as long as the
    // hand runs.
    EXPECT_EQ(shown_table(g).pot, total_pot(g)) << "a bet may still be called";
    EXPECT_EQ(shown_table(g).seats[0].committed_street, 300u);
    play(g, {Action::call(), Action::call()});
    // Three seats check on each of the three streets after the flop, turn and river are dealt,
    // which makes nine checks.
    for (int i = 0; i < 9; ++i) play(g, {Action::check()});
    ASSERT_EQ(g.street, Street::Complete);
    EXPECT_FALSE(uncalled_bet(g));
    EXPECT_EQ(shown_table(g).pot, 900u);
    EXPECT_EQ(shown_table(g).pots.size(), g.pots.size());
}

// A fold is legal even where a check would be free. The seat gives up its 100, which stays in the
// pot.
TEST(Betting, FoldWithNothingToCallIsAccepted) {
    Game g = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    play(g, {Action::call(), Action::call(), Action::fold()}); // big blind folds its option
    EXPECT_EQ(g.seats[2].status, SeatStatus::Folded);
    EXPECT_EQ(g.street, Street::Flop);
    EXPECT_EQ(total_pot(g), 300u);
}

struct TagCase {
    std::string name;
    bool straddle;
    std::vector<Action> actions;
    // Expected tag of each seat after the last action, indexed by seat and not by acting order.
    std::vector<PreflopTag> tags;
    Chips open_size;
};

// The case in the test list and in a failure: its name.
static void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class PreflopTags : public testing::TestWithParam<TagCase> {};

TEST_P(PreflopTags, FollowTheAction) {
    const TagCase& c = GetParam();
    // Five seats, button 0: 1 small blind, 2 big blind, 3 straddle or first to act.
    Game g = new_game(blinds(50, 100, 0, c.straddle), 0, repeat(5, 100000), new_deck());
    for (Action a : c.actions) ASSERT_FALSE(apply_action(g, a));
    EXPECT_EQ(g.preflop_tags, c.tags);
    EXPECT_EQ(g.open_size, c.open_size);
}

// A first raise is tagged 3, a second 4, and a third or later one 5. A call of a raise gives 6, or
// 7 for the last forced bettor, which is the straddler when there is one. A limp (2) or a raise
// isn't overwritten by a later call: in RaiseReraiseAndCalls seat 3 opens, then calls the 900, and
// keeps its 3. open_size holds the first raise whatever follows, and stays 0 when everyone limps.
INSTANTIATE_TEST_SUITE_P(
    Betting, PreflopTags,
    testing::Values(TagCase{"ForcedBetsOnly", false, {}, {0, 1, 1, 0, 0}, 0},
                    TagCase{"RaiseReraiseAndCalls",
                            false,
                            {Action::raise(300), Action::fold(), Action::raise(900), Action::call(),
                             Action::call(), Action::call()},
                            {4, 6, 7, 3, 0},
                            300},
                    TagCase{"LimperKeepsItsTagWhenCallingARaise",
                            false,
                            {Action::call(), Action::call(), Action::call(), Action::raise(500),
                             Action::call(), Action::call(), Action::call(), Action::call()},
                            {2, 3, 7, 2, 2},
                            500},
                    TagCase{"FourthAndFifthRaises",
                            false,
                            {Action::raise(300), Action::raise(900), Action::raise(2700),
                             Action::raise(8100), Action::raise(24300)},
                            {5, 5, 5, 3, 4},
                            300},
                    TagCase{"StraddlerCallingARaiseIsTheLastForcedBet",
                            true,
                            {Action::raise(600), Action::fold(), Action::call(), Action::call(),
                             Action::call()},
                            {0, 6, 6, 7, 3},
                            600},
                    TagCase{"CallsOfTheStraddleAreLimps",
                            true,
                            {Action::call(), Action::call(), Action::call(), Action::call(),
                             Action::check()},
                            {2, 2, 2, 8, 2},
                            0}),
    testutil::CaseName{});

// Four seats of 100000 limp in: the flop pot is 400 and seat 1 acts first.
static Game limped_flop() {
    Game g = new_game(blinds(50, 100), 0, repeat(4, 100000), new_deck());
    // ASSERT can't be used directly in a function that returns a value, so the actions go through
    // the void helper play.
    play(g, {Action::call(), Action::call(), Action::call(), Action::check()});
    return g;
}

TEST(BetSamples, SizesAgainstThePotBeforeTheAction) {
    Game g = limped_flop();
    ASSERT_EQ(total_pot(g), 400u);
    // The flop order is seat 1, 2, 3, 0. Each sample takes the pot as it was before that action,
    // so the pots are 400, 500, 900 and 1300.
    play(g, {Action::bet(100), Action::raise(400), Action::call(), Action::fold()});
    ASSERT_EQ(g.bet_samples.size(), 4u);
    const auto& b = g.bet_samples;
    EXPECT_EQ(b[0].seat, 1u);
    EXPECT_EQ(b[0].kind, BetSampleKind::Bet);
    EXPECT_DOUBLE_EQ(b[0].ratio, 0.25);
    EXPECT_DOUBLE_EQ(b[0].raise_ratio, 0.25);
    EXPECT_EQ(b[0].street, Street::Flop);
    EXPECT_EQ(b[1].kind, BetSampleKind::Raise); // pot 500, raise by 300 to 400
    // ratio measures how far the bet was raised, 300 over 500, while raise_ratio takes the full
    // amount raised to, 400 over 500. For an opening bet the two are equal.
    EXPECT_DOUBLE_EQ(b[1].ratio, 0.6);
    EXPECT_DOUBLE_EQ(b[1].raise_ratio, 0.8);
    EXPECT_EQ(b[2].kind, BetSampleKind::Call); // pot 900, 400 to call
    // A call divides by the pot without the amount to call, 400 over 900 - 400. The fold below
    // divides the same 400 by the whole pot of 1300.
    EXPECT_DOUBLE_EQ(b[2].ratio, 0.8);
    EXPECT_DOUBLE_EQ(b[2].raise_ratio, 0.0);
    EXPECT_EQ(b[3].kind, BetSampleKind::Fold); // pot 1300, 400 to call
    EXPECT_DOUBLE_EQ(b[3].ratio, 400.0 / 1300.0);
    EXPECT_EQ(b[3].seat, 0u);
}

TEST(BetSamples, RatiosAreCapped) {
    Game g = limped_flop();
    play(g, {Action::bet(2000), Action::raise(30000)}); // 5 pots; then 28000 over 2400
    const auto& b = g.bet_samples;
    ASSERT_EQ(b.size(), 2u);
    // Uncapped, the ratios would be 5 and 5 for the bet, and about 11.7 and 12.5 for the raise.
    // ratio stops at 4 and raise_ratio at 8, so the bet's raise_ratio of 5 passes through
    // unchanged.
    EXPECT_DOUBLE_EQ(b[0].ratio, 4.0);
    EXPECT_DOUBLE_EQ(b[0].raise_ratio, 5.0);
    EXPECT_DOUBLE_EQ(b[1].ratio, 4.0);
    EXPECT_DOUBLE_EQ(b[1].raise_ratio, 8.0);
}

TEST(BetSamples, ChecksAndUnfacedFoldsAndPreflop) {
    Game g = limped_flop();
    EXPECT_TRUE(g.bet_samples.empty()); // preflop actions leave no sample
    // Seat 2 folds for free in the middle of the round. Its action ends its hand but adds no
    // sample, so samples can't be matched to history entries by index.
    play(g, {Action::check(), Action::fold(), Action::check(), Action::check()});
    ASSERT_EQ(g.bet_samples.size(), 3u); // the fold with nothing to call leaves none
    for (const BetSample& b : g.bet_samples) {
        EXPECT_EQ(b.kind, BetSampleKind::Check);
        EXPECT_EQ(b.ratio, 0.0);
        EXPECT_EQ(b.raise_ratio, 0.0);
    }
    EXPECT_EQ(g.street, Street::Turn);
    play(g, {Action::check()});
    EXPECT_EQ(g.bet_samples.back().street, Street::Turn);
}

TEST(BetSamples, EmptyPotCountsAsOneChip) {
    // No blinds: the flop pot is 0, so a one-chip bet and its call are sized against one chip.
    Game g = new_game(blinds(0, 0), 0, repeat(3, 500), new_deck());
    play(g, {Action::check(), Action::check(), Action::check()});
    ASSERT_EQ(g.street, Street::Flop);
    // The bet of 1 goes into an empty pot; counting that pot as one chip avoids a division by zero
    // and gives 1.
    play(g, {Action::bet(1), Action::call()});
    ASSERT_EQ(g.bet_samples.size(), 2u);
    EXPECT_DOUBLE_EQ(g.bet_samples[0].ratio, 1.0);
    EXPECT_DOUBLE_EQ(g.bet_samples[0].raise_ratio, 1.0);
    EXPECT_EQ(g.bet_samples[1].kind, BetSampleKind::Call);
    EXPECT_DOUBLE_EQ(g.bet_samples[1].ratio, 1.0); // 1 over max(1 - 1, 1)
}

// Seat 3 has 200 left after limping and faces a bet of 400. The sample describes the price it was
// offered, not what it could pay: by the chips paid, the ratio would be 200 over 600.
TEST(BetSamples, AllInCallUsesTheFullAmountToCall) {
    Game g = new_game(blinds(50, 100), 0, {100000, 100000, 100000, 300}, new_deck());
    play(g, {Action::call(), Action::call(), Action::call(), Action::check()});
    play(g, {Action::bet(400), Action::fold(), Action::call()}); // seat 3 calls 400 with 200
    ASSERT_EQ(g.bet_samples.size(), 3u);
    EXPECT_EQ(g.bet_samples[2].seat, 3u);
    EXPECT_DOUBLE_EQ(g.bet_samples[2].ratio, 1.0); // 400 over (800 - 400)
    EXPECT_EQ(g.seats[3].status, SeatStatus::AllIn);
}

TEST(History, RecordsEveryActionWithThePotAfterIt) {
    Game g = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    play(g, {Action::raise(300), Action::call(), Action::fold(), Action::bet(200)});
    ASSERT_EQ(g.history.size(), 4u);
    // The raise adds 300 to the blinds' 150, the small blind's call adds 250 to its 50, the fold
    // adds nothing, and the flop bet adds 200.
    const std::vector<Chips> pots = {450, 700, 700, 900};
    const std::vector<std::size_t> seats = {0, 1, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.history[i].pot_after, pots[i]);
        EXPECT_EQ(g.history[i].seat, seats[i]);
    }
    EXPECT_EQ(g.history[0].stage, Street::Preflop);
    EXPECT_EQ(g.history[0].action, Action::raise(300));
    // The stage is the street the action was made on. The fold closed the first round, so the bet
    // is the first entry of the flop.
    EXPECT_EQ(g.history[3].stage, Street::Flop);
}

TEST(Streets, FirstToActPostflop) {
    // Multiway: the small blind when it is still in.
    Game multi = limped_flop();
    EXPECT_EQ(multi.to_act, 1u);
    // Heads-up: the big blind acts first after the flop, the button last.
    Game hu = new_game(blinds(50, 100), 1, repeat(2, 1000), new_deck());
    play(hu, {Action::call(), Action::check()});
    EXPECT_EQ(hu.street, Street::Flop);
    EXPECT_EQ(hu.to_act, 0u);
    // Small blind folded: the big blind.
    Game sb_out = new_game(blinds(50, 100), 0, repeat(3, 1000), new_deck());
    play(sb_out, {Action::call(), Action::fold(), Action::check()});
    EXPECT_EQ(sb_out.to_act, 2u);
}

// Names are the plain spelling of the enumerators, and play prints them when an action is refused.
TEST(Names, ErrorsAndStreets) {
    EXPECT_EQ(action_error_name(ActionError::NotYourTurn), "NotYourTurn");
    EXPECT_EQ(action_error_name(ActionError::BettingNotReopened), "BettingNotReopened");
    EXPECT_EQ(action_error_name(ActionError::RaiseTooSmall), "RaiseTooSmall");
    EXPECT_EQ(street_name(Street::Preflop), "Preflop");
    EXPECT_EQ(street_name(Street::Complete), "Complete");
}

// ---- Random play ----

namespace {

// Gives a value from 0 up to below - 1. The bound is narrowed to 32 bits, so it has to fit there,
// and callers add one where the upper end should be included.
Chips draw(Rng& rng, Chips below) {
    return uniform_below(rng, static_cast<std::uint32_t>(below));
}

TableConfig random_table(Rng& rng) {
    // Listing 100 three times makes ordinary blinds more frequent, while 0, 1 and 2 bring out the
    // edge cases of tiny or missing blinds.
    constexpr Chips kBigBlinds[] = {0, 1, 2, 10, 100, 100, 100};
    TableConfig c;
    c.big_blind = kBigBlinds[draw(rng, std::size(kBigBlinds))];
    // From 0 up to the big blind itself, so missing and equal small blinds both occur.
    c.small_blind = draw(rng, c.big_blind + 1);
    // One table in three may have an ante, up to twice the big blind plus one chip, so it can
    // exceed the blind or be the only forced bet.
    c.ante = draw(rng, 3) == 0 ? draw(rng, 2 * c.big_blind + 2) : 0;
    c.straddle = draw(rng, 3) == 0;
    return c;
}

std::vector<Chips> random_stacks(Rng& rng, std::size_t n, Chips big_blind) {
    std::vector<Chips> stacks(n);
    for (Chips& s : stacks) {
        const Chips kind = draw(rng, 10);
        // One seat in ten is empty, three in ten hold from 1 to 3 * big_blind + 3 chips and can go
        // all in on the forced bets, and the rest hold up to 5000.
        s = kind == 0 ? 0 : kind <= 3 ? 1 + draw(rng, 3 * big_blind + 3) : 1 + draw(rng, 5000);
    }
    // new_game throws with fewer than two stacks, so the first two seats are then given the same
    // amount. This needs n to be at least 2.
    if (std::count_if(stacks.begin(), stacks.end(), [](Chips s) { return s > 0; }) < 2)
        stacks[0] = stacks[1] = 1 + draw(rng, 300);
    return stacks;
}

// Picks a kind and an amount without asking whether they're legal. Kinds 3 and 4 carry an amount,
// from 0 to 19 above the maximum, so raises that are too small and too large both come up.
Action random_action(Rng& rng, const LegalActions& la) {
    const Chips kind = draw(rng, 5);
    const Chips to = draw(rng, la.max_raise_to + 20);
    return Action{static_cast<ActionKind>(kind), kind >= 3 ? to : 0};
}

// Plays a legal action, weighted so that hands reach later streets. With a raise available, it
// raises in 30 of 100 cases and folds in 15; without one, it folds in 45. A fold may be chosen
// even when checking is free.
Action random_legal_action(Rng& rng, const LegalActions& la) {
    const Chips roll = draw(rng, 100);
    if (la.can_raise && roll < 30) {
        const Chips span = la.max_raise_to - la.min_raise_to + 1;
        // One raise in four is all in. The others fall anywhere from the minimum to the maximum,
        // both included, which is why span has the extra one.
        const Chips to = draw(rng, 4) == 0 ? la.max_raise_to : la.min_raise_to + draw(rng, span);
        return draw(rng, 2) ? Action::raise(to) : Action::bet(to);
    }
    if (roll < 45) return Action::fold();
    return la.can_check ? Action::check() : Action::call();
}

// Turns the offer of legal_actions into a yes or no for one action. A fold is legal in any
// position, and bets and raises share the last branch because they follow the same limits.
bool accepted_iff_legal(const LegalActions& la, Action a) {
    switch (a.kind) {
    case ActionKind::Fold: return true;
    case ActionKind::Check: return la.can_check;
    case ActionKind::Call: return la.can_call;
    default: return la.can_raise && a.to >= la.min_raise_to && a.to <= la.max_raise_to;
    }
}

// Holds after the deal and after each action, accepted or not. A failed ASSERT only leaves this
// function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
void check_invariants(const Game& g, const std::vector<Chips>& start) {
    const Chips start_total = std::accumulate(start.begin(), start.end(), Chips{0});
    Chips stacks = 0;
    for (const Seat& s : g.seats) stacks += s.stack;
    // The showdown is settled inside the call that reaches it, so a caller sees either a street in
    // play or Complete.
    ASSERT_NE(g.street, Street::Showdown);
    ASSERT_EQ(g.preflop_tags.size(), g.seats.size());
    for (const Seat& s : g.seats) {
        ASSERT_EQ(s.hole.has_value(), start[s.seat] > 0);
        if (start[s.seat] == 0) {
            ASSERT_EQ(s.status, SeatStatus::SittingOut);
            ASSERT_EQ(s.committed_total, 0u);
        }
    }
    if (g.street == Street::Complete) {
        ASSERT_FALSE(g.to_act);
        ASSERT_EQ(stacks, start_total);
        Chips paid = 0;
        for (const Pot& p : g.pots) paid += p.amount;
        // Commitments aren't cleared when the pots are paid, so they must still add up to exactly
        // what the pots handed out, with no chip lost to rounding or to side pots.
        ASSERT_EQ(paid, total_pot(g));
    } else {
        // A running hand waits for a seat that can really act, and the chips are split between the
        // stacks and the pot.
        ASSERT_TRUE(g.to_act);
        ASSERT_TRUE(can_act(g.seats[*g.to_act]));
        ASSERT_EQ(stacks + total_pot(g), start_total);
    }
}

} // namespace

// Plays random hands and checks the rules after each step, mixing arbitrary with legal actions. It
// also plays legal_actions against apply_action, so the two can't drift apart unnoticed.
TEST(RandomPlay, ChipsAreConservedAndEveryHandCompletes) {
#ifdef VELDRIN_SANITIZED
    constexpr int kHands = 2000;
#else
    constexpr int kHands = 20000;
#endif
    // The fixed seed makes the run repeatable, so the hand number in a failure leads back to the
    // same hand.
    Rng rng = Rng::from_u64(0x5eed'0001);
    for (int hand = 0; hand < kHands; ++hand) {
        const TableConfig config = random_table(rng);
        const std::size_t n = 2 + draw(rng, 9);
        const auto start = random_stacks(rng, n, config.big_blind);
        // The button may fall on an empty seat. It is drawn before the shuffle takes its numbers,
        // since arguments are evaluated before the call.
        Game g = deal_new_hand(config, draw(rng, n), start, rng);
        SCOPED_TRACE("hand " + std::to_string(hand));
        // Checked before the first action too, because forced bets alone can complete a hand, and
        // then the loop below doesn't run.
        ASSERT_NO_FATAL_FAILURE(check_invariants(g, start));
        for (int step = 0; g.street != Street::Complete; ++step) {
            // A bound on the steps turns a hand that is stuck into a failure instead of an endless
            // loop. Refused actions count as well.
            ASSERT_LT(step, 5000) << "hand never ends";
            const auto la = legal_actions(g);
            ASSERT_TRUE(la);
            const bool arbitrary = draw(rng, 3) == 0;
            const Action a = arbitrary ? random_action(rng, *la) : random_legal_action(rng, *la);
            const auto before = snapshot(g);
            const auto err = apply_action(g, a);
            // An action must be accepted exactly when la allows it. A refused legal action and an
            // accepted illegal one both fail here.
            ASSERT_EQ(!err, accepted_iff_legal(*la, a))
                << "kind " << int(a.kind) << " to " << a.to << " min " << la->min_raise_to
                << " max " << la->max_raise_to;
            if (err) {
                // Every field in the snapshot must be as before, so the next round of the loop
                // asks the same seat again.
                ASSERT_EQ(snapshot(g), before);
            }
            ASSERT_NO_FATAL_FAILURE(check_invariants(g, start));
        }
    }
}
