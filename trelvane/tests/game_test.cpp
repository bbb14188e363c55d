#include "trelvane/game/base.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "game_test_support.hpp"

using namespace trelvane;
using namespace trelvane::testing;

namespace {

// Independent random weights for every pair: no two suits are interchangeable.
RangeWeights random_range(std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> weight(0.05f, 1.0f);
    RangeWeights r{};
    for (float& w : r) w = weight(rng);
    return r;
}

int region_of(const TreeNode& n) {
    return (n.turn != kNoCard) + (n.river != kNoCard);
}

// Regions in flop, turn, river order; children contiguous after their parent; dealt cards
// ascending and off the board.
void expect_arena_layout(const SolverGame& g) {
    const auto& nodes = g.nodes;
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0].prev_action, TreeAction::none());
    for (std::size_t i = 1; i < nodes.size(); ++i)
        ASSERT_LE(region_of(nodes[i - 1]), region_of(nodes[i])) << i;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& n = nodes[i];
        if (n.is_terminal()) {
            ASSERT_EQ(n.num_children, 0u);
            continue;
        }
        ASSERT_GT(n.num_children, 0u) << i;
        ASSERT_GE(n.children_offset, 1u);
        ASSERT_LE(n.child_index(i, n.num_children - 1), nodes.size() - 1);
        int last_card = -1;
        for (std::uint32_t k = 0; k < n.num_children; ++k) {
            const TreeNode& c = nodes[n.child_index(i, k)];
            if (!n.is_chance()) {
                ASSERT_EQ(c.turn, n.turn);
                ASSERT_EQ(c.river, n.river);
                continue;
            }
            ASSERT_EQ(c.prev_action.code, ActionCode::Chance);
            const int card = c.prev_action.card();
            ASSERT_GT(card, last_card);
            last_card = card;
            for (CardId f : g.card_config.flop) ASSERT_NE(card, f);
            ASSERT_EQ(n.turn == kNoCard ? c.turn : c.river, card);
        }
    }
}

BoardSetup numeric_board(std::array<CardId, 3> flop, CardId turn, CardId river) {
    BoardSetup b;
    b.flop = flop;
    b.turn = turn;
    b.river = river;
    b.ranges = {range("AA,KK"), range("QQ,JJ")};
    return b;
}

} // namespace

