#include "trelvane/game/evaluation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "board_deals.hpp"
#include "game/node_rows.hpp"
#include "river_passes.hpp"
#include "row_kernels.hpp"
#include "showdown_batch.hpp"
#include "sliceop.hpp"
#include "strategy_rows.hpp"

namespace trelvane {

namespace {

// +0.0, as a value the compiler cannot see.
double opaque_zero() {
    volatile double zero = 0.0;
    return zero;
}

// Reach mass and the share of it on each card, for card removal by inclusion-exclusion. The
// sums start at +0.0 and never become -0.0, so adding a zero reach leaves them bit for bit as
// they were: loops may skip zero reaches or add them, whichever is faster.
struct CardMass {
    double total = 0.0;
    std::array<double, kNumCards> per_card;

    // The cards' sums zeroed by vector stores of a zero g++ cannot see: a known zero makes the
    // 416 bytes a `rep stos`, whose start-up costs more than the stores (twice per showdown,
    // about a tenth of an all-in's run-out).
    CardMass() {
        const double zero = opaque_zero();
        for (double& x : per_card) x = zero;
    }

    void add(std::uint8_t c1, std::uint8_t c2, double reach) {
        total += reach;
        per_card[c1] += reach;
        per_card[c2] += reach;
    }
    void add(HolePair hand, double reach) { add(hand.c1, hand.c2, reach); }
    // The mass of hands that share no card with (c1, c2) (an identical hand counts -1 times).
    double excluding(std::uint8_t c1, std::uint8_t c2) const {
        return total - per_card[c1] - per_card[c2];
    }
    double excluding(HolePair hand) const { return excluding(hand.c1, hand.c2); }
};

// An opponent entry of a strength list with its reach and cards gathered next to it, so the
// sweeps read one sequential array. The reach is widened once here rather than in each sweep.
struct OpponentEntry {
    double reach;
    std::uint8_t c1;
    std::uint8_t c2;
    Strength strength;
};
static_assert(sizeof(OpponentEntry) == 16);

// The opponent's entries that it reaches, in list order between the two sentinels (which keep
// their strengths and carry no reach). Entries of reach 0 add nothing to any sum, and about
// half the reaches are 0 mid-solve: dropping them here, without a branch (every entry is
// written, the end moves only past a reached one), spares the sweeps an unpredictable test.
std::span<OpponentEntry> gather_reached(ScratchFrame& frame, const std::vector<StrengthItem>& opp,
                                        const std::vector<HolePair>& cards,
                                        std::span<const float> reach) {
    const std::size_t n = opp.size();
    std::span<OpponentEntry> out = frame.take<OpponentEntry>(n);
    out[0] = {0.0, 0, 0, opp[0].strength};
    std::size_t end = 1;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const std::uint16_t o = opp[j].position;
        const float r = reach[o];
        out[end] = {r, cards[o].c1, cards[o].c2, opp[j].strength};
        end += r != 0.0f;
    }
    out[end] = {0.0, 0, 0, opp[n - 1].strength};
    return out.first(end + 1);
}

const PositionLists& valid_lists(const SolverGame& g, const TreeNode& node) {
    if (node.turn == kNoCard) return g.valid_indices.flop;
    if (node.river == kNoCard) return g.valid_indices.turn[node.turn];
    return g.valid_indices.river[pair_index(node.turn, node.river)];
}

float same_hand_reach(const SolverGame& g, int p, std::size_t hand, std::span<const float> reach) {
    const std::uint16_t same = g.same_hand_index[p][hand];
    return same == kNoSameHand ? 0.0f : reach[same];
}

// Adds the listed hands' reach to `mass` in list order. Hand lists ascend by first card, so the
// first card's sum of each run stays in a register instead of going through memory for every
// hand; no second card of the run equals it, so every sum sees the same additions in the same
// order.
void add_listed_hands(CardMass& mass, std::span<const std::uint16_t> list,
                      const std::vector<HolePair>& cards, std::span<const float> reach) {
    double total = mass.total;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t c1 = cards[list[i]].c1;
        double first = mass.per_card[c1];
        for (; i < n && cards[list[i]].c1 == c1; ++i) {
            const double r = reach[list[i]];
            total += r;
            first += r;
            mass.per_card[cards[list[i]].c2] += r;
        }
        mass.per_card[c1] = first;
    }
    mass.total = total;
}

