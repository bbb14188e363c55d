/*
 * Checks the poker hand evaluator and the tables a two-player game builds from it, in that order.
 * Cards become an integer key, key_strength turns the key into its place in the ascending
 * seven-card key table, and the strength lists pair that place with a hand's position in a
 * player's list. The later tests build a board with setup_from and filter both ranges with
 * hands_of, and the positions in those lists are what the strength, valid-index and swap tables
 * refer to. Each test builds its own data, so no order between tests is needed. Under
 * VELDRIN_SANITIZED the two heaviest loops visit only a part of their cases.
 */
#include "trelvane/hand.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace trelvane;

namespace {

// The result is dereferenced without a check, so the text must be a valid card such as "Ah".
CardId card(const char* text) {
    return *card_from_text(text);
}

// Passes the cards on in the order written, repeats included, so a test can also feed hand_key a
// duplicate card.
HandKey key_of(std::initializer_list<const char*> texts) {
    std::vector<CardId> cards;
    for (const char* text : texts) cards.push_back(card(text));
    return hand_key(cards);
}

// Ranks count from 0 for the deuce to 12 for the ace. Shifted left by 13, a rank lands in the
// upper rank field: bit(12) << 13 is bit 25, just below the category number that starts at bit 26.
constexpr HandKey bit(int rank) {
    return HandKey{1} << rank;
}

TEST(SevenCardKeys, TableIsAscendingWithFixedEnds) {
    const auto keys = seven_card_keys();
    ASSERT_EQ(keys.size(), kNumSevenCardKeys);
    EXPECT_EQ(keys.front(), 0xECu);
    EXPECT_EQ(keys.back(), 0x20001000u);
    // With greater_equal the search finds the first neighbours that do not strictly rise, so
    // reaching the end rules out duplicates as well as disorder. Strengths are positions in this
    // table, so either one would break the ranking.
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end());
}

// The initializer_list member does not own its elements. Cases written directly in braces, as
// below, keep their arrays alive as long as the case array; a case filled from a temporary list
// would dangle.
struct KeyCase {
    const char* name;
    std::initializer_list<const char*> cards;
    HandKey key;
};