TEST(GameBuild, RefusesInOrder) {
    const TreeSettings flop = settings(100, 100, TreeStreet::Flop, "50%", "");
    const TreeSettings turn = settings(100, 100, TreeStreet::Turn, "50%", "");
    const TreeSettings river = settings(100, 100, TreeStreet::River, "50%", "");
    struct Case {
        BoardSetup board;
        const TreeSettings* settings;
        const char* message;
    };
    std::vector<Case> cases = {
        {numeric_board({1, kNoCard, 3}, kNoCard, kNoCard), &flop, "Flop cards not initialized"},
        {numeric_board({1, 52, 3}, kNoCard, kNoCard), &flop,
         "Flop cards must be in [0, 52): flop = [1, 52, 3]"},
        {numeric_board({1, 52, 1}, kNoCard, kNoCard), &flop,
         "Flop cards must be in [0, 52): flop = [1, 52, 1]"},
        {numeric_board({1, 7, 1}, kNoCard, kNoCard), &flop,
         "Flop cards must be unique: flop = [1, 7, 1]"},
        {numeric_board({1, 2, 3}, 60, kNoCard), &turn, "Turn card must be in [0, 52): turn = 60"},
        {numeric_board({1, 2, 3}, 3, 60), &river,
         "Turn card must be different from flop cards: turn = 3"},
        {numeric_board({1, 2, 3}, kNoCard, 52), &turn, "River card must be in [0, 52): river = 52"},
        {numeric_board({1, 2, 3}, kNoCard, 2), &turn,
         "River card must be different from flop cards: river = 2"},
        {numeric_board({1, 2, 3}, 7, 7), &river,
         "River card must be different from turn card: river = 7"},
        {numeric_board({1, 2, 3}, kNoCard, 9), &turn,
         "River card specified without turn card: river = 9"},
        {numeric_board({1, 2, 3}, 7, kNoCard), &flop,
         "Invalid initial state of `tree_config`: expected = Turn, actual = Flop"},
        {numeric_board({1, 2, 3}, 7, 9), &turn,
         "Invalid initial state of `tree_config`: expected = River, actual = Turn"},
    };
    {
        BoardSetup b = numeric_board({1, 2, 3}, kNoCard, kNoCard);
        b.ranges[0] = {};
        b.ranges[1][5] = 1.5f;
        cases.push_back({b, &flop, "OOP range is empty"});
        b = numeric_board({1, 2, 3}, kNoCard, kNoCard);
        b.ranges[0][5] = 1.5f;
        b.ranges[1] = {};
        cases.push_back({b, &flop, "IP range is empty"});
        b = numeric_board({1, 2, 3}, kNoCard, kNoCard);
        b.ranges[0] = {};
        b.ranges[0][5] = std::nanf(""); // NaN is not zero: the range is not empty but broken
        cases.push_back({b, &flop, "OOP range is invalid (loaded broken data?)"});
        b = numeric_board({1, 2, 3}, kNoCard, kNoCard);
        b.ranges[1][5] = -0.5f;
        cases.push_back({b, &flop, "IP range is invalid (loaded broken data?)"});
        b = numeric_board({1, 2, 3}, kNoCard, kNoCard);
        b.ranges = {range("AsKs"), range("AsQs")}; // they block each other
        cases.push_back({b, &flop, "Valid card assignment does not exist"});
        b.ranges = {range("3c2d"), range("QQ")}; // OOP's only hand touches the flop
        cases.push_back({b, &flop, "Valid card assignment does not exist"});
    }
    for (const Case& c : cases) {
        Result<SolverGame> g = build_game(c.board, tree_of(*c.settings));
        ASSERT_FALSE(g.ok()) << c.message;
        EXPECT_EQ(g.error(), c.message);
    }
}

TEST(GameBuild, RefusesATreeWithAnOpenLineFirst) {
    BettingTree broken = tree_of(settings(100, 100, TreeStreet::Flop, "50%", ""));
    broken.root.children[0].actions.clear();
    broken.root.children[0].children.clear();
    Result<SolverGame> g = build_game(numeric_board({1, 1, 1}, kNoCard, kNoCard), broken);
    ASSERT_FALSE(g.ok());
    EXPECT_EQ(g.error(), "Invalid terminal is found in action tree");
}

TEST(GameBuild, ArenaWithoutSuitSymmetryHoldsEveryRunout) {
    BoardSetup b = board("Td9d6h", "", "", "", "");
    b.ranges = {random_range(1), random_range(2)};
    const TreeSettings s = settings(100, 200, TreeStreet::Flop, "50%", "");
    const auto [f, t, r] = count_nodes_per_street(tree_of(s));
    SolverGame g = game_of(b, s);
    EXPECT_TRUE(g.isomorphism.turn_iso_cards.empty());
    EXPECT_EQ(g.nodes.size(), f + 49 * t + 2352 * r);
    EXPECT_EQ(g.state, GameState::Built);
    EXPECT_EQ(g.num_hands(0), 1176u);
    expect_arena_layout(g);

    BoardSetup tb = b;
    tb.turn = card("2c");
    const TreeSettings ts = settings(100, 200, TreeStreet::Turn, "50%", "");
    const auto turn_counts = count_nodes_per_street(tree_of(ts));
    SolverGame tg = game_of(tb, ts);
    EXPECT_EQ(tg.nodes.size(), turn_counts[0] + 48 * turn_counts[1]);
    expect_arena_layout(tg);

    BoardSetup rb = tb;
    rb.river = card("3c");
    const TreeSettings rs = settings(100, 200, TreeStreet::River, "50%", "");
    SolverGame rg = game_of(rb, rs);
    EXPECT_EQ(rg.nodes.size(), count_nodes_per_street(tree_of(rs))[0]);
    EXPECT_EQ(rg.num_chance_elements, 0u);
    expect_arena_layout(rg);
}

