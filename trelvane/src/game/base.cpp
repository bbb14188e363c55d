/*
 * Builds a solver game from a board, two ranges and a betting tree, and manages the memory its
 * solution is stored in. The board is checked first, then the hands and their tables are made,
 * then the tree is copied once per distinct runout into one flat node array. Sizes are computed
 * from the tree before that array is allocated, so a game beyond the budget is refused early, and
 * the filled array is checked against the estimate. Storage is a separate later step:
 * allocate_storage creates the buffers and gives each non-terminal node its slices, and
 * release_storage takes the game back to the built state.
 */
#include "trelvane/game/base.hpp"

#include "trelvane/game/interpreter.hpp"

#include "game/node_rows.hpp"
#include "game/scaled_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace trelvane {

namespace {

// Per-street arrays are indexed by absolute street, flop 0, turn 1, river 2, even when the game
// starts later; the streets before the start then hold zeros.
constexpr int kStreets = 3;

bool is_set(CardId card) {
    return card != kNoCard;
}

// The eight buffers' bytes; those of the format not in use are empty.
std::array<std::span<std::byte>, 8> storage_regions(SolverGame& g) {
    return {g.strategy_words.bytes(),   g.regret_words.bytes(),     g.ip_value_words.bytes(),
            g.chance_words.bytes(),     g.strategy_storage.bytes(), g.regret_storage.bytes(),
            g.ip_value_storage.bytes(), g.chance_storage.bytes()};
}

// Both formats' buffers are replaced, whichever is in use, so a game whose format changes between
// allocations keeps nothing of the old one.
void drop_storage(SolverGame& g) {
    g.strategy_storage = StorageBuffer();
    g.regret_storage = StorageBuffer();
    g.ip_value_storage = StorageBuffer();
    g.chance_storage = StorageBuffer();
    g.strategy_words = UnsignedWordBuffer();
    g.regret_words = SignedWordBuffer();
    g.ip_value_words = SignedWordBuffer();
    g.chance_words = SignedWordBuffer();
}

// A river without a turn reads as a flop here; check_cards refuses that board before it asks for
// the street.
TreeStreet board_street(const BoardSetup& board) {
    if (!is_set(board.turn)) return TreeStreet::Flop;
    if (!is_set(board.river)) return TreeStreet::Turn;
    return TreeStreet::River;
}

std::string flop_text(const std::array<CardId, 3>& flop) {
    std::string text = "[";
    for (std::size_t i = 0; i < flop.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(flop[i]);
    }
    text += ']';
    return text;
}

CardSet board_dead_cards(const BoardSetup& board) {
    CardSet dead = card_bit(board.flop[0]) | card_bit(board.flop[1]) | card_bit(board.flop[2]);
    if (is_set(board.turn)) dead |= card_bit(board.turn);
    if (is_set(board.river)) dead |= card_bit(board.river);
    return dead;
}

// The tests run from the flop outwards, and the first failure decides the message. The street
// comparison comes last because it only means something once the cards are known to be consistent.
Status check_cards(const BoardSetup& b, TreeStreet initial_street) {
    const auto fail = [](std::string message) { return Status(make_error(std::move(message))); };
    const auto& f = b.flop;
    if (std::find(f.begin(), f.end(), kNoCard) != f.end())
        return fail("Flop cards not initialized");
    if (std::any_of(f.begin(), f.end(), [](CardId c) { return c >= kNumCards; }))
        return fail("Flop cards must be in [0, 52): flop = " + flop_text(f));
    if (f[0] == f[1] || f[0] == f[2] || f[1] == f[2])
        return fail("Flop cards must be unique: flop = " + flop_text(f));
    const auto on_flop = [&](CardId c) { return std::find(f.begin(), f.end(), c) != f.end(); };
    if (is_set(b.turn)) {
        const std::string turn = std::to_string(b.turn);
        if (b.turn >= kNumCards) return fail("Turn card must be in [0, 52): turn = " + turn);
        if (on_flop(b.turn))
            return fail("Turn card must be different from flop cards: turn = " + turn);
    }
    if (is_set(b.river)) {
        const std::string river = std::to_string(b.river);
        if (b.river >= kNumCards) return fail("River card must be in [0, 52): river = " + river);
        if (on_flop(b.river))
            return fail("River card must be different from flop cards: river = " + river);
        if (b.river == b.turn)
            return fail("River card must be different from turn card: river = " + river);
        if (!is_set(b.turn))
            return fail("River card specified without turn card: river = " + river);
    }
    const TreeStreet street = board_street(b);
    if (street != initial_street)
        return fail("Invalid initial state of `tree_config`: expected = " +
                    std::string(street_name(street)) +
                    ", actual = " + std::string(street_name(initial_street)));
    return ok_status();
}

// Both ranges are tested for emptiness before either is tested for bad weights, so an empty IP
// range is reported ahead of a broken OOP one.
Status check_ranges(const BoardSetup& b) {
    static constexpr const char* kLabel[2] = {"OOP", "IP"};
    for (int p = 0; p < 2; ++p) {
        // A NaN weight is not zero, so it does not make the range empty.
        const auto& r = b.ranges[p];
        if (std::all_of(r.begin(), r.end(), [](float w) { return w == 0.0f; }))
            return make_error(std::string(kLabel[p]) + " range is empty");
    }
    for (int p = 0; p < 2; ++p) {
        const auto& r = b.ranges[p];
        // The condition is written as a negated "in range" because a NaN fails both comparisons
        // and is thereby caught; testing w < 0 or w > 1 would let it through.
        if (std::any_of(r.begin(), r.end(), [](float w) { return !(w >= 0.0f && w <= 1.0f); }))
            return make_error(std::string(kLabel[p]) + " range is invalid (loaded broken data?)");
    }
    return ok_status();
}

// Fills two parallel lists per player: entry i of initial_weights belongs to entry i of
// private_cards, so neither may be reordered alone.
void collect_private_hands(SolverGame& g) {
    const CardSet dead = board_dead_cards(g.card_config);
    for (int p = 0; p < 2; ++p) {
        PrivateHands hands = build_private_hands(g.card_config.ranges[p], dead);
        g.private_cards[p] = std::move(hands.hands);
        g.initial_weights[p] = std::move(hands.weights);
    }
}

// Sums the product of both weights over the hand pairs that share no card. With OOP holding one
// hand at 0.5 and IP two hands at 1.0, one of which shares a card with it, the total is 0.5. The
// factors are widened to double before multiplying, which limits rounding over up to a million or
// so pairs.
double pair_weight_total(const SolverGame& g) {
    double total = 0.0;
    const auto& oop = g.private_cards[0];
    const auto& ip = g.private_cards[1];
    for (std::size_t i = 0; i < oop.size(); ++i) {
        const CardSet mask = card_set(oop[i]);
        const double w = g.initial_weights[0][i];
        for (std::size_t j = 0; j < ip.size(); ++j)
            if ((card_set(ip[j]) & mask) == 0) total += double(g.initial_weights[1][j]) * w;
    }
    return total;
}

// Besides checking, this leaves the private hands, their weights and total_pair_weight in the
// game, which both build_game and game_tree_budget go on to use. The cards have to pass first: the
// dead-card set is built from them when the hands are collected.
Status check_board_setup(SolverGame& g) {
    if (Status s = check_cards(g.card_config, g.tree_config.initial_street); !s) return s;
    if (Status s = check_ranges(g.card_config); !s) return s;
    collect_private_hands(g);
    g.total_pair_weight = pair_weight_total(g);
    // Two non-empty ranges can still come to zero, for example when both hold just the same single
    // hand, or when one holds only hands that touch the board.
    if (g.total_pair_weight == 0.0) return make_error("Valid card assignment does not exist");
    return ok_status();
}

// Needs the hands from check_board_setup. For each hand it records where the other player's list
// has the same two cards, or kNoSameHand. The binary search relies on both hand lists being
// sorted; the index fits 16 bits because there are at most 1326 hands.
void init_private_hands(SolverGame& g) {
    for (int p = 0; p < 2; ++p) {
        const auto& own = g.private_cards[p];
        const auto& other = g.private_cards[1 - p];
        auto& same = g.same_hand_index[p];
        same.resize(own.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            auto it = std::lower_bound(other.begin(), other.end(), own[i]);
            same[i] = it != other.end() && *it == own[i]
                          ? static_cast<std::uint16_t>(it - other.begin())
                          : kNoSameHand;
        }
    }
    g.valid_indices = build_valid_indices(g.card_config, g.private_cards);
    g.strength_tables = build_strength_tables(g.card_config, g.private_cards);
    g.isomorphism = build_suit_isomorphism(g.card_config, g.private_cards);
}

// Element counts of the action tree per absolute street, for one copy of each street.
struct StreetTotals {
    std::uint64_t tree_actions = 0; // one tree, no copies
    std::array<std::uint64_t, kStreets> nodes{};
    std::array<std::uint64_t, kStreets> strategy{};
    std::array<std::uint64_t, kStreets> ip_values{};
    std::array<std::uint64_t, kStreets> chance{};
    std::array<std::uint64_t, kStreets> storage_bytes{};
};

// Sized by the hands of the player other than the one in the player bits: with 300 OOP and 400 IP
// hands, player bits 0 give 400 and 1 give 300. Any other value means the chance node stores
// nothing.
std::uint32_t chance_elements(std::uint8_t player, const std::array<std::size_t, 2>& hands) {
    switch (player & kPlayerMask) {
    case 0: return static_cast<std::uint32_t>(hands[1]);
    case 1: return static_cast<std::uint32_t>(hands[0]);
    default: return 0;
    }
}

// The places where a node stores IP values: the root, which has no previous action, and the first
// node after a dealt card. node_elements and fill_player both ask this, which keeps the estimate
// and the arena in step.
bool follows_deal_or_root(TreeAction prev) {
    return prev.code == ActionCode::None || prev.code == ActionCode::Chance;
}

// Walks the betting tree with an explicit stack, so depth costs no call stack; the visiting order
// does not matter because everything is summed. Each node travels with the action that led to it,
// since that decides whether it stores IP values.
StreetTotals total_street_elements(const BettingNode& root, const std::array<std::size_t, 2>& hands,
                                   StorageFormat format) {
    StreetTotals t;
    std::vector<std::pair<const BettingNode*, TreeAction>> pending{{&root, TreeAction::none()}};
    while (!pending.empty()) {
        const auto [node, prev] = pending.back();
        pending.pop_back();
        const int street = static_cast<int>(node->street);
        const NodeElements e = node_elements(node->player, node->actions.size(), prev, hands);
        t.tree_actions += node->actions.size();
        t.nodes[street] += 1;
        t.strategy[street] += e.strategy;
        t.ip_values[street] += e.ip_values;
        t.chance[street] += e.chance;
        // Bytes are taken node by node rather than from the street's element sums, because in the
        // scaled format each non-empty slice carries its own scale.
        t.storage_bytes[street] += element_bytes(e, format);
        for (std::size_t k = 0; k < node->children.size(); ++k)
            pending.push_back({&node->children[k], node->actions[k]});
    }
    return t;
}

// Street multipliers: one flop copy, the turn copies, the river runouts.
std::array<std::uint64_t, kStreets> street_copies(std::uint64_t turn_copies,
                                                  std::uint64_t river_runouts) {
    return {1, turn_copies, river_runouts};
}

// Lays the nodes out in three consecutive regions, flop, turn and river, each filled from its
// start. next_ is a region's first free slot and end_ its limit. A node's children are always
// taken as one contiguous block, so an offset and a count are enough to find them.
class ArenaFiller {
  public:
    ArenaFiller(SolverGame& g, const std::array<std::uint64_t, kStreets>& region_sizes) : g_(g) {
        std::uint64_t start = 0;
        for (int s = 0; s < kStreets; ++s) {
            next_[s] = start;
            start += region_sizes[s];
            end_[s] = start;
        }
        hands_ = {g.num_hands(0), g.num_hands(1)};
    }

