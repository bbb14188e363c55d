#include "gto/service.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "navigation.hpp"
#include "service_internal.hpp"
#include "setup.hpp"
#include "testutil/solver_spots.hpp"
#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/interpreter.hpp"
#include "trelvane/memory.hpp"
#include "trelvane/range.hpp"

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
    // What the mix leaves out is kept apart, so the tree's four actions are all there to grade.
    std::vector<std::string> every = labels(*out);
    for (const auto& row : out->unplayed) {
        EXPECT_LE(row.freq, 0.001) << row.label;
        every.push_back(row.label);
    }
    std::sort(every.begin(), every.end());
    EXPECT_EQ(every, (std::vector<std::string>{"Bet 125", "Bet 33", "Bet 75", "Check"}));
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

// The opponent's reach at the hero's decision: every line out of the root is one of his
// actions, so the reaches of all of them add up to his whole range; at the root it is whole. The
// same river game each time (the bets faced are the tree's own sizes), the hero in position.
TEST(SolveSpot, TheOpponentsReachesOverHisActionsAddUpToOne) {
    SpotRequest ip = testutil::small_spot("Td9d6hQc2s");
    ip.hero_is_oop = false;
    ip.hero_hand = "JhJc";
    auto game = gto::build_spot_game(ip);
    ASSERT_TRUE(game.ok()) << game.error();
    std::vector<std::int32_t> bets;
    for (const trelvane::TreeAction& a : trelvane::available_actions(*game)) {
        if (a.code == trelvane::ActionCode::Check) continue;
        ASSERT_EQ(a.code, trelvane::ActionCode::Bet);
        bets.push_back(a.amount());
    }
    EXPECT_EQ(bets, (std::vector<std::int32_t>{33, 75, 125}));
    double sum = 0.0;
    const auto reach_after = [&](std::optional<double> facing) {
        ip.facing_bet = facing;
        const auto out = gto::solve_spot(ip, 200);
        EXPECT_TRUE(out.ok()) << out.error();
        if (!out.ok()) return 0.0;
        EXPECT_GE(out->opponent_reach, 0.0);
        EXPECT_LE(out->opponent_reach, 1.0);
        EXPECT_GT(out->hero_reach, 0.0); // the hero has not acted
        EXPECT_EQ(out->decision_pot,
                  ip.starting_pot + (facing ? gto::rounded_chips(*facing * 100) : 0));
        return out->opponent_reach;
    };
    sum += reach_after(std::nullopt);
    for (const std::int32_t bet : bets) sum += reach_after(bet / 100.0);
    EXPECT_NEAR(sum, 1.0, 1e-3);

    SpotRequest oop = ip;
    oop.hero_is_oop = true;
    oop.hero_hand = "AhAd";
    oop.facing_bet.reset();
    const auto root = gto::solve_spot(oop, 200);
    ASSERT_TRUE(root.ok()) << root.error();
    EXPECT_DOUBLE_EQ(root->opponent_reach, 1.0);
    EXPECT_DOUBLE_EQ(root->hero_reach, 1.0);
    EXPECT_EQ(root->decision_pot, oop.starting_pot);
}

// The hero's hand is refused before any game is built: with a deep stack whose game the budget
// would refuse, the hand's own refusal is the answer.
TEST(SolveSpot, HeroHandChecksComeBeforeTheGame) {
    struct Case {
        const char* hand;
        const char* error;
    };
    const Case cases[] = {
        {"AhK", "hole 'AhK' must be 4 chars like AhKh"},
        {"Ah Kh Q", "hole 'AhKhQ' must be 4 chars like AhKh"},
        {"AhKx", "Expected suit character: x"},
        {"1hKh", "Expected rank character: 1"},
        {"AhAh", "hero hand AhAh not in the solved range"},
        {"QcQh", "hero hand QcQh not in the solved range"}, // Qc is on the board
    };
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{std::uint64_t{8} << 30, std::uint64_t{2} << 30, {}};
    });
    for (const auto& c : cases) {
        SpotRequest r = river_spot();
        r.hero_hand = c.hand;
        auto out = gto::solve_spot(r, 0);
        ASSERT_FALSE(out.ok()) << c.hand;
        EXPECT_EQ(out.error(), c.error);
        r.board = "Td9d6hQc";
        r.effective_stack = 100'000'000;
        EXPECT_EQ(gto::solve_spot(r, 1000).error(), c.error);
    }
    trelvane::set_memory_source({});
    SpotRequest spaced = river_spot();
    spaced.hero_hand = "Ad Ah";
    EXPECT_TRUE(gto::solve_spot(spaced, 0).ok());
}

