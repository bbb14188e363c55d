/*
 * Moves a position through a solved tree that stores suit-equivalent cards only once, and answers
 * questions about it: actions, average strategy, hand equity and action values. The position lives
 * in game.navigation, which holds the node path, the cards as really dealt, the chips committed
 * and both players' hand weights. reset_to_root starts it, play_action advances it and the query
 * functions read it. Stored rows follow the suits of the stored tree while weights follow the
 * dealt cards, so rows pass through swap_by_isomorphism before the two are combined. After a move,
 * normalize_weights must run before action_values or hand_equity, which otherwise throw.
 */
#include "trelvane/game/interpreter.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "trelvane/game/evaluation.hpp"

namespace trelvane {
namespace {

bool is_dealt(CardId card) {
    return card != kNoCard;
}

// Holds the turn and river only. possible_cards adds the flop itself.
CardSet dealt_mask(const NavigationState& nav) {
    CardSet mask = 0;
    if (is_dealt(nav.current_turn)) mask |= card_bit(nav.current_turn);
    if (is_dealt(nav.current_river)) mask |= card_bit(nav.current_river);
    return mask;
}

void require_built(const SolverGame& g) {
    // States are compared by number, so the enum must list them in the order a game reaches them;
    // a later state then passes the checks for the earlier ones.
    if (static_cast<int>(g.state) < static_cast<int>(GameState::Built))
        throw std::logic_error("Game is not successfully initialized");
}

void require_storage(const SolverGame& g) {
    require_built(g);
    if (static_cast<int>(g.state) < static_cast<int>(GameState::StorageReady))
        throw std::logic_error("Memory is not allocated");
}

void require_normalized(const SolverGame& g) {
    if (!g.navigation.weights_normalized)
        throw std::logic_error("Normalized weights are not cached");
}

const TreeNode& current_node(const SolverGame& g) {
    return g.nodes[current_node_index(g)];
}

// Both players all in: nothing is left to decide, whatever the node's flags say.
bool is_all_in(const SolverGame& g, const TreeNode& node) {
    return node.amount == g.tree_config.effective_stack;
}

bool is_terminal_like(const SolverGame& g, const TreeNode& node) {
    return node.is_terminal() || is_all_in(g, node);
}

// Works in place. swap_by_isomorphism uses the same list in both directions, which is right only
// while no position occurs twice in a list.
void apply_swaps(std::span<float> list, const SwapList& swaps) {
    for (const auto& [i, k] : swaps) std::swap(list[i], list[k]);
}

// The isomorphic cards of the deal at a chance node and their representatives' child numbers.
struct IsoDeal {
    // These refer into the game's own tables, so an IsoDeal must not outlive the game. Entry i of
    // refs belongs to entry i of cards.
    const std::vector<CardId>& cards;
    const std::vector<std::uint8_t>& refs;
};

IsoDeal iso_deal(const SolverGame& g, const TreeNode& node) {
    const SuitIsomorphism& iso = g.isomorphism;
    // node.turn is the turn card of the stored tree, not the dealt one. It is still undealt at the
    // node that deals the turn, and on the river it picks the lists: cards by its suit, refs by
    // the card itself.
    if (!is_dealt(node.turn)) return {iso.turn_iso_cards, iso.turn_iso_refs};
    return {iso.river_iso_cards[card_suit(node.turn)], iso.river_iso_refs[node.turn]};
}

// Looks for the card among the node's children first, then among the cards that share another
// card's child. Both throws come before navigation changes, so a refused card leaves the position
// as it was.
void play_chance(SolverGame& g, std::uint32_t index, const TreeNode& node,
                 std::uint32_t node_index) {
    NavigationState& nav = g.navigation;
    std::uint32_t card = index;
    if (index == kAnyCard) {
        const std::uint64_t mask = possible_cards(g);
        // Takes the lowest possible card. With no card possible, 64 fails the range test below and
        // is reported as an invalid action.
        card = mask == 0 ? 64 : static_cast<std::uint32_t>(std::countr_zero(mask));
    }
    if (card >= kNumCards) throw std::logic_error("Invalid action");
    const CardId real = static_cast<CardId>(card);
    CardId stored = real;
    // Once the turn has gone to another suit's child, the river must be renamed the same way
    // before the lookup. If suit 3 was played through the child of suit 1, a river of suit 3 is
    // looked up as suit 1 and one of suit 1 as suit 3; other suits stay. The arithmetic needs card
    // ids of one rank to differ by exactly their suit numbers.
    if (nav.has_turn_suit_pair) {
        const int suit = card_suit(stored);
        const auto [first, second] = nav.turn_suit_pair;
        if (suit == first)
            stored = static_cast<CardId>(stored - first + second);
        else if (suit == second)
            stored = static_cast<CardId>(stored - second + first);
    }

    std::uint32_t child = node.num_children;
    for (std::uint32_t k = 0; k < node.num_children; ++k) {
        const TreeAction a = g.nodes[node.child_index(node_index, k)].prev_action;
        if (a.code == ActionCode::Chance && a.card() == stored) {
            child = k;
            break;
        }
    }
    // No child carries this card itself, so it must be one of the equivalent cards, and the
    // exchange of suits has to be recorded for later reads of stored rows.
    if (child == node.num_children) {
        const IsoDeal deal = iso_deal(g, node);
        const auto it = std::find(deal.cards.begin(), deal.cards.end(), stored);
        if (it == deal.cards.end()) throw std::logic_error("Invalid action");
        child = deal.refs[static_cast<std::size_t>(it - deal.cards.begin())];
        const TreeNode& rep = g.nodes[node.child_index(node_index, child)];
        if (!is_dealt(node.turn)) {
            // One exchange is kept in two forms: turn_swap_suit picks the list that reorders
            // hands, while turn_suit_pair renames the river card on a later call.
            nav.has_turn_swap_suit = true;
            nav.turn_swap_suit = static_cast<std::uint8_t>(card_suit(stored));
            nav.has_turn_suit_pair = true;
            nav.turn_suit_pair = {static_cast<std::uint8_t>(card_suit(stored)),
                                  static_cast<std::uint8_t>(card_suit(rep.prev_action.card()))};
        } else {
            // Both suits as the stored tree sees them: its river lists belong to its own turn.
            nav.has_river_swap_suits = true;
            nav.river_swap_suits = {static_cast<std::uint8_t>(card_suit(node.turn)),
                                    static_cast<std::uint8_t>(card_suit(stored))};
        }
    }
    nav.node_path.push_back(static_cast<std::uint32_t>(node.child_index(node_index, child)));
    // The real card is recorded, not the renamed one, because hands and weights are in dealt
    // suits. This must come before update_blocked_weights, which reads it to zero the hands that
    // hold it.
    if (!is_dealt(nav.current_turn))
        nav.current_turn = real;
    else
        nav.current_river = real;
    update_blocked_weights(g);
}

// Scales the acting player's weights by how often each hand takes the action, then saves that
// action's values for nodes where the player has no row of their own. The path grows last because
// current_strategy reads the node at its end.
void play_decision(SolverGame& g, std::uint32_t index, const TreeNode& node,
                   std::uint32_t node_index) {
    NavigationState& nav = g.navigation;
    const std::size_t n = node.num_children;
    if (index >= n) throw std::logic_error("Invalid action");
    const int p = node.player_bits();
    const std::size_t hands = g.num_hands(p);
    // A lone action is taken with certainty, so the weights would not change.
    if (n > 1) {
        const std::vector<float> strategy = current_strategy(g);
        std::vector<float>& w = nav.weights[p];
        for (std::size_t h = 0; h < hands; ++h) w[h] *= strategy[index * hands + h];
    }
    // Rows are laid out action by action, with one value per hand. The saved row keeps the stored
    // suit order; action_values reorders it when it is read.
    const std::vector<float> values = stored_rows(g, node, NodeRows::Regrets);
    nav.last_action_values[p].assign(values.begin() + index * hands,
                                     values.begin() + (index + 1) * hands);

    const TreeNode& child = g.nodes[node.child_index(node_index, index)];
    const TreeAction action = child.prev_action;
    if (action.is_bet_like()) {
        // Bet amounts count from the start of the street, so the part the opponent has already
        // matched into its total is taken off. From 0 each, a bet of 50 gives 50; a raise to 150
        // gives 150 + 50 - 50 = 150, and a call makes both 150. On the next street a bet of 100
        // gives 100 + 150 - 0 = 250.
        const std::int32_t before = node.prev_action.is_bet_like() ? node.prev_action.amount() : 0;
        nav.committed[p] = action.amount() + nav.committed[1 - p] - before;
    } else if (action.code == ActionCode::Call) {
        nav.committed[p] = nav.committed[1 - p];
    }
    nav.node_path.push_back(static_cast<std::uint32_t>(node.child_index(node_index, index)));
}

// Ascending and descending sweeps of one runout; ties count in neither.
void equity_sweep(const SolverGame& g, int p, CardId turn, CardId river, double factor,
                  std::vector<double>& raw) {
    const auto& lists = g.strength_tables[pair_index(turn, river)];
    const auto& own = lists[p];
    const auto& opp = lists[1 - p];
    // The first and last entries of a list are bounds, not hands, and the loops below skip them.
    // The inner loops have no index test, so the opponent's first entry must not be stronger, nor
    // its last weaker, than any hand. With fewer than two entries, size() - 2 would wrap around.
    if (own.size() < 2 || opp.size() < 2) return;
    const auto& cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    const auto& opp_weights = g.navigation.weights[1 - p];

    double total = 0.0;
    std::array<double, kNumCards> per_card{};
    const auto add = [&](const StrengthItem& item) {
        const double w = opp_weights[item.position];
        total += w;
        per_card[opp_cards[item.position].c1] += w;
        per_card[opp_cards[item.position].c2] += w;
    };
    // Removes the opponent hands that share a card with h. A hand holding both cards would be
    // taken off twice, but it has the same strength as h and so is in neither sweep's totals.
    const auto facing = [&](std::uint16_t h) {
        return total - per_card[cards[h].c1] - per_card[cards[h].c2];
    };

    // Both lists ascend, so j only moves forward and the totals carry over. Against opponent
    // strengths 3, 5 and 7, an own hand of 5 faces the 3, and a next one of 8 adds the 5 and 7.
    std::size_t j = 1;
    for (std::size_t i = 1; i + 1 < own.size(); ++i) {
        for (; opp[j].strength < own[i].strength; ++j) add(opp[j]);
        raw[own[i].position] += facing(own[i].position) * factor;
    }
    // The totals start again because this sweep gathers stronger hands instead of weaker ones.
    // Afterwards raw has gained (weight beaten - weight lost to) * factor.
    total = 0.0;
    per_card.fill(0.0);
    std::size_t k = opp.size() - 2;
    for (std::size_t i = own.size() - 2; i >= 1; --i) {
        for (; opp[k].strength > own[i].strength; --k) add(opp[k]);
        raw[own[i].position] -= facing(own[i].position) * factor;
    }
}

bool is_fold_action(const SolverGame& g, const TreeNode& node, std::uint32_t node_index,
                    std::uint32_t k) {
    return g.nodes[node.child_index(node_index, k)].prev_action.code == ActionCode::Fold;
}

} // namespace

// An empty path stands for the root, which is node 0.
std::uint32_t current_node_index(const SolverGame& game) {
    const auto& path = game.navigation.node_path;
    return path.empty() ? 0 : path.back();
}

std::uint8_t current_player(const SolverGame& game) {
    require_built(game);
    return current_node(game).player;
}

// Returns an empty list where play has ended. At a chance node it lists only the cards that have
// their own child; play_action also accepts their suit equivalents, and possible_cards gives the
// full set.
std::vector<TreeAction> available_actions(const SolverGame& game) {
    require_built(game);
    const std::uint32_t index = current_node_index(game);
    const TreeNode& node = game.nodes[index];
    std::vector<TreeAction> actions;
    if (is_terminal_like(game, node)) return actions;
    actions.reserve(node.num_children);
    for (std::uint32_t k = 0; k < node.num_children; ++k)
        actions.push_back(game.nodes[node.child_index(index, k)].prev_action);
    return actions;
}

// The meaning of action depends on the node: a child number at a decision, a card id or kAnyCard
// at a chance node.
void play_action(SolverGame& game, std::uint32_t action) {
    require_storage(game);
    const std::uint32_t index = current_node_index(game);
    const TreeNode& node = game.nodes[index];
    if (is_terminal_like(game, node)) throw std::logic_error("Terminal node is not allowed");
    if (node.is_chance())
        play_chance(game, action, node, index);
    else
        play_decision(game, action, node, index);
    // The argument is kept as passed, so kAnyCard stays in the history unresolved and a replay
    // picks the card again.
    game.navigation.action_history.push_back(action);
    game.navigation.weights_normalized = false;
}

// Sets bit c when, with card c dealt, at least one pair of hands remains that shares no card with
// the board or each other. It goes by the hand lists and ignores weights, so a hand that has
// reached weight zero still counts. Away from a live chance node the result is 0.
std::uint64_t possible_cards(const SolverGame& game) {
    require_built(game);
    const TreeNode& node = current_node(game);
    if (!node.is_chance() || is_terminal_like(game, node)) return 0;
    const NavigationState& nav = game.navigation;
    CardSet board = dealt_mask(nav);
    for (CardId c : game.card_config.flop) board |= card_bit(c);

    const auto& oop = game.private_cards[0];
    const auto& ip = game.private_cards[1];
    std::uint64_t mask = 0;
    for (int c = 0; c < kNumCards; ++c) {
        const CardSet dead = board | card_bit(static_cast<CardId>(c));
        if (board & card_bit(static_cast<CardId>(c))) continue;
        // IP hands off the board and card c, counted per card for card removal.
        std::size_t total = 0;
        std::array<std::size_t, kNumCards> per_card{};
        std::vector<bool> ip_live(ip.size());
        for (std::size_t h = 0; h < ip.size(); ++h) {
            if (card_set(ip[h]) & dead) continue;
            ip_live[h] = true;
            ++total;
            ++per_card[ip[h].c1];
            ++per_card[ip[h].c2];
        }
        for (std::size_t h = 0; h < oop.size(); ++h) {
            if (card_set(oop[h]) & dead) continue;
            // The same holding in IP's list is subtracted once for each of its two cards, so it is
            // added back once. If it is IP's only live hand, the count is 1 + 1 - 1 - 1 = 0 and
            // this OOP hand has no opponent.
            const std::uint16_t same = game.same_hand_index[0][h];
            const std::size_t identical = same != kNoSameHand && ip_live[same] ? 1 : 0;
            if (total + identical - per_card[oop[h].c1] - per_card[oop[h].c2] > 0) {
                mask |= std::uint64_t{1} << c;
                break;
            }
        }
    }
    return mask;
}

// Returns one row of hands per action, in child order. Each row is reordered on its own, since the
// swap lists hold positions within a single row of hands.
std::vector<float> current_strategy(const SolverGame& game) {
    require_storage(game);
    const TreeNode& node = current_node(game);
    if (is_terminal_like(game, node)) throw std::logic_error("Terminal node is not allowed");
    if (node.is_chance()) throw std::logic_error("Chance node is not allowed");
    const int p = node.player_bits();
    const std::size_t hands = game.num_hands(p);
    std::vector<float> strategy =
        average_strategy(stored_rows(game, node, NodeRows::Strategy), node.num_children);
    for (std::size_t a = 0; a < node.num_children; ++a)
        swap_by_isomorphism(game, std::span<float>(strategy).subspan(a * hands, hands), p,
                            SwapDirection::StoredToDealt);
    return strategy;
}

// Sets each hand's normalized weight to its own weight times the opponent weight that can face it.
// Opponent hands AB 1, AC 0.5 and CD 0.25 total 1.75; for an own AB, card A takes off 1.5 and card
// B 1, and adding AB back once leaves 0.25, the weight of CD. The result is cached until the next
// move or reset.
void normalize_weights(SolverGame& game) {
    require_built(game);
    NavigationState& nav = game.navigation;
    if (nav.weights_normalized) return;
    const CardSet dealt = dealt_mask(nav);
    struct Mass {
        double total = 0.0;
        std::array<double, kNumCards> per_card{};
    };
    std::array<Mass, 2> mass;
    for (int p = 0; p < 2; ++p) {
        const auto& cards = game.private_cards[p];
        for (std::size_t h = 0; h < cards.size(); ++h) {
            if (card_set(cards[h]) & dealt) continue;
            const double w = nav.weights[p][h];
            mass[p].total += w;
            mass[p].per_card[cards[h].c1] += w;
            mass[p].per_card[cards[h].c2] += w;
        }
    }
    for (int p = 0; p < 2; ++p) {
        const auto& cards = game.private_cards[p];
        const Mass& opp = mass[1 - p];
        auto& out = nav.normalized_weights[p];
        out.assign(cards.size(), 0.0f);
        for (std::size_t h = 0; h < cards.size(); ++h) {
            // Hands that hold a dealt card keep the zero set by assign, which later tells the
            // queries to skip them.
            if (card_set(cards[h]) & dealt) continue;
            const std::uint16_t same = game.same_hand_index[p][h];
            const double identical = same == kNoSameHand ? 0.0 : nav.weights[1 - p][same];
            const double facing =
                identical + opp.total - opp.per_card[cards[h].c1] - opp.per_card[cards[h].c2];
            out[h] = static_cast<float>(facing) * nav.weights[p][h];
        }
    }
    nav.weights_normalized = true;
}

// Picks the row of values that applies to this player at the current node, then converts it per
// hand to chips. At the player's own decision the result has one block per action, elsewhere a
// single block.
std::vector<float> action_values(const SolverGame& game, int player) {
    require_built(game);
    if (game.state != GameState::Solved) throw std::logic_error("Game is not solved");
    require_normalized(game);
    const NavigationState& nav = game.navigation;
    const std::uint32_t index = current_node_index(game);
    const TreeNode& node = game.nodes[index];
    const std::size_t hands = game.num_hands(player);
    const int opp = 1 - player;

    std::vector<float> raw;
    std::size_t blocks = 1;
    bool decision_of_player = false;
    if (node.is_terminal()) {
        // Reach is copied because the swap works in place and the weights must stay in dealt
        // order. The payoff comes out in stored order and is swapped back below with the other
        // rows.
        std::vector<float> reach = nav.weights[opp];
        swap_by_isomorphism(game, reach, opp, SwapDirection::DealtToStored);
        raw.assign(hands, 0.0f);
        terminal_payoff(raw, game, node, player, reach);
    } else if (node.is_chance() && node.player_bits() == opp) {
        raw = stored_rows(game, node, NodeRows::Chance);
    } else if (player == 1 && node.num_ip_values != 0) {
        raw = stored_rows(game, node, NodeRows::IpValues);
    } else if (node.is_player_node() && node.player_bits() == player) {
        raw = stored_rows(game, node, NodeRows::Regrets);
        blocks = node.num_children;
        decision_of_player = true;
    } else {
        // No row at this node belongs to the player, so the values of their last chosen action
        // still stand. If that row is empty, so is the result.
        raw = nav.last_action_values[player];
    }

    // Stored values are per unit of the pair weight and, below a deal, per dealt card.
    float scale = static_cast<float>(game.total_pair_weight);
    if (!node.is_terminal()) {
        // Given both hands and the flop, 52 - 3 - 4 = 45 turn cards remain, and then 44 rivers. A
        // street already dealt in the configuration has no chance node in the tree and takes no
        // factor. Terminal payoffs are computed above from the current weights, not read from
        // storage.
        if (!is_dealt(game.card_config.turn) && is_dealt(nav.current_turn)) scale *= 45.0f;
        if (!is_dealt(game.card_config.river) && is_dealt(nav.current_river)) scale *= 44.0f;
    }
    // Counts the chips this player has put in beyond the opponent; a player who is behind gets 0,
    // not a negative amount. With amount 50, commitments of 150 against 50 and a starting pot of
    // 200, the offset is 50 + 100 + 100 = 250.
    const std::int32_t ahead = std::max(nav.committed[player] - nav.committed[opp], 0);
    const float offset = (static_cast<float>(node.amount) + static_cast<float>(ahead)) +
                         static_cast<float>(game.tree_config.starting_pot) * 0.5f;

    const auto& weights = nav.weights[player];
    const auto& normalized = nav.normalized_weights[player];
    const std::size_t block_size = raw.size() / blocks;
    std::vector<float> out(raw.size(), 0.0f);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::span<float> block = std::span<float>(raw).subspan(b * block_size, block_size);
        // The stored Fold values differ from zero only by rounding; a fold costs nothing more.
        if (decision_of_player && is_fold_action(game, node, index, std::uint32_t(b))) continue;
        swap_by_isomorphism(game, block, player, SwapDirection::StoredToDealt);
        const std::size_t n = std::min({block.size(), weights.size(), normalized.size()});
        for (std::size_t h = 0; h < n; ++h) {
            // Such a hand faces no opponent weight or has none itself, so its value stays 0 and
            // the division is avoided. For the others, weights / normalized is one over the facing
            // weight, which makes the value an average.
            if (normalized[h] == 0.0f) continue;
            out[b * block_size + h] = weights[h] / normalized[h] * scale * block[h] + offset;
        }
    }
    return out;
}

