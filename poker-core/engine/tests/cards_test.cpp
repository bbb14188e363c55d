/*
 * Pins down the deck order and the card texts. The fresh deck runs suit by suit, deuce to ace, and
 * card_index must give back the position: the ace of clubs is 12, the two of diamonds 13. Short
 * texts take two characters, so ten is written T.
 */
#include "poker/engine/cards.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace poker;

TEST(Cards, FreshDeckIsSuitMajorAndDistinct) {
    Deck d = new_deck();
    ASSERT_EQ(d.size(), 52u);
    std::set<int> seen;
    for (Card c : d) seen.insert(card_index(c));
    EXPECT_EQ(seen.size(), 52u);
    EXPECT_EQ(d[0], (Card{Rank::Two, Suit::Clubs}));
    EXPECT_EQ(d[12], (Card{Rank::Ace, Suit::Clubs}));
    EXPECT_EQ(d[13], (Card{Rank::Two, Suit::Diamonds}));
    EXPECT_EQ(d[51], (Card{Rank::Ace, Suit::Spades}));
    for (int i = 0; i < 52; ++i) EXPECT_EQ(card_index(d[i]), i);
}

TEST(Cards, Texts) {
    EXPECT_EQ(card_chars({Rank::Ten, Suit::Diamonds}), "Td");
    EXPECT_EQ(card_chars({Rank::Two, Suit::Clubs}), "2c");
    EXPECT_EQ(card_chars({Rank::Ace, Suit::Hearts}), "Ah");
    for (Card c : new_deck()) EXPECT_EQ(card_chars(c).size(), 2u);
    EXPECT_EQ(fmt_card_debug({Rank::Ace, Suit::Spades}), "Card { rank: Ace, suit: Spades }");
    EXPECT_EQ(fmt_suit_debug(Suit::Diamonds), "Diamonds");
}