TEST(AddHeroCombo, AddsAnUnweightedComboAtTheRangesSmallestLiveWeight) {
    const trelvane::CardSet board = trelvane::card_bit(*trelvane::card_from_text("Td")) |
                                    trelvane::card_bit(*trelvane::card_from_text("9d")) |
                                    trelvane::card_bit(*trelvane::card_from_text("6h"));
    struct Case {
        const char* range;
        const char* hand;
        float weight; // of the hand afterwards
    };
    const Case cases[] = {
        {"AA:0.5,KK", "AhAd", 0.5f},        // in the range: left as it is
        {"AA:0.5,KK:0.2", "8h7h", 0.2f},    // outside: the smallest weight
        {"KK:0.5,Td9d:0.1", "8h 7h", 0.5f}, // a dead combo's weight does not count
        {"KK:0.5,QQ:0", "QhQs", 0.5f},      // weight 0 is outside
        {"Td9d", "8h7h", 0.0f},             // no live combo: left for the game to refuse
        {"", "8h7h", 0.0f},
    };
    for (const Case& c : cases) {
        trelvane::RangeWeights range = *trelvane::parse_range(c.range);
        ASSERT_TRUE(gto::add_hero_combo(range, c.hand, board).ok()) << c.range;
        const auto pair = *gto::parse_hero_hand(c.hand);
        EXPECT_EQ(range[trelvane::pair_index(pair)], c.weight) << c.range << " " << c.hand;
        // Nothing else moves.
        trelvane::RangeWeights before = *trelvane::parse_range(c.range);
        before[trelvane::pair_index(pair)] = c.weight;
        EXPECT_EQ(range, before) << c.range;
    }
    trelvane::RangeWeights range = *trelvane::parse_range("KK");
    EXPECT_EQ(gto::add_hero_combo(range, "Td8h", board).error(),
              "hero hand Td8h not in the solved range");
}

// A hero off his range gets the mix of the hand he holds; the combo weighs so little that the
// rest of the solve barely moves.
TEST(SolveSpot, AHeroHandOutsideHisRangeGetsItsMix) {
    SpotRequest in_range = river_spot(); // the hero holds AhAd
    SpotRequest outside = in_range;
    outside.hero_hand = "8h7h"; // a straight, outside the small range
    const auto mix = gto::solve_spot(outside, 300);
    ASSERT_TRUE(mix.ok()) << mix.error();
    double total = 0.0;
    for (const auto& row : mix->actions) total += row.freq;
    EXPECT_NEAR(total, 1.0, 0.01);
    EXPECT_GT(mix->hero_equity, 0.75); // the ten-high straight loses only to KJs

    // AhAd's mix in the game with 8h7h added, against AhAd's mix in the game without it.
    auto game = gto::build_spot_game(outside);
    ASSERT_TRUE(game.ok());
    const auto with_combo =
        gto::solver_pool().run([&] { return gto::navigate_spot(*game, in_range, 300); });
    const auto without = gto::solve_spot(in_range, 300);
    ASSERT_TRUE(with_combo.ok() && with_combo->has_value() && without.ok());
    const gto::SolveOutput& added = **with_combo;
    for (const auto& row : without->actions) {
        double freq = 0.0;
        for (const auto& other : added.actions)
            if (other.label == row.label) freq = other.freq;
        EXPECT_NEAR(freq, row.freq, 0.02) << row.label;
    }
}

// A live solve whose request goes stale stops and answers nothing, `stopped` told once before
// the call returns; one whose deadline has passed before it starts answers that no iteration
// finished (no rows, no exploitability, its pot), and tells `stopped` nothing.
TEST(SolveSpotLive, StaleAndDeadline) {
    const SpotRequest r = river_spot();
    std::atomic<int> asked{0};
    int told = 0;
    gto::SolveStops stale;
    stale.stale = [&] { return ++asked > 5; };
    stale.stopped = [&] { ++told; };
    const auto stopped = gto::solve_spot_live(r, 1000, stale);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_FALSE(stopped->has_value());
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(told, 1);

    gto::SolveStops timed;
    timed.deadline = std::chrono::steady_clock::now();
    timed.stopped = [&] { ++told; };
    const auto reached = gto::solve_spot_live(r, 1000, timed);
    ASSERT_TRUE(reached.ok() && reached->has_value());
    EXPECT_EQ(**reached, gto::unfinished_answer(r.starting_pot, r.facing_bet));
    EXPECT_EQ(gto::solve_quality(**reached), gto::SolveQuality::NotSolved);

    LineRequest l = line({LineAction::bet(0.6), LineAction::call()});
    const auto line_stopped = gto::solve_line_live(l, 1000, stale);
    ASSERT_TRUE(line_stopped.ok());
    EXPECT_FALSE(line_stopped->has_value());
    const auto line_reached = gto::solve_line_live(l, 1000, timed);
    ASSERT_TRUE(line_reached.ok() && line_reached->has_value());
    EXPECT_EQ(**line_reached, gto::unfinished_answer(l.flop_pot, std::nullopt));
    EXPECT_EQ(told, 2);
}