TEST(HandKey, NamedKeys) {
    // A key is a category from bit 26 up, the paired or tripled ranks in bits 13 to 25, and
    // kickers or other single ranks in bits 0 to 12. The weakest seven keeps 9, 8, 7, 5 and 4,
    // which are bits 7, 6, 5, 3 and 2, hence 0xEC. A straight stores just its top card, so the
    // wheel is bit 3, the five, and not the ace. Where three pairs or two trips compete, the
    // leftover rank moves to the lower field.
    const KeyCase cases[] = {
        {"weakest seven", {"9c", "8d", "7h", "5s", "4c", "3d", "2h"}, 0xEC},
        {"wheel straight flush", {"Ah", "2h", "3h", "4h", "5h", "Kd", "Kc"}, 0x20000008},
        {"six-high straight flush", {"2h", "3h", "4h", "5h", "6h", "Ah", "Kc"}, 0x20000010},
        {"royal flush", {"Ts", "Js", "Qs", "Ks", "As", "2c", "2d"}, 0x20001000},
        {"wheel straight", {"Ah", "2d", "3h", "4c", "5s", "Kd", "9c"}, 0x10000008},
        {"six-high straight over the wheel",
         {"Ah", "2d", "3h", "4c", "5s", "6d", "Kc"},
         0x10000010},
        {"aces full of kings from two trips",
         {"Ac", "Ad", "Ah", "Kc", "Kd", "Kh", "2s"},
         0x18000000 + (bit(12) << 13) + bit(11)},
        {"three pairs: queen kicker",
         {"Ac", "Ad", "Kc", "Kd", "Qc", "Qd", "2s"},
         0x8000000 + ((bit(12) | bit(11)) << 13) + bit(10)},
        {"full house takes the higher pair",
         {"7c", "7d", "7h", "Kc", "Kd", "2c", "2d"},
         0x18000000 + (bit(5) << 13) + bit(11)},
        {"quads with the highest other rank",
         {"9c", "9d", "9h", "9s", "Kc", "Kd", "Ah"},
         0x1C000000 + (bit(7) << 13) + bit(12)},
        {"flush beats the straight and keeps five ranks",
         {"2h", "5h", "7h", "9h", "Jh", "Kh", "Tc"},
         0x14000000 + bit(11) + bit(9) + bit(7) + bit(5) + bit(3)},
        {"trips with two kickers",
         {"5c", "5d", "5h", "Ac", "Jd", "9h", "2s"},
         0xC000000 + (bit(3) << 13) + bit(12) + bit(9)},
        {"one pair with three kickers",
         {"Qc", "Qd", "Ac", "Jd", "9h", "7s", "2c"},
         0x4000000 + (bit(10) << 13) + bit(12) + bit(9) + bit(7)},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(key_of(c.cards), c.key) << c.name;
}

TEST(HandKey, StrengthOrder) {
    // Strengths start at 1, which leaves 0 free for the lower sentinel of the strength lists.
    const Strength weakest = key_strength(0xEC);
    EXPECT_EQ(weakest, 1);
    EXPECT_EQ(key_strength(0x20001000), 4824);
    EXPECT_LT(key_strength(0x20000008), key_strength(0x20000010)); // wheel below six-high
    EXPECT_LT(key_strength(0x10000008), key_strength(0x10000010));
    // 0x1E01 is bits 12, 11, 10, 9 and 0, an A-K-Q-J-2 flush, set against the ace-high straight.
    EXPECT_GT(key_strength(0x14000000 + 0x1E01), key_strength(0x10001000)); // flush > straight
    EXPECT_THROW((void)key_strength(0x1F), std::logic_error);       // five-card-only high card
    EXPECT_THROW((void)key_strength(0x20001001), std::logic_error); // beyond the last key
    // The repeated 2c must be refused, since a hand with the same card twice has no meaningful
    // key.
    EXPECT_THROW((void)key_of({"2c", "3d", "5h", "7s", "2c"}), std::invalid_argument);
}

// Distinct keys and the standard category counts over every five-card hand.
TEST(HandKey, AllFiveCardHands) {
    // Indexed by category, from 0 for high card to 8 for straight flush.
    std::array<std::uint64_t, 9> per_category{};
    std::vector<HandKey> keys;
    keys.reserve(2598960);
    std::array<CardId, 5> hand{};
    // Each index starts above the one before it, so every set of five cards is visited once and in
    // ascending order: C(52,5) = 2598960 hands.
    for (hand[0] = 0; hand[0] < 52; ++hand[0])
        for (hand[1] = hand[0] + 1; hand[1] < 52; ++hand[1])
            for (hand[2] = hand[1] + 1; hand[2] < 52; ++hand[2])
                for (hand[3] = hand[2] + 1; hand[3] < 52; ++hand[3])
                    for (hand[4] = hand[3] + 1; hand[4] < 52; ++hand[4]) {
                        const HandKey key = hand_key(hand);
                        keys.push_back(key);
                        // The shift drops both 13-bit rank fields and leaves the category;
                        // 0x14000000 >> 26 is 5, a flush.
                        ++per_category[key >> 26];
                    }
    EXPECT_EQ(keys.size(), 2598960u);
    std::sort(keys.begin(), keys.end());
    // std::unique only merges neighbours, so the sort above has to come first.
    EXPECT_EQ(std::unique(keys.begin(), keys.end()) - keys.begin(), 7462);
    const std::array<std::uint64_t, 9> expected{1302540, 1098240, 123552, 54912, 10200,
                                                5108,    3744,    624,    40};
    EXPECT_EQ(per_category, expected);
}

// A seven-card key is the best key of its 21 five-card subsets.
TEST(HandKey, SevenCardsTakeTheBestFive) {
    // The fixed seed makes a failing trial repeatable with the same standard library.
    std::mt19937_64 rng(20240611);
    std::array<CardId, 52> deck{};
    for (int c = 0; c < 52; ++c) deck[c] = static_cast<CardId>(c);
    for (int trial = 0; trial < 50000; ++trial) {
        std::shuffle(deck.begin(), deck.end(), rng);
        // The span views the front of the deck rather than copying it, so it is valid for this
        // trial until the next shuffle.
        const std::span<const CardId> seven(deck.data(), 7);
        HandKey best = 0;
        // Leaving out two different positions of seven gives the 21 subsets, each tried once
        // because skip2 stays above skip1.
        for (int skip1 = 0; skip1 < 7; ++skip1)
            for (int skip2 = skip1 + 1; skip2 < 7; ++skip2) {
                std::vector<CardId> five;
                for (int i = 0; i < 7; ++i)
                    if (i != skip1 && i != skip2) five.push_back(seven[i]);
                best = std::max(best, hand_key(five));
            }
        ASSERT_EQ(hand_key(seven), best);
    }
}

// Every seven-card hand's key is in the table, and every table key occurs.
TEST(SevenCardKeys, MatchEverySevenCardHand) {
    // One slot more than there are keys, because strengths run from 1 to 4824 and index the vector
    // directly. Slot 0 stays false.
    std::vector<bool> seen(kNumSevenCardKeys + 1);
    std::uint64_t hands = 0;
#ifdef VELDRIN_SANITIZED
    const int first_limit = 4; // hands whose lowest card is one of the four deuces
#else
    const int first_limit = 52;
#endif
    std::array<CardId, 7> h{};
    for (h[0] = 0; h[0] < first_limit; ++h[0])
        for (h[1] = h[0] + 1; h[1] < 52; ++h[1])
            for (h[2] = h[1] + 1; h[2] < 52; ++h[2])
                for (h[3] = h[2] + 1; h[3] < 52; ++h[3])
                    for (h[4] = h[3] + 1; h[4] < 52; ++h[4])
                        for (h[5] = h[4] + 1; h[5] < 52; ++h[5])
                            for (h[6] = h[5] + 1; h[6] < 52; ++h[6]) {
                                // key_strength throws for a key that is not in the table, so a
                                // hand without an entry fails the test here and not in the count
                                // below.
                                seen[key_strength(hand_key(h))] = true;
                                ++hands;
                            }
#ifndef VELDRIN_SANITIZED
    // C(52,7) hands, and each strength reached at least once. Both totals need the full loop, so
    // they are left out of the shortened build; the count starts at slot 1 because slot 0 is no
    // strength.
    EXPECT_EQ(hands, 133784560u);
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 4824);
#endif
}