    void fill_root(const BettingNode& root) {
        const int street = static_cast<int>(root.street);
        // Streets before the root's have regions of size zero, so the root's region starts at 0
        // whatever street the game begins on.
        next_[street] += 1; // the root takes its region's first slot, which is index 0
        TreeNode& node = g_.nodes[0];
        node.turn = g_.card_config.turn;
        node.river = g_.card_config.river;
        // After the fill every region must be exactly full; a shortfall means the counted and the
        // built trees disagree.
        fill_node(0, root);
        for (int s = 0; s < kStreets; ++s)
            if (next_[s] != end_[s]) throw std::logic_error("Node arena regions are not filled");
    }

  private:
    static int region_of(const TreeNode& n) {
        if (n.turn == kNoCard) return 0;
        return n.river == kNoCard ? 1 : 2;
    }

    // Throws before any node in the block is written, so an overflow cannot spill into the next
    // region.
    std::uint64_t take(int region, std::uint64_t count) {
        const std::uint64_t first = next_[region];
        next_[region] += count;
        if (next_[region] > end_[region]) throw std::logic_error("Node arena region overflow");
        return first;
    }

    // Fills the node at `index` and everything below it, depth first: a node's children get
    // their slots when the node is filled, so the regions hold nodes in construction order.
    void fill_node(std::uint64_t index, const BettingNode& tree) {
        pending_.push_back({index, &tree});
        while (!pending_.empty()) {
            const auto [at, source] = pending_.back();
            pending_.pop_back();
            TreeNode& node = g_.nodes[at];
            node.player = source->player;
            node.amount = source->amount;
            // A terminal node keeps the defaults from the freshly assigned array for its child and
            // element fields.
            if (source->is_terminal()) continue;
            if (source->is_chance())
                fill_chance(at, *source);
            else
                fill_player(at, *source);
        }
    }

