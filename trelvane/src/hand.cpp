#include "trelvane/hand.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace trelvane {

namespace {

constexpr HandKey kPair = 0x4000000;
constexpr HandKey kTwoPair = 0x8000000;
constexpr HandKey kTrips = 0xC000000;
constexpr HandKey kStraight = 0x10000000;
constexpr HandKey kFlush = 0x14000000;
constexpr HandKey kFullHouse = 0x18000000;
constexpr HandKey kQuads = 0x1C000000;
constexpr HandKey kStraightFlush = 0x20000000;
constexpr std::uint32_t kWheel = 0x100F; // A, 5, 4, 3, 2

std::uint32_t high_bit(std::uint32_t mask) {
    return std::bit_floor(mask); // 0 for an empty mask
}

bool several_bits(std::uint32_t mask) {
    return (mask & (mask - 1)) != 0;
}

// The `n` highest set bits of `mask`. Peels the top bit, since a portable build has no
// population-count instruction.
std::uint32_t keep_highest(std::uint32_t mask, int n) {
    std::uint32_t kept = 0;
    for (; n > 0 && mask != 0; --n) {
        const std::uint32_t top = std::bit_floor(mask);
        kept |= top;
        mask ^= top;
    }
    return kept;
}

// The top-card bit of the highest straight in `mask`, or 0.
std::uint32_t straight_top(std::uint32_t mask) {
    const std::uint32_t runs = (mask << 4) & (mask << 3) & (mask << 2) & (mask << 1) & mask;
    if (runs) return high_bit(runs);
    return (mask & kWheel) == kWheel ? 1u << 3 : 0;
}

HandKey flush_key(std::uint32_t suit_mask) {
    const std::uint32_t top = straight_top(suit_mask);
    return top ? kStraightFlush + top : kFlush + keep_highest(suit_mask, 5);
}

// Key of a hand without a flush, from the masks of ranks held at least once, twice, three
// and four times.
HandKey rank_key(std::uint32_t any, std::uint32_t two_plus, std::uint32_t three_plus,
                 std::uint32_t quads) {
    const std::uint32_t trips = three_plus & ~quads;
    const std::uint32_t pairs = two_plus & ~three_plus;
    const std::uint32_t singles = any & ~two_plus;
    if (quads) return kQuads + (quads << 13) + high_bit(any & ~quads);
    if (several_bits(trips)) {
        const std::uint32_t top = high_bit(trips);
        return kFullHouse + (top << 13) + high_bit(trips & ~top);
    }
    if (trips && pairs) return kFullHouse + (trips << 13) + high_bit(pairs);
    if (const std::uint32_t top = straight_top(any)) return kStraight + top;
    if (trips) return kTrips + (trips << 13) + keep_highest(singles, 2);
    if (several_bits(pairs)) {
        const std::uint32_t two = keep_highest(pairs, 2);
        return kTwoPair + (two << 13) + high_bit(any & ~two);
    }
    if (pairs) return kPair + (pairs << 13) + keep_highest(singles, 3);
    return keep_highest(any, 5);
}

// Rank masks and card counts per suit of the cards seen so far.
struct SuitMasks {
    std::array<std::uint32_t, 4> ranks{};
    std::array<std::uint8_t, 4> counts{};

    void add(CardId card) {
        ranks[card_suit(card)] |= 1u << card_rank(card);
        ++counts[card_suit(card)];
    }
};

HandKey key_of(const SuitMasks& m) {
    for (int suit = 0; suit < kNumSuits; ++suit)
        if (m.counts[suit] >= 5) return flush_key(m.ranks[suit]);
    const auto& s = m.ranks;
    const std::uint32_t any = s[0] | s[1] | s[2] | s[3];
    const std::uint32_t two_plus = (s[0] & s[1]) | (s[0] & s[2]) | (s[0] & s[3]) | (s[1] & s[2]) |
                                   (s[1] & s[3]) | (s[2] & s[3]);
    const std::uint32_t three_plus =
        (s[0] & s[1] & s[2]) | (s[0] & s[1] & s[3]) | (s[0] & s[2] & s[3]) | (s[1] & s[2] & s[3]);
    return rank_key(any, two_plus, three_plus, s[0] & s[1] & s[2] & s[3]);
}

// The strength of `hole` added to the five board cards of `board`; the caller has checked
// that the hole shares no card with the board.
Strength strength_on(SuitMasks board, HolePair hole) {
    board.add(hole.c1);
    board.add(hole.c2);
    return key_strength(key_of(board));
}

// Every key seven cards can make. A flush decides the key alone, so the flush keys are
// those of every five-rank suit mask; any other hand's key depends only on how many cards
// of each rank it holds, and every such count vector has a flush-free suit assignment.
std::vector<HandKey> enumerate_seven_card_keys() {
    std::vector<HandKey> keys;
    for (std::uint32_t mask = 0; mask < (1u << kNumRanks); ++mask)
        if (std::popcount(mask) == 5) keys.push_back(flush_key(mask));
    std::array<int, kNumRanks> counts{};
    auto visit = [&](auto& self, int rank, int left) -> void {
        if (rank == kNumRanks) {
            if (left != 0) return;
            std::array<std::uint32_t, 4> at_least{}; // at_least[k]: ranks held more than k times
            for (int r = 0; r < kNumRanks; ++r)
                for (int k = 0; k < counts[r]; ++k) at_least[k] |= 1u << r;
            keys.push_back(rank_key(at_least[0], at_least[1], at_least[2], at_least[3]));
            return;
        }
        for (int n = 0; n <= std::min(4, left); ++n) {
            counts[rank] = n;
            self(self, rank + 1, left - n);
        }
        counts[rank] = 0;
    };
    visit(visit, 0, 7);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() != kNumSevenCardKeys)
        throw std::logic_error("seven-card key table has the wrong size");
    return keys;
}