TEST(EvaluateHand, RefusesHolesOnTheBoard) {
    const std::array<CardId, 5> board{card("Ah"), card("Kd"), card("7c"), card("2s"), card("9h")};
    // One shared card is enough to refuse a hand, whether it is the first hole card, as 9h here,
    // or the second, as Ah below.
    EXPECT_FALSE(evaluate_hand(board, 0, {card("9h"), card("Tc")}).has_value());
    EXPECT_FALSE(evaluate_hand(board, 0, {card("2c"), card("Ah")}).has_value());
    const auto item = evaluate_hand(board, 7, {card("Ac"), card("As")});
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->position, 7);
    // Strength is 1-based, so its key sits one index lower. Ac As with the Ah on the board gives
    // three aces with king and nine kickers, bits 11 and 7.
    EXPECT_EQ(seven_card_keys()[item->strength - 1],
              0xC000000 + (bit(12) << 13) + bit(11) + bit(7));
}

// Parses without checks, so the texts must be valid. The first range becomes player 0 and the
// second player 1, and a street left at kNoCard is undealt.
BoardSetup setup_from(const char* flop, const char* oop, const char* ip, CardId turn = kNoCard,
                      CardId river = kNoCard) {
    BoardSetup board;
    board.flop = *parse_flop(flop);
    board.turn = turn;
    board.river = river;
    board.ranges = {*parse_range(oop), *parse_range(ip)};
    return board;
}