    // Gives the node one child per card that can be dealt, leaving out the board and the cards
    // that suit isomorphism maps onto another card. A first deal without isomorphic cards has 52 -
    // 3 = 49 children, and with 13 such cards 36.
    void fill_chance(std::uint64_t index, const BettingNode& tree) {
        const SuitIsomorphism& iso = g_.isomorphism;
        CardSet dead = card_bit(g_.card_config.flop[0]) | card_bit(g_.card_config.flop[1]) |
                       card_bit(g_.card_config.flop[2]);
        TreeNode& node = g_.nodes[index];
        const bool turn_deal = node.turn == kNoCard;
        if (turn_deal) {
            for (CardId c : iso.turn_iso_cards) dead |= card_bit(c);
        } else {
            dead |= card_bit(node.turn);
            // The river's isomorphic cards depend on the turn's suit, so the list is chosen by the
            // turn already dealt on this path.
            for (CardId c : iso.river_iso_cards[card_suit(node.turn)]) dead |= card_bit(c);
        }
        const int region = turn_deal ? 1 : 2;
        const std::uint64_t count = static_cast<std::uint64_t>(52 - std::popcount(dead));
        const std::uint64_t first = take(region, count);
        // The offset is relative to the parent. Children lie after it, in its own region or a
        // later one, so the difference is positive, and the node limit in build_node_arena keeps
        // it within 32 bits.
        node.children_offset = static_cast<std::uint32_t>(first - index);
        node.num_children = static_cast<std::uint16_t>(count);
        node.num_elements = chance_elements(node.player, hands_);
        g_.num_chance_elements += node.num_elements;
        const CardId turn = node.turn;
        std::uint64_t child = first;
        // Children are in ascending card order, and only dealt cards advance the slot. Setting the
        // cards here, before the child is filled, is what lets region_of and later deals read the
        // child's street from it.
        for (int c = 0; c < kNumCards; ++c) {
            if (dead & card_bit(static_cast<CardId>(c))) continue;
            TreeNode& n = g_.nodes[child++];
            n.prev_action = TreeAction::chance(static_cast<std::uint8_t>(c));
            n.turn = turn_deal ? static_cast<CardId>(c) : turn;
            n.river = turn_deal ? kNoCard : static_cast<CardId>(c);
        }
        // Every dealt card gets its own copy of the single child subtree.
        for (std::uint64_t k = count; k-- > 0;) pending_.push_back({first + k, &tree.children[0]});
    }

