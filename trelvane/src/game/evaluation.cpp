#include "trelvane/game/evaluation.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "trelvane/sliceop.hpp"

namespace trelvane {

namespace {

// Reach mass and the share of it on each card, for card removal by inclusion-exclusion.
struct CardMass {
    double total = 0.0;
    std::array<double, NUM_CARDS> per_card{};

    void add(HolePair hand, double reach) {
        total += reach;
        per_card[hand.c1] += reach;
        per_card[hand.c2] += reach;
    }
    // The mass of hands that share no card with `hand` (an identical hand counts -1 times).
    double excluding(HolePair hand) const { return total - per_card[hand.c1] - per_card[hand.c2]; }
};

const PositionLists& valid_lists(const SolverGame& g, const TreeNode& node) {
    if (node.turn == NO_CARD) return g.valid_indices.flop;
    if (node.river == NO_CARD) return g.valid_indices.turn[node.turn];
    return g.valid_indices.river[pair_index(node.turn, node.river)];
}

float same_hand_reach(const SolverGame& g, int p, std::size_t hand, std::span<const float> reach) {
    const std::uint16_t same = g.same_hand_index[p][hand];
    return same == kNoSameHand ? 0.0f : reach[same];
}

void fold_payoff(std::span<float> out, const SolverGame& g, const TreeNode& node, int p,
                 std::span<const float> reach, double win, double lose) {
    const double payoff = node.player_bits() == p ? lose : win;
    const PositionLists& lists = valid_lists(g, node);
    const auto& opp_cards = g.private_cards[1 - p];
    CardMass mass;
    for (std::uint16_t o : lists[1 - p])
        if (reach[o] != 0.0f) mass.add(opp_cards[o], reach[o]);
    if (mass.total == 0.0) return;
    const auto& cards = g.private_cards[p];
    for (std::uint16_t h : lists[p]) {
        const double same = same_hand_reach(g, p, h, reach);
        out[h] = static_cast<float>(
            ((same + mass.total) - mass.per_card[cards[h].c1] - mass.per_card[cards[h].c2]) *
            payoff);
    }
}

void showdown_unraked(std::span<float> out, const SolverGame& g, int p,
                      const std::vector<StrengthItem>& own, const std::vector<StrengthItem>& opp,
                      std::span<const float> reach, double win, double lose) {
    const auto& cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    const std::size_t last_own = own.size() - 2;
    const std::size_t last_opp = opp.size() - 2;

    CardMass below;
    std::size_t j = 1;
    for (std::size_t i = 1; i <= last_own; ++i) {
        const StrengthItem item = own[i];
        for (; opp[j].strength < item.strength; ++j) {
            const float r = reach[opp[j].position];
            if (r != 0.0f) below.add(opp_cards[opp[j].position], r);
        }
        out[item.position] = static_cast<float>(below.excluding(cards[item.position]) * win);
    }

    CardMass above;
    std::size_t k = last_opp;
    for (std::size_t i = last_own; i >= 1; --i) {
        const StrengthItem item = own[i];
        for (; opp[k].strength > item.strength; --k) {
            const float r = reach[opp[k].position];
            if (r != 0.0f) above.add(opp_cards[opp[k].position], r);
        }
        out[item.position] += static_cast<float>(above.excluding(cards[item.position]) * lose);
    }
}

void showdown_raked(std::span<float> out, const SolverGame& g, int p,
                    const std::vector<StrengthItem>& own, const std::vector<StrengthItem>& opp,
                    std::span<const float> reach, double win, double lose, double half_rake) {
    const auto& cards = g.private_cards[p];
    const auto& opp_cards = g.private_cards[1 - p];
    const std::size_t last_opp = opp.size() - 2;

    CardMass all;
    for (std::size_t j = 1; j <= last_opp; ++j) {
        const float r = reach[opp[j].position];
        if (r != 0.0f) all.add(opp_cards[opp[j].position], r);
    }
    if (all.total == 0.0) return;

    // Two frontiers over the opponent's list: hands strictly weaker, and weaker or equal.
    struct Frontier {
        CardMass mass;
        std::size_t position = 1;
    };
    Frontier below;
    Frontier up_to;
    const auto advance = [&](Frontier& f, auto keep_going) {
        for (; keep_going(opp[f.position].strength); ++f.position)
            f.mass.add(opp_cards[opp[f.position].position], reach[opp[f.position].position]);
    };
    Strength previous = 0;
    for (std::size_t i = 1; i + 1 < own.size(); ++i) {
        const Strength s = own[i].strength;
        if (s > previous) {
            if (below.position < up_to.position) below = up_to;
            advance(below, [s](Strength t) { return t < s; });
            if (up_to.position < below.position) up_to = below;
            advance(up_to, [s](Strength t) { return t == s; });
            previous = s;
        }
        const std::uint16_t h = own[i].position;
        const HolePair hand = cards[h];
        const double win_mass = below.mass.excluding(hand);
        const double up_to_mass = up_to.mass.excluding(hand);
        const double all_mass = all.excluding(hand);
        const double same = same_hand_reach(g, p, h, reach);
        const double tie_mass = up_to_mass - win_mass + same;
        const double lose_mass = all_mass - up_to_mass;
        out[h] = static_cast<float>((win_mass * win - tie_mass * half_rake) + lose_mass * lose);
    }
}

// `stored` is the game itself when the walk stores its values, else null.
void strategy_walk(std::span<float> out, const SolverGame& g, SolverGame* stored,
                   std::uint64_t index, int p, std::span<const float> reach);

void best_response_walk(std::span<float> out, const SolverGame& g, std::uint64_t index, int p,
                        std::span<const float> reach);

// Per-action child values of p at a node, each child walked with the unchanged reach.
template <class Walk>
std::vector<float> own_child_values(const TreeNode& node, std::uint64_t index, std::size_t hands,
                                    std::span<const float> reach, Walk&& walk) {
    std::vector<float> values(static_cast<std::size_t>(node.num_children) * hands);
    for_each_child(node, [&](std::size_t a) {
        walk(node.child_index(index, static_cast<std::uint32_t>(a)),
             std::span<float>(values).subspan(a * hands, hands), reach);
    });
    return values;
}

// The opponent plays its average strategy: child a is walked with reach σ̄[a] × reach and the
// children's values are summed in action order.
template <class Walk>
void opponent_node(std::span<float> out, const SolverGame& g, std::uint64_t index,
                   std::span<const float> reach, Walk&& walk) {
    const TreeNode& node = g.nodes[index];
    const std::size_t n = node.num_children;
    const std::size_t hands = out.size();
    const std::size_t opp_hands = reach.size();
    const std::vector<float> strategy = average_strategy(g.strategy_slice(node), n);
    std::vector<float> reaches(n * opp_hands);
    scale_rows(reaches, strategy, reach);
    std::vector<float> values(n * hands);
    for_each_child(node, [&](std::size_t a) {
        walk(node.child_index(index, static_cast<std::uint32_t>(a)),
             std::span<float>(values).subspan(a * hands, hands),
             std::span<const float>(reaches).subspan(a * opp_hands, opp_hands));
    });
    sum_rows(out, values);
}

void copy_into(std::span<float> slice, std::span<const float> values) {
    if (slice.size() != values.size()) throw std::logic_error("Stored values differ in length");
    std::copy(values.begin(), values.end(), slice.begin());
}

void strategy_walk(std::span<float> out, const SolverGame& g, SolverGame* stored,
                   std::uint64_t index, int p, std::span<const float> reach) {
    const TreeNode& node = g.nodes[index];
    const auto walk = [&g, stored, p](std::uint64_t child, std::span<float> o,
                                      std::span<const float> r) {
        strategy_walk(o, g, stored, child, p, r);
    };
    if (node.is_terminal()) {
        terminal_payoff(out, g, node, p, reach);
        return;
    }
    if (node.is_chance()) {
        walk_chance_node(out, g, index, p, reach, walk);
        if (stored && node.player_bits() == 1 - p) copy_into(stored->chance_slice(node), out);
    } else if (node.player_bits() == p) {
        const std::vector<float> values = own_child_values(node, index, out.size(), reach, walk);
        const std::vector<float> strategy =
            average_strategy(g.strategy_slice(node), node.num_children);
        weighted_sum_rows(out, strategy, values);
        if (stored) copy_into(stored->regret_slice(node), values);
    } else if (node.num_children == 1) {
        walk(node.child_index(index, 0), out, reach);
    } else {
        opponent_node(out, g, index, reach, walk);
    }
    if (stored && p == 1 && node.num_ip_values != 0) copy_into(stored->ip_value_slice(node), out);
}

void best_response_walk(std::span<float> out, const SolverGame& g, std::uint64_t index, int p,
                        std::span<const float> reach) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    const auto walk = [&g, p](std::uint64_t child, std::span<float> o, std::span<const float> r) {
        best_response_walk(o, g, child, p, r);
    };
    if (node.is_terminal()) {
        terminal_payoff(out, g, node, p, reach);
    } else if (node.is_chance()) {
        walk_chance_node(out, g, index, p, reach, walk);
    } else if (node.player_bits() == p) {
        max_rows(out, own_child_values(node, index, out.size(), reach, walk));
    } else {
        opponent_node(out, g, index, reach, walk);
    }
}

// Σ initial weight × value over p's hands, in f64 and in hand order.
float weighted_total(const SolverGame& g, int p, std::span<const float> values) {
    double total = 0.0;
    const auto& w = g.initial_weights[p];
    for (std::size_t h = 0; h < w.size(); ++h) total += double(w[h]) * double(values[h]);
    return static_cast<float>(total);
}

} // namespace