TEST(GameBuild, SuitSymmetrySkipsIsomorphicCards) {
    // A monotone spade flop with suit-blind ranges: clubs stand for diamonds and hearts.
    const BoardSetup b = board("2s7sJs", "", "", "AA,KQs,T9", "QQ-77,AK");
    const TreeSettings s = settings(100, 200, TreeStreet::Flop, "50%", "");
    SolverGame g = game_of(b, s);
    const RunoutCounts counts = count_runouts(g.card_config, g.isomorphism);
    EXPECT_EQ(counts.turn_copies, 23u);
    // A club turn deals 35 rivers (hearts stand in for diamonds), a spade turn 22.
    EXPECT_EQ(counts.river_runouts, 13u * 35 + 10 * 22);
    const auto [f, t, r] = count_nodes_per_street(tree_of(s));
    EXPECT_EQ(g.nodes.size(), f + 23 * t + 675 * r);
    expect_arena_layout(g);
    EXPECT_EQ(g.nodes[0].num_children, 2u);
    const TreeNode& deal = g.nodes[child_by_action(g, child_by_action(g, 0, TreeAction::check()),
                                                   TreeAction::check())];
    EXPECT_EQ(deal.num_children, 23u);
}

TEST(GameBuild, HandsAndElementCounts) {
    const BoardSetup b = board("2c3d4h", "", "", "AcAd:0,AA:0.5", "AhAd,KK");
    const TreeSettings s = settings(100, 100, TreeStreet::Flop, "50%", "");
    SolverGame g = game_of(b, s);
    ASSERT_EQ(g.num_hands(0), 5u); // AcAd has weight 0
    ASSERT_EQ(g.num_hands(1), 7u);
    EXPECT_EQ(g.initial_weights[0], std::vector<float>(5, 0.5f));
    EXPECT_EQ(g.private_cards[1][6], (HolePair{card("Ad"), card("Ah")}));
    const std::uint16_t none = kNoSameHand;
    const std::size_t adah = hand_position(g, 0, "Ad", "Ah");
    EXPECT_EQ(adah, 2u);
    EXPECT_EQ(g.same_hand_index[0], (std::vector<std::uint16_t>{none, none, 6, none, none}));
    std::vector<std::uint16_t> ip_same(7, none);
    ip_same[6] = 2;
    EXPECT_EQ(g.same_hand_index[1], ip_same);
    // 5 × 7 pairs of weight 0.5, less the four OOP aces that share a card with IP's AdAh.
    EXPECT_DOUBLE_EQ(g.total_pair_weight, 31 * 0.5);

    const TreeNode& root = g.nodes[0];
    EXPECT_EQ(root.num_elements, 2u * 5);
    EXPECT_EQ(root.num_ip_values, 7u);
    const std::uint64_t ip_index = child_by_action(g, 0, TreeAction::check());
    EXPECT_EQ(g.nodes[ip_index].num_elements, 2u * 7);
    EXPECT_EQ(g.nodes[ip_index].num_ip_values, 0u);
    const TreeNode& deal = g.nodes[child_by_action(g, ip_index, TreeAction::check())];
    EXPECT_EQ(deal.player, kChanceFlag | 1);
    EXPECT_EQ(deal.num_elements, 5u); // values of OOP, the player who did not close the round
    const std::uint64_t first_turn =
        deal.child_index(child_by_action(g, ip_index, TreeAction::check()), 0);
    EXPECT_EQ(g.nodes[first_turn].num_ip_values, 7u);

    // The estimate counts what each format allocates: f32 elements, or 16-bit elements with a
    // two-word scale per non-empty slice (counted here from the arena).
    const std::size_t n0 = g.num_hands(0), n1 = g.num_hands(1);
    const RunoutCounts runouts = count_runouts(g.card_config, g.isomorphism);
    std::uint64_t slices = 0;
    for (const TreeNode& n : g.nodes) {
        if (n.is_terminal()) continue;
        slices += (n.is_chance() ? 1 : 2) * (n.num_elements != 0) + (n.num_ip_values != 0);
    }
    EXPECT_GT(slices, 0u);
    const std::uint64_t elements =
        2 * g.num_strategy_elements + g.num_ip_value_elements + g.num_chance_elements;
    struct Case {
        StorageFormat format;
        std::uint64_t storage_bytes;
    };
    for (const Case& c : {Case{StorageFormat::Float32, 4 * elements},
                          Case{StorageFormat::Scaled16, 2 * elements + 4 * slices}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const MemoryEstimate e = estimate_game_memory(tree_of(s), {n0, n1}, runouts.turn_copies,
                                                      runouts.river_runouts, c.format);
        EXPECT_EQ(e.num_nodes, g.nodes.size());
        EXPECT_EQ(e.num_strategy_elements, g.num_strategy_elements);
        EXPECT_EQ(e.num_ip_value_elements, g.num_ip_value_elements);
        EXPECT_EQ(e.num_chance_elements, g.num_chance_elements);
        EXPECT_EQ(e.storage_bytes, c.storage_bytes);
        EXPECT_EQ(e.arena_bytes, e.num_nodes * sizeof(TreeNode));
        // And the buffers as allocated are what was estimated.
        GameOptions options;
        options.storage = c.format;
        SolverGame allocated = game_of(b, s, options);
        allocate_storage(allocated);
        EXPECT_EQ(allocated.storage_bytes(), c.storage_bytes);
    }
}

TEST(GameBuild, RefusesAGameAboveTheMemoryBudget) {
    const BoardSetup b = board("2c3d4h", "", "", "AA,KK", "QQ,JJ");
    const TreeSettings s = settings(100, 100, TreeStreet::Flop, "50%", "");
    SolverGame g = game_of(b, s);
    const RunoutCounts runouts = count_runouts(g.card_config, g.isomorphism);
    const MemoryEstimate e = estimate_game_memory(tree_of(s), {g.num_hands(0), g.num_hands(1)},
                                                  runouts.turn_copies, runouts.river_runouts);
    Result<SolverGame> refused = build_game(b, tree_of(s), GameOptions{e.total_bytes() - 1});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), budget_refusal(e.total_bytes(), e.total_bytes() - 1, false));
    EXPECT_TRUE(build_game(b, tree_of(s), GameOptions{e.total_bytes()}).ok());

    EXPECT_EQ(format_gigabytes(12345678901), "12.35 GB");
    EXPECT_EQ(format_gigabytes(0), "0.00 GB");
    EXPECT_GT(default_memory_budget(), 0u);
}

