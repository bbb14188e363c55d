#include "trelvane/action_tree.hpp"

#include <gtest/gtest.h>

using namespace trelvane;

namespace {

using Actions = std::vector<TreeAction>;
constexpr TreeAction kFold = TreeAction::fold();
constexpr TreeAction kCheck = TreeAction::check();
constexpr TreeAction kCall = TreeAction::call();
constexpr TreeAction bet(int a) {
    return TreeAction::bet(a);
}
constexpr TreeAction raise_to(int a) {
    return TreeAction::raise(a);
}
constexpr TreeAction all_in(int a) {
    return TreeAction::all_in(a);
}

StreetBetSizes sizes(const char* bet, const char* raise) {
    Result<StreetBetSizes> s = parse_street_sizes(bet, raise);
    if (!s) throw std::runtime_error(s.error());
    return *s;
}

// Same sizes for every street unless changed; no thresholds.
struct Spec {
    int pot = 100;
    int stack = 500;
    TreeStreet street = TreeStreet::Flop;
    const char* oop_bet = "";
    const char* oop_raise = "";
    const char* ip_bet = "";
    const char* ip_raise = "";
    double add = 0.0;
    double force = 0.0;
    double merge = 0.0;
    int min_bet = 1;
};

TreeSettings settings_of(const Spec& spec) {
    TreeSettings s;
    s.starting_pot = spec.pot;
    s.effective_stack = spec.stack;
    s.initial_street = spec.street;
    const StreetBetSizes oop = sizes(spec.oop_bet, spec.oop_raise);
    const StreetBetSizes ip = sizes(spec.ip_bet, spec.ip_raise);
    s.flop_bet_sizes = s.turn_bet_sizes = s.river_bet_sizes = {oop, ip};
    s.add_allin_threshold = spec.add;
    s.force_allin_threshold = spec.force;
    s.merging_threshold = spec.merge;
    s.min_bet = spec.min_bet;
    return s;
}

BettingTree build(const TreeSettings& s) {
    Result<BettingTree> tree = validate_tree_settings(s);
    if (!tree) throw std::runtime_error(tree.error());
    return std::move(*tree);
}

BettingTree build(const Spec& spec) {
    return build(settings_of(spec));
}

const BettingNode& child(const BettingNode& node, TreeAction action) {
    for (std::size_t k = 0; k < node.actions.size(); ++k)
        if (node.actions[k] == action) return node.children[k];
    throw std::runtime_error("no action " + fmt_tree_action(action));
}

// The worked example's settings.
Spec service_flop(int stack) {
    Spec s;
    s.stack = stack;
    s.oop_bet = "33%, 75%";
    s.oop_raise = "60%";
    s.ip_bet = "33%, 75%";
    s.ip_raise = "60%";
    s.add = 1.5;
    s.force = 0.15;
    s.merge = 0.1;
    return s;
}

} // namespace

namespace trelvane {
static void PrintTo(const TreeAction& a, std::ostream* os) {
    *os << fmt_tree_action(a);
}
} // namespace trelvane

TEST(ActionTree, FormatsActions) {
    EXPECT_EQ(fmt_tree_action(TreeAction::none()), "None");
    EXPECT_EQ(fmt_tree_action(kFold), "Fold");
    EXPECT_EQ(fmt_tree_action(kCheck), "Check");
    EXPECT_EQ(fmt_tree_action(kCall), "Call");
    EXPECT_EQ(fmt_tree_action(bet(150)), "Bet(150)");
    EXPECT_EQ(fmt_tree_action(raise_to(-3)), "Raise(-3)");
    EXPECT_EQ(fmt_tree_action(all_in(500)), "AllIn(500)");
    EXPECT_EQ(fmt_tree_action(TreeAction::chance(12)), "Chance(12)");
    EXPECT_LT(kCall, bet(1));
    EXPECT_LT(bet(900), raise_to(2));
    EXPECT_LT(raise_to(900), all_in(1));
}

TEST(ActionTree, WorkedExample) {
    BettingTree tree = build(service_flop(500));
    EXPECT_EQ(tree.root.actions, (Actions{kCheck, bet(33), bet(75)}));
    EXPECT_EQ(child(tree.root, bet(33)).actions, (Actions{kFold, kCall, raise_to(133)}));
    EXPECT_EQ(child(tree.root, bet(33)).amount, 0);
    EXPECT_EQ(child(child(tree.root, bet(33)), raise_to(133)).amount, 33);

    BettingTree shallow = build(service_flop(120));
    EXPECT_EQ(shallow.root.actions, (Actions{kCheck, bet(33), bet(75), all_in(120)}));

    Spec three = service_flop(500);
    three.oop_bet = "33%, 40%, 75%";
    EXPECT_EQ(build(three).root.actions, (Actions{kCheck, bet(40), bet(75)}));
}