void fold_payoff(std::span<float> out, const SolverGame& g, const TreeNode& node, int p,
                 std::span<const float> reach, double win, double lose) {
    const double payoff = node.player_bits() == p ? lose : win;
    const PositionLists& lists = valid_lists(g, node);
    CardMass mass;
    add_listed_hands(mass, lists[1 - p], g.private_cards[1 - p], reach);
    if (mass.total == 0.0) return;
    const auto& cards = g.private_cards[p];
    for (std::uint16_t h : lists[p]) {
        const double same = same_hand_reach(g, p, h, reach);
        out[h] = static_cast<float>(
            ((same + mass.total) - mass.per_card[cards[h].c1] - mass.per_card[cards[h].c2]) *
            payoff);
    }
}

// `opp` holds the reached opponent entries only (gather_reached), so the sweeps add every entry
// they pass. Without any, every value is 0 and the output already says so.
void showdown_unraked(std::span<float> out, ScratchFrame& frame, const SolverGame& g, int p,
                      const std::vector<StrengthItem>& own, std::span<const OpponentEntry> opp,
                      double win, double lose) {
    if (opp.size() == 2) return;
    const auto& cards = g.private_cards[p];
    const std::size_t last_own = own.size() - 2;
    const std::size_t last_opp = opp.size() - 2;
    // The win parts in list order, so that the down sweep writes each output once.
    float* won = frame.take<float>(own.size()).data();

    CardMass below;
    std::size_t j = 1;
    for (std::size_t i = 1; i <= last_own; ++i) {
        const StrengthItem item = own[i];
        for (; opp[j].strength < item.strength; ++j) below.add(opp[j].c1, opp[j].c2, opp[j].reach);
        won[i] = static_cast<float>(below.excluding(cards[item.position]) * win);
    }

    CardMass above;
    std::size_t k = last_opp;
    for (std::size_t i = last_own; i >= 1; --i) {
        const StrengthItem item = own[i];
        for (; opp[k].strength > item.strength; --k) above.add(opp[k].c1, opp[k].c2, opp[k].reach);
        out[item.position] =
            won[i] + static_cast<float>(above.excluding(cards[item.position]) * lose);
    }
}

// The opponent's hands strictly weaker than a hand win for it, those of equal strength split the
// pot and cost half the rake. One running sum walks the opponent's list once: for each group of
// equally strong own hands it first reaches the group's strength (the strictly weaker mass),
// then passes the equal ones (the weaker-or-equal mass).
void showdown_raked(std::span<float> out, ScratchFrame& frame, const SolverGame& g, int p,
                    const std::vector<StrengthItem>& own, std::span<const OpponentEntry> opp,
                    std::span<const float> reach, double win, double lose, double half_rake) {
    const auto& cards = g.private_cards[p];
    const std::size_t last_own = own.size() - 2;
    const std::size_t last_opp = opp.size() - 2;

    CardMass all;
    for (std::size_t j = 1; j <= last_opp; ++j) all.add(opp[j].c1, opp[j].c2, opp[j].reach);
    if (all.total == 0.0) return;

    std::span<double> win_mass = frame.take<double>(own.size());
    CardMass running;
    std::size_t j = 1;
    for (std::size_t first = 1; first <= last_own;) {
        const Strength s = own[first].strength;
        std::size_t end = first;
        for (; end <= last_own && own[end].strength == s; ++end) {
        }
        for (; opp[j].strength < s; ++j) running.add(opp[j].c1, opp[j].c2, opp[j].reach);
        for (std::size_t i = first; i < end; ++i) {
            const HolePair hand = cards[own[i].position];
            win_mass[i] = running.excluding(hand.c1, hand.c2);
        }
        for (; opp[j].strength == s; ++j) running.add(opp[j].c1, opp[j].c2, opp[j].reach);
        for (std::size_t i = first; i < end; ++i) {
            const std::uint16_t h = own[i].position;
            const HolePair hand = cards[h];
            const double up_to_mass = running.excluding(hand.c1, hand.c2);
            const double all_mass = all.excluding(hand.c1, hand.c2);
            const double same = same_hand_reach(g, p, h, reach);
            const double tie_mass = up_to_mass - win_mass[i] + same;
            const double lose_mass = all_mass - up_to_mass;
            out[h] =
                static_cast<float>((win_mass[i] * win - tie_mass * half_rake) + lose_mass * lose);
        }
        first = end;
    }
}

// `stored` is the game itself when the walk stores its values, else null.
void strategy_enter(std::span<float> out, const SolverGame& g, SolverGame* stored,
                    std::uint64_t index, int p, std::span<const float> reach);

void best_response_walk(std::span<float> out, const SolverGame& g, std::uint64_t index, int p,
                        std::span<const float> reach, const BoardDeals& deals);

