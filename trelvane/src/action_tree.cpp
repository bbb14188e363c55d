#include "trelvane/action_tree.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace trelvane {

namespace {

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();

// Half away from zero, limited to the 32-bit range; NaN gives 0.
std::int64_t round_chips(double x) {
    if (std::isnan(x)) return 0;
    return std::clamp(static_cast<std::int64_t>(std::clamp(std::round(x), -3e9, 3e9)), kI32Min,
                      kI32Max);
}

// min(r, x) that yields r when r is NaN.
double min_keep_nan(double r, double x) {
    return x < r ? x : r;
}

int streets_left(TreeStreet street) {
    return 3 - static_cast<int>(street);
}

const StreetBetSizes& street_sizes(const TreeSettings& settings, TreeStreet street, int player) {
    switch (street) {
    case TreeStreet::Flop: return settings.flop_bet_sizes[player];
    case TreeStreet::Turn: return settings.turn_bet_sizes[player];
    case TreeStreet::River: break;
    }
    return settings.river_bet_sizes[player];
}

const std::optional<DonkSizes>& donk_sizes(const TreeSettings& settings, TreeStreet street) {
    static const std::optional<DonkSizes> none;
    switch (street) {
    case TreeStreet::Flop: return none;
    case TreeStreet::Turn: return settings.turn_donk_sizes;
    case TreeStreet::River: break;
    }
    return settings.river_donk_sizes;
}

// The quantities every size is measured against at one player node.
struct NodeTerms {
    std::int64_t to_call;
    std::int64_t pot; // the pot if the player calls
    std::int64_t max_amount;
    std::int64_t min_amount;
    double base; // growth factor of the pot if the rest of the stack goes in
};

NodeTerms node_terms(const TreeSettings& settings, const BettingNode& node, const BuildState& s,
                     int p) {
    const int o = 1 - p;
    NodeTerms t{};
    t.to_call = s.stacks[p] - s.stacks[o];
    t.pot = settings.starting_pot + 2 * (node.amount + t.to_call);
    t.max_amount = s.prev_amount + s.stacks[o];
    if (t.max_amount < 1) throw std::logic_error("Maximum amount of a node must be positive");
    const std::int64_t repeat = s.prev_amount + t.to_call;
    t.min_amount = repeat > 0 ? std::min(repeat, t.max_amount) : 1;
    t.base = 2.0 * static_cast<double>(s.stacks[o]) / static_cast<double>(t.pot) + 1.0;
    return t;
}

double geometric_ratio(double base, int streets) {
    return (std::pow(base, 1.0 / static_cast<double>(streets)) - 1.0) / 2.0;
}

TreeAction bet_like(ActionCode code, std::int64_t amount) {
    return {code, static_cast<std::int32_t>(std::clamp(amount, kI32Min, kI32Max))};
}

// The action a size gives as a first bet of the street (donk or open case).
std::optional<TreeAction> bet_action(const BetSize& size, const NodeTerms& t, TreeStreet street) {
    const double pot = static_cast<double>(t.pot);
    return std::visit(
        [&](const auto& v) -> std::optional<TreeAction> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, PotPercent>) {
                return bet_like(ActionCode::Bet, round_chips(v.ratio * pot));
            } else if constexpr (std::is_same_v<V, PrevBetRelative>) {
                throw std::logic_error("Unexpected `PrevBetRelative`");
            } else if constexpr (std::is_same_v<V, AddChips>) {
                return bet_like(ActionCode::Bet, v.chips);
            } else if constexpr (std::is_same_v<V, GeometricStreets>) {
                const int n = v.streets == 0 ? streets_left(street) : v.streets;
                const double r = geometric_ratio(t.base, n);
                return bet_like(ActionCode::Bet, round_chips(min_keep_nan(r, v.max_ratio) * pot));
            } else {
                return bet_like(ActionCode::AllIn, t.max_amount);
            }
        },
        size);
}

// The action a size gives against a bet or raise; none for a capped AddChips.
std::optional<TreeAction> raise_action(const BetSize& size, const NodeTerms& t, TreeStreet street,
                                       const BuildState& s) {
    const double pot = static_cast<double>(t.pot);
    return std::visit(
        [&](const auto& v) -> std::optional<TreeAction> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, PotPercent>) {
                return bet_like(ActionCode::Raise, s.prev_amount + round_chips(v.ratio * pot));
            } else if constexpr (std::is_same_v<V, PrevBetRelative>) {
                return bet_like(ActionCode::Raise,
                                round_chips(v.multiplier * static_cast<double>(s.prev_amount)));
            } else if constexpr (std::is_same_v<V, AddChips>) {
                if (v.raise_cap != 0 && s.num_bets > v.raise_cap) return std::nullopt;
                return bet_like(ActionCode::Raise, s.prev_amount + v.chips);
            } else if constexpr (std::is_same_v<V, GeometricStreets>) {
                const int n0 = v.streets == 0 ? streets_left(street) : v.streets;
                int n = n0 - s.num_bets + 1;
                if (n < 2) n = 1;
                const double r = geometric_ratio(t.base, n);
                return bet_like(ActionCode::Raise,
                                s.prev_amount + round_chips(min_keep_nan(r, v.max_ratio) * pot));
            } else {
                return bet_like(ActionCode::AllIn, t.max_amount);
            }
        },
        size);
}