TEST(ActionTree, ChildPlayerBytesAndAmounts) {
    BettingTree tree = build(service_flop(500));
    const BettingNode& root = tree.root;
    EXPECT_EQ(child(root, kCheck).player, 1);
    const BettingNode& check_check = child(child(root, kCheck), kCheck);
    EXPECT_EQ(check_check.player, kChanceFlag | 1);
    EXPECT_EQ(check_check.street, TreeStreet::Flop);
    ASSERT_EQ(check_check.actions, (Actions{TreeAction::chance(0)}));
    EXPECT_EQ(check_check.children[0].street, TreeStreet::Turn);
    EXPECT_EQ(check_check.children[0].player, 0);

    const BettingNode& facing = child(root, bet(75));
    EXPECT_EQ(child(facing, kFold).player, kTerminalFlag | kFoldFlag | 1);
    EXPECT_EQ(child(facing, kCall).player, kChanceFlag | 1);
    EXPECT_EQ(child(facing, kCall).amount, 75);
    const BettingNode& reraise = child(facing, raise_to(75 + 150)); // 60% of a 250 pot
    EXPECT_EQ(reraise.player, 0);
    EXPECT_EQ(child(reraise, kFold).player, kTerminalFlag | kFoldFlag | 0);
    EXPECT_EQ(child(reraise, kCall).player, kChanceFlag | 0);
    EXPECT_EQ(child(reraise, kCall).amount, 225);

    Spec river = service_flop(500);
    river.street = TreeStreet::River;
    BettingTree r = build(river);
    EXPECT_EQ(child(child(r.root, kCheck), kCheck).player, kTerminalFlag);
    EXPECT_EQ(child(child(r.root, bet(33)), kCall).player, kTerminalFlag);
}

TEST(ActionTree, AllInIsCalledAndRunOut) {
    Spec s;
    s.oop_bet = "a";
    s.ip_raise = "60%";
    BettingTree tree = build(s);
    ASSERT_EQ(tree.root.actions, (Actions{kCheck, all_in(500)}));
    const BettingNode& facing = child(tree.root, all_in(500));
    EXPECT_EQ(facing.actions, (Actions{kFold, kCall}));
    const BettingNode& turn_deal = child(facing, kCall);
    EXPECT_EQ(turn_deal.player, kChanceFlag | 1);
    EXPECT_EQ(turn_deal.amount, 500);
    const BettingNode& river_deal = turn_deal.children.at(0);
    EXPECT_EQ(river_deal.player, kChanceFlag | 2);
    EXPECT_EQ(river_deal.street, TreeStreet::Turn);
    EXPECT_EQ(river_deal.actions, (Actions{TreeAction::chance(0)}));
    const BettingNode& showdown = river_deal.children.at(0);
    EXPECT_EQ(showdown.player, kTerminalFlag);
    EXPECT_EQ(showdown.street, TreeStreet::River);
    EXPECT_EQ(showdown.amount, 500);
}