// Whether the node's average strategy is divided from the slice's integers: scaled rows, unless
// their scale is NaN (f32 rows, and a scaled row holding a NaN so that it stays visible, are
// normalised as stored).
bool divides_scaled_rows(const SolverGame& g, const std::uint16_t* slice) {
    return g.storage_format == StorageFormat::Scaled16 && !std::isnan(slice_scale(slice));
}

// Calls body(sigma) with sigma(a, h), a node's average strategy of action a for hand h. Scaled
// rows are divided as their integers, without decoding: the quotient rounds once instead of
// after the decode and the sum. f32 rows (and a scaled row holding a NaN, so that it stays
// visible) are normalised as stored.
template <class Body>
void with_average_strategy(ScratchFrame& frame, const SolverGame& g, const TreeNode& node,
                           Body&& body) {
    const std::size_t actions = node.num_children;
    const std::size_t hands = node.num_elements / actions;
    const std::uint16_t* slice = g.strategy_words.data() + node.storage_offset;
    if (divides_scaled_rows(g, slice)) {
        const std::uint16_t* words = slice + kScaleWords;
        float* divisor = frame.take<float>(hands).data();
        float* fill = frame.take<float>(hands).data();
        strategy_parts(words, actions, hands, divisor, fill);
        body([=](std::size_t a, std::size_t h) {
            return strategy_of(words[a * hands + h], divisor[h], fill[h]);
        });
        return;
    }
    const std::span<float> strategy = frame.take<float>(node.num_elements);
    load_rows(g, node, NodeRows::Strategy, strategy);
    normalize_rows(strategy, hands);
    const float* stored = strategy.data();
    body([=](std::size_t a, std::size_t h) { return stored[a * hands + h]; });
}

// The average strategy of a node in a buffer of the walk's scratch frame.
std::span<float> average_strategy_in(ScratchFrame& frame, const SolverGame& g,
                                     const TreeNode& node) {
    const std::span<float> strategy = frame.take<float>(node.num_elements);
    const std::size_t hands = strategy.size() / node.num_children;
    with_average_strategy(frame, g, node, [&](auto sigma) {
        for (std::size_t a = 0; a < node.num_children; ++a) {
            float* __restrict to = strategy.data() + a * hands;
            for (std::size_t h = 0; h < hands; ++h) to[h] = sigma(a, h);
        }
    });
    return strategy;
}

// Per-action child values of p at a node, each child walked with the unchanged reach.
template <class Walk>
std::span<float> own_child_values(ScratchFrame& frame, const TreeNode& node, std::uint64_t index,
                                  std::size_t hands, std::span<const float> reach, Walk&& walk) {
    const std::span<float> values = frame.take<float>(node.num_children * hands);
    for_each_child(node, [&](std::size_t a) {
        walk(node.child_index(index, static_cast<std::uint32_t>(a)),
             values.subspan(a * hands, hands), reach);
    });
    return values;
}

// The opponent's reach of each child, n × its hands in the frame: σ̄[a] × reach.
const float* average_reaches(ScratchFrame& frame, const SolverGame& g, const TreeNode& node,
                             std::span<const float> reach) {
    const std::size_t n = node.num_children;
    const std::size_t opp_hands = reach.size();
    const std::span<float> reaches = frame.take<float>(n * opp_hands);
    const std::uint16_t* slice = g.strategy_words.data() + node.storage_offset;
    if (divides_scaled_rows(g, slice)) {
        float* divisor = frame.take<float>(opp_hands).data();
        float* fill = frame.take<float>(opp_hands).data();
        row_kernels().reach(slice + kScaleWords, n, opp_hands, reach.data(), divisor, fill,
                            reaches.data());
    } else {
        with_average_strategy(frame, g, node, [&](auto sigma) {
            for (std::size_t a = 0; a < n; ++a) {
                float* __restrict to = reaches.data() + a * opp_hands;
                for (std::size_t h = 0; h < opp_hands; ++h) to[h] = sigma(a, h) * reach[h];
            }
        });
    }
    return reaches.data();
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
    ScratchFrame frame;
    const float* reaches = average_reaches(frame, g, node, reach);
    const std::span<float> values = frame.take<float>(n * hands);
    for_each_child(node, [&](std::size_t a) {
        walk(node.child_index(index, static_cast<std::uint32_t>(a)),
             values.subspan(a * hands, hands), std::span(reaches + a * opp_hands, opp_hands));
    });
    sum_rows(out, values);
}

