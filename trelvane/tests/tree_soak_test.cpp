// Random validated tree settings, from tiny pots to stacks at the 32-bit limit: every one either
// builds a sound tree within the memory budget or is refused with a text, and never crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "game_test_support.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/game/base.hpp"

using namespace trelvane;
using namespace trelvane::testing;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{256} << 20;
constexpr int kCases = 3000;
constexpr const char* kWide = "22+,A2+,K2+,Q2+,J2+,T2+,92+";

// Draws from the raw engine output, so a seed gives the same cases everywhere.
struct Draw {
    std::mt19937_64 engine;
    std::uint64_t below(std::uint64_t n) { return engine() % n; }
    bool chance(int percent) { return below(100) < std::uint64_t(percent); }
    template <class T, std::size_t N>
    const T& pick(const T (&list)[N]) {
        return list[below(N)];
    }
    // Roughly log-uniform in [1, limit].
    std::int64_t scale(std::int64_t limit) {
        const double exponent = double(below(1'000'001)) / 1e6 * std::log2(double(limit));
        return std::clamp<std::int64_t>(std::llround(std::exp2(exponent)), 1, limit);
    }
};

// "1c", "0%" and "e" lead to the deepest trees; "2x", caps and "a" to the widest.
// clang-format off
const char* const kBetTokens[] = {"1c", "0%", "e", "a", "33%", "75%", "150%", "5c", "2e", "e50%",
                                  "1000%", "10%", "3e200%"};
const char* const kRaiseTokens[] = {"1c", "0%", "e", "a", "2x", "2.5x", "60%", "100%", "1c1r",
                                    "7c2r", "e80%", "1.01x"};
const double kThresholds[] = {0.0, 0.0, 0.1, 0.15, 1.5, 1e9};
// clang-format on

std::string size_list(Draw& d, const char* const* tokens, std::size_t count) {
    std::string text;
    const std::uint64_t n = d.below(4);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i > 0) text += ", ";
        text += tokens[d.below(count)];
    }
    return text;
}

StreetBetSizes street_sizes(Draw& d) {
    const std::string bets = size_list(d, kBetTokens, std::size(kBetTokens));
    const std::string raises = size_list(d, kRaiseTokens, std::size(kRaiseTokens));
    Result<StreetBetSizes> sizes = parse_street_sizes(bets, raises);
    if (!sizes) throw std::runtime_error(sizes.error());
    return *sizes;
}

TreeSettings random_settings(Draw& d) {
    TreeSettings s;
    for (auto* street : {&s.flop_bet_sizes, &s.turn_bet_sizes, &s.river_bet_sizes})
        *street = {street_sizes(d), street_sizes(d)};
    if (d.chance(30)) s.turn_donk_sizes = *parse_donk_sizes(d.pick(kBetTokens));
    if (d.chance(30)) s.river_donk_sizes = *parse_donk_sizes(d.pick(kBetTokens));
    s.rake_rate = d.chance(50) ? 0.0 : double(d.below(101)) / 100.0;
    s.rake_cap = d.chance(50) ? 0.0 : double(d.scale(1'000'000));
    s.add_allin_threshold = d.pick(kThresholds);
    s.force_allin_threshold = d.pick(kThresholds);
    s.merging_threshold = d.pick(kThresholds);
    s.starting_pot = static_cast<std::int32_t>(1 + d.below(1000));
    const std::int64_t room = (std::int64_t{INT32_MAX} - s.starting_pot) / 2;
    s.effective_stack = static_cast<std::int32_t>(d.chance(20) ? room : d.scale(room));
    s.initial_street = static_cast<TreeStreet>(d.below(3));
    return s;
}

// The budget of a game on a board without suit symmetry and with wide ranges, so that every
// node is counted at a high price and the cap ends a deep tree early.
const BoardSetup& board_for(TreeStreet street) {
    static const BoardSetup boards[] = {
        board("Td9d6h", "", "", kWide, kWide),
        board("Td9d6h", "Qc", "", kWide, kWide),
        board("Td9d6h", "Qc", "2s", kWide, kWide),
    };
    return boards[static_cast<int>(street)];
}

