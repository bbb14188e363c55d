#include "trelvane/action_tree.hpp"

#include "trelvane/game/base.hpp"
#include "trelvane/game/node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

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

// The fields of a node that its actions depend on; nodes that are only counted have no more.
struct NodeHead {
    std::int32_t amount = 0;
    TreeStreet street = TreeStreet::Flop;
    std::uint8_t player = 0;

    bool is_terminal() const { return (player & kTerminalFlag) != 0; }
    bool is_chance() const { return (player & kChanceFlag) != 0; }
};

// The quantities every size is measured against at one player node.
struct NodeTerms {
    std::int64_t to_call;
    std::int64_t pot; // the pot if the player calls
    std::int64_t max_amount;
    std::int64_t min_amount;
    double base; // growth factor of the pot if the rest of the stack goes in
};

NodeTerms node_terms(const TreeSettings& settings, const NodeHead& node, const BuildState& s,
                     int p) {
    const int o = 1 - p;
    NodeTerms t{};
    t.to_call = s.stacks[p] - s.stacks[o];
    t.pot = settings.starting_pot + 2 * (node.amount + t.to_call);
    t.max_amount = s.prev_amount + s.stacks[o];
    if (t.max_amount < 1) throw std::logic_error("Maximum amount of a node must be positive");
    // Facing a bet, the last raise repeated; else the table's smallest bet. Every bet is then at
    // least that, so every raise adds at least that too.
    const std::int64_t repeat = s.prev_amount + t.to_call;
    const std::int64_t least = std::max<std::int64_t>(settings.min_bet, 1);
    t.min_amount = std::min(repeat > 0 ? repeat : least, t.max_amount);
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
                     const NodeHead& node, const NodeTerms& t, const BuildState& s) {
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
// the largest always stays. Walks from the end and packs the kept actions at the back.
void merge_close_sizes(std::vector<TreeAction>& actions, double threshold, const NodeTerms& t,
                       const BuildState& s) {
    const double pot = static_cast<double>(t.pot);
    const double prev = static_cast<double>(s.prev_amount);
    bool have_larger = false;
    double v = 0.0;
    std::size_t kept = actions.size(); // actions[kept..] are kept, in order
    for (std::size_t i = actions.size(); i-- > 0;) {
        const TreeAction a = actions[i];
        if (a.is_bet_like()) {
            const double amount = static_cast<double>(a.amount());
            if (have_larger &&
                !(((v - prev) / pot - threshold) / (1.0 + threshold) * 0.999999999999 >
                  (amount - prev) / pot))
                continue;
            v = amount;
            have_larger = true;
        }
        actions[--kept] = a;
    }
    actions.erase(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(kept));
}

// The node's actions, built in `actions` (a list reused from node to node).
void player_actions(const TreeSettings& settings, const NodeHead& node, const BuildState& s,
                    const NodeTerms& t, std::vector<TreeAction>& actions) {
    const int p = node.player;
    actions.clear();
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
}

TreeStreet next_street(TreeStreet street) {
    if (street == TreeStreet::River) throw std::logic_error("Chance node on the river");
    return static_cast<TreeStreet>(static_cast<int>(street) + 1);
}

// A node whose actions and children are still to be made: where it is kept (null when the
// build only counts), its head and the state it is built from.
struct PendingNode {
    BettingNode* node;
    NodeHead head;
    BuildState state;
    std::uint32_t depth; // nodes on the line from the root, this one included
};

// The build's work lists: the nodes still to make and the action list of the current node.
struct BuildWork {
    std::vector<PendingNode> pending;
    std::vector<TreeAction> actions;
};

// Counts the game's memory for the nodes made so far: each node's tree record and arena records
// when it is created, its action list and storage once its actions are known. Every term is one
// that estimate_game_memory adds for the finished tree, so a refusal here is one build_game
// would make later. Past the budget the count goes on, keeping nothing, so that the refusal can
// give the real need: up to four times the budget but no more than 2 GiB past it, and at least
// to 1 GiB. The count's time grows with the bytes it passes, so the refusal of a game far too
// large costs about what counting to the budget does, and a small budget still gets a real
// figure.
class BuildTally {
  public:
    explicit BuildTally(const TreeBudget& budget)
        : budget_(budget), limit_(game_memory_budget(budget.memory_budget_bytes)),
          cap_(count_cap(limit_.bytes)) {}

    void created(TreeStreet street, std::uint64_t count) {
        const std::uint64_t copies = budget_.copies[static_cast<int>(street)] * count;
        nodes_ += copies;
        bytes_ += copies * sizeof(TreeNode) + count * sizeof(BettingNode);
    }
    void built(const PendingNode& at, std::size_t num_actions) {
        const NodeHead& node = at.head;
        const NodeElements e =
            node_elements(node.player, num_actions, at.state.prev_action, budget_.hands);
        bytes_ +=
            budget_.copies[static_cast<int>(node.street)] * element_bytes(e, budget_.storage) +
            num_actions * sizeof(TreeAction);
        too_deep_ = too_deep_ || at.depth > kMaxLineNodes;
    }
    // Whether the count ends here. The first limit passed decides the refusal.
    bool stop() {
        const bool other_limit = too_deep_ || nodes_ > kMaxArenaNodes;
        if (!other_limit && bytes_ > limit_.bytes) over_budget_ = true;
        return other_limit || bytes_ > cap_;
    }
    bool refused() const { return over_budget_ || too_deep_ || nodes_ > kMaxArenaNodes; }
    // `counted_all`: the whole tree was counted, so the figure is the game's need.
    std::string refusal(bool counted_all) const {
        if (over_budget_ && limit_.bytes == 0) return no_memory_refusal(limit_);
        if (over_budget_)
            return counted_all ? budget_refusal(bytes_, limit_.bytes, false)
                               : budget_refusal(std::min(bytes_, cap_), limit_.bytes, true);
        if (too_deep_) return "Too many nodes on one line";
        return "Too many nodes";
    }

  private:
    static constexpr std::uint64_t kMaxArenaNodes = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

    // Where the count past `limit` stops; with nothing to spare there is no need to count.
    static std::uint64_t count_cap(std::uint64_t limit) {
        if (limit == 0) return 0;
        constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t past = limit >= kGiB ? 2 * kGiB : std::min(3 * limit, 2 * kGiB);
        return std::max(limit > kMost - past ? kMost : limit + past, kGiB);
    }

    const TreeBudget& budget_;
    MemoryBudget limit_;
    std::uint64_t cap_;
    std::uint64_t nodes_ = 0;
    std::uint64_t bytes_ = 0;
    bool too_deep_ = false;
    bool over_budget_ = false;
};

// A child's head and state, from the action that leads to it at a player node.
PendingNode player_child(const NodeHead& node, const BuildState& s, const NodeTerms& t,
                         TreeAction a) {
    const int p = node.player;
    const int o = 1 - p;
    const bool river = node.street == TreeStreet::River;
    const std::uint8_t closes = river ? kTerminalFlag : static_cast<std::uint8_t>(kChanceFlag | p);
    PendingNode c{nullptr, {node.amount, node.street, 0}, s, 0};
    BuildState& next = c.state;
    next.prev_action = a;
    switch (a.code) {
    case ActionCode::Fold:
        c.head.player = static_cast<std::uint8_t>(kTerminalFlag | kFoldFlag | p);
        break;
    case ActionCode::Check:
        c.head.player = p == 0 ? 1 : closes;
        next.oop_called = false;
        break;
    case ActionCode::Call:
        c.head.amount = static_cast<std::int32_t>(node.amount + t.to_call);
        c.head.player = closes;
        next.stacks[p] = s.stacks[o];
        next.num_bets = 0;
        next.prev_amount = 0;
        next.oop_called = p == 0;
        break;
    case ActionCode::Bet:
    case ActionCode::Raise:
    case ActionCode::AllIn:
        c.head.amount = static_cast<std::int32_t>(node.amount + t.to_call);
        c.head.player = static_cast<std::uint8_t>(o);
        next.stacks[p] = s.prev_amount + s.stacks[o] - a.amount();
        next.num_bets = s.num_bets + 1;
        next.prev_amount = a.amount();
        next.all_in = a.code == ActionCode::AllIn;
        break;
    default: throw std::logic_error("Unexpected action: " + fmt_tree_action(a));
    }
    return c;
}

// The single child of a chance node: the next street, OOP to act, or after an all-in the next
// deal or the showdown.
PendingNode chance_child(const NodeHead& node, const BuildState& s) {
    PendingNode c{nullptr, {node.amount, next_street(node.street), 0}, s, 0};
    if (s.all_in) c.head.player = node.street == TreeStreet::Flop ? kChanceFlag | 2 : kTerminalFlag;
    c.state.prev_action = TreeAction::chance(0);
    return c;
}

// Makes the actions of one node in work.actions and queues its children, last to first so that
// they are made first to last. A kept node gets its actions and children written into the tree.
void expand(const TreeSettings& settings, const PendingNode& at, BuildWork& work) {
    const NodeHead& node = at.head;
    work.actions.clear();
    NodeTerms t{};
    if (node.is_chance()) {
        work.actions.push_back(TreeAction::chance(0));
    } else if (!node.is_terminal()) {
        t = node_terms(settings, node, at.state, node.player);
        player_actions(settings, node, at.state, t, work.actions);
    }
    BettingNode* kept = at.node;
    if (kept) {
        kept->actions.assign(work.actions.begin(), work.actions.end());
        kept->children.resize(work.actions.size());
    }
    for (std::size_t k = work.actions.size(); k-- > 0;) {
        PendingNode c = node.is_chance() ? chance_child(node, at.state)
                                         : player_child(node, at.state, t, work.actions[k]);
        c.depth = at.depth + 1;
        if (kept) {
            BettingNode& child = kept->children[k];
            child.amount = c.head.amount;
            child.street = c.head.street;
            child.player = c.head.player;
            c.node = &child;
        }
        work.pending.push_back(c);
    }
}

// Makes `root` and everything below it, depth first in action order, keeping the nodes in
// the tree when `root` is given and only counting them otherwise. With a tally, stops when the
// tally says so and returns false.
bool build_nodes(const TreeSettings& settings, BettingNode* root, const NodeHead& head,
                 const BuildState& state, BuildTally* tally) {
    BuildWork work;
    work.pending.push_back({root, head, state, 1});
    while (!work.pending.empty()) {
        const PendingNode next = work.pending.back();
        work.pending.pop_back();
        expand(settings, next, work);
        if (!tally) continue;
        tally->built(next, work.actions.size());
        if (!work.actions.empty())
            tally->created(work.pending.back().head.street, work.actions.size());
        if (tally->stop()) return false;
    }
    return true;
}

} // namespace