// The best response below a dealt river, in the three passes of river_passes.hpp: the
// opponent's reaches from its average strategy, p's nodes the maximum over their children.
struct BestResponseRiver {
    const SolverGame& g;
    int p;

    const float* opponent_reaches(ScratchFrame& frame, const TreeNode& node,
                                  const float* reach) const {
        return average_reaches(frame, g, node, {reach, g.num_hands(1 - p)});
    }
    void own_node_value(float* out, const TreeNode& node, const float* values) const {
        const std::size_t hands = g.num_hands(p);
        max_rows({out, hands}, {values, node.num_children * hands});
    }
    // Only the opponent's average strategy is read.
    void prefetch(const TreeNode& node) const {
        if (node.player_bits() != p) prefetch_rows(g, node, NodeRows::Strategy);
    }
};

// Both players on their average strategies below a dealt river, in the passes of
// river_passes.hpp. Storing, a node with one action is a node of its own (its storage is
// written too) and each node's storage gets what strategy_walk writes there.
struct StrategyRiver {
    const SolverGame& g;
    SolverGame* stored;
    int p;

    const float* opponent_reaches(ScratchFrame& frame, const TreeNode& node,
                                  const float* reach) const {
        return average_reaches(frame, g, node, {reach, g.num_hands(1 - p)});
    }
    void own_node_value(float* out, const TreeNode& node, const float* values) const {
        ScratchFrame frame;
        const std::size_t hands = g.num_hands(p);
        const std::span<const float> v(values, node.num_children * hands);
        weighted_sum_rows({out, hands}, average_strategy_in(frame, g, node), v);
        if (stored) write_rows(*stored, node, NodeRows::Regrets, v);
    }
    bool visits_single_actions() const { return stored != nullptr; }
    void prefetch(const TreeNode& node) const { prefetch_rows(g, node, NodeRows::Strategy); }
    // A decision node's IP values, a deal's values for the player its slice holds.
    void node_value(const TreeNode& node, const float* out) const {
        if (!stored) return;
        const std::span<const float> v(out, g.num_hands(p));
        if (node.is_chance()) {
            if (node.player_bits() == 1 - p) write_rows(*stored, node, NodeRows::Chance, v);
        } else if (p == 1 && node.num_ip_values != 0) {
            write_rows(*stored, node, NodeRows::IpValues, v);
        }
    }
};

void strategy_walk(std::span<float> out, const SolverGame& g, SolverGame* stored,
                   std::uint64_t index, int p, std::span<const float> reach,
                   const BoardDeals& deals) {
    const TreeNode& node = g.nodes[index];
    const auto walk = [&g, stored, p, &deals](std::uint64_t child, std::span<float> o,
                                              std::span<const float> r) {
        strategy_walk(o, g, stored, child, p, r, deals);
    };
    if (node.is_terminal()) {
        terminal_payoff(out, g, node, p, reach);
        return;
    }
    if (node.is_chance()) {
        // A deal of the table has stored its values already.
        if (const float* values = deals.find(index)) {
            std::copy(values, values + out.size(), out.begin());
            return;
        }
        walk_chance_node(
            out, g, index, p, reach,
            [&g, stored, p](std::uint64_t child, std::span<float> o, std::span<const float> r) {
                strategy_enter(o, g, stored, child, p, r);
            });
        StrategyRiver{g, stored, p}.node_value(node, out.data());
        return;
    }
    if (node.river != kNoCard) {
        walk_river_subtree(g, p, StrategyRiver{g, stored, p}, index, out.data(), reach.data());
        return;
    }
    if (node.player_bits() == p) {
        ScratchFrame frame;
        const std::span<float> values =
            own_child_values(frame, node, index, out.size(), reach, walk);
        weighted_sum_rows(out, average_strategy_in(frame, g, node), values);
        if (stored) write_rows(*stored, node, NodeRows::Regrets, values);
    } else if (node.num_children == 1) {
        walk(node.child_index(index, 0), out, reach);
    } else {
        opponent_node(out, g, index, reach, walk);
    }
    StrategyRiver{g, stored, p}.node_value(node, out.data());
}

// A subtree the walk enters at its root or after a deal: the deals below it first, board by
// board (board_deals.hpp).
void strategy_enter(std::span<float> out, const SolverGame& g, SolverGame* stored,
                    std::uint64_t index, int p, std::span<const float> reach) {
    ScratchFrame frame;
    const StrategyRiver river{g, stored, p};
    const BoardDeals found = evaluate_board_deals(frame, g, p, river, index, reach.data());
    strategy_walk(out, g, stored, index, p, reach, found);
}