TreeBudget budget_for(TreeStreet street) {
    static const TreeBudget budgets[] = {
        *game_tree_budget(board_for(TreeStreet::Flop), TreeStreet::Flop, {kBudget}),
        *game_tree_budget(board_for(TreeStreet::Turn), TreeStreet::Turn, {kBudget}),
        *game_tree_budget(board_for(TreeStreet::River), TreeStreet::River, {kBudget}),
    };
    return budgets[static_cast<int>(street)];
}

// Sorted distinct actions, one child per action, children on the node's street or, below a
// chance node, the next; returns the number of nodes.
std::uint64_t check_nodes(const BettingNode& root) {
    std::uint64_t nodes = 0;
    std::vector<const BettingNode*> pending{&root};
    while (!pending.empty()) {
        const BettingNode& n = *pending.back();
        pending.pop_back();
        ++nodes;
        EXPECT_EQ(n.actions.size(), n.children.size());
        EXPECT_TRUE(std::adjacent_find(n.actions.begin(), n.actions.end(),
                                       [](TreeAction a, TreeAction b) { return !(a < b); }) ==
                    n.actions.end());
        if (n.is_terminal()) {
            EXPECT_TRUE(n.children.empty());
        }
        for (const BettingNode& c : n.children) {
            const int step = static_cast<int>(c.street) - static_cast<int>(n.street);
            EXPECT_EQ(step, n.is_chance() ? 1 : 0);
            EXPECT_GE(c.amount, n.amount);
            pending.push_back(&c);
        }
    }
    return nodes;
}

TEST(TreeSoak, EveryValidatedSettingBuildsOrAnswersAText) {
    Draw d{std::mt19937_64(27)};
    int built = 0;
    int refused = 0;
    const std::string budget_text = "Memory usage exceeds the budget: the game needs ";
    for (int i = 0; i < kCases; ++i) {
        const TreeSettings s = random_settings(d);
        ASSERT_TRUE(check_tree_settings(s).ok()) << "case " << i;
        const TreeBudget budget = budget_for(s.initial_street);
        Result<BettingTree> tree = validate_tree_settings(s, budget);
        if (!tree) {
            ++refused;
            EXPECT_EQ(tree.error().rfind(budget_text, 0), 0u)
                << "case " << i << ": " << tree.error();
            // 256 MiB, with more decimals when the need would read alike.
            const std::string& text = tree.error();
            const std::size_t at = text.rfind(", the budget is ");
            ASSERT_NE(at, std::string::npos) << text;
            const std::string figure = text.substr(at + 16);
            EXPECT_TRUE(figure == "0.27 GB" ||
                        (figure.starts_with("0.268") && figure.ends_with(" GB") &&
                         figure.find_first_not_of("0123456789", 5) == figure.size() - 3))
                << text;
            continue;
        }
        ++built;
        const std::uint64_t nodes = check_nodes(tree->root);
        EXPECT_TRUE(collect_invalid_lines(*tree).empty()) << "case " << i;
        const auto per_street = count_nodes_per_street(*tree);
        EXPECT_EQ(per_street[0] + per_street[1] + per_street[2], nodes) << "case " << i;
        // What the build let through is exactly what the game's own budget check allows.
        const auto& c = budget.copies;
        const MemoryEstimate e = estimate_game_memory(*tree, budget.hands, c[1], c[2]);
        EXPECT_LE(e.total_bytes(), kBudget) << "case " << i;
        // Some of the river games are built too: the game takes every tree the cap let through.
        if (s.initial_street == TreeStreet::River && built % 8 == 0) {
            Result<SolverGame> game =
                build_game(board_for(TreeStreet::River), std::move(*tree), {kBudget});
            ASSERT_TRUE(game.ok()) << "case " << i << ": " << game.error();
            EXPECT_EQ(game->nodes.size(), e.num_nodes);
        }
    }
    std::printf("built %d, refused %d\n", built, refused);
    // Both outcomes are well represented.
    EXPECT_GT(built, kCases / 5);
    EXPECT_GT(refused, kCases / 10);
}

} // namespace
