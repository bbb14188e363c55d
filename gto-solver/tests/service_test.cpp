#include "gto/service.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <string>

#include "navigation.hpp"
#include "service_internal.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/interpreter.hpp"

namespace {

using gto::LineAction;
using gto::LineRequest;
using gto::SpotRequest;

SpotRequest river_spot() {
    return testutil::small_spot("Td9d6hQc2s");
}

LineRequest line(std::vector<LineAction> steps) {
    LineRequest r;
    r.flop = "Td9d6h";
    r.oop_range = "AA,KK,AKs";
    r.ip_range = "JJ,QJs,98s";
    r.hero_hand = "AhAd";
    r.line = std::move(steps);
    r.turn = "Qc";
    r.river = "2s";
    r.flop_pot = 100;
    r.effective_stack = 100;
    r.hero_is_oop = true;
    return r;
}

std::vector<std::string> labels(const gto::SolveOutput& out) {
    std::vector<std::string> l;
    for (const auto& row : out.actions) l.push_back(row.label);
    return l;
}

TEST(SolveSpot, HeroOutOfPositionAtTheRoot) {
    auto out = gto::solve_spot(river_spot(), 200);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_FALSE(out->facing_bet.has_value());
    // Check and the service's three river bets, by frequency.
    double total = 0.0;
    for (std::size_t i = 0; i < out->actions.size(); ++i) {
        const auto& row = out->actions[i];
        EXPECT_GT(row.freq, 0.001);
        if (i > 0) {
            EXPECT_GE(out->actions[i - 1].freq, row.freq);
        }
        total += row.freq;
        EXPECT_TRUE(row.label == "Check" || row.label.starts_with("Bet ") ||
                    row.label.starts_with("All-in "))
            << row.label;
    }
    EXPECT_NEAR(total, 1.0, 0.01);
    EXPECT_GT(out->hero_equity, 0.5);
    EXPECT_LE(out->exploitability, 0.5);
}

TEST(SolveSpot, ZeroIterationsListEveryActionInChildOrder) {
    // Uniform strategies: equal frequencies keep the tree's order.
    auto out = gto::solve_spot(river_spot(), 0);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(labels(*out), (std::vector<std::string>{"Check", "Bet 33", "Bet 75", "Bet 125"}));
    for (const auto& row : out->actions) EXPECT_EQ(float(row.freq), 0.25f);
}

TEST(SolveSpot, FacingABet) {
    // Hero in position facing half the pot: facing 0.5 adds a 50% size to the river bets and
    // that bet is played. Raises: 60% of the 200 pot, and 100%, forced all in.
    SpotRequest ip = river_spot();
    ip.hero_is_oop = false;
    ip.hero_hand = "JhJs";
    ip.facing_bet = 0.5;
    auto out = gto::solve_spot(ip, 0);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(labels(*out), (std::vector<std::string>{"Fold", "Call", "Raise 170", "All-in 300"}));
    EXPECT_EQ(out->facing_bet, 0.5);
    EXPECT_EQ(out->actions[0].ev, 0.0);

    // Hero out of position: his check, then IP's bet; the reported facing bet is the request's.
    SpotRequest oop = river_spot();
    oop.facing_bet = 0.6;
    auto checked = gto::solve_spot(oop, 0);
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(labels(*checked)[0], "Fold");
    EXPECT_EQ(checked->facing_bet, 0.6);
}

TEST(SolveSpot, HeroHandChecksComeAfterTheSolve) {
    struct Case {
        const char* hand;
        const char* error;
    };
    const Case cases[] = {
        {"AhK", "hole 'AhK' must be 4 chars like AhKh"},
        {"Ah Kh Q", "hole 'AhKhQ' must be 4 chars like AhKh"},
        {"AhKx", "Expected suit character: x"},
        {"1hKh", "Expected rank character: 1"},
        {"7c 7d", "hero hand 7c 7d not in the solved range"},
        {"AhAh", "hero hand AhAh not in the solved range"},
        {"QcQh", "hero hand QcQh not in the solved range"}, // Qc is on the board
    };
    for (const auto& c : cases) {
        SpotRequest r = river_spot();
        r.hero_hand = c.hand;
        auto out = gto::solve_spot(r, 0);
        ASSERT_FALSE(out.ok()) << c.hand;
        EXPECT_EQ(out.error(), c.error);
    }
    SpotRequest spaced = river_spot();
    spaced.hero_hand = "Ad Ah";
    EXPECT_TRUE(gto::solve_spot(spaced, 0).ok());
}

TEST(SolveSpot, InputRefusalsComeBeforeTheSolve) {
    SpotRequest r = river_spot();
    r.board = "Td";
    EXPECT_EQ(gto::solve_spot(r, 1000).error(), "board must be 3-5 cards, got 'Td'");
    r = river_spot();
    r.oop_range = "";
    EXPECT_EQ(gto::solve_spot(r, 1000).error(), "game: OOP range is empty");
    r = river_spot();
    r.ip_range = "QQ:0";
    EXPECT_EQ(gto::solve_spot(r, 1000).error(), "game: IP range is empty");
    r = river_spot();
    r.ip_range = "QcQh";
    EXPECT_EQ(gto::solve_spot(r, 1000).error(), "game: Valid card assignment does not exist");
}

TEST(SolverPool, WorkersAreNamedForTheService) {
    const std::string name = gto::solver_pool().run([] {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::string(buffer);
    });
    EXPECT_TRUE(name.starts_with("gto-solve-")) << name;
    EXPECT_LT(std::stoul(name.substr(10)), gto::solver_thread_count());
}

// A turn spot a million pots deep would need about a terabyte; it is refused while its tree is
// still small, with the game's budget text, and the settings' own refusal keeps its place.
TEST(SolveSpot, ADeepStackGameIsRefusedByTheBudget) {
    SpotRequest r = river_spot();
    r.board = "Td9d6hQc";
    r.oop_range = r.ip_range = "22+,A2+,K2+,Q2+"; // wide ranges reach the budget sooner
    r.effective_stack = 100'000'000;
    const std::string budget = trelvane::format_gigabytes(trelvane::default_memory_budget());
    ASSERT_FALSE(gto::build_spot_game(r).ok());
    const std::string text = gto::solve_spot(r, 1000).error();
    EXPECT_TRUE(text.starts_with("game: Memory usage exceeds the budget: the game needs at least "))
        << text;
    EXPECT_TRUE(text.ends_with(", the budget is " + budget)) << text;
    r.effective_stack = 2'147'483'647;
    EXPECT_EQ(gto::solve_spot(r, 1000).error(),
              "action tree: Starting pot plus both stacks must be at most 2147483647: 4294967394");
    r.effective_stack = 100'000'000;
    r.board = "Td9d6hTd";
    EXPECT_EQ(gto::solve_spot(r, 1000).error(),
              "game: Turn card must be different from flop cards: turn = " +
                  std::to_string(*trelvane::card_from_text("Td")));
}

TEST(PlayBetNear, NearestAmountAndTiesToTheEarlierChild) {
    SpotRequest r = river_spot();
    r.effective_stack = 1000;
    auto game = gto::build_spot_game(r);
    ASSERT_TRUE(game.ok());
    trelvane::allocate_storage(*game);
    struct Case {
        std::int32_t target;
        trelvane::TreeAction played;
    };
    // Root bets 33, 75, 125: 54 lies exactly between 33 and 75.
    const Case cases[] = {{54, trelvane::TreeAction::bet(33)},
                          {55, trelvane::TreeAction::bet(75)},
                          {0, trelvane::TreeAction::bet(33)},
                          {100, trelvane::TreeAction::bet(75)},
                          {1000, trelvane::TreeAction::bet(125)}};
    for (const auto& c : cases) {
        trelvane::reset_to_root(*game);
        ASSERT_TRUE(gto::play_bet_near(*game, c.target).ok());
        const auto& node = game->nodes[trelvane::current_node_index(*game)];
        EXPECT_EQ(node.prev_action, c.played) << c.target;
    }
    trelvane::reset_to_root(*game);
    ASSERT_TRUE(gto::play_check(*game).ok());
    ASSERT_TRUE(gto::play_bet_near(*game, 50).ok());
    EXPECT_EQ(gto::play_check(*game).error(), "expected a check node while navigating");
    EXPECT_EQ(gto::play_bet_near(*game, 50).error(), "expected a bet node while navigating");
    EXPECT_EQ(gto::play_line_check(*game).error(),
              "expected a matching action while navigating the line");
    EXPECT_EQ(gto::play_line_allin(*game).error(),
              "expected a bet-like action while navigating the line");
}

TEST(RoundedChips, HalvesAwayFromZeroWithinI32) {
    EXPECT_EQ(gto::rounded_chips(2.5), 3);
    EXPECT_EQ(gto::rounded_chips(-2.5), -3);
    EXPECT_EQ(gto::rounded_chips(1e12), 2147483647);
    EXPECT_EQ(gto::rounded_chips(-1e12), -2147483648);
    EXPECT_EQ(gto::rounded_chips(std::nan("")), 0);
}

TEST(SolveLine, ReplaysTheLineToTheHeroDecision) {
    // Flop: OOP bets 0.6 of the pot (the tree's 75 is nearer than 33), IP calls; turn Qc: the
    // hero (OOP) acts first, so no call is offered and no facing bet is reported.
    auto out = gto::solve_line(line({LineAction::bet(0.6), LineAction::call()}), 0);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_FALSE(out->facing_bet.has_value());
    EXPECT_EQ(labels(*out)[0], "Check");

    // Hero in position facing the flop bet... on the turn after check, bet: facing the bet's
    // tree size over the pot before it.
    LineRequest ip = line({LineAction::check(), LineAction::check(), LineAction::bet(0.3)});
    ip.hero_is_oop = false;
    ip.hero_hand = "JhJs";
    ip.turn = "  Qc ";
    auto facing = gto::solve_line(ip, 0);
    ASSERT_TRUE(facing.ok()) << facing.error();
    ASSERT_TRUE(facing->facing_bet.has_value());
    EXPECT_DOUBLE_EQ(*facing->facing_bet, 0.33);
    EXPECT_EQ(labels(*facing)[0], "Fold");
}

TEST(SolveLine, RefusalTexts) {
    struct Case {
        LineRequest request;
        const char* error;
    };
    LineRequest no_turn = line({LineAction::check(), LineAction::check()});
    no_turn.turn.reset();
    LineRequest no_river =
        line({LineAction::check(), LineAction::check(), LineAction::check(), LineAction::check()});
    no_river.river.reset();
    LineRequest bad_turn = line({LineAction::check(), LineAction::check()});
    bad_turn.turn = "Qcc";
    LineRequest ip_after_checks = line({LineAction::check(), LineAction::check()});
    ip_after_checks.hero_is_oop = false;
    ip_after_checks.hero_hand = "JhJs";
    const Case cases[] = {
        {no_turn, "line reaches the turn but no turn card was supplied"},
        {no_river, "line reaches the river but no river card was supplied"},
        {bad_turn, "board card 'Qcc': Expected exactly two characters"},
        {ip_after_checks,
         "after replaying the line it is not the hero's turn (current player is 0)"},
        {line({LineAction::all_in(), LineAction::call(), LineAction::check()}),
         "line continues past a terminal node"},
        {line({LineAction::all_in(), LineAction::call()}),
         "the line ends at a terminal node — there is no hero decision to solve"},
        {line({LineAction::call()}), "expected a matching action while navigating the line"},
        {line({LineAction::all_in(), LineAction::raise(2.0)}),
         "expected an aggressive (bet/raise/all-in) action while navigating the line"},
    };
    for (const auto& c : cases) {
        auto out = gto::solve_line(c.request, 0);
        ASSERT_FALSE(out.ok()) << c.error;
        EXPECT_EQ(out.error(), c.error);
    }
    LineRequest bad_flop = line({});
    bad_flop.flop = "Td9d";
    EXPECT_EQ(gto::solve_line(bad_flop, 0).error(), "flop must be 3 cards like Td9d6h, got 'Td9d'");
}

TEST(SolveLine, ACardCollidingWithTheBoardEndsTheSolveWithItsStop) {
    LineRequest r = line({LineAction::check(), LineAction::check()});
    r.turn = "Td";
    EXPECT_THROW(gto::solve_line(r, 0), std::logic_error);
    // The pool and later solves are unaffected.
    LineRequest ok = line({LineAction::check()});
    ok.hero_is_oop = false;
    ok.hero_hand = "JhJs";
    EXPECT_TRUE(gto::solve_line(ok, 0).ok());
}

} // namespace