// Every dealt card is dead, so a hand that touches one is removed before positions are assigned.
// Tables must be built from lists made for the same board: fixing a turn can shift the positions.
HandLists hands_of(const BoardSetup& board) {
    CardSet dead = 0;
    for (const CardId c : board.flop) dead |= card_bit(c);
    if (board.turn != kNoCard) dead |= card_bit(board.turn);
    if (board.river != kNoCard) dead |= card_bit(board.river);
    return {build_private_hands(board.ranges[0], dead).hands,
            build_private_hands(board.ranges[1], dead).hands};
}

TEST(StrengthTables, RiverBoardHasOneSortedEntry) {
    const BoardSetup board = setup_from("Td9d6h", "AA,KK,QhJh", "As2s,33", card("2c"), card("8c"));
    const HandLists hands = hands_of(board);
    const StrengthTables tables = build_strength_tables(board, hands);
    EXPECT_EQ(tables.num_runouts(), 1u); // the other indexes take no room
    const std::size_t runout = pair_index(card("2c"), card("8c"));
    for (std::size_t i = 0; i < kNumPairs; ++i) {
        // A runout is addressed by the pair index of turn and river, and with both fixed just one
        // index may hold lists. The others must still be readable as empty entries.
        if (i != runout) {
            EXPECT_TRUE(tables[i][0].empty() && tables[i][1].empty()) << i;
        }
    }
    const auto& oop = tables[runout][0];
    ASSERT_EQ(oop.size(), hands[0].size() + 2);
    // Real strengths lie between 1 and 4824, so {0, 0} sorts before and {65535, 65535} after every
    // hand. They account for the two extra items in the size check.
    EXPECT_EQ(oop.front(), (StrengthItem{0, 0}));
    EXPECT_EQ(oop.back(), (StrengthItem{65535, 65535}));
    EXPECT_TRUE(std::is_sorted(oop.begin(), oop.end()));
    // QhJh makes the straight and tops the list.
    const auto straight =
        std::find(hands[0].begin(), hands[0].end(), HolePair{card("Jh"), card("Qh")});
    // The last item is the upper sentinel, so the strongest hand is one before it.
    EXPECT_EQ(oop[oop.size() - 2].position, straight - hands[0].begin());
    EXPECT_EQ(hands[1].size(), 7u); // As2s and the six combos of 33
    EXPECT_EQ(tables[runout][1].size(), hands[1].size() + 2);
}