TEST(ActionTree, SizesBecomeChips) {
    struct Case {
        const char* name;
        Spec spec;
        Actions root;
    };
    std::vector<Case> cases;
    {
        Spec s;
        s.pot = 10;
        s.oop_bet = "33%, 34%";
        cases.push_back({"equal roundings give one action", s, {kCheck, bet(3)}});
    }
    {
        Spec s;
        s.pot = 10;
        s.oop_bet = "35%";
        cases.push_back({"halves round away from zero", s, {kCheck, bet(4)}});
    }
    {
        Spec s;
        s.oop_bet = "1000%";
        cases.push_back({"a size above the stack goes all in", s, {kCheck, all_in(500)}});
    }
    {
        Spec s;
        s.oop_bet = "0%, 0c";
        cases.push_back({"a zero size bets the minimum", s, {kCheck, bet(1)}});
    }
    {
        Spec s;
        s.oop_bet = "40c, 2e, e";
        // Two streets: (sqrt(2*500/100 + 1) - 1) / 2 * 100 = 115.8; three: 61.2 (rounded 61).
        cases.push_back({"chips and geometric bets", s, {kCheck, bet(40), bet(61), bet(116)}});
    }
    {
        Spec s;
        s.oop_bet = "e50%";
        cases.push_back({"geometric bets are capped", s, {kCheck, bet(50)}});
    }
    {
        Spec s;
        s.stack = 100;
        s.oop_bet = "99%";
        cases.push_back({"force threshold 0 keeps a bet short of the stack", s, {kCheck, bet(99)}});
        s.force = 0.15; // 99 + round(0.15 * 298) >= 100
        cases.push_back({"force threshold makes it all in", s, {kCheck, all_in(100)}});
    }
    {
        Spec s;
        s.stack = 100;
        s.oop_bet = "50%";
        cases.push_back({"add threshold 0 adds no all-in", s, {kCheck, bet(50)}});
        s.add = 1.0; // 100 <= round(1.0 * 100)
        cases.push_back({"add threshold adds the all-in", s, {kCheck, bet(50), all_in(100)}});
        s.add = 0.99;
        cases.push_back({"add threshold just short", s, {kCheck, bet(50)}});
    }
    {
        Spec s;
        s.oop_bet = "33%, 34%, 50%";
        cases.push_back(
            {"merging 0 keeps distinct amounts", s, {kCheck, bet(33), bet(34), bet(50)}});
        s.merge = 1000.0;
        cases.push_back({"a huge merging threshold keeps the largest", s, {kCheck, bet(50)}});
        s.merge = 1e12;
        cases.push_back({"even beyond the chip range", s, {kCheck, bet(50)}});
        s.oop_bet = "33%, 34%, a";
        cases.push_back({"the all-in is the largest", s, {kCheck, all_in(500)}});
    }
    {
        Spec s;
        s.oop_bet = "75%, 75%";
        cases.push_back({"duplicates are removed", s, {kCheck, bet(75)}});
    }
    {
        // A pot of 4 at 1/2 with the river sizes: 33% is 1.32 chips, 75% 3, 125% 5; merging
        // keeps all three ((0.75 - 0.1) / 1.1 = 0.59 > 2 / 4).
        Spec s;
        s.pot = 4;
        s.stack = 998;
        s.oop_bet = "33%, 75%, 125%";
        s.add = 1.5;
        s.force = 0.15;
        s.merge = 0.1;
        cases.push_back({"one chip without a minimum bet", s, {kCheck, bet(1), bet(3), bet(5)}});
        s.min_bet = 2;
        cases.push_back({"the big blind of 2 at least", s, {kCheck, bet(2), bet(3), bet(5)}});
    }
    {
        Spec s;
        s.pot = 10;
        s.oop_bet = "0%, 10%, 50%";
        s.min_bet = 5;
        cases.push_back({"sizes below the minimum bet become one bet of it", s, {kCheck, bet(5)}});
        s.stack = 3;
        cases.push_back({"a stack short of the minimum bet goes all in", s, {kCheck, all_in(3)}});
    }
    for (const Case& c : cases) EXPECT_EQ(build(c.spec).root.actions, c.root) << c.name;
}

TEST(ActionTree, RaiseSizes) {
    Spec s;
    s.oop_bet = "50%";
    s.ip_raise = "0%, 2.5x, 50c, 100%";
    // Facing Bet(50): pot if called 200, min raise to 100.
    BettingTree tree = build(s);
    EXPECT_EQ(child(tree.root, bet(50)).actions,
              (Actions{kFold, kCall, raise_to(100), raise_to(125), raise_to(250)}));

    s.ip_raise = "1000%";
    EXPECT_EQ(build(s).root.children[1].actions, (Actions{kFold, kCall, all_in(500)}));

    s.ip_raise = "";
    EXPECT_EQ(build(s).root.children[1].actions, (Actions{kFold, kCall}));
    s.add = 2.25; // 500 - 50 <= round(2.25 * 200)
    EXPECT_EQ(build(s).root.children[1].actions, (Actions{kFold, kCall, all_in(500)}));

    // Facing the smallest bet of 2 into 4, the smallest raise is to 4: it repeats the bet.
    Spec small;
    small.pot = 4;
    small.oop_bet = "10%";
    small.ip_raise = "0%";
    small.min_bet = 2;
    EXPECT_EQ(child(build(small).root, bet(2)).actions, (Actions{kFold, kCall, raise_to(4)}));
}

TEST(ActionTree, RaiseCapCountsBetsOfTheStreet) {
    Spec s;
    s.stack = 1000;
    s.oop_bet = "50%";
    s.oop_raise = "50c1r";
    s.ip_raise = "50c1r, 100%";
    BettingTree tree = build(s);
    const BettingNode& facing_bet = child(tree.root, bet(50));
    EXPECT_EQ(facing_bet.actions, (Actions{kFold, kCall, raise_to(100), raise_to(250)}));
    EXPECT_EQ(child(facing_bet, raise_to(250)).actions, (Actions{kFold, kCall}));
    // A cap of 2 allows the raise against a raise.
    s.oop_raise = "50c2r";
    BettingTree capped = build(s);
    EXPECT_EQ(child(child(capped.root, bet(50)), raise_to(250)).actions,
              (Actions{kFold, kCall, raise_to(450)}));
}