    // Children stay in the parent's region because an action deals no card; they inherit its turn
    // and river.
    void fill_player(std::uint64_t index, const BettingNode& tree) {
        TreeNode& node = g_.nodes[index];
        const std::uint64_t count = tree.actions.size();
        const std::uint64_t first = take(region_of(node), count);
        node.children_offset = static_cast<std::uint32_t>(first - index);
        node.num_children = static_cast<std::uint16_t>(count);
        // One value per action and hand: 3 actions for a player with 400 hands make 1200 elements.
        node.num_elements = static_cast<std::uint32_t>(count * hands_[node.player_bits()]);
        node.num_ip_values =
            follows_deal_or_root(node.prev_action) ? static_cast<std::uint16_t>(hands_[1]) : 0;
        g_.num_strategy_elements += node.num_elements;
        g_.num_ip_value_elements += node.num_ip_values;
        const CardId turn = node.turn;
        const CardId river = node.river;
        for (std::uint64_t k = 0; k < count; ++k) {
            TreeNode& n = g_.nodes[first + k];
            n.prev_action = tree.actions[k];
            n.turn = turn;
            n.river = river;
        }
        // Pushed in reverse so that child 0 is popped first and its whole subtree is placed before
        // child 1's.
        for (std::uint64_t k = count; k-- > 0;) pending_.push_back({first + k, &tree.children[k]});
    }