// Sizes outside [min, max] are clamped; one within the force threshold of the stack goes all in.
void clamp_and_force(std::vector<TreeAction>& actions, const TreeSettings& settings,
                     const BettingNode& node, const NodeTerms& t, const BuildState& s) {
    for (TreeAction& a : actions) {
        if (a.code != ActionCode::Bet && a.code != ActionCode::Raise) continue;
        const std::int64_t amount =
            std::clamp<std::int64_t>(a.amount(), t.min_amount, t.max_amount);
        const std::int64_t pot_t =
            settings.starting_pot + 2 * (node.amount + t.to_call - s.prev_amount + amount);
        const std::int64_t margin =
            round_chips(settings.force_allin_threshold * static_cast<double>(pot_t));
        a = amount + margin >= t.max_amount ? bet_like(ActionCode::AllIn, t.max_amount)
                                            : bet_like(a.code, amount);
    }
}

// Drops a bet-like action whose size is within a factor 1 + X of the next larger kept size;
// the largest always stays.
void merge_close_sizes(std::vector<TreeAction>& actions, double threshold, const NodeTerms& t,
                       const BuildState& s) {
    const double pot = static_cast<double>(t.pot);
    const double prev = static_cast<double>(s.prev_amount);
    std::vector<TreeAction> kept;
    kept.reserve(actions.size());
    bool have_larger = false;
    double v = 0.0;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (!it->is_bet_like()) {
            kept.push_back(*it);
            continue;
        }
        const double a = static_cast<double>(it->amount());
        if (have_larger && !(((v - prev) / pot - threshold) / (1.0 + threshold) * 0.999999999999 >
                             (a - prev) / pot))
            continue;
        kept.push_back(*it);
        v = a;
        have_larger = true;
    }
    actions.assign(kept.rbegin(), kept.rend());
}

std::vector<TreeAction> player_actions(const TreeSettings& settings, const BettingNode& node,
                                       const BuildState& s, const NodeTerms& t) {
    const int p = node.player;
    std::vector<TreeAction> actions;
    const auto& donk = donk_sizes(settings, node.street);
    const bool donk_case = s.prev_action.code == ActionCode::Chance && s.oop_called && donk;
    const bool open_case = !donk_case && (s.prev_action.code == ActionCode::None ||
                                          s.prev_action.code == ActionCode::Check ||
                                          s.prev_action.code == ActionCode::Chance);
    const auto add_allin_if_close = [&] {
        const std::int64_t limit =
            round_chips(settings.add_allin_threshold * static_cast<double>(t.pot));
        if (t.max_amount - s.prev_amount <= limit)
            actions.push_back(bet_like(ActionCode::AllIn, t.max_amount));
    };
    if (donk_case || open_case) {
        actions.push_back(TreeAction::check());
        const auto& sizes = donk_case ? donk->donk : street_sizes(settings, node.street, p).bet;
        for (const BetSize& size : sizes)
            if (auto a = bet_action(size, t, node.street)) actions.push_back(*a);
        add_allin_if_close();
    } else {
        actions.push_back(TreeAction::fold());
        actions.push_back(TreeAction::call());
        if (!s.all_in) {
            for (const BetSize& size : street_sizes(settings, node.street, p).raise)
                if (auto a = raise_action(size, t, node.street, s)) actions.push_back(*a);
            add_allin_if_close();
        }
    }
    clamp_and_force(actions, settings, node, t, s);
    std::sort(actions.begin(), actions.end());
    dedup_tree_actions(actions);
    merge_close_sizes(actions, settings.merging_threshold, t, s);
    return actions;
}

TreeStreet next_street(TreeStreet street) {
    if (street == TreeStreet::River) throw std::logic_error("Chance node on the river");
    return static_cast<TreeStreet>(static_cast<int>(street) + 1);
}

void build_chance_node(const TreeSettings& settings, BettingNode& node, const BuildState& s) {
    node.actions = {TreeAction::chance(0)};
    node.children.resize(1);
    BettingNode& child = node.children[0];
    child.street = next_street(node.street);
    child.amount = node.amount;
    if (!s.all_in)
        child.player = 0;
    else if (node.street == TreeStreet::Flop)
        child.player = kChanceFlag | 2;
    else
        child.player = kTerminalFlag;
    BuildState next = s;
    next.prev_action = TreeAction::chance(0);
    build_betting_tree(settings, child, next);
}