TEST(ActionTree, GeometricRaisesCountStreetsLeft) {
    Spec s;
    s.stack = 10000;
    s.oop_bet = "100%";
    s.oop_raise = "e";
    s.ip_raise = "e";
    BettingTree tree = build(s);
    // IP faces Bet(100): three streets, pot 300, base 2 * 9900 / 300 + 1 = 67:
    // 100 + round((67^(1/3) - 1) / 2 * 300) = 100 + 459.
    const BettingNode& ip = child(tree.root, bet(100));
    ASSERT_EQ(ip.actions, (Actions{kFold, kCall, raise_to(559)}));
    // OOP faces the raise (two bets made): two streets, pot 1218, base 2 * 9441 / 1218 + 1:
    // 559 + round(1864.95).
    const BettingNode& oop = child(ip, raise_to(559));
    ASSERT_EQ(oop.actions, (Actions{kFold, kCall, raise_to(2424)}));
    // Three bets made: n' = 1, so the remaining stack decides and the raise is all in.
    const BettingNode& last = child(oop, raise_to(2424));
    EXPECT_EQ(last.actions, (Actions{kFold, kCall, all_in(10000)}));

    // The same node with a cap of one pot: 2424 + round(1.0 * 4948).
    // Against the first bet, "2e" sizes for two streets and "e100%" is capped at the pot:
    // 100 + round((sqrt(67) - 1) / 2 * 300) = 1178 and 100 + 300.
    s.ip_raise = "2e, e100%";
    BettingTree capped_tree = build(s);
    const BettingNode& capped = child(capped_tree.root, bet(100));
    EXPECT_EQ(capped.actions, (Actions{kFold, kCall, raise_to(400), raise_to(1178)}));
}

TEST(ActionTree, DonkSizesOnlyAfterOopCalled) {
    TreeSettings s = settings_of([] {
        Spec spec;
        spec.oop_bet = "33%";
        spec.ip_bet = "33%";
        return spec;
    }());
    s.turn_bet_sizes[0] = sizes("75%", "");
    s.turn_donk_sizes = *parse_donk_sizes("50%");
    BettingTree tree = build(s);
    // Check, bet 33, OOP calls: pot 166 on the turn, donk 50% is 83.
    const BettingNode& oop_called =
        child(child(child(tree.root, kCheck), bet(33)), kCall).children.at(0);
    EXPECT_EQ(oop_called.actions, (Actions{kCheck, bet(83)}));
    // OOP bets and IP calls: the normal turn sizes, 75% of 166.
    const BettingNode& ip_called = child(child(tree.root, bet(33)), kCall).children.at(0);
    EXPECT_EQ(ip_called.actions, (Actions{kCheck, bet(125)}));
    // Check-check: the normal sizes, 75% of 100.
    const BettingNode& checked = child(child(tree.root, kCheck), kCheck).children.at(0);
    EXPECT_EQ(checked.actions, (Actions{kCheck, bet(75)}));
    // The IP player's turn bet after the donk check uses IP's list.
    EXPECT_EQ(child(oop_called, kCheck).actions, (Actions{kCheck, bet(55)}));
}

TEST(ActionTree, CountsNodesPerStreet) {
    Spec river;
    river.street = TreeStreet::River;
    river.oop_bet = "a";
    // Root, IP after check, showdown, IP facing the all-in, fold, call.
    EXPECT_EQ(count_nodes_per_street(build(river)), (std::array<std::uint64_t, 3>{6, 0, 0}));

    Spec flop = river;
    flop.street = TreeStreet::Flop;
    TreeSettings s = settings_of(flop);
    s.turn_bet_sizes = s.river_bet_sizes = {};
    // Flop: root, IP after check, chance, IP facing, fold, chance after the call. Turn: OOP, IP,
    // chance, the all-in runout's second chance. River: OOP, IP, showdown, the runout's showdown.
    EXPECT_EQ(count_nodes_per_street(build(s)), (std::array<std::uint64_t, 3>{6, 4, 4}));

    Spec turn = river;
    turn.street = TreeStreet::Turn;
    TreeSettings t = settings_of(turn);
    t.river_bet_sizes = {};
    // Turn: as the river tree, with a chance node instead of the showdown after the checks and
    // the call. River: OOP, IP, showdown, and the all-in's showdown.
    EXPECT_EQ(count_nodes_per_street(build(t)), (std::array<std::uint64_t, 3>{6, 4, 0}));
}