TEST(GameBuild, TheTreeBuildRefusesExactlyTheGamesTheBudgetRefuses) {
    // Random ranges on a flop: no suit symmetry, a few hundred tree nodes, millions of arena
    // nodes and most of the bytes in the storage.
    BoardSetup b = board("Td9d6h", "", "", "", "");
    b.ranges = {random_range(1), random_range(2)};
    const TreeSettings s = settings(100, 500, TreeStreet::Flop, "33%, 75%", "60%");
    Result<TreeBudget> budget = game_tree_budget(b, TreeStreet::Flop);
    ASSERT_TRUE(budget.ok());
    EXPECT_EQ(budget->copies, (std::array<std::uint64_t, 3>{1, 49, 2352}));
    const BettingTree tree = tree_of(s);
    const MemoryEstimate e =
        estimate_game_memory(tree, budget->hands, budget->copies[1], budget->copies[2]);

    // Within the budget the tree is the one built without it, node for node.
    budget->memory_budget_bytes = e.total_bytes();
    Result<BettingTree> within = validate_tree_settings(s, *budget);
    ASSERT_TRUE(within.ok());
    EXPECT_EQ(count_nodes_per_street(*within), count_nodes_per_street(tree));
    EXPECT_TRUE(build_game(b, std::move(*within), {e.total_bytes()}).ok());
}