    SolverGame& g_;
    // Nodes that have their slot and card fields but are not filled yet.
    std::vector<std::pair<std::uint64_t, const BettingNode*>> pending_;
    std::array<std::uint64_t, kStreets> next_{};
    std::array<std::uint64_t, kStreets> end_{};
    std::array<std::size_t, 2> hands_{};
};

// Refuses on the estimate before allocating the array, so a tree that is too large costs only its
// own walk. Needs the private hands and the isomorphism; it fills the nodes and the three element
// totals.
Status build_node_arena(SolverGame& g, const BettingTree& tree, const GameOptions& options) {
    const RunoutCounts runouts = count_runouts(g.card_config, g.isomorphism);
    const MemoryEstimate estimate =
        estimate_game_memory(tree, {g.num_hands(0), g.num_hands(1)}, runouts.turn_copies,
                             runouts.river_runouts, options.storage);
    // Child offsets are stored in 32 bits, so the array must not be longer than that type can
    // count.
    if (estimate.num_nodes > std::numeric_limits<std::uint32_t>::max())
        return make_error("Too many nodes");
    const MemoryBudget budget = game_memory_budget(options.memory_budget_bytes);
    // A budget of zero gets its own message, because comparing against it would only tell the user
    // that the game is over a budget of nothing.
    if (budget.bytes == 0) return make_error(no_memory_refusal(budget));
    if (estimate.total_bytes() > budget.bytes)
        return make_error(budget_refusal(estimate.total_bytes(), budget.bytes, false));

    const std::array<std::uint64_t, 3> per_street = count_nodes_per_street(tree);
    const int root = static_cast<int>(tree.root.street);
    const auto copies = street_copies(runouts.turn_copies, runouts.river_runouts);
    std::array<std::uint64_t, kStreets> region_sizes{};
    // Node counts come relative to the root's street and are shifted to absolute ones: for a turn
    // root, per_street[0] goes to region 1, times the turn copies.
    for (int s = root; s < kStreets; ++s) region_sizes[s] = per_street[s - root] * copies[s];

    g.nodes.assign(estimate.num_nodes, TreeNode{});
    g.num_strategy_elements = g.num_ip_value_elements = g.num_chance_elements = 0;
    ArenaFiller(g, region_sizes).fill_root(tree.root);
    // The estimate multiplies per-street sums by copies while the filler adds node by node; if
    // they differ, the budget check above was made on wrong figures.
    if (g.num_strategy_elements != estimate.num_strategy_elements ||
        g.num_ip_value_elements != estimate.num_ip_value_elements ||
        g.num_chance_elements != estimate.num_chance_elements)
        throw std::logic_error("Node arena element totals differ from the estimate");
    return ok_status();
}

// The interpreter's per-player working lists, zero-filled; the weights are filled by the
// reset_to_root that follows.
void create_navigation_lists(SolverGame& g) {
    NavigationState& nav = g.navigation;
    for (int p = 0; p < 2; ++p) {
        const std::size_t n = g.num_hands(p);
        nav.normalized_weights[p].assign(n, 0.0f);
        nav.last_action_values[p].assign(n, 0.0f);
    }
}

} // namespace

// Counts the distinct turns and the distinct turn and river runouts, by the same exclusions as
// fill_chance. From a flop with no isomorphic cards that is 49 turns and 49 × 48 = 2352 runouts.
RunoutCounts count_runouts(const BoardSetup& board, const SuitIsomorphism& iso) {
    RunoutCounts r;
    if (!is_set(board.turn)) {
        r.turn_copies = 49 - iso.turn_iso_cards.size();
        CardSet skipped = 0;
        for (CardId c : board.flop) skipped |= card_bit(c);
        for (CardId c : iso.turn_iso_cards) skipped |= card_bit(c);
        // Each turn that is dealt adds its own number of rivers, since the isomorphic rivers vary
        // with the turn's suit; skipped turns add none.
        for (int c = 0; c < kNumCards; ++c)
            if (!(skipped & card_bit(static_cast<CardId>(c))))
                r.river_runouts +=
                    48 - iso.river_iso_cards[card_suit(static_cast<CardId>(c))].size();
    } else if (!is_set(board.river)) {
        r.turn_copies = 1;
        r.river_runouts = 48 - iso.river_iso_cards[card_suit(board.turn)].size();
    } else {
        // A game starting on the river has no turn nodes to copy and its one runout is the board
        // itself.
        r.turn_copies = 0;
        r.river_runouts = 1;
    }
    return r;
}