void terminal_payoff(std::span<float> out, const SolverGame& g, const TreeNode& node, int p,
                     std::span<const float> reach) {
    const TreeSettings& cfg = g.tree_config;
    const double n = g.total_pair_weight;
    const double pot = double(cfg.starting_pot) + 2.0 * double(node.amount);
    const double rake = std::min(pot * cfg.rake_rate, cfg.rake_cap);
    const double win = (0.5 * pot - rake) / n;
    const double lose = -(0.5 * pot) / n;
    std::fill(out.begin(), out.end(), 0.0f);

    if (node.is_fold()) {
        fold_payoff(out, g, node, p, reach, win, lose);
        return;
    }
    if (node.turn == NO_CARD || node.river == NO_CARD)
        throw std::logic_error("Showdown before the river is dealt");
    const auto& lists = g.strength_tables[pair_index(node.turn, node.river)];
    const auto& own = lists[p];
    const auto& opp = lists[1 - p];
    if (own.size() <= 2 || opp.size() < 2) return;
    if (rake == 0.0)
        showdown_unraked(out, g, p, own, opp, reach, win, lose);
    else
        showdown_raked(out, g, p, own, opp, reach, win, lose, rake * 0.5 / n);
}

std::vector<float> average_strategy(std::span<const float> cumulative, std::size_t num_actions) {
    std::vector<float> strategy(cumulative.begin(), cumulative.end());
    if (num_actions == 0) return strategy;
    normalize_rows(strategy, strategy.size() / num_actions);
    return strategy;
}