// Computes 0.5 + (weight beaten - weight lost to) / (2 * facing weight), so a tie counts half.
// Facing 10, with 6 beaten, 3 lost to and 1 tied, gives 0.5 + 3 / 20 = 0.65. Hands with normalized
// weight 0 report 0.
std::vector<float> hand_equity(const SolverGame& game, int player) {
    require_built(game);
    require_normalized(game);
    const NavigationState& nav = game.navigation;
    std::vector<double> raw(game.num_hands(player), 0.0);
    const CardSet flop = card_bit(game.card_config.flop[0]) | card_bit(game.card_config.flop[1]) |
                         card_bit(game.card_config.flop[2]);
    const auto on_board = [&](int c) { return (flop & card_bit(static_cast<CardId>(c))) != 0; };
    if (is_dealt(nav.current_river)) {
        equity_sweep(game, player, nav.current_turn, nav.current_river, 0.5, raw);
    } else if (is_dealt(nav.current_turn)) {
        // For any two hands, 52 - 4 board cards - 4 hole cards leaves 44 rivers, hence the
        // division by 44.
        for (int r = 0; r < kNumCards; ++r)
            if (r != nav.current_turn && !on_board(r))
                equity_sweep(game, player, nav.current_turn, static_cast<CardId>(r), 0.5 / 44.0,
                             raw);
    } else {
        // Each turn and river pair is visited once, with t below r, since their order does not
        // affect the final board. Two given hands leave 45 * 44 / 2 = 990 such pairs.
        for (int t = 0; t < kNumCards; ++t)
            for (int r = t + 1; r < kNumCards; ++r)
                if (!on_board(t) && !on_board(r))
                    equity_sweep(game, player, static_cast<CardId>(t), static_cast<CardId>(r),
                                 0.5 / 990.0, raw);
    }
    const auto& weights = nav.weights[player];
    const auto& normalized = nav.normalized_weights[player];
    const std::size_t n = std::min({weights.size(), raw.size(), normalized.size()});
    std::vector<float> equity(n, 0.0f);
    for (std::size_t h = 0; h < n; ++h)
        if (normalized[h] > 0.0f)
            equity[h] = weights[h] / normalized[h] * static_cast<float>(raw[h]) + 0.5f;
    return equity;
}

