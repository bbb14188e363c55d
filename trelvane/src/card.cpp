/*
 * Converts cards and flops from text to numbers, a card back to text, and a pair index to its two
 * cards. Parsing takes characters off a cursor: parse_card reads a rank and a suit, and the
 * whole-text functions then refuse whatever is left over. Bad text comes back as an error value,
 * while an out-of-range number throws.
 */
#include "trelvane/card.hpp"

#include <algorithm>

namespace trelvane {

namespace {

// A character's position is its number, for parsing and printing alike: 'T' is rank 8.
constexpr std::string_view kRankChars = "23456789TJQKA";
constexpr std::string_view kSuitChars = "cdhs";

// Pairs run by lower card, then by higher: (0, 1) has index 0, (0, 51) has 50 and (1, 2) has 51.
constexpr std::array<HolePair, kNumPairs> make_pairs() {
    std::array<HolePair, kNumPairs> pairs{};
    std::size_t index = 0;
    for (int a = 0; a < kNumCards; ++a)
        for (int b = a + 1; b < kNumCards; ++b)
            pairs[index++] = {static_cast<CardId>(a), static_cast<CardId>(b)};
    return pairs;
}
constexpr std::array<HolePair, kNumPairs> kPairs = make_pairs();

} // namespace

HolePair pair_from_index(std::size_t index) {
    if (index >= kNumPairs) throw std::invalid_argument("pair_from_index: index beyond 1325");
    return kPairs[index];
}

Result<int> parse_rank(std::string_view character) {
    if (character.size() == 1) {
        const char upper = character[0] >= 'a' && character[0] <= 'z'
                               ? static_cast<char>(character[0] - 'a' + 'A')
                               : character[0];
        const std::size_t rank = kRankChars.find(upper);
        if (rank != std::string_view::npos) return static_cast<int>(rank);
    }
    return make_error("Expected rank character: " + std::string(character));
}

// Unlike ranks, suits are not folded to one case, so 'S' is an error.
Result<int> parse_suit(std::string_view character) {
    if (character.size() == 1) {
        const std::size_t suit = kSuitChars.find(character[0]);
        if (suit != std::string_view::npos) return static_cast<int>(suit);
    }
    return make_error("Expected suit character: " + std::string(character));
}

Result<CardId> parse_card(std::string_view& cursor) {
    const std::string_view rank_char = next_utf8_char(cursor);
    const std::string_view suit_char = next_utf8_char(cursor);
    // The suit is read second, so this one test covers both empty text and a lone rank.
    if (suit_char.empty()) return make_error("Unexpected end");
    const Result<int> rank = parse_rank(rank_char);
    if (!rank) return Error{rank.error()};
    const Result<int> suit = parse_suit(suit_char);
    if (!suit) return Error{suit.error()};
    return make_card(*rank, *suit);
}

Result<CardId> card_from_text(std::string_view text) {
    Result<CardId> card = parse_card(text);
    if (card && !text.empty()) return make_error("Expected exactly two characters");
    return card;
}

Result<std::array<CardId, 3>> parse_flop(std::string_view text) {
    std::array<CardId, 3> flop{};
    for (CardId& card : flop) {
        const Result<CardId> parsed = parse_card(text);
        if (!parsed) return Error{parsed.error()};
        card = *parsed;
    }
    if (!text.empty()) return make_error("Expected exactly three cards");
    // Sorting puts equal cards side by side, so comparing neighbours finds every duplicate; the
    // flop is also returned in ascending order.
    std::sort(flop.begin(), flop.end());
    if (flop[0] == flop[1] || flop[1] == flop[2]) return make_error("Cards must be unique");
    return flop;
}

std::string card_to_text(CardId card) {
    if (card >= kNumCards) throw std::invalid_argument("card_to_text: not a card");
    return {kRankChars[card_rank(card)], kSuitChars[card_suit(card)]};
}

} // namespace trelvane