// A subtree the walk enters at its root or after a deal: the deals below it first, board by
// board (board_deals.hpp).
void best_response_enter(std::span<float> out, const SolverGame& g, std::uint64_t index, int p,
                         std::span<const float> reach) {
    ScratchFrame frame;
    const BoardDeals found =
        evaluate_board_deals(frame, g, p, BestResponseRiver{g, p}, index, reach.data());
    best_response_walk(out, g, index, p, reach, found);
}

void best_response_walk(std::span<float> out, const SolverGame& g, std::uint64_t index, int p,
                        std::span<const float> reach, const BoardDeals& deals) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    const auto walk = [&g, p, &deals](std::uint64_t child, std::span<float> o,
                                      std::span<const float> r) {
        best_response_walk(o, g, child, p, r, deals);
    };
    if (node.is_terminal()) {
        terminal_payoff(out, g, node, p, reach);
    } else if (const float* values = node.is_chance() ? deals.find(index) : nullptr) {
        std::copy(values, values + out.size(), out.begin());
    } else if (node.is_chance()) {
        walk_chance_node(
            out, g, index, p, reach,
            [&g, p](std::uint64_t child, std::span<float> o, std::span<const float> r) {
                best_response_enter(o, g, child, p, r);
            });
    } else if (node.river != kNoCard) {
        walk_river_subtree(g, p, BestResponseRiver{g, p}, index, out.data(), reach.data());
    } else if (node.player_bits() == p) {
        ScratchFrame frame;
        max_rows(out, own_child_values(frame, node, index, out.size(), reach, walk));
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
    const auto [win, lose, rake, half_rake] = terminal_stakes(g, node);
    std::fill(out.begin(), out.end(), 0.0f);

    if (node.is_fold()) {
        fold_payoff(out, g, node, p, reach, win, lose);
        return;
    }
    if (node.turn == kNoCard || node.river == kNoCard)
        throw std::logic_error("Showdown before the river is dealt");
    const auto& lists = g.strength_tables[pair_index(node.turn, node.river)];
    const auto& own = lists[p];
    if (own.size() <= 2 || lists[1 - p].size() < 2) return;
    ScratchFrame frame;
    const std::span<const OpponentEntry> opp =
        gather_reached(frame, lists[1 - p], g.private_cards[1 - p], reach);
    if (rake == 0.0) {
        showdown_unraked(out, frame, g, p, own, opp, win, lose);
        return;
    }
    showdown_raked(out, frame, g, p, own, opp, reach, win, lose, half_rake);
}

std::vector<float> average_strategy(std::span<const float> cumulative, std::size_t num_actions) {
    std::vector<float> strategy(cumulative.begin(), cumulative.end());
    if (num_actions == 0) return strategy;
    normalize_rows(strategy, strategy.size() / num_actions);
    return strategy;
}

void strategy_values(std::span<float> out, SolverGame& game, std::uint64_t node, int p,
                     std::span<const float> reach, bool store) {
    strategy_enter(out, game, store ? &game : nullptr, node, p, reach);
}

void best_response_values(std::span<float> out, const SolverGame& game, std::uint64_t node, int p,
                          std::span<const float> reach) {
    best_response_enter(out, game, node, p, reach);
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
            strategy_enter(values, game, nullptr, 0, p, game.initial_weights[1 - p]);
            ev[p] = weighted_total(game, p, values);
        }
        return ((best[0] - ev[0]) + (best[1] - ev[1])) * 0.5f;
    }
    return (best[0] + best[1]) * 0.5f;
}

void fill_chance_reach(std::span<float> out, const TreeNode& node, std::span<const float> reach) {
    const float divisor = node.turn == kNoCard ? 45.0f : 44.0f;
    scale_slice(out, reach, 1.0f / divisor);
}

std::vector<float> chance_reach(const TreeNode& node, std::span<const float> reach) {
    std::vector<float> out(reach.size());
    fill_chance_reach(out, node, reach);
    return out;
}

void sum_chance_children(std::span<float> out, const SolverGame& g, const TreeNode& node, int p,
                         std::span<float> child_values) {
    const std::size_t hands = out.size();
    ScratchFrame frame;
    const std::span<double> sum = frame.take<double>(hands);
    std::fill(sum.begin(), sum.end(), 0.0);
    for (std::size_t k = 0; k < node.num_children; ++k)
        add_to_sum(sum, child_values.subspan(k * hands, hands));

    const SuitIsomorphism& iso = g.isomorphism;
    const bool turn_deal = node.turn == kNoCard;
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