// Every list of a flop game is the evaluator's items between the sentinels, ordered by
// strength then position; the ranges overlap but differ, so shared and own hands both occur.
TEST(StrengthTables, FlopListsMatchTheEvaluator) {
    const BoardSetup board = setup_from("Td9d6h", "22+,A2+,K2+,Q2s+,J7s+,T8o+,98s,87s:0.5",
                                        "55+,A8+,KTs+,QJ,J9s+,T9s,AhKd,3c2c");
    const HandLists hands = hands_of(board);
    const StrengthTables tables = build_strength_tables(board, hands);
    std::size_t runouts = 0;
#ifdef VELDRIN_SANITIZED
    // From t1 = 0 the sampled second cards are 1, 8, 15 and so on.
    const int step = 7; // a sample of the runouts
#else
    const int step = 1;
#endif
    for (CardId t1 = 0; t1 < 52; ++t1)
        for (CardId t2 = t1 + 1; t2 < 52; t2 += step) {
            const auto& entry = tables[pair_index(t1, t2)];
            // A runout that reuses a flop card cannot be dealt, and its lists must be wholly
            // empty, without even the sentinels.
            const bool open =
                std::find(board.flop.begin(), board.flop.end(), t1) == board.flop.end() &&
                std::find(board.flop.begin(), board.flop.end(), t2) == board.flop.end();
            if (!open) {
                EXPECT_TRUE(entry[0].empty() && entry[1].empty());
                continue;
            }
            ++runouts;
            const std::array<CardId, 5> cards{board.flop[0], board.flop[1], board.flop[2], t1, t2};
            for (int p = 0; p < 2; ++p) {
                // The expected list is rebuilt by evaluating each hand directly. Hands that share
                // a card with the five board cards yield no item and drop out, while the others
                // keep their position in the full list.
                std::vector<StrengthItem> expected{{0, 0}};
                for (std::size_t i = 0; i < hands[p].size(); ++i)
                    if (const auto item =
                            evaluate_hand(cards, static_cast<std::uint16_t>(i), hands[p][i]))
                        expected.push_back(*item);
                // Sorting starts after the lower sentinel, and the upper one is appended
                // afterwards, so both stay at the ends.
                std::sort(expected.begin() + 1, expected.end());
                expected.push_back({65535, 65535});
                ASSERT_EQ(entry[p], expected) << card_to_text(t1) << card_to_text(t2) << " p" << p;
                // Room is kept for every hand plus both sentinels, even on runouts where blocked
                // hands make the list shorter.
                EXPECT_GE(entry[p].capacity(), hands[p].size() + 2);
            }
        }
    // Guards against the test passing because no runout was compared.
    EXPECT_GT(runouts, 0u);
}

TEST(StrengthTables, HandsTouchingTheRunoutAreLeftOut) {
    // Every IP hand holds the 2c or the 3d.
    const BoardSetup board = setup_from("Td9d6h", "AA", "4c2c,4d3d", card("2c"), card("3d"));
    const HandLists hands = hands_of(board);
    EXPECT_TRUE(hands[1].empty()); // dead cards remove them from the list already
    const BoardSetup flop_board = setup_from("Td9d6h", "AA", "4c2c,4d3d", card("2c"));
    const HandLists flop_hands = hands_of(flop_board);
    ASSERT_EQ(flop_hands[1].size(), 1u); // 3d4d; 2c4c touches the fixed turn
    const StrengthTables tables = build_strength_tables(flop_board, flop_hands);
    const auto& ip = tables[pair_index(card("2c"), card("3d"))][1];
    // The 3d river blocks the one remaining hand. The runout is still dealable, so its list holds
    // the two sentinels instead of being empty.
    EXPECT_EQ(ip, (std::vector<StrengthItem>{{0, 0}, {65535, 65535}}));
    // The 5d blocks nothing, which leaves 3d4d between the sentinels: three items.
    EXPECT_EQ(tables[pair_index(card("2c"), card("5d"))][1].size(), 3u);
}

