#pragma once
// The solver's evaluator and a game's per-board tables: strengths, valid hands, isomorphism.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "trelvane/card.hpp"
#include "trelvane/range.hpp"

namespace trelvane {

// Best five of five to seven cards: bits 26–29 category (0 high card … 8 straight flush),
// bits 13–25 the major ranks (pair, two pair, trips, the full house's three, quads), bits
// 0–12 the minor ranks (kickers, the full house's pair, a straight's top card, the five flush
// or high-card ranks). Larger keys are better hands.
using HandKey = std::uint32_t;

// 1 + the position of a key among all keys a seven-card hand can make: 1 to 4,824, higher
// wins, equal ties. 0 and 65,535 mark the ends of a strength list.
using Strength = std::uint16_t;
inline constexpr std::size_t kNumSevenCardKeys = 4824;
inline constexpr Strength kLowestSentinel = 0;
inline constexpr Strength kHighestSentinel = 65535;

// The 4,824 keys of seven-card hands, ascending; built once on first use, read-only after.
std::span<const HandKey> seven_card_keys();

// The key of five to seven distinct cards; other counts or a repeated card throw.
HandKey hand_key(std::span<const CardId> cards);

// The strength of a seven-card key; a key no seven cards make throws std::logic_error.
Strength key_strength(HandKey key);

// A hand's strength and its position in its player's hand list.
struct StrengthItem {
    Strength strength = 0;
    std::uint16_t position = 0;
    friend constexpr auto operator<=>(const StrengthItem&, const StrengthItem&) = default;
};
static_assert(sizeof(StrengthItem) == 4, "a strength list item is one 32-bit word");

// Nothing when the hole pair shares a card with the five board cards.
std::optional<StrengthItem> evaluate_hand(const std::array<CardId, 5>& board,
                                          std::uint16_t position, HolePair hole);

// The card configuration of a game: OOP's and IP's range, the flop, and the turn and river
// or kNoCard.
struct BoardSetup {
    std::array<RangeWeights, 2> ranges{};
    std::array<CardId, 3> flop{kNoCard, kNoCard, kNoCard};
    CardId turn = kNoCard;
    CardId river = kNoCard;
};

// Each player's hand list (player 0 OOP, 1 IP), ascending pair_index; positions are u16.
using HandLists = std::array<std::vector<HolePair>, 2>;
using PositionLists = std::array<std::vector<std::uint16_t>, 2>;

// Entries indexed by the pair_index of (turn, river). Only the runouts the board leaves open
// take room (a river game has one, a turn game 48); every other index reads as empty.
template <class Entry>
class RunoutTable {
  public:
    RunoutTable() { slot_.fill(kAbsent); }

    std::size_t size() const { return kNumPairs; }
    std::size_t num_runouts() const { return entries_.size(); }
    const Entry& operator[](std::size_t pair) const {
        static const Entry empty{};
        return slot_[pair] == kAbsent ? empty : entries_[slot_[pair]];
    }

    void reserve(std::size_t runouts) { entries_.reserve(runouts); }
    // The entry of `pair`, created empty on first use.
    Entry& entry(std::size_t pair) {
        if (slot_[pair] == kAbsent) {
            slot_[pair] = static_cast<std::uint16_t>(entries_.size());
            entries_.emplace_back();
        }
        return entries_[slot_[pair]];
    }

  private:
    static constexpr std::uint16_t kAbsent = 0xFFFF;
    std::array<std::uint16_t, kNumPairs> slot_;
    std::vector<Entry> entries_;
};

// Per runout: OOP's then IP's hands valid on that board, sorted by strength then position,
// between the sentinels (0, 0) and (65,535, 65,535). Runouts the board excludes stay empty.
using StrengthTables = RunoutTable<std::array<std::vector<StrengthItem>, 2>>;

// Positions of the hands still possible on each board, ascending.
struct ValidIndices {
    PositionLists flop;
    std::vector<PositionLists> turn;  // 52, by turn card
    RunoutTable<PositionLists> river; // by pair_index of (turn, river)
};

// Pairs of positions (lower first) that exchanging two isomorphic suits maps onto each other.
using SwapList = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Which turn and river cards are not dealt because a lower card of an interchangeable suit
// stands for them. A ref is the representative's child number: its index among the dealt
// (undealt, not isomorphic) cards in ascending order.
struct SuitIsomorphism {
    std::vector<std::uint8_t> turn_iso_refs;                          // per turn_iso_cards entry
    std::vector<CardId> turn_iso_cards;                               // ascending
    std::array<std::array<SwapList, 2>, 4> turn_swap;                 // [suit][player]
    std::array<std::vector<std::uint8_t>, 52> river_iso_refs;         // [turn card]
    std::array<std::vector<CardId>, 4> river_iso_cards;               // [turn suit], ascending
    std::array<std::array<std::array<SwapList, 2>, 4>, 4> river_swap; // [turn suit][suit][player]
};

// For both players, the positions of the hands holding neither card (card2 may be kNoCard).
PositionLists filter_hand_indices(const HandLists& hands, CardId card1, CardId card2);

// The three per-game tables; game construction builds them in this order.
ValidIndices build_valid_indices(const BoardSetup& board, const HandLists& hands);
StrengthTables build_strength_tables(const BoardSetup& board, const HandLists& hands);
SuitIsomorphism build_suit_isomorphism(const BoardSetup& board, const HandLists& hands);

} // namespace trelvane
