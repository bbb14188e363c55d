// The game library's evaluator and the solver's must rank every hand alike: one strictly
// increasing map from poker::HandValue to the solver's key or strength, so that a better hand,
// a worse hand and a tie read the same on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "poker/engine/cards.hpp"
#include "poker/engine/eval.hpp"
#include "poker/engine/rng.hpp"
#include "trelvane/card.hpp"
#include "trelvane/hand.hpp"

namespace {

using poker::Card;

trelvane::CardId solver_card(Card c) {
    return trelvane::make_card(poker::rank_value(c.rank) - 2, poker::suit_value(c.suit));
}

// Fails unless equal values have equal solver numbers and larger values larger ones.
template <class SolverNumber>
void expect_same_order(std::vector<std::pair<poker::HandValue, SolverNumber>> pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::size_t disagreements = 0;
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        const auto& [value, number] = pairs[i];
        const auto& [prev_value, prev_number] = pairs[i - 1];
        if (value == prev_value || number <= prev_number) {
            if (++disagreements <= 5)
                ADD_FAILURE() << std::hex << "values " << prev_value << " < " << value
                              << " but solver " << std::dec << prev_number << ", " << number;
        }
    }
    EXPECT_EQ(disagreements, 0u);
}

TEST(EvaluatorCrossCheck, FiveCardSetsOrderedAlike) {
    std::vector<std::pair<poker::HandValue, trelvane::HandKey>> pairs;
    std::array<Card, 5> hand{};
    std::array<trelvane::CardId, 5> ids{};
    const auto visit = [&] {
        for (std::size_t i = 0; i < 5; ++i) ids[i] = solver_card(hand[i]);
        pairs.emplace_back(poker::evaluate_cards(hand).value, trelvane::hand_key(ids));
    };
#ifdef VELDRIN_SANITIZED
    // Sampled: 200,000 seeded sets.
    poker::Rng rng = poker::Rng::from_u64(5);
    poker::Deck deck = poker::new_deck();
    for (int n = 0; n < 200000; ++n) {
        poker::partial_shuffle(rng, std::span<Card>(deck), 5);
        std::copy_n(deck.end() - 5, 5, hand.begin());
        visit();
    }
#else
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        hand = {poker::card_from_index(a), poker::card_from_index(b),
                                poker::card_from_index(c), poker::card_from_index(d),
                                poker::card_from_index(e)};
                        visit();
                    }
    ASSERT_EQ(pairs.size(), 2598960u);
#endif
    expect_same_order(std::move(pairs));
}

// Seven cards through the solver's own path: five board cards and a hole pair.
TEST(EvaluatorCrossCheck, SevenCardSetsOrderedAlike) {
#ifdef VELDRIN_SANITIZED
    constexpr int kSets = 100000;
#else
    constexpr int kSets = 1000000;
#endif
    std::vector<std::pair<poker::HandValue, trelvane::Strength>> pairs;
    pairs.reserve(kSets);
    poker::Rng rng = poker::Rng::from_u64(7);
    poker::Deck deck = poker::new_deck();
    for (int n = 0; n < kSets; ++n) {
        poker::partial_shuffle(rng, std::span<Card>(deck), 7);
        const std::span<const Card> hand = std::span<const Card>(deck).last(7);
        std::array<trelvane::CardId, 5> board{};
        for (std::size_t i = 0; i < 5; ++i) board[i] = solver_card(hand[i]);
        const trelvane::CardId h1 = solver_card(hand[5]), h2 = solver_card(hand[6]);
        const auto item = trelvane::evaluate_hand(board, 0, {std::min(h1, h2), std::max(h1, h2)});
        ASSERT_TRUE(item.has_value());
        pairs.emplace_back(poker::evaluate_cards(hand).value, item->strength);
    }
    expect_same_order(std::move(pairs));
}

} // namespace