BettingNode::BettingNode(const BettingNode& other)
    : actions(other.actions), amount(other.amount), street(other.street), player(other.player) {
    std::vector<std::pair<BettingNode*, const BettingNode*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [to, from] = pending.back();
        pending.pop_back();
        to->children.resize(from->children.size());
        for (std::size_t k = 0; k < from->children.size(); ++k) {
            BettingNode& child = to->children[k];
            const BettingNode& source = from->children[k];
            child.actions = source.actions;
            child.amount = source.amount;
            child.street = source.street;
            child.player = source.player;
            if (!source.children.empty()) pending.push_back({&child, &source});
        }
    }
}

BettingNode& BettingNode::operator=(const BettingNode& other) {
    if (this != &other) *this = BettingNode(other);
    return *this;
}

BettingNode& BettingNode::operator=(BettingNode&&) noexcept = default;

BettingNode::~BettingNode() {
    // Each child list is emptied of its grandchildren before it is freed, so no destructor
    // below this one has children left to destroy.
    if (children.empty()) return;
    std::vector<std::vector<BettingNode>> lists;
    lists.push_back(std::move(children));
    while (!lists.empty()) {
        std::vector<BettingNode> list = std::move(lists.back());
        lists.pop_back();
        for (BettingNode& child : list)
            if (!child.children.empty()) lists.push_back(std::move(child.children));
    }
}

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
    build_nodes(settings, &node, {node.amount, node.street, node.player}, state, nullptr);
}