// Every (t1 < t2) runout the board leaves open: both off the flop and holding the fixed
// turn and river cards when they are set.
template <class F>
void for_each_runout(const BoardSetup& board, F&& f) {
    CardSet flop = 0;
    for (const CardId card : board.flop) flop |= card_bit(card);
    for (CardId t1 = 0; t1 < kNumCards; ++t1) {
        if (flop & card_bit(t1)) continue;
        for (CardId t2 = t1 + 1; t2 < kNumCards; ++t2) {
            if (flop & card_bit(t2)) continue;
            if (board.turn != kNoCard && t1 != board.turn && t2 != board.turn) continue;
            if (board.river != kNoCard && t1 != board.river && t2 != board.river) continue;
            f(t1, t2);
        }
    }
}

std::size_t count_open_runouts(const BoardSetup& board) {
    std::size_t count = 0;
    for_each_runout(board, [&](CardId, CardId) { ++count; });
    return count;
}

// Turn cards the tree deals, ascending: every card off the flop, or just the fixed turn.
std::vector<CardId> turn_cards(const BoardSetup& board) {
    if (board.turn != kNoCard) return {board.turn};
    std::vector<CardId> cards;
    for (CardId card = 0; card < kNumCards; ++card)
        if (std::find(board.flop.begin(), board.flop.end(), card) == board.flop.end())
            cards.push_back(card);
    return cards;
}

} // namespace

std::span<const HandKey> seven_card_keys() {
    static const std::vector<HandKey> keys = enumerate_seven_card_keys();
    return keys;
}

HandKey hand_key(std::span<const CardId> cards) {
    if (cards.size() < 5 || cards.size() > 7)
        throw std::invalid_argument("hand_key: needs five to seven cards");
    SuitMasks masks;
    CardSet seen = 0;
    for (const CardId card : cards) {
        if (card >= kNumCards) throw std::invalid_argument("hand_key: not a card");
        if (seen & card_bit(card)) throw std::invalid_argument("hand_key: a card occurs twice");
        seen |= card_bit(card);
        masks.add(card);
    }
    return key_of(masks);
}

Strength key_strength(HandKey key) {
    const std::span<const HandKey> keys = seven_card_keys();
    const HandKey* base = std::lower_bound(keys.data(), keys.data() + kNumSevenCardKeys, key);
    if (base == keys.data() + kNumSevenCardKeys || *base != key)
        throw std::logic_error("hand key is not a seven-card key");
    return static_cast<Strength>(base - keys.data() + 1);
}

std::optional<StrengthItem> evaluate_hand(const std::array<CardId, 5>& board,
                                          std::uint16_t position, HolePair hole) {
    for (const CardId card : board)
        if (card == hole.c1 || card == hole.c2) return std::nullopt;
    SuitMasks masks;
    for (const CardId card : board) masks.add(card);
    return StrengthItem{strength_on(masks, hole), position};
}

PositionLists filter_hand_indices(const HandLists& hands, CardId card1, CardId card2) {
    CardSet dead = card_bit(card1);
    if (card2 != kNoCard) dead |= card_bit(card2);
    PositionLists lists;
    for (int p = 0; p < 2; ++p) {
        const std::vector<HolePair>& list = hands[p];
        for (std::size_t i = 0; i < list.size(); ++i)
            if ((card_set(list[i]) & dead) == 0) lists[p].push_back(static_cast<std::uint16_t>(i));
    }
    return lists;
}