// On a turn spot the solver's workers ask at each river card they deal, so a request that goes
// stale in the middle of a walk stops there, not at the next boundary.
TEST(SolveSpotLive, StaleInsideTheWalkStopsThere) {
    const SpotRequest turn = testutil::small_spot("Td9d6hQc");
    std::atomic<int> asked{0};
    gto::SolveStops never;
    never.stale = [&] { return ++asked < 0; };
    ASSERT_TRUE(gto::solve_spot_live(turn, 1, never).ok());
    const int per_solve = asked.exchange(0);
    ASSERT_GT(per_solve, 100);

    std::atomic<int> told{0};
    gto::SolveStops stale;
    stale.stale = [&] { return ++asked > per_solve / 2; };
    stale.stopped = [&] { ++told; };
    const auto stopped = gto::solve_spot_live(turn, 1, stale);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_FALSE(stopped->has_value());
    EXPECT_EQ(told, 1);
    // Only the workers asking at the same moment as the true may ask once more.
    EXPECT_LE(asked, per_solve / 2 + 1 + int(gto::solver_thread_count()));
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
    // Fixed figures: the live ones move between two reads.
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{std::uint64_t{8} << 30, std::uint64_t{8} << 30, {}};
    });
    const std::string budget = trelvane::format_gigabytes(trelvane::default_memory_budget());
    ASSERT_FALSE(gto::build_spot_game(r).ok());
    const std::string text = gto::solve_spot(r, 1000).error();
    EXPECT_TRUE(
        text.starts_with("game: Memory usage exceeds the budget: the game needs more than "))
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
    trelvane::set_memory_source({});
}

// The budget is what the machine can give now: the 1.7 GB flop with 3 GiB available (1.5 GiB
// once half of it is kept back) is refused before its storage exists, with the two figures of
// the refusal: what the game needs and the budget.
TEST(SolveSpot, TheBudgetFollowsTheAvailableMemory) {
    const SpotRequest r = testutil::wide_flop_spot(); // about 1.7 GB in 16-bit storage
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{std::uint64_t{24} << 30, std::uint64_t{3} << 30, {}};
    });
    const std::string budget = trelvane::format_gigabytes(trelvane::default_memory_budget());
    EXPECT_EQ(budget, "1.61 GB");
    const auto refused = gto::solve_spot(r, 1000);
    ASSERT_FALSE(refused.ok());
    // Within 2 GiB past the budget the count goes on to the game's real need, about 1.7 GB.
    EXPECT_TRUE(
        refused.error().starts_with("game: Memory usage exceeds the budget: the game needs 1.7"))
        << refused.error();
    EXPECT_TRUE(refused.error().ends_with(", the budget is " + budget)) << refused.error();
    trelvane::set_memory_source({});
}

// Where little memory can be spared, what plainly fits still solves: a turn spot of 0.11 GB on a
// laptop with 0.9 GB available, or under a 1000 MiB limit of which 200 MiB are in use.
TEST(SolveSpot, ASmallSpotSolvesWhereLittleCanBeSpared) {
    SpotRequest r = testutil::turn_spot();
    r.effective_stack = 1500; // about 0.11 GB
    const trelvane::MemoryFigures cases[] = {
        {std::uint64_t{8} << 30, 900'000'000, std::nullopt},
        {std::uint64_t{24} << 30, std::uint64_t{20} << 30,
         trelvane::MemoryFigures::Limit{std::uint64_t{1000} << 20, std::uint64_t{200} << 20}},
    };
    for (const trelvane::MemoryFigures& figures : cases) {
        trelvane::set_memory_source([figures] { return figures; });
        const auto out = gto::solve_spot(r, 2);
        trelvane::set_memory_source({});
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_FALSE(out->actions.empty());
    }
}

// A machine that can spare nothing says so in a plain sentence, after the request's own checks.
TEST(SolveSpot, NothingToSpareIsSaidAfterTheRequestsChecks) {
    trelvane::set_memory_source([] {
        return trelvane::MemoryFigures{std::uint64_t{8} << 30, 100'000'000, {}};
    });
    EXPECT_EQ(gto::solve_spot(river_spot(), 1).error(),
              "game: No memory can be spared for the game now: 100.0 MB is available and 134.2 "
              "MB is kept back");
    SpotRequest r = river_spot();
    r.board = "Td9d6hTd";
    EXPECT_TRUE(gto::solve_spot(r, 1).error().starts_with("game: Turn card must be different"));
    r = river_spot();
    r.oop_range = "AX";
    EXPECT_TRUE(gto::solve_spot(r, 1).error().starts_with("oop range: "));
    trelvane::set_memory_source({});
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
    EXPECT_THROW((void)gto::solve_line(r, 0), std::logic_error);
    // The pool and later solves are unaffected.
    LineRequest ok = line({LineAction::check()});
    ok.hero_is_oop = false;
    ok.hero_hand = "JhJs";
    EXPECT_TRUE(gto::solve_line(ok, 0).ok());
}

} // namespace