Result<BettingTree> validate_tree_settings(TreeSettings settings, const TreeBudget& budget) {
    Status checked = check_tree_settings(settings);
    if (!checked) return make_error(checked.error());
    BettingTree tree;
    tree.settings = std::move(settings);
    tree.root.street = tree.settings.initial_street;
    BuildState state;
    state.stacks = {tree.settings.effective_stack, tree.settings.effective_stack};
    // The tree is counted before it is made: a refused tree takes no memory, and a tree that
    // fits is made by the same steps.
    const NodeHead root{0, tree.root.street, 0};
    BuildTally tally(budget);
    tally.created(root.street, 1);
    const bool counted_all =
        !tally.stop() && build_nodes(tree.settings, nullptr, root, state, &tally);
    if (tally.refused()) return make_error(tally.refusal(counted_all));
    build_nodes(tree.settings, &tree.root, root, state, nullptr);
    return tree;
}

std::array<std::uint64_t, 3> count_nodes_per_street(const BettingTree& tree) {
    std::array<std::uint64_t, 3> counts{};
    const int root_street = static_cast<int>(tree.root.street);
    std::vector<const BettingNode*> pending{&tree.root};
    while (!pending.empty()) {
        const BettingNode& node = *pending.back();
        pending.pop_back();
        counts[static_cast<std::size_t>(static_cast<int>(node.street) - root_street)] += 1;
        for (const BettingNode& child : node.children) pending.push_back(&child);
    }
    return counts;
}

std::vector<std::vector<TreeAction>> collect_invalid_lines(const BettingTree& tree) {
    // Each entry holds the length of its parent's line and the action it adds to it (None for a
    // deal, which is not recorded); children are pushed last to first so lines come in order.
    struct Entry {
        const BettingNode* node;
        std::size_t line_length;
        TreeAction action;
    };
    std::vector<std::vector<TreeAction>> out;
    std::vector<TreeAction> line;
    std::vector<Entry> pending{{&tree.root, 0, TreeAction::none()}};
    while (!pending.empty()) {
        const Entry e = pending.back();
        pending.pop_back();
        line.resize(e.line_length);
        if (e.action.code != ActionCode::None) line.push_back(e.action);
        const BettingNode& node = *e.node;
        if (node.is_terminal()) continue;
        if (node.children.empty()) {
            out.push_back(line);
            continue;
        }
        for (std::size_t k = node.children.size(); k-- > 0;) {
            const TreeAction a = node.actions[k];
            pending.push_back({&node.children[k], line.size(),
                               a.code == ActionCode::Chance ? TreeAction::none() : a});
        }
    }
    return out;
}

} // namespace trelvane