TEST(ActionTree, InvalidLines) {
    EXPECT_TRUE(collect_invalid_lines(build(service_flop(500))).empty());

    BettingTree broken;
    broken.root.actions = {kCheck, bet(10)};
    broken.root.children.resize(2);
    broken.root.children[0].player = 1; // a player node without actions
    BettingNode& ip = broken.root.children[1];
    ip.player = 1;
    ip.actions = {kCall};
    ip.children.resize(1);
    BettingNode& deal = ip.children[0];
    deal.player = kChanceFlag | 1;
    deal.actions = {TreeAction::chance(0)};
    deal.children.resize(1); // the dealt street's first node has no actions either
    EXPECT_EQ(collect_invalid_lines(broken), (std::vector<Actions>{{kCheck}, {bet(10), kCall}}));
}

TEST(ActionTree, DedupRemovesConsecutiveRepeats) {
    Actions a{kCheck, bet(3), bet(3), bet(4), all_in(9), all_in(9)};
    dedup_tree_actions(a);
    EXPECT_EQ(a, (Actions{kCheck, bet(3), bet(4), all_in(9)}));
}

// A 1-chip bet is raised by 1 chip at a time: Bet(1), Raise(2), …, and the raise that reaches
// the stack becomes the all-in, so each line holds one bet-like action per chip of the stack.
// Every facing node has Fold, Call and the next raise (two terminals on the river), the node
// facing the all-in Fold and Call: 3S nodes below each Bet(1), and 6S + 3 in the tree.
TEST(ActionTree, MinimumRaiseChainsAsLongAsTheStack) {
    struct Case {
        const char* bet;
        const char* raise;
        int stack;
    };
    for (const Case& c : {Case{"1c", "1c", 25'000}, Case{"0%", "0%", 30'000}}) {
        SCOPED_TRACE(c.bet);
        Spec spec;
        spec.street = TreeStreet::River;
        spec.stack = c.stack;
        spec.oop_bet = spec.ip_bet = c.bet;
        spec.oop_raise = spec.ip_raise = c.raise;
        const BettingTree tree = build(spec);
        EXPECT_EQ(count_nodes_per_street(tree)[0], 6u * std::uint64_t(c.stack) + 3);
        EXPECT_TRUE(collect_invalid_lines(tree).empty());

        // The line that always takes the last action: OOP bets 1 and the raises follow.
        int bet_like = 0;
        const BettingNode* node = &child(tree.root, bet(1));
        TreeAction last = bet(1);
        while (!node->is_terminal()) {
            ++bet_like;
            last = node->actions.back();
            if (!last.is_bet_like()) break;
            EXPECT_EQ(last.amount(), bet_like + 1);
            node = &node->children.back();
        }
        EXPECT_EQ(bet_like, c.stack);
        EXPECT_EQ(last, kCall);

        // A copy and the refusal of a small budget are walked without recursion as well.
        const BettingTree copy = tree;
        EXPECT_EQ(count_nodes_per_street(copy), count_nodes_per_street(tree));
        TreeBudget small;
        small.memory_budget_bytes = 1 << 20;
        Result<BettingTree> refused = validate_tree_settings(settings_of(spec), small);
        ASSERT_FALSE(refused.ok());
        // The count goes on to 1 GiB at least: past the whole need of the chain.
        EXPECT_EQ(refused.error(),
                  "Memory usage exceeds the budget: the game needs 0.02 GB, the budget is 0.00 GB");
    }
}

// A river chain of S 1-chip raises has lines of S + 3 nodes: the root, the check, S nodes facing
// Bet(1) … AllIn(S), and the call.
TEST(ActionTree, RefusesALineLongerThanTheWalksAllow) {
    Spec spec;
    spec.street = TreeStreet::River;
    spec.oop_bet = spec.ip_bet = spec.oop_raise = spec.ip_raise = "1c";
    spec.stack = static_cast<int>(kMaxLineNodes) - 3;
    EXPECT_TRUE(validate_tree_settings(settings_of(spec)).ok());
    spec.stack += 1;
    Result<BettingTree> refused = validate_tree_settings(settings_of(spec));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Too many nodes on one line");
    spec.stack = 1'000'000'000;
    EXPECT_EQ(validate_tree_settings(settings_of(spec)).error(), "Too many nodes on one line");
}