TEST(ValidIndices, ListsPerStreet) {
    const BoardSetup board = setup_from("Td9d6h", "AcKc,2c2d,AsKs", "QQ");
    const HandLists hands = hands_of(board);
    const ValidIndices valid = build_valid_indices(board, hands);
    // The list follows card order and not the order of the range text: 2c2d is 0, AcKc is 1 and
    // AsKs is 2. That is why a 2c turn leaves {1, 2}, and adding the As leaves {1}.
    EXPECT_EQ(valid.flop[0], (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(valid.flop[1].size(), 6u);
    EXPECT_TRUE(valid.turn[card("Td")][0].empty()); // a flop card gets no entry
    EXPECT_EQ(valid.turn[card("2c")][0], (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(valid.river[pair_index(card("2c"), card("As"))][0], (std::vector<std::uint16_t>{1}));
    // With Qc and Qd dealt, only QhQs remains of the six queen pairs.
    EXPECT_EQ(valid.river[pair_index(card("Qc"), card("Qd"))][1].size(), 1u);

    const BoardSetup turn_board = setup_from("Td9d6h", "AcKc,2c2d,AsKs", "QQ", card("2c"));
    const ValidIndices turn_valid = build_valid_indices(turn_board, hands_of(turn_board));
    // With the turn already fixed the flop lists stay empty, and just the entry of the 2c is
    // filled on the turn level. The 2c also removes 2c2d from the hands, leaving two.
    EXPECT_TRUE(turn_valid.flop[0].empty() && turn_valid.flop[1].empty());
    EXPECT_EQ(turn_valid.turn[card("2c")][0].size(), 2u);
    EXPECT_TRUE(turn_valid.turn[card("3c")][0].empty());
    EXPECT_EQ(turn_valid.river[pair_index(card("2c"), card("As"))][0].size(), 1u);
    EXPECT_TRUE(turn_valid.river[pair_index(card("3c"), card("As"))][0].empty());
    // 52 cards less three on the flop and one on the turn leave 48 rivers.
    EXPECT_EQ(turn_valid.river.num_runouts(), 48u); // only the fixed turn's rivers take room
}

// Checks that a swap list maps each hand onto its suit-exchanged twin, each pair once.
void expect_swap_list(const SwapList& list, const std::vector<HolePair>& hands, int j, int k) {
    // Exchanges suits j and k and keeps the rank; cards of other suits pass through. Applying it
    // twice gives the card back, so moved hands come in pairs.
    const auto swap = [&](CardId c) {
        const int s = card_suit(c);
        return s == j ? make_card(card_rank(c), k) : s == k ? make_card(card_rank(c), j) : c;
    };
    // Counts the hands that change under the exchange. For AA with clubs and diamonds swapped,
    // AcAh and AdAh trade places, as do AcAs and AdAs, so four hands move and the list has two
    // entries. AcAd only has its cards reversed, so the count needs pair_index to ignore their
    // order.
    std::size_t moved = 0;
    for (const HolePair& h : hands)
        if (pair_index(swap(h.c1), swap(h.c2)) != pair_index(h)) ++moved;
    EXPECT_EQ(list.size() * 2, moved);
    for (const auto& [a, b] : list) {
        // The lower position comes first, which rules out a hand paired with itself and a pair
        // listed in both directions.
        ASSERT_LT(a, b);
        EXPECT_EQ(pair_index(swap(hands[a].c1), swap(hands[a].c2)), pair_index(hands[b]));
    }
}

TEST(SuitIsomorphism, MonotoneFlopWithSymmetricRanges) {
    const BoardSetup board = setup_from("Ks8s3s", "22+,A2s+,KTo+", "QQ-55,AJ+,76s");
    const HandLists hands = hands_of(board);
    const SuitIsomorphism iso = build_suit_isomorphism(board, hands);

    // Diamonds and hearts fold into clubs: 13 clubs and 10 spades are dealt.
    ASSERT_EQ(iso.turn_iso_cards.size(), 26u);
    ASSERT_EQ(iso.turn_iso_refs.size(), 26u);
    for (std::size_t i = 0; i < iso.turn_iso_cards.size(); ++i) {
        const CardId c = iso.turn_iso_cards[i];
        EXPECT_TRUE(card_suit(c) == 1 || card_suit(c) == 2);
        // The clubs card of that rank is the child numbered by the dealt cards below it:
        // clubs and spades of lower rank (spades not on the flop).
        const int rank = card_rank(c);
        // Two cards per lower rank, less the spades already on the flop. For the 5d, rank 3 gives
        // 6, and the 3s takes one away: 2c, 3c, 4c, 2s and 4s make 5. The club of the same rank
        // comes before its spade, so nothing at that rank is added.
        int below = 2 * rank;
        for (const CardId f : board.flop)
            if (card_rank(f) < rank) --below;
        EXPECT_EQ(iso.turn_iso_refs[i], below) << card_to_text(c);
    }
    for (int p = 0; p < 2; ++p) {
        // Swap lists are indexed by the suit that folds, then by player. Clubs stand for the
        // others and spades are set apart by the flop, so neither has a swap.
        EXPECT_TRUE(iso.turn_swap[0][p].empty());
        EXPECT_TRUE(iso.turn_swap[3][p].empty());
        expect_swap_list(iso.turn_swap[1][p], hands[p], 1, 0);
        expect_swap_list(iso.turn_swap[2][p], hands[p], 2, 0);
    }

    // River after a spade turn: three empty suits again; after a club turn hearts fold into
    // diamonds only (clubs now hold the turn).
    EXPECT_EQ(iso.river_iso_cards[3].size(), 26u);
    EXPECT_EQ(iso.river_iso_refs[card("2s")].size(), 26u);
    ASSERT_EQ(iso.river_iso_cards[0].size(), 13u);
    for (const CardId c : iso.river_iso_cards[0]) EXPECT_EQ(card_suit(c), 2);
    EXPECT_EQ(iso.river_iso_refs[card("Ac")].size(), 13u);
    for (int p = 0; p < 2; ++p) {
        // The indexes are turn suit, river suit and player: after a club turn, hearts swap with
        // diamonds. Diamonds are the suit kept, so their own list is empty.
        expect_swap_list(iso.river_swap[0][2][p], hands[p], 2, 1);
        EXPECT_TRUE(iso.river_swap[0][1][p].empty());
    }
    EXPECT_TRUE(iso.river_iso_refs[card("Ks")].empty()); // a flop card deals no river
}

// One suit-specific hand in one range is enough to separate a suit, even though the other player's
// range treats all suits alike.
TEST(SuitIsomorphism, SuitSpecificHandBreaksTheSymmetry) {
    // AhKh is only in the hearts suit, so hearts stay apart; diamonds still fold into clubs.
    const BoardSetup board = setup_from("Ks8s3s", "22+,AhQh", "QQ-55");
    const SuitIsomorphism iso = build_suit_isomorphism(board, hands_of(board));
    // Half of the 26 cards that fold when both ranges are symmetric on this flop.
    ASSERT_EQ(iso.turn_iso_cards.size(), 13u);
    for (const CardId c : iso.turn_iso_cards) EXPECT_EQ(card_suit(c), 1);
}

// The ranges favour no suit, but the flop gives diamonds, clubs and hearts different ranks and
// spades none, so no two suits match. A Ts turn would give spades the same rank as diamonds, yet
// the river lists are keyed by turn suit and have to stay empty.
TEST(SuitIsomorphism, RainbowFlopDealsEveryCard) {
    const BoardSetup board = setup_from("Td9c6h", "22+,A2s+", "QQ-55,AJ+");
    const SuitIsomorphism iso = build_suit_isomorphism(board, hands_of(board));
    EXPECT_TRUE(iso.turn_iso_cards.empty());
    EXPECT_TRUE(iso.turn_iso_refs.empty());
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(iso.river_iso_cards[s].empty());
    for (int c = 0; c < 52; ++c) EXPECT_TRUE(iso.river_iso_refs[c].empty());
}

TEST(SuitIsomorphism, FixedTurnOnlyBuildsTheRiverLevel) {
    // Flop 7c7d7h with the 2s turn: clubs, diamonds and hearts hold the same ranks.
    const BoardSetup board = setup_from("7c7d7h", "AA,KQ", "JJ,T9s", card("2s"));
    const HandLists hands = hands_of(board);
    const SuitIsomorphism iso = build_suit_isomorphism(board, hands);
    // The turn is fixed, so there is no turn card to deal and nothing to fold on that level.
    EXPECT_TRUE(iso.turn_iso_cards.empty());
    // The seven of each suit lies on the flop, which leaves twelve cards per folded suit.
    ASSERT_EQ(iso.river_iso_cards[3].size(), 24u); // 12 diamonds and 12 hearts
    ASSERT_EQ(iso.river_iso_refs[card("2s")].size(), 24u);
    for (int p = 0; p < 2; ++p) expect_swap_list(iso.river_swap[3][1][p], hands[p], 1, 0);
}

} // namespace