void strategy_values(std::span<float> out, SolverGame& game, std::uint64_t node, int p,
                     std::span<const float> reach, bool store) {
    strategy_walk(out, game, store ? &game : nullptr, node, p, reach);
}

void best_response_values(std::span<float> out, const SolverGame& game, std::uint64_t node, int p,
                          std::span<const float> reach) {
    best_response_walk(out, game, node, p, reach);
}

float measure_exploitability(const SolverGame& game) {
    const bool ready = game.state == GameState::Solved ||
                       (game.state == GameState::StorageReady && game.storage_mode == 2);
    if (!ready) throw std::logic_error("Game is not ready");
    std::array<float, 2> best{};
    std::vector<float> values;
    for (int p = 0; p < 2; ++p) {
        values.assign(game.num_hands(p), 0.0f);
        best_response_values(values, game, 0, p, game.initial_weights[1 - p]);
        best[p] = weighted_total(game, p, values);
    }
    const TreeSettings& cfg = game.tree_config;
    if (cfg.rake_rate > 0.0 && cfg.rake_cap > 0.0) {
        // With rake the game is not zero-sum: measure each player's gain from best-responding.
        std::array<float, 2> ev{};
        for (int p = 0; p < 2; ++p) {
            values.assign(game.num_hands(p), 0.0f);
            strategy_walk(values, game, nullptr, 0, p, game.initial_weights[1 - p]);
            ev[p] = weighted_total(game, p, values);
        }
        return ((best[0] - ev[0]) + (best[1] - ev[1])) * 0.5f;
    }
    return (best[0] + best[1]) * 0.5f;
}

std::uint64_t skip_single_action_nodes(const SolverGame& game, std::uint64_t node) {
    while (true) {
        const TreeNode& n = game.nodes[node];
        if (!n.is_player_node() || n.num_children != 1) return node;
        node = n.child_index(node, 0);
    }
}

std::vector<float> chance_reach(const TreeNode& node, std::span<const float> reach) {
    const float divisor = node.turn == NO_CARD ? 45.0f : 44.0f;
    std::vector<float> out(reach.size());
    scale_slice(out, reach, 1.0f / divisor);
    return out;
}

void sum_chance_children(std::span<float> out, const SolverGame& g, const TreeNode& node, int p,
                         std::span<float> child_values) {
    const std::size_t hands = out.size();
    std::vector<double> sum(hands, 0.0);
    for (std::size_t k = 0; k < node.num_children; ++k)
        add_to_sum(sum, child_values.subspan(k * hands, hands));

    const SuitIsomorphism& iso = g.isomorphism;
    const bool turn_deal = node.turn == NO_CARD;
    const int turn_suit = turn_deal ? 0 : card_suit(node.turn);
    const std::vector<CardId>& cards =
        turn_deal ? iso.turn_iso_cards : iso.river_iso_cards[turn_suit];
    const std::vector<std::uint8_t>& refs =
        turn_deal ? iso.turn_iso_refs : iso.river_iso_refs[node.turn];
    for (std::size_t j = 0; j < cards.size(); ++j) {
        const int suit = card_suit(cards[j]);
        const SwapList& swaps =
            turn_deal ? iso.turn_swap[suit][p] : iso.river_swap[turn_suit][suit][p];
        std::span<float> values = child_values.subspan(std::size_t{refs[j]} * hands, hands);
        apply_swaps(values, swaps);
        add_to_sum(sum, values);
        apply_swaps(values, swaps);
    }
    for (std::size_t h = 0; h < hands; ++h) out[h] = static_cast<float>(sum[h]);
}

} // namespace trelvane