// Multiplies each street's totals for one copy by the number of copies of that street. The betting
// tree itself is counted once, as it is not copied: 10 turn nodes with 49 turn copies are 10 tree
// nodes but 490 arena nodes.
MemoryEstimate estimate_game_memory(const BettingTree& tree,
                                    const std::array<std::size_t, 2>& hand_counts,
                                    std::uint64_t turn_copies, std::uint64_t river_runouts,
                                    StorageFormat format) {
    const StreetTotals t = total_street_elements(tree.root, hand_counts, format);
    const auto copies = street_copies(turn_copies, river_runouts);
    MemoryEstimate e;
    e.tree_bytes = t.tree_actions * sizeof(TreeAction);
    for (int s = 0; s < kStreets; ++s) {
        e.tree_bytes += t.nodes[s] * sizeof(BettingNode);
        e.num_nodes += t.nodes[s] * copies[s];
        e.num_strategy_elements += t.strategy[s] * copies[s];
        e.num_ip_value_elements += t.ip_values[s] * copies[s];
        e.num_chance_elements += t.chance[s] * copies[s];
        e.storage_bytes += t.storage_bytes[s] * copies[s];
    }
    e.arena_bytes = e.num_nodes * sizeof(TreeNode);
    return e;
}

// The flags are tested before the player bits are used as an index, since terminal and chance
// nodes need not name a player there.
NodeElements node_elements(std::uint8_t player, std::size_t num_actions, TreeAction prev,
                           const std::array<std::size_t, 2>& hand_counts) {
    NodeElements e;
    if ((player & kTerminalFlag) != 0) return e;
    if ((player & kChanceFlag) != 0) {
        e.chance = chance_elements(player, hand_counts);
    } else {
        e.strategy = num_actions * hand_counts[player & kPlayerMask];
        if (follows_deal_or_root(prev)) e.ip_values = hand_counts[1];
    }
    return e;
}

// The strategy counts twice because the regrets have a buffer of the same length. In Float32, 100
// strategy and 50 IP elements take (200 + 50) × 4 = 1000 bytes; scaled, the slice lengths in words
// are doubled into bytes.
std::uint64_t element_bytes(const NodeElements& e, StorageFormat format) {
    if (format == StorageFormat::Float32) return (2 * e.strategy + e.ip_values + e.chance) * 4;
    return (2 * scaled_words(e.strategy) + scaled_words(e.ip_values) + scaled_words(e.chance)) * 2;
}

// Works out copies and hand counts before any betting tree exists, from the board and ranges
// alone. It builds only the isomorphism, not the strength tables, which the counts do not need.
Result<TreeBudget> game_tree_budget(const BoardSetup& board, TreeStreet initial_street,
                                    const GameOptions& options) {
    SolverGame g;
    g.card_config = board;
    g.tree_config.initial_street = initial_street;
    if (Status s = check_board_setup(g); !s) return make_error(s.error());
    g.isomorphism = build_suit_isomorphism(g.card_config, g.private_cards);
    const RunoutCounts runouts = count_runouts(g.card_config, g.isomorphism);
    TreeBudget budget;
    budget.memory_budget_bytes = options.memory_budget_bytes;
    budget.storage = options.storage;
    budget.copies = street_copies(runouts.turn_copies, runouts.river_runouts);
    budget.hands = {g.num_hands(0), g.num_hands(1)};
    return budget;
}

namespace {

enum class Unit : std::uint8_t { MB, GB };

// Units are decimal, so a GB here is 1e9 bytes, not 2^30.
std::string figure(std::uint64_t bytes, int decimals, Unit unit = Unit::GB) {
    char text[48];
    const bool mega = unit == Unit::MB;
    std::snprintf(text, sizeof text, "%.*f %s", decimals,
                  static_cast<double>(bytes) / (mega ? 1e6 : 1e9), mega ? "MB" : "GB");
    return text;
}

std::string gigabytes(std::uint64_t bytes, int decimals) {
    return figure(bytes, decimals);
}

// Two figures of one sentence, from `decimals` on with as many more (up to nine) as keep two
// different amounts from reading alike.
std::pair<std::string, std::string> told_apart(std::uint64_t a, std::uint64_t b, int decimals,
                                               Unit unit) {
    // 12,001,000,000 and 12,004,000,000 bytes both read 12.00 GB at two decimals, so a third is
    // added, giving 12.001 and 12.004. Nine decimals of a GB resolve single bytes; equal amounts
    // stop at once.
    while (decimals < 9 && a != b && figure(a, decimals, unit) == figure(b, decimals, unit))
        ++decimals;
    return {figure(a, decimals, unit), figure(b, decimals, unit)};
}

} // namespace