void build_player_node(const TreeSettings& settings, BettingNode& node, const BuildState& s) {
    const int p = node.player;
    const int o = 1 - p;
    const NodeTerms t = node_terms(settings, node, s, p);
    node.actions = player_actions(settings, node, s, t);
    const bool river = node.street == TreeStreet::River;
    const std::uint8_t closes = river ? kTerminalFlag : static_cast<std::uint8_t>(kChanceFlag | p);
    const std::int32_t matched = static_cast<std::int32_t>(node.amount + t.to_call);

    node.children.resize(node.actions.size());
    for (std::size_t k = 0; k < node.actions.size(); ++k) {
        const TreeAction a = node.actions[k];
        BettingNode& child = node.children[k];
        child.street = node.street;
        BuildState next = s;
        next.prev_action = a;
        switch (a.code) {
        case ActionCode::Fold:
            child.amount = node.amount;
            child.player = static_cast<std::uint8_t>(kTerminalFlag | kFoldFlag | p);
            break;
        case ActionCode::Check:
            child.amount = node.amount;
            child.player = p == 0 ? 1 : closes;
            next.oop_called = false;
            break;
        case ActionCode::Call:
            child.amount = matched;
            child.player = closes;
            next.stacks[p] = s.stacks[o];
            next.num_bets = 0;
            next.prev_amount = 0;
            next.oop_called = p == 0;
            break;
        case ActionCode::Bet:
        case ActionCode::Raise:
        case ActionCode::AllIn:
            child.amount = matched;
            child.player = static_cast<std::uint8_t>(o);
            next.stacks[p] = s.prev_amount + s.stacks[o] - a.amount();
            next.num_bets = s.num_bets + 1;
            next.prev_amount = a.amount();
            next.all_in = a.code == ActionCode::AllIn;
            break;
        default: throw std::logic_error("Unexpected action: " + fmt_tree_action(a));
        }
        build_betting_tree(settings, child, next);
    }
}

void count_nodes(const BettingNode& node, int root_street, std::array<std::uint64_t, 3>& counts) {
    counts[static_cast<int>(node.street) - root_street] += 1;
    for (const BettingNode& child : node.children) count_nodes(child, root_street, counts);
}

void collect_lines(const BettingNode& node, std::vector<TreeAction>& line,
                   std::vector<std::vector<TreeAction>>& out) {
    if (node.is_terminal()) return;
    if (node.children.empty()) {
        out.push_back(line);
        return;
    }
    for (std::size_t k = 0; k < node.children.size(); ++k) {
        const bool recorded = node.actions[k].code != ActionCode::Chance;
        if (recorded) line.push_back(node.actions[k]);
        collect_lines(node.children[k], line, out);
        if (recorded) line.pop_back();
    }
}

} // namespace

std::string fmt_tree_action(TreeAction action) {
    switch (action.code) {
    case ActionCode::None: return "None";
    case ActionCode::Fold: return "Fold";
    case ActionCode::Check: return "Check";
    case ActionCode::Call: return "Call";
    case ActionCode::Bet: return "Bet(" + std::to_string(action.amount()) + ")";
    case ActionCode::Raise: return "Raise(" + std::to_string(action.amount()) + ")";
    case ActionCode::AllIn: return "AllIn(" + std::to_string(action.amount()) + ")";
    case ActionCode::Chance: return "Chance(" + std::to_string(action.card()) + ")";
    }
    return "Unknown";
}

void dedup_tree_actions(std::vector<TreeAction>& actions) {
    actions.erase(std::unique(actions.begin(), actions.end()), actions.end());
}

void build_betting_tree(const TreeSettings& settings, BettingNode& node, const BuildState& state) {
    if (node.is_terminal()) return;
    if (node.is_chance())
        build_chance_node(settings, node, state);
    else
        build_player_node(settings, node, state);
}

Result<BettingTree> validate_tree_settings(TreeSettings settings) {
    Status checked = check_tree_settings(settings);
    if (!checked) return make_error(checked.error());
    BettingTree tree;
    tree.settings = std::move(settings);
    tree.root.street = tree.settings.initial_street;
    BuildState state;
    state.stacks = {tree.settings.effective_stack, tree.settings.effective_stack};
    build_betting_tree(tree.settings, tree.root, state);
    return tree;
}

std::array<std::uint64_t, 3> count_nodes_per_street(const BettingTree& tree) {
    std::array<std::uint64_t, 3> counts{};
    count_nodes(tree.root, static_cast<int>(tree.root.street), counts);
    return counts;
}

std::vector<std::vector<TreeAction>> collect_invalid_lines(const BettingTree& tree) {
    std::vector<std::vector<TreeAction>> out;
    std::vector<TreeAction> line;
    collect_lines(tree.root, line, out);
    return out;
}

} // namespace trelvane