// The tree count's refusal at budgets around the game's need. Within reach (four times the
// budget, at most 2 GiB past it, at least 1 GiB) it gives the whole need, the figure build_game
// refuses the game with; past that, "more than" where the count stopped; at the need and above
// the tree is built.
TEST(GameBuild, TheTreeCountsRefusalGivesTheNeedOrWhereItStopped) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    struct Game {
        BoardSetup board;
        TreeSettings settings;
        TreeStreet street;
    };
    // About 14 GB (random ranges on a flop, never built here) and a few MB (a river).
    BoardSetup flop = board("Td9d6h", "", "", "", "");
    flop.ranges = {random_range(1), random_range(2)};
    const Game large{flop, settings(100, 500, TreeStreet::Flop, "33%, 75%", "60%"),
                     TreeStreet::Flop};
    const Game small{board("Td9d6h", "Qc", "2s", "AA,KK,QQ,AK", "JJ,TT,99,QJ"),
                     settings(100, 500, TreeStreet::River, "33%, 75%", "60%"), TreeStreet::River};
    const auto need = [](const Game& g) {
        Result<TreeBudget> budget = game_tree_budget(g.board, g.street);
        return estimate_game_memory(tree_of(g.settings), budget->hands, budget->copies[1],
                                    budget->copies[2])
            .total_bytes();
    };
    const std::uint64_t n = need(large);
    const std::uint64_t m = need(small);
    ASSERT_GT(n, 12 * kGiB);
    ASSERT_LT(m, kGiB / 10);

    struct Case {
        const Game* game;
        std::uint64_t budget;
        std::uint64_t counted; // the refusal's need figure; 0: built
        bool more_than;
    };
    const Case cases[] = {
        {&small, 1, m, false}, // one byte: the count goes on to 1 GiB, past the whole need
        {&small, m - 1, m, false},
        {&small, m, 0, false},
        {&small, m + 1, 0, false},
        {&large, 1, kGiB, true}, // the count goes on to 1 GiB at least
        {&large, kGiB / 8, kGiB, true},
        {&large, kGiB / 2, 2 * kGiB, true},      // four times the budget is the nearer stop
        {&large, n / 3, n / 3 + 2 * kGiB, true}, // 2 GiB past it is
        {&large, n - 2 * kGiB - 1, n - 1, true}, // the count's last node passes the stop
        {&large, n - 2 * kGiB, n, false},
        {&large, n - 1, n, false},
        {&large, n, 0, false},
        {&large, n + 1, 0, false},
    };
    for (const Case& c : cases) {
        const std::string what =
            (c.game == &large ? "large, budget " : "small, budget ") + std::to_string(c.budget);
        Result<TreeBudget> budget =
            game_tree_budget(c.game->board, c.game->street, GameOptions{c.budget});
        ASSERT_TRUE(budget.ok()) << what;
        Result<BettingTree> tree = validate_tree_settings(c.game->settings, *budget);
        if (c.counted == 0) {
            ASSERT_TRUE(tree.ok()) << what << ": " << tree.error();
            EXPECT_EQ(count_nodes_per_street(*tree),
                      count_nodes_per_street(tree_of(c.game->settings)))
                << what;
            continue;
        }
        ASSERT_FALSE(tree.ok()) << what;
        EXPECT_EQ(tree.error(), budget_refusal(c.counted, c.budget, c.more_than)) << what;
        if (!c.more_than) {
            EXPECT_EQ(build_game(c.game->board, tree_of(c.game->settings), {c.budget}).error(),
                      tree.error())
                << what;
        }
    }
    EXPECT_TRUE(build_game(small.board, tree_of(small.settings), {m}).ok());
}