std::string format_gigabytes(std::uint64_t bytes) {
    return gigabytes(bytes, 2);
}

std::string budget_refusal(std::uint64_t needed_bytes, std::uint64_t budget_bytes, bool more_than) {
    const auto [needed, budget] = told_apart(needed_bytes, budget_bytes, 2, Unit::GB);
    return std::string("Memory usage exceeds the budget: the game needs ") +
           (more_than ? "more than " : "") + needed + ", the budget is " + budget;
}

// Zero asks for the memory available at the moment of the call, so the answer can change between
// calls; any other value is taken as given.
MemoryBudget game_memory_budget(std::uint64_t bytes) {
    return bytes != 0 ? MemoryBudget{bytes, 0, 0} : current_memory_budget();
}

std::string no_memory_refusal(const MemoryBudget& budget) {
    // Below a gigabyte, megabytes: the 128 MiB kept back at least is 0.13 GB, and so is most of
    // what a small limit leaves.
    const bool small = std::max(budget.free, budget.reserve) < 1'000'000'000;
    // Both figures share one unit so they can be compared. With 50,000,000 bytes free and
    // 134,217,728 kept back, the text says 50.0 MB and 134.2 MB.
    const auto [free, kept] = small ? told_apart(budget.free, budget.reserve, 1, Unit::MB)
                                    : told_apart(budget.free, budget.reserve, 2, Unit::GB);
    return "No memory can be spared for the game now: " + free + " is available and " + kept +
           " is kept back";
}

// The steps depend on each other: the checks produce the private hands, init_private_hands derives
// the isomorphism from them, and the arena needs both. Refusals and lack of memory come back as
// errors, while the arena's internal mismatches still throw. No solver storage is allocated here.
Result<SolverGame> build_game(BoardSetup board, BettingTree tree, GameOptions options) {
    try {
        if (!collect_invalid_lines(tree).empty())
            return make_error("Invalid terminal is found in action tree");
        SolverGame g;
        g.card_config = board;
        g.tree_config = tree.settings;
        if (Status s = check_board_setup(g); !s) return make_error(s.error());
        init_private_hands(g);
        if (Status s = build_node_arena(g, tree, options); !s) return make_error(s.error());
        g.storage_format = options.storage;
        // The tree's root is moved only now, after the arena has read it for counting and filling.
        g.action_root = std::move(tree.root);
        g.state = GameState::Built;
        // The navigation stands at the root exactly as after any later reset: initial weights
        // with the hands the opponent's whole range blocks zeroed.
        create_navigation_lists(g);
        reset_to_root(g);
        return g;
    } catch (const std::bad_alloc&) {
        return make_error("Not enough memory to build the game");
    }
}

namespace {

// Slices in arena order: a chance node takes the next slice of the chance buffer, a player
// node the same slice of the strategy and the regret buffer and the next of the IP values.
// `length` is a slice's length in the buffers' elements.
template <class Length>
void assign_offsets(SolverGame& g, Length&& length) {
    // Three running positions, one per kind of buffer. With plain lengths, player nodes of 30 and
    // 20 elements start at 0 and 30, whatever chance nodes lie between them.
    std::uint64_t strategy = 0;
    std::uint64_t ip_values = 0;
    std::uint64_t chance = 0;
    for (TreeNode& n : g.nodes) {
        if (n.is_terminal()) continue;
        if (n.is_chance()) {
            n.storage_offset = chance;
            chance += length(n.num_elements);
        } else {
            n.storage_offset = strategy;
            strategy += length(n.num_elements);
            // Set even when the node has no IP values; num_ip_values is then 0 and tells readers
            // that there is no slice.
            n.ip_value_offset = ip_values;
            ip_values += length(n.num_ip_values);
        }
    }
}

// Buffer lengths in elements: strategy (and regrets), IP values, chance. Scaled, each
// non-empty slice adds its scale.
std::array<std::uint64_t, 3> buffer_lengths(const SolverGame& g) {
    // These lengths must equal what assign_offsets adds up for the same format, or the last slices
    // would run past the end of their buffers.
    std::array<std::uint64_t, 3> lengths = {g.num_strategy_elements, g.num_ip_value_elements,
                                            g.num_chance_elements};
    if (g.storage_format == StorageFormat::Float32) return lengths;
    for (const TreeNode& n : g.nodes) {
        if (n.is_terminal()) continue;
        const auto scale_of = [](std::uint64_t elements) {
            return elements != 0 ? kScaleWords : 0;
        };
        if (n.is_chance()) {
            lengths[2] += scale_of(n.num_elements);
        } else {
            lengths[0] += scale_of(n.num_elements);
            lengths[1] += scale_of(n.num_ip_values);
        }
    }
    return lengths;
}

} // namespace

