// The situation lab: its refusals in order, the fixed cards dealt as asked, the replayed deck.
#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"

#include "testutil/cards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace poker {
namespace {

using testutil::card;
using testutil::parse_cards;
using testutil::parse_hole;

// The stacks a hand is played with are passed to start_lab_hand on their own, so starting_stack
// does not decide them: the replay test expects a hero_buyin of 400 on this table, not 10000.
TableConfig lab_table(std::size_t seats) {
    TableConfig c;
    c.num_seats = seats;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 10000;
    return c;
}

// An empty entry in holes leaves that seat's cards to the shuffled deck. The vector still needs
// one entry per seat, because its length is checked against num_seats, and a board shorter than
// five cards is filled up from the deck.
LabDeal open_deal(std::size_t seats, std::string_view board = "") {
    LabDeal d;
    d.holes.assign(seats, std::nullopt);
    d.board = parse_cards(board);
    return d;
}

// A refusal is reported with its text first; std::get then throws std::bad_variant_access and ends
// the test. The ASSERT macros can't be used here, since they need a function returning void.
Session lab(const TableConfig& c, std::size_t hero, std::size_t button,
            const std::vector<Chips>& stacks, const LabDeal& deal, std::uint64_t seed = 9) {
    SessionOrError r = start_lab_hand(c, hero, button, stacks, deal, Rng::from_u64(seed));
    if (auto* text = std::get_if<std::string>(&r)) ADD_FAILURE() << *text;
    return std::get<Session>(std::move(r));
}

// An unexpected success comes back as "accepted", so it fails the row's string comparison and gets
// reported with the row's name.
std::string refusal(const TableConfig& c, std::size_t hero, std::size_t button,
                    const std::vector<Chips>& stacks, const LabDeal& deal) {
    const SessionOrError r = start_lab_hand(c, hero, button, stacks, deal, Rng::from_u64(1));
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "accepted";
}

// Several rows break more than one rule, and the expected text pins which check answers first. In
// "hero out" the board also has six cards, yet the seat message must win. Moving a check in
// start_lab_hand changes these texts.
TEST(Lab, RefusalsInTheirOrder) {
    const std::vector<Chips> six(6, 1000);
    LabDeal twice_hole = open_deal(6, "AsKd2c");
    twice_hole.holes[0] = parse_hole("AsQh");
    LabDeal twice_board = open_deal(6, "7h7h");
    LabDeal twice_seats = open_deal(6);
    // Both 2c and 3c are held twice. Reading seat 1 and then seat 4, whose first card is 3c, the
    // first repeat met is the three, so the message must name it and not the two.
    twice_seats.holes[1] = parse_hole("2c3c");
    twice_seats.holes[4] = parse_hole("3c2c");
    LabDeal six_board = open_deal(6, "2c3c4c5c6c7c");
    struct Row {
        std::string name;
        TableConfig config;
        std::size_t hero, button;
        std::vector<Chips> stacks;
        LabDeal deal;
        std::string text;
    };
    const Row rows[] = {
        {"11 seats", lab_table(11), 0, 0, std::vector<Chips>(11, 1), open_deal(11),
         "lab supports 2–10 seats (got 11)"},
        {"1 seat, everything else wrong too",
         lab_table(1),
         5,
         5,
         {},
         six_board,
         "lab supports 2–10 seats (got 1)"},
        {"5 stacks, 6 holes", lab_table(6), 0, 0, std::vector<Chips>(5, 1000), open_deal(6),
         "stacks (5) and holes (6) must both have 6 entries"},
        {"holes short, hero out", lab_table(6), 9, 0, six, open_deal(4),
         "stacks (6) and holes (4) must both have 6 entries"},
        {"hero out", lab_table(6), 6, 0, six, six_board, "hero seat / button out of range"},
        {"button out", lab_table(6), 0, 6, six, open_deal(6), "hero seat / button out of range"},
        {"six board cards",
         lab_table(6),
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         six_board,
         "board can fix at most 5 cards"},
        {"hero broke",
         lab_table(6),
         2,
         0,
         {1000, 1000, 0, 1000, 1000, 1000},
         twice_board,
         "the hero needs chips"},
        {"one seat with chips",
         lab_table(6),
         2,
         0,
         {0, 0, 1000, 0, 0, 0},
         twice_board,
         "at least two seats need chips"},
        {"hole card on the board", lab_table(6), 0, 0, six, twice_hole,
         "card Card { rank: Ace, suit: Spades } is used twice in the deal"},
        {"board card twice", lab_table(6), 0, 0, six, twice_board,
         "card Card { rank: Seven, suit: Hearts } is used twice in the deal"},
        {"two seats, the first repeat named", lab_table(6), 0, 0, six, twice_seats,
         "card Card { rank: Three, suit: Clubs } is used twice in the deal"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(refusal(r.config, r.hero, r.button, r.stacks, r.deal), r.text) << r.name;
}

// The seed changes the hole cards, the turn and the river, so twenty seeds try the fixed flop
// against twenty shuffles. One shuffle could put the cards in place by chance.
TEST(Lab, FixedFlopDealtInOrder) {
    const std::vector<Chips> stacks(4, 5000);
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Session s = lab(lab_table(4), 1, 0, stacks, open_deal(4, "Qs7d2c"), seed);
        // Everybody checks or calls through to the river.
        while (s.game.to_act && s.game.board.size() < 5) {
            // Checking or calling never ends the hand early, and calling a 100 blind leaves a 5000
            // stack far from all-in, so betting goes on street by street. The loop stops once the
            // fifth card is out, before anyone acts on the river.
            const auto legal = *legal_actions(s.game);
            ASSERT_FALSE(
                seat_action(s, *s.game.to_act, legal.can_check ? Action::check() : Action::call()));
        }
        ASSERT_EQ(s.game.board.size(), 5u);
        EXPECT_EQ(std::vector<Card>(s.game.board.begin(), s.game.board.begin() + 3),
                  parse_cards("Qs7d2c"));
        // Every seat has chips here, so each one was dealt a hand and the dereference holds. A
        // fixed card left in the shuffled pool would show up here as a hole card that is also on
        // the board.
        for (const Seat& seat : s.game.seats)
            for (const Card c : *seat.hole)
                EXPECT_EQ(std::count(s.game.board.begin(), s.game.board.end(), c), 0);
    }
}

TEST(Lab, ZeroStackSeatWithFixedCardsSitsOut) {
    LabDeal deal = open_deal(3);
    deal.holes[2] = parse_hole("AhAd");
    Session s = lab(lab_table(3), 0, 0, {1000, 1000, 0}, deal);
    EXPECT_EQ(s.game.seats[2].status, SeatStatus::SittingOut);
    EXPECT_FALSE(s.game.seats[2].hole);
    // The fixed cards are dealt to nobody and can never reach the board.
    for (const Card c : {card("Ah"), card("Ad")}) {
        // The rest of the board comes from this deck, so a card missing from it cannot turn up
        // later in the hand.
        EXPECT_EQ(std::count(s.game.deck.begin(), s.game.deck.end(), c), 0);
        for (const Seat& seat : s.game.seats)
            if (seat.hole) {
                EXPECT_EQ(std::count(seat.hole->begin(), seat.hole->end(), c), 0);
            }
    }
    // Two cards are withheld for the seat that sits out and four are dealt to the two seats with
    // chips, leaving 46. The five board cards are still in the deck at this point.
    EXPECT_EQ(s.game.deck.size(), 52u - 2 - 4);
}

TEST(Lab, FullyFixedDealOnlyTheProfilesVary) {
    LabDeal deal = open_deal(3, "2h3h4h5d6d");
    deal.holes = {parse_hole("AsKs"), parse_hole("QcJc"), parse_hole("Td9d")};
    const Session a = lab(lab_table(3), 1, 2, {1000, 2000, 3000}, deal, 1);
    const Session b = lab(lab_table(3), 1, 2, {1000, 2000, 3000}, deal, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.game.seats[i].hole, deal.holes[i]);
        EXPECT_EQ(b.game.seats[i].hole, deal.holes[i]);
    }
    // The board comes off the end of the deck, in order.
    const std::vector<Card> board = parse_cards("2h3h4h5d6d");
    // Cards are taken from the back of the deck, so the first flop card is its last element.
    // Comparing from rbegin reads the board in dealing order.
    EXPECT_TRUE(std::equal(board.begin(), board.end(), a.game.deck.rbegin()));
    EXPECT_TRUE(std::equal(board.begin(), board.end(), b.game.deck.rbegin()));
    // With all hole and board cards fixed, the generator's effect is still visible in the lineup,
    // which is drawn from it.
    EXPECT_NE(a.profiles, b.profiles);
}

TEST(Lab, TheDeckReplaysFromAGeneratorCopy) {
    LabDeal deal = open_deal(5, "Kc");
    deal.holes[1] = parse_hole("7s7c");
    deal.holes[3] = parse_hole("Ad2d"); // seat 3 has no chips: these stay out of the pool
    const std::vector<Chips> stacks = {800, 1200, 400, 0, 900};
    Rng rng = Rng::from_u64(77);
    // The copy must be taken before the hand is made, so that it starts from the same state and
    // repeats the same draws.
    Rng replay = rng;
    const SessionOrError made = start_lab_hand(lab_table(5), 2, 4, stacks, deal, rng);
    const Session& s = std::get<Session>(made);

    Deck pool;
    const Deck fresh = new_deck();
    const std::vector<Card> fixed = parse_cards("7s7c Ad2d Kc");
    // The pool is filled from the back of a new deck to its front. A shuffle moves positions, not
    // particular cards, so filling it in another order would give a different deal from the same
    // generator.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        if (std::find(fixed.begin(), fixed.end(), *it) == fixed.end()) pool.push_back(*it);
    shuffle(replay, std::span<Card>(pool));
    const auto take = [&pool] {
        const Card c = pool.back();
        pool.pop_back();
        return c;
    };
    std::vector<HoleCards> holes;
    // Seat 3 has no chips and is left out, so holes gets four entries and holes[3] belongs to seat
    // 4. Seat 1 takes its fixed cards and draws nothing, otherwise every later card would shift by
    // two.
    for (std::size_t seat : {0, 1, 2, 4}) {
        if (seat == 1) {
            holes.push_back(*deal.holes[1]);
            continue;
        }
        const Card first = take();
        holes.push_back({first, take()});
    }
    std::vector<Card> board = {card("Kc")};
    for (int i = 0; i < 4; ++i) board.push_back(take());
    Deck expected = pool;
    // The board goes back on the end reversed, so Kc, the first card to come, is the last element.
    // The deck then has 42 cards: 52 less the two withheld and the eight dealt.
    expected.insert(expected.end(), board.rbegin(), board.rend());

    EXPECT_EQ(s.game.seats[0].hole, holes[0]);
    EXPECT_EQ(s.game.seats[1].hole, holes[1]);
    EXPECT_EQ(s.game.seats[2].hole, holes[2]);
    EXPECT_FALSE(s.game.seats[3].hole);
    EXPECT_EQ(s.game.seats[4].hole, holes[3]);
    EXPECT_EQ(s.game.deck, expected);
    // The lineup draws after the shuffle.
    EXPECT_EQ(s.profiles, generate_lineup(5, Difficulty::Medium, replay));

    // The hero is seat 2, whose stack is 400. The start stacks keep the zero of seat 3, so that
    // list stays indexed by seat.
    EXPECT_EQ(s.hero_buyin, 400u);
    EXPECT_EQ(s.hero_hand_start_stack, 400u);
    EXPECT_EQ(s.hand_start_stacks, stacks);
    EXPECT_EQ(s.button, 4u);
    EXPECT_EQ(s.hand_number, 1u);
    EXPECT_EQ(s.difficulty, Difficulty::Medium);
    EXPECT_EQ(s.read_levels, std::vector<ReadLevel>(5, ReadLevel::None));
}

TEST(Lab, EverySeatIsPlayedBySeatAction) {
    Session s = lab(lab_table(3), 0, 0, {1000, 1000, 1000}, open_deal(3));
    int actions = 0;
    while (s.game.to_act) {
        const std::size_t seat = *s.game.to_act;
        // The refused action must leave the hand as it was, because the right seat acts on the
        // same state in the next line.
        EXPECT_EQ(seat_action(s, (seat + 1) % 3, Action::fold()), ActionError::NotYourTurn);
        ASSERT_FALSE(seat_action(s, seat, Action::fold()));
        ++actions;
    }
    // The button and the small blind fold, and the big blind wins without acting. The record flag
    // is checked without a call to record_finished_hand, so seat_action has to book the hand
    // itself.
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(s.game.street, Street::Complete);
    EXPECT_TRUE(s.hand_recorded);
}

} // namespace
} // namespace poker
