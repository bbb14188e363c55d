#pragma once
// Small builders shared by the game, payoff and exploitability tests.
#include <stdexcept>
#include <string>

#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/range.hpp"

namespace trelvane::testing {

inline CardId card(const char* text) {
    Result<CardId> c = card_from_text(text);
    if (!c) throw std::runtime_error(c.error());
    return *c;
}

inline RangeWeights range(const char* text) {
    Result<RangeWeights> r = parse_range(text);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

// A board from card texts; "" leaves the turn or river undealt.
inline BoardSetup board(const char* flop, const char* turn, const char* river, const char* oop,
                        const char* ip) {
    BoardSetup b;
    Result<std::array<CardId, 3>> f = parse_flop(flop);
    if (!f) throw std::runtime_error(f.error());
    b.flop = *f;
    b.turn = *turn ? card(turn) : kNoCard;
    b.river = *river ? card(river) : kNoCard;
    b.ranges = {range(oop), range(ip)};
    return b;
}

inline TreeStreet street_of(const BoardSetup& b) {
    if (b.turn == kNoCard) return TreeStreet::Flop;
    return b.river == kNoCard ? TreeStreet::Turn : TreeStreet::River;
}

// The same bet and raise texts for both players on every street.
inline TreeSettings settings(int pot, int stack, TreeStreet street, const char* bets,
                             const char* raises) {
    TreeSettings s;
    s.starting_pot = pot;
    s.effective_stack = stack;
    s.initial_street = street;
    Result<StreetBetSizes> sizes = parse_street_sizes(bets, raises);
    if (!sizes) throw std::runtime_error(sizes.error());
    s.flop_bet_sizes = s.turn_bet_sizes = s.river_bet_sizes = {*sizes, *sizes};
    return s;
}

inline BettingTree tree_of(const TreeSettings& s) {
    Result<BettingTree> t = validate_tree_settings(s);
    if (!t) throw std::runtime_error(t.error());
    return std::move(*t);
}

inline SolverGame game_of(const BoardSetup& b, const TreeSettings& s, GameOptions options = {}) {
    Result<SolverGame> g = build_game(b, tree_of(s), options);
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

// Options of a game kept in f32, for tests that set or read storage elements exactly.
inline GameOptions float_storage() {
    GameOptions o;
    o.storage = StorageFormat::Float32;
    return o;
}

// The arena index of the child reached by `action`.
inline std::uint64_t child_by_action(const SolverGame& g, std::uint64_t index, TreeAction action) {
    const TreeNode& n = g.nodes[index];
    for (std::uint32_t k = 0; k < n.num_children; ++k)
        if (g.nodes[n.child_index(index, k)].prev_action == action) return n.child_index(index, k);
    throw std::runtime_error("no child " + fmt_tree_action(action));
}

// Position of a hand in a player's list.
inline std::size_t hand_position(const SolverGame& g, int p, const char* c1, const char* c2) {
    HolePair pair{card(c1), card(c2)};
    if (pair.c1 > pair.c2) std::swap(pair.c1, pair.c2);
    const auto& hands = g.private_cards[p];
    for (std::size_t i = 0; i < hands.size(); ++i)
        if (hands[i] == pair) return i;
    throw std::runtime_error("hand not in the list");
}

} // namespace trelvane::testing