std::uint64_t SolverGame::storage_bytes() const {
    return (strategy_storage.size() + regret_storage.size() + ip_value_storage.size() +
            chance_storage.size()) *
               sizeof(float) +
           (strategy_words.size() + regret_words.size() + ip_value_words.size() +
            chance_words.size()) *
               sizeof(std::uint16_t);
}

// The pages are discarded while the spans still point into live buffers, so this has to precede
// dropping them. The state is only ever lowered, so a game that was never built does not become
// Built.
void release_storage(SolverGame& g) {
    discard_pages(storage_regions(g));
    drop_storage(g);
    g.storage_mode = 0;
    if (g.state > GameState::Built) g.state = GameState::Built;
}

// The output is sized before loading: IP rows have one value per IP hand where the node keeps them
// and are empty elsewhere, the other rows have num_elements.
std::vector<float> stored_rows(const SolverGame& game, const TreeNode& node, NodeRows rows) {
    std::vector<float> out(rows == NodeRows::IpValues ? node.num_ip_values : node.num_elements);
    load_rows(game, node, rows, out);
    return out;
}

void allocate_storage(SolverGame& g) {
    allocate_storage(g, AbandonTest{});
}

// Returns true at once when storage is already in place, leaving its contents alone. Returns false
// when `stop` ends the page touching; the game is then still in state Built without offsets, and a
// later call releases the buffers and starts again.
bool allocate_storage(SolverGame& g, const AbandonTest& stop) {
    if (g.state < GameState::Built) throw std::logic_error("Game is not successfully initialized");
    if (g.state == GameState::StorageReady && g.storage_mode == 2) return true;
    const bool scaled = g.storage_format == StorageFormat::Scaled16;
    const std::uint64_t width = scaled ? sizeof(std::uint16_t) : sizeof(float);
    // Keeps a buffer's size in bytes within a signed 64-bit number; dividing the limit by the
    // width avoids a multiplication that could itself overflow.
    const std::uint64_t max_elements =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / width;
    if (g.num_strategy_elements > max_elements || g.num_chance_elements > max_elements)
        throw std::length_error("Memory usage exceeds maximum size");

    // Old buffers go before new ones are created, so the two sets never occupy memory together.
    release_storage(g);
    const auto [strategy, ip_values, chance] = buffer_lengths(g);
    try {
        if (scaled) {
            g.strategy_words = UnsignedWordBuffer(strategy);
            g.regret_words = SignedWordBuffer(strategy);
            g.ip_value_words = SignedWordBuffer(ip_values);
            g.chance_words = SignedWordBuffer(chance);
        } else {
            g.strategy_storage = StorageBuffer(strategy);
            g.regret_storage = StorageBuffer(strategy);
            g.ip_value_storage = StorageBuffer(ip_values);
            g.chance_storage = StorageBuffer(chance);
        }
        if (!touch_pages(storage_regions(g), stop)) return false;
    } catch (const std::bad_alloc&) {
        // Counted from the local lengths, with strategy twice for the regrets, so the figure
        // covers the whole request and not just the buffer that failed.
        const std::uint64_t bytes = (2 * strategy + ip_values + chance) * width;
        release_storage(g);
        throw std::runtime_error(
            "Not enough memory for the solver storage: " + format_gigabytes(bytes) + " needed");
    }

    // The nodes are pointed at their slices only once all the buffers exist, with the slice length
    // that matches the format.
    if (scaled)
        assign_offsets(g, scaled_words);
    else
        assign_offsets(g, [](std::uint64_t n) { return n; });
    // The state changes last, so no earlier exit leaves the game marked as ready.
    g.state = GameState::StorageReady;
    g.storage_mode = 2;
    return true;
}

} // namespace trelvane