// A budget of nothing (the machine's, read when none is given) is refused in a plain sentence
// with what is available and what is kept back, by the tree count and by build_game alike.
TEST(GameBuild, NothingToSpareIsSaidSo) {
    const BoardSetup b = board("Td9d6h", "Qc", "2s", "AA,KK", "QQ,JJ");
    const TreeSettings s = settings(100, 100, TreeStreet::River, "50%", "");
    BettingTree tree = tree_of(s);
    set_memory_source([] { return MemoryFigures{std::uint64_t{8} << 30, 100'000'000, {}}; });
    const std::string text =
        "No memory can be spared for the game now: 100.0 MB is available and 134.2 MB is kept "
        "back";
    Result<TreeBudget> budget = game_tree_budget(b, TreeStreet::River);
    ASSERT_TRUE(budget.ok());
    EXPECT_EQ(validate_tree_settings(s, *budget).error(), text);
    EXPECT_EQ(build_game(b, std::move(tree)).error(), text);
    set_memory_source({});
}

// Nothing to spare: below a gigabyte the figures are megabytes, so that 132.7 MB and the
// 128 MiB kept back do not both read 0.13 GB; two different figures never read alike.
TEST(GameBuild, TheNothingToSpareFiguresTellTheAmountsApart) {
    constexpr std::uint64_t kMiB128 = std::uint64_t{128} << 20; // 134,217,728 bytes
    struct Case {
        std::uint64_t free, reserve;
        const char* figures;
    };
    // clang-format off
    const Case cases[] = {
        {132'700'000,   kMiB128,       "132.7 MB is available and 134.2 MB is kept back"},
        {0,             kMiB128,       "0.0 MB is available and 134.2 MB is kept back"},
        {134'200'000,   kMiB128,       "134.20 MB is available and 134.22 MB is kept back"},
        {134'217'700,   kMiB128,       "134.21770 MB is available and 134.21773 MB is kept back"},
        {kMiB128,       kMiB128,       "134.2 MB is available and 134.2 MB is kept back"},
        {999'999'999,   999'999'999,   "1000.0 MB is available and 1000.0 MB is kept back"},
        {900'000'000,   1'073'741'824, "0.90 GB is available and 1.07 GB is kept back"},
        {1'500'000'000, 1'600'000'000, "1.50 GB is available and 1.60 GB is kept back"},
        {2'150'000'000, 2'151'000'000, "2.150 GB is available and 2.151 GB is kept back"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(no_memory_refusal({0, c.free, c.reserve}),
                  std::string("No memory can be spared for the game now: ") + c.figures)
            << c.free << " " << c.reserve;
    }
}

// The refusal's two figures never read alike: as many decimals as tell them apart.
TEST(GameBuild, TheRefusalsFiguresNeverReadAlike) {
    struct Case {
        std::uint64_t needed, budget;
        bool more_than;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {3'310'000'000, 1'720'000'000, false, "the game needs 3.31 GB, the budget is 1.72 GB"},
        {2'151'000'000, 2'150'000'000, false, "the game needs 2.151 GB, the budget is 2.150 GB"},
        {2'150'000'001, 2'150'000'000, false, "the game needs 2.150000001 GB, the budget is 2.150000000 GB"},
        {8'600'000'000, 2'150'000'000, true,  "the game needs more than 8.60 GB, the budget is 2.15 GB"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(budget_refusal(c.needed, c.budget, c.more_than),
                  std::string("Memory usage exceeds the budget: ") + c.text);
}

TEST(GameBuild, TheTreeBuildRefusesTooManyArenaNodes) {
    // Past 2^32 - 1 arena nodes the count wins even under an unlimited budget: each river node
    // here stands for 2^31 copies, and the tree has a handful.
    const TreeSettings s = settings(100, 100, TreeStreet::River, "50%", "");
    TreeBudget budget;
    budget.memory_budget_bytes = std::numeric_limits<std::uint64_t>::max();
    budget.copies = {1, 1, std::uint64_t{1} << 31};
    budget.hands = {1, 1};
    Result<BettingTree> refused = validate_tree_settings(s, budget);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Too many nodes");
    budget.copies[2] = 1;
    EXPECT_TRUE(validate_tree_settings(s, budget).ok());
}

TEST(GameBuild, NoTreeIsBuiltForCardsTheGameRefuses) {
    BoardSetup b = board("Td9d6h", "Qc", "", "AA", "KK");
    b.turn = b.flop[0];
    Result<TreeBudget> budget = game_tree_budget(b, TreeStreet::Turn);
    ASSERT_FALSE(budget.ok());
    EXPECT_EQ(budget.error(),
              "Turn card must be different from flop cards: turn = " + std::to_string(b.flop[0]));
    EXPECT_EQ(game_tree_budget(board("Td9d6h", "Qc", "", "AA", "KK"), TreeStreet::River).error(),
              "Invalid initial state of `tree_config`: expected = Turn, actual = River");
}

namespace {

// Sets and reads one element of the strategy buffer, in either format.
void poke(SolverGame& g, std::uint16_t value) {
    if (g.storage_format == StorageFormat::Float32)
        g.strategy_storage[3] = value;
    else
        g.strategy_words[3] = value;
}

float peek(const SolverGame& g) {
    return g.storage_format == StorageFormat::Float32 ? g.strategy_storage[3] : g.strategy_words[3];
}

bool holds_no_storage(const SolverGame& g) {
    return g.storage_bytes() == 0 && g.strategy_storage.empty() && g.strategy_words.empty();
}

std::uint64_t slice_length(StorageFormat format, std::uint64_t elements) {
    if (format == StorageFormat::Float32) return elements;
    return elements == 0 ? 0 : elements + 2; // the scale, then the elements
}

const StorageFormat kFormats[] = {StorageFormat::Float32, StorageFormat::Scaled16};

// A small turn game of the storage tests, in one format.
SolverGame storage_game(StorageFormat format) {
    GameOptions options;
    options.storage = format;
    return game_of(board("2c3d4h", "5s", "", "AA,KK", "QQ,JJ,T9s"),
                   settings(100, 300, TreeStreet::Turn, "50%", "100%"), options);
}

} // namespace

TEST(GameStorage, AllocatesSlicesInArenaOrder) {
    SolverGame unbuilt;
    EXPECT_THROW(
        {
            try {
                allocate_storage(unbuilt);
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Game is not successfully initialized");
                throw;
            }
        },
        std::logic_error);

    for (StorageFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        SolverGame g = storage_game(format);
        EXPECT_TRUE(holds_no_storage(g));
        allocate_storage(g);
        EXPECT_EQ(g.state, GameState::StorageReady);
        EXPECT_EQ(g.storage_mode, 2);
        std::uint64_t strategy = 0, ip = 0, chance = 0;
        for (const TreeNode& n : g.nodes) {
            if (n.is_terminal()) continue;
            if (n.is_chance()) {
                EXPECT_EQ(n.storage_offset, chance);
                chance += slice_length(format, n.num_elements);
            } else {
                EXPECT_EQ(n.storage_offset, strategy);
                EXPECT_EQ(n.ip_value_offset, ip);
                strategy += slice_length(format, n.num_elements);
                ip += slice_length(format, n.num_ip_values);
            }
        }
        EXPECT_GT(chance, 0u);
        const bool f32 = format == StorageFormat::Float32;
        EXPECT_EQ(f32 ? g.strategy_storage.size() : g.strategy_words.size(), strategy);
        EXPECT_EQ(f32 ? g.regret_storage.size() : g.regret_words.size(), strategy);
        EXPECT_EQ(f32 ? g.ip_value_storage.size() : g.ip_value_words.size(), ip);
        EXPECT_EQ(f32 ? g.chance_storage.size() : g.chance_words.size(), chance);
        EXPECT_EQ(g.storage_bytes(), (2 * strategy + ip + chance) * (f32 ? 4 : 2));
        // The other format's buffers stay unallocated.
        EXPECT_TRUE(f32 ? g.strategy_words.empty() : g.strategy_storage.empty());

        // Again before solving: the storage stays; after solving it is zeroed.
        poke(g, 7);
        allocate_storage(g);
        EXPECT_EQ(peek(g), 7.0f);
        g.state = GameState::Solved;
        allocate_storage(g);
        EXPECT_EQ(g.state, GameState::StorageReady);
        EXPECT_EQ(peek(g), 0.0f);
    }
}

// A stop while the pages are touched leaves the game Built, holding only what was touched, to
// be released; the game allocates afresh afterwards. A stop never true allocates as without.
TEST(GameStorage, AStoppedAllocationLeavesTheGameBuilt) {
    for (StorageFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        SolverGame g = storage_game(format);
        allocate_storage(g);
        poke(g, 7);
        g.state = GameState::Solved;
        int asked = 0;
        EXPECT_FALSE(allocate_storage(g, [&] { return ++asked > 0; }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(g.state, GameState::Built);
        EXPECT_EQ(g.storage_mode, 0);
        release_storage(g);
        EXPECT_TRUE(holds_no_storage(g));
        EXPECT_EQ(g.state, GameState::Built);

        EXPECT_TRUE(allocate_storage(g, [] { return false; }));
        EXPECT_EQ(g.state, GameState::StorageReady);
        EXPECT_EQ(peek(g), 0.0f);
        SolverGame plain = storage_game(format);
        allocate_storage(plain);
        EXPECT_EQ(g.storage_bytes(), plain.storage_bytes());
        for (std::size_t n = 0; n < g.nodes.size(); ++n)
            EXPECT_EQ(g.nodes[n].storage_offset, plain.nodes[n].storage_offset) << n;
    }
}

// Each case starts from a solved game and poisons one element count: beyond the byte limit the
// call stops before touching anything; a count no address space can map fails the allocation
// of that buffer, after the ones before it succeeded.
TEST(GameStorage, RefusalsKeepTheirStateRules) {
    constexpr std::uint64_t kBeyondLimit =
        (std::uint64_t{1} << 62) + 1; // past 2^63 bytes in both formats
    constexpr std::uint64_t kUnmappable = std::uint64_t{1} << 59;
    struct Case {
        std::uint64_t SolverGame::*count;
        std::uint64_t value;
        bool beyond_limit;
    };
    const Case cases[] = {
        {&SolverGame::num_strategy_elements, kBeyondLimit, true},
        {&SolverGame::num_chance_elements, kBeyondLimit, true},
        {&SolverGame::num_strategy_elements, kUnmappable, false},
        {&SolverGame::num_ip_value_elements, kUnmappable, false},
        {&SolverGame::num_chance_elements, kUnmappable, false},
    };
    for (StorageFormat format : kFormats) {
        SolverGame g = storage_game(format);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(format) << ": " << c.value
                                              << (c.beyond_limit ? " beyond" : " unmappable"));
            allocate_storage(g);
            g.state = GameState::Solved;
            poke(g, 7);
            const std::uint64_t kept = g.*c.count;
            g.*c.count = c.value;
            if (c.beyond_limit) {
                try {
                    allocate_storage(g);
                    ADD_FAILURE() << "no refusal";
                } catch (const std::length_error& e) {
                    EXPECT_STREQ(e.what(), "Memory usage exceeds maximum size");
                }
                EXPECT_EQ(g.state, GameState::Solved);
                EXPECT_EQ(peek(g), 7.0f);
            } else {
                try {
                    allocate_storage(g);
                    ADD_FAILURE() << "no refusal";
                } catch (const std::runtime_error& e) {
                    const std::string text = e.what();
                    EXPECT_TRUE(text.starts_with("Not enough memory for the solver storage: "))
                        << text;
                    EXPECT_TRUE(text.ends_with(" GB needed")) << text;
                }
                EXPECT_EQ(g.state, GameState::Built);
                EXPECT_EQ(g.storage_mode, 0);
                EXPECT_TRUE(holds_no_storage(g));
            }
            // With the count restored the game allocates afresh, zeroed.
            g.*c.count = kept;
            g.state = GameState::Solved;
            allocate_storage(g);
            EXPECT_EQ(g.state, GameState::StorageReady);
            EXPECT_GE(g.storage_bytes(), (2 * g.num_strategy_elements + g.num_chance_elements) *
                                             (format == StorageFormat::Float32 ? 4 : 2));
            EXPECT_EQ(peek(g), 0.0f);
        }
    }
}