// Reorders one row of one player's hands between stored and dealt suits, in place. It does nothing
// if no equivalent card has been played.
void swap_by_isomorphism(const SolverGame& game, std::span<float> list, int player,
                         SwapDirection direction) {
    const NavigationState& nav = game.navigation;
    const SuitIsomorphism& iso = game.isomorphism;
    const SwapList* turn =
        nav.has_turn_swap_suit ? &iso.turn_swap[nav.turn_swap_suit][player] : nullptr;
    const SwapList* river =
        nav.has_river_swap_suits
            ? &iso.river_swap[nav.river_swap_suits[0]][nav.river_swap_suits[1]][player]
            : nullptr;
    // The river lists belong to the stored turn, so they act after the turn exchange going in
    // and before it coming out.
    if (direction == SwapDirection::DealtToStored) {
        if (turn) apply_swaps(list, *turn);
        if (river) apply_swaps(list, *river);
    } else {
        if (river) apply_swaps(list, *river);
        if (turn) apply_swaps(list, *turn);
    }
}

// Zeroes the weights of hands that can no longer be held. Zeroed weights come back only through
// reset_to_root, so the dealt cards must be final before the call.
void update_blocked_weights(SolverGame& game) {
    NavigationState& nav = game.navigation;
    const CardSet dealt = dealt_mask(nav);
    // Cards that every live hand of a player holds cannot be in the other player's hand.
    const auto common_cards = [&](int p) {
        // Starts from the full deck and keeps the cards found in each live hand. If the live hands
        // are AB and AC, only A remains, and the other player's hands with A are zeroed. A player
        // with no live hand leaves the full deck, which zeroes all the other player's weights.
        CardSet common = ~CardSet{0} >> (64 - kNumCards);
        for (const HolePair& hand : game.private_cards[p]) {
            if (card_set(hand) & dealt) continue;
            common &= card_set(hand);
            if (common == 0) break;
        }
        return common;
    };
    const auto block = [&](int p, CardSet blocked) {
        const auto& cards = game.private_cards[p];
        for (std::size_t h = 0; h < cards.size(); ++h)
            if (card_set(cards[h]) & blocked) nav.weights[p][h] = 0.0f;
    };
    block(0, dealt | common_cards(1));
    block(1, dealt | common_cards(0));
}

// Must run before the first action, as it fills the weights and cards that play works on. Cards
// dealt in the configuration count as dealt from the start, so blocking comes last, once both
// cards and weights are in place.
void reset_to_root(SolverGame& game) {
    NavigationState& nav = game.navigation;
    nav.node_path.clear();
    nav.action_history.clear();
    nav.weights_normalized = false;
    nav.has_turn_swap_suit = false;
    nav.has_turn_suit_pair = false;
    nav.has_river_swap_suits = false;
    nav.committed = {0, 0};
    nav.current_turn = game.card_config.turn;
    nav.current_river = game.card_config.river;
    for (int p = 0; p < 2; ++p) nav.weights[p] = game.initial_weights[p];
    update_blocked_weights(game);
}

// Continues from the current node and does not reset first. If an action throws, those before it
// stay played.
void replay_actions(SolverGame& game, std::span<const std::uint32_t> actions) {
    for (std::uint32_t a : actions) play_action(game, a);
}

} // namespace trelvane