ValidIndices build_valid_indices(const BoardSetup& board, const HandLists& hands) {
    ValidIndices valid;
    valid.turn.resize(kNumCards);
    valid.river.reserve(count_open_runouts(board));
    if (board.turn == kNoCard) {
        for (int p = 0; p < 2; ++p) {
            valid.flop[p].resize(hands[p].size());
            for (std::size_t i = 0; i < hands[p].size(); ++i)
                valid.flop[p][i] = static_cast<std::uint16_t>(i);
        }
    }
    if (board.river == kNoCard)
        for (const CardId card : turn_cards(board))
            valid.turn[card] = filter_hand_indices(hands, card, kNoCard);
    for_each_runout(board, [&](CardId t1, CardId t2) {
        valid.river.entry(pair_index(t1, t2)) = filter_hand_indices(hands, t1, t2);
    });
    return valid;
}

namespace {

// Orders hand items by strength. Items arrive in position order and both sorts are stable,
// so equal strengths stay in position order. Short lists take an insertion sort; longer
// ones a two-pass radix sort on the 13-bit strength.
void sort_by_strength(std::span<StrengthItem> items, std::vector<StrengthItem>& scratch) {
    if (items.size() <= 20) {
        for (std::size_t i = 1; i < items.size(); ++i) {
            const StrengthItem item = items[i];
            std::size_t j = i;
            for (; j > 0 && items[j - 1].strength > item.strength; --j) items[j] = items[j - 1];
            items[j] = item;
        }
        return;
    }
    constexpr int kDigitBits = 7;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    static_assert(2 * kDigitBits >= std::bit_width(kNumSevenCardKeys));
    scratch.resize(items.size());
    const auto pass = [](std::span<const StrengthItem> from, std::span<StrengthItem> to,
                         int shift) {
        std::array<std::uint32_t, kBuckets + 1> start{};
        for (const StrengthItem& item : from)
            ++start[((item.strength >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
        for (const StrengthItem& item : from)
            to[start[(item.strength >> shift) & (kBuckets - 1)]++] = item;
    };
    pass(items, scratch, 0);
    pass(scratch, items, kDigitBits);
}

} // namespace

StrengthTables build_strength_tables(const BoardSetup& board, const HandLists& hands) {
    // A hand both players hold is evaluated once per runout: `distinct` lists every hand once
    // and `slot_of` maps each player's positions into it.
    constexpr std::uint16_t kNoSlot = 0xFFFF;
    std::vector<HolePair> distinct;
    std::array<std::vector<std::uint16_t>, 2> slot_of;
    std::vector<std::uint16_t> slot_by_pair(kNumPairs, kNoSlot);
    for (int p = 0; p < 2; ++p) {
        slot_of[p].reserve(hands[p].size());
        for (const HolePair& hand : hands[p]) {
            std::uint16_t& slot = slot_by_pair[pair_index(hand)];
            if (slot == kNoSlot) {
                slot = static_cast<std::uint16_t>(distinct.size());
                distinct.push_back(hand);
            }
            slot_of[p].push_back(slot);
        }
    }

    StrengthTables tables;
    tables.reserve(count_open_runouts(board));
    std::vector<Strength> strengths(distinct.size()); // 0: the hand touches the runout
    std::vector<StrengthItem> scratch;
    for_each_runout(board, [&](CardId t1, CardId t2) {
        SuitMasks board_masks;
        CardSet board_cards = card_bit(t1) | card_bit(t2);
        for (const CardId card : board.flop) {
            board_masks.add(card);
            board_cards |= card_bit(card);
        }
        board_masks.add(t1);
        board_masks.add(t2);
        for (std::size_t slot = 0; slot < distinct.size(); ++slot)
            strengths[slot] = (card_set(distinct[slot]) & board_cards) != 0
                                  ? Strength{0}
                                  : strength_on(board_masks, distinct[slot]);

        auto& entry = tables.entry(pair_index(t1, t2));
        for (int p = 0; p < 2; ++p) {
            std::vector<StrengthItem>& list = entry[p];
            list.reserve(hands[p].size() + 2);
            list.push_back({kLowestSentinel, 0});
            for (std::size_t i = 0; i < hands[p].size(); ++i)
                if (const Strength strength = strengths[slot_of[p][i]])
                    list.push_back({strength, static_cast<std::uint16_t>(i)});
            sort_by_strength(std::span(list).subspan(1), scratch);
            list.push_back({kHighestSentinel, 65535});
        }
    });
    return tables;
}

namespace {

CardId swap_suit(CardId card, int j, int k) {
    const int suit = card_suit(card);
    return suit == j   ? make_card(card_rank(card), k)
           : suit == k ? make_card(card_rank(card), j)
                       : card;
}

std::size_t swapped_pair_index(HolePair pair, int j, int k) {
    return pair_index(swap_suit(pair.c1, j, k), swap_suit(pair.c2, j, k));
}

// Suits whose exchange leaves both ranges unchanged share a class.
std::array<int, 4> suit_classes(const BoardSetup& board) {
    std::array<int, 4> classes{};
    int next_class = 1;
    for (int g = 1; g < kNumSuits; ++g) {
        int same = -1;
        for (int j = 0; j < g && same < 0; ++j) {
            bool symmetric = true;
            for (int p = 0; p < 2 && symmetric; ++p)
                for (std::size_t i = 0; i < kNumPairs && symmetric; ++i)
                    symmetric = board.ranges[p][i] ==
                                board.ranges[p][swapped_pair_index(pair_from_index(i), j, g)];
            if (symmetric) same = j;
        }
        classes[g] = same >= 0 ? classes[same] : next_class++;
    }
    return classes;
}

std::array<RankMask, 4> suit_rank_masks(std::span<const CardId> cards) {
    std::array<RankMask, 4> masks{};
    for (const CardId card : cards) masks[card_suit(card)] |= RankMask(1u << card_rank(card));
    return masks;
}

// Fills each player's still-empty list with the position pairs that exchanging suits j and
// k maps onto each other.
void build_swap_list(std::array<SwapList, 2>& lists, int j, int k, const HandLists& hands) {
    constexpr std::uint16_t kMissing = 0xFFFF;
    for (int p = 0; p < 2; ++p) {
        if (!lists[p].empty()) continue;
        std::vector<std::uint16_t> position_of(kNumPairs, kMissing);
        for (std::size_t i = 0; i < hands[p].size(); ++i)
            position_of[pair_index(hands[p][i])] = static_cast<std::uint16_t>(i);
        for (std::size_t i = 0; i < hands[p].size(); ++i) {
            const std::uint16_t other = position_of[swapped_pair_index(hands[p][i], j, k)];
            if (other == kMissing)
                throw std::logic_error("suit exchange maps a hand outside the hand list");
            if (i < other) lists[p].emplace_back(static_cast<std::uint16_t>(i), other);
        }
    }
}

// Numbers the undealt cards in ascending order, skipping those of isomorphic suits; each
// skipped card refers to the number of the same rank in its representative suit.
// `representative[s]` is the suit standing for s, or -1 when s is dealt itself.
void collect_iso_cards(const std::array<int, 4>& representative, CardSet dealt,
                       std::vector<std::uint8_t>& refs, std::vector<CardId>& cards,
                       bool fill_cards) {
    std::array<std::uint8_t, kNumCards> number{};
    std::uint8_t next = 0;
    for (CardId card = 0; card < kNumCards; ++card) {
        if (dealt & card_bit(card)) continue;
        const int rep = representative[card_suit(card)];
        if (rep < 0) {
            number[card] = next++;
            continue;
        }
        refs.push_back(number[make_card(card_rank(card), rep)]);
        if (fill_cards) cards.push_back(card);
    }
}

} // namespace

SuitIsomorphism build_suit_isomorphism(const BoardSetup& board, const HandLists& hands) {
    SuitIsomorphism iso;
    const std::array<int, 4> classes = suit_classes(board);
    const std::array<RankMask, 4> flop_masks = suit_rank_masks(board.flop);
    CardSet flop = 0;
    for (const CardId card : board.flop) flop |= card_bit(card);

    if (board.turn == kNoCard) {
        std::array<int, 4> representative{-1, -1, -1, -1};
        for (int j = 1; j < kNumSuits; ++j)
            for (int k = 0; k < j; ++k)
                if (flop_masks[k] == flop_masks[j] && classes[k] == classes[j]) {
                    representative[j] = k;
                    build_swap_list(iso.turn_swap[j], j, k, hands);
                    break;
                }
        collect_iso_cards(representative, flop, iso.turn_iso_refs, iso.turn_iso_cards, true);
    }

    if (board.river == kNoCard) {
        std::array<bool, 4> cards_filled{};
        for (const CardId turn : turn_cards(board)) {
            const std::array<CardId, 4> seen{board.flop[0], board.flop[1], board.flop[2], turn};
            const std::array<RankMask, 4> masks = suit_rank_masks(seen);
            const int turn_suit = card_suit(turn);
            std::array<int, 4> representative{-1, -1, -1, -1};
            for (int j = 1; j < kNumSuits; ++j)
                for (int k = 0; k < j; ++k)
                    if (masks[k] == masks[j] && classes[k] == classes[j] &&
                        (board.turn != kNoCard || flop_masks[k] == flop_masks[j])) {
                        representative[j] = k;
                        build_swap_list(iso.river_swap[turn_suit][j], j, k, hands);
                        break;
                    }
            collect_iso_cards(representative, flop | card_bit(turn), iso.river_iso_refs[turn],
                              iso.river_iso_cards[turn_suit], !cards_filled[turn_suit]);
            cards_filled[turn_suit] = true;
        }
    }
    return iso;
}

} // namespace trelvane
