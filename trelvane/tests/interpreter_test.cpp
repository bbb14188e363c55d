/*
 * Builds small poker games, walks them move by move and checks what the query calls return or
 * refuse. make_game turns settings, ranges and a board into a SolverGame, and that object carries
 * the current position in its navigation part: path, history, weights, committed chips and river
 * card. The calls depend on order: storage is allocated before the first move, run_dcfr comes
 * before action_values, and the tests call normalize_weights at a position before reading equities
 * or values there. Results are flat arrays laid out action by action, with one entry per hand of
 * the player asked about.
 */
#include "trelvane/game/interpreter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "trelvane/action_tree.hpp"
#include "trelvane/range.hpp"
#include "trelvane/solver.hpp"

namespace {

using namespace trelvane;

// The parse result is dereferenced without a check, so pass only valid card text such as "Ts".
CardId card(const char* text) {
    return *card_from_text(text);
}

StreetBetSizes sizes(const char* bets, const char* raises) {
    return *parse_street_sizes(bets, raises);
}

// The pot is fixed at 100, so a "50%" first bet is 50 chips, the amount the fold test looks up.
// Raise sizes stay empty.
TreeSettings settings(TreeStreet street, const char* bets, std::int32_t stack, double rake = 0.0,
                      double cap = 0.0) {
    TreeSettings s;
    s.starting_pot = 100;
    s.effective_stack = stack;
    s.initial_street = street;
    s.rake_rate = rake;
    s.rake_cap = cap;
    const StreetBetSizes b = sizes(bets, "");
    // Both players get the same sizes on each street. Tests that want one player limited to
    // checking pass an empty bet text here and then overwrite river_bet_sizes[1] for the other.
    s.flop_bet_sizes = s.turn_bet_sizes = s.river_bet_sizes = {b, b};
    return s;
}

// Leave out turn or river to match the street the settings start on: a flop game passes neither, a
// turn game only the turn. A refused tree or board throws runtime_error with the library's
// message, which ends the test instead of going on with an empty result.
SolverGame make_game(const TreeSettings& s, const char* oop, const char* ip, const char* flop,
                     const char* turn = nullptr, const char* river = nullptr) {
    BoardSetup board;
    board.ranges = {*parse_range(oop), *parse_range(ip)};
    board.flop = *parse_flop(flop);
    board.turn = turn ? card(turn) : kNoCard;
    board.river = river ? card(river) : kNoCard;
    auto tree = validate_tree_settings(s);
    if (!tree) throw std::runtime_error(tree.error());
    auto game = build_game(board, std::move(*tree));
    if (!game) throw std::runtime_error(game.error());
    return std::move(*game);
}

// Returns the hand's place in the player's private_cards, which is also its index in weights,
// equities and each action's block of values. The pair is put lowest card first to match the
// stored form, so the two cards can be given in either order.
std::size_t position(const SolverGame& g, int p, const char* a, const char* b) {
    const HolePair want{std::min(card(a), card(b)), std::max(card(a), card(b))};
    const auto& list = g.private_cards[p];
    const auto it = std::find(list.begin(), list.end(), want);
    if (it == list.end()) throw std::runtime_error("hand not in the list");
    return static_cast<std::size_t>(it - list.begin());
}

// The message must match exactly. Only logic_error is caught, so a runtime_error from a helper
// such as index_of passes through and fails the test as an unexpected exception.
void expect_stop(const std::function<void()>& f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "no stop, expected " << message;
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

// play_action takes a position in the action list at player nodes, not an action, so tests look
// the index up here rather than rely on the list's order.
std::uint32_t index_of(const SolverGame& g, TreeAction action) {
    const auto actions = available_actions(g);
    const auto it = std::find(actions.begin(), actions.end(), action);
    if (it == actions.end()) throw std::runtime_error("no such action: " + fmt_tree_action(action));
    return static_cast<std::uint32_t>(it - actions.begin());
}

TEST(Interpreter, StateChecks) {
    SolverGame g =
        make_game(settings(TreeStreet::River, "50%", 500), "AA,KK", "QQ,JJ", "2c3d7h", "Ts", "Js");
    EXPECT_EQ(current_player(g), 0);
    expect_stop([&] { play_action(g, 0); }, "Memory is not allocated");
    allocate_storage(g);
    play_action(g, 0); // the unsolved root can be played
    EXPECT_EQ(current_player(g), 1);
    normalize_weights(g);
    // Normalised weights are already in place at this point, so the missing solve is the one thing
    // left to complain about.
    expect_stop([&] { action_values(g, 1); }, "Game is not solved");
    expect_stop([&] { play_action(g, 7); }, "Invalid action");
    play_action(g, 0); // check behind: showdown
    EXPECT_TRUE(available_actions(g).empty());
    expect_stop([&] { play_action(g, 0); }, "Terminal node is not allowed");
    expect_stop([&] { current_strategy(g); }, "Terminal node is not allowed");
    // The first game has already been through normalize_weights, so a new one is needed to show
    // the refusal before any weights are cached.
    SolverGame fresh =
        make_game(settings(TreeStreet::River, "50%", 500), "AA", "QQ", "2c3d7h", "Ts", "Js");
    expect_stop([&] { hand_equity(fresh, 0); }, "Normalized weights are not cached");
}

TEST(Interpreter, UnbuiltGameStopsEveryQuery) {
    SolverGame g;
    const std::function<void()> queries[] = {
        [&] { current_player(g); },    [&] { available_actions(g); }, [&] { possible_cards(g); },
        [&] { normalize_weights(g); }, [&] { hand_equity(g, 0); },    [&] { current_strategy(g); },
        [&] { play_action(g, 0); },    [&] { action_values(g, 0); },
    };
    // A built game without storage answers play_action with the memory message. Here the same call
    // must report the failed initialisation, so that check has to come first.
    for (const auto& query : queries) expect_stop(query, "Game is not successfully initialized");
}

// River Kh 8d 5c 3s 2h, rake 5% capped at 3; OOP can only check.
TEST(Interpreter, RiverValuesEquityAndCheckBehind) {
    TreeSettings s = settings(TreeStreet::River, "", 1000, 0.05, 3.0);
    // Index 1 is IP, who may bet the pot, while OOP's sizes stay empty.
    s.river_bet_sizes[1] = sizes("100%", "");
    SolverGame g = make_game(s, "KK,QQ,JJ", "QQ,T9s", "2h3s5c", "8d", "Kh");
    allocate_storage(g);
    run_dcfr(g, 200, 0.0f);
    normalize_weights(g);
    const std::vector<float> eq = hand_equity(g, 0);
    const std::size_t sets = position(g, 0, "Ks", "Kd");
    // With Qs and Qd taken, IP can hold one queen pair, QcQh, which ties, and four T9s hands,
    // which lose. Counting a tie as half gives (0.5 + 4) / 5 = 0.9, inside the bounds below.
    const std::size_t queens = position(g, 0, "Qs", "Qd");
    EXPECT_FLOAT_EQ(eq[sets], 1.0f);
    // Queens tie the IP queens they do not block and beat T9s.
    EXPECT_GT(eq[queens], 0.5f);
    EXPECT_LT(eq[queens], 1.0f);

    play_action(g, index_of(g, TreeAction::check()));
    play_action(g, index_of(g, TreeAction::check()));
    // The position has moved by two checks since the last call, so the weights are normalised
    // again for the showdown node. Five percent of the 100 pot would be 5, but the cap holds the
    // rake at 3, which leaves 97 for a sure winner.
    normalize_weights(g);
    const std::vector<float> at_showdown = action_values(g, 0);
    // The set wins the whole pot less the rake, whatever IP holds.
    EXPECT_NEAR(at_showdown[sets], 100.0f - 3.0f, 1e-3f);
}

TEST(Interpreter, FoldBlockIsZeroAndCommitmentsCount) {
    SolverGame g = make_game(settings(TreeStreet::River, "50%", 1000, 0.05, 3.0), "KK,QQ,JJ,T9s",
                             "QQ,T9s,AJs", "2h3s5c", "8d", "Kh");
    allocate_storage(g);
    run_dcfr(g, 50, 0.0f);
    play_action(g, index_of(g, TreeAction::bet(50)));
    // The loop below reads the first n values as the fold block, which holds only while fold is
    // action 0. The assertion stops the test if that order changes.
    ASSERT_EQ(available_actions(g)[0], TreeAction::fold());
    normalize_weights(g);
    const std::vector<float> v = action_values(g, 1);
    const std::size_t n = g.num_hands(1);
    for (std::size_t h = 0; h < n; ++h) EXPECT_EQ(v[h], 0.0f);
    // Committed chips count what each player has put in since the root and leave out the starting
    // pot of 100. The bet gives 50 and 0, and the call brings them level.
    EXPECT_EQ(g.navigation.committed, (std::array<std::int32_t, 2>{50, 0}));
    play_action(g, index_of(g, TreeAction::call()));
    EXPECT_EQ(g.navigation.committed, (std::array<std::int32_t, 2>{50, 50}));
}

TEST(Interpreter, SingleChildKeepsWeightsAndBlockedHandsAreZero) {
    TreeSettings s = settings(TreeStreet::River, "", 500);
    s.river_bet_sizes[1] = sizes("50%", "");
    SolverGame g = make_game(s, "AA,KK", "AK,QQ", "2c3d7h", "Ts", "Js");
    allocate_storage(g);
    run_dcfr(g, 10, 0.0f);
    // This is a copy, taken before the move, since play_action changes the navigation state in
    // place.
    const auto before = g.navigation.weights;
    ASSERT_EQ(available_actions(g).size(), 1u);
    play_action(g, 0);
    // A lone action is taken with probability one, so the weights must come through bit for bit,
    // without even a rounding change.
    EXPECT_EQ(g.navigation.weights, before);
    normalize_weights(g);
    // No hand's normalised weight is zero here; every value is finite.
    for (float x : action_values(g, 1)) EXPECT_TRUE(std::isfinite(x));
}

TEST(Interpreter, ZeroNormalizedWeightGivesZeroValueAndEquity) {
    // OOP's AhAs meets only IP hands holding an ace of hearts or spades.
    SolverGame g = make_game(settings(TreeStreet::River, "50%", 500), "AhAs,KK", "AhKh,AsKs",
                             "2c3d7h", "Ts", "Js");
    allocate_storage(g);
    run_dcfr(g, 10, 0.0f);
    normalize_weights(g);
    // AhAs shares a card with both AhKh and AsKs, so no IP hand can be dealt against it. Comparing
    // with exact zero also fails on NaN, which a division of zero by zero would give.
    const std::size_t aces = position(g, 0, "Ah", "As");
    EXPECT_EQ(g.navigation.normalized_weights[0][aces], 0.0f);
    EXPECT_EQ(hand_equity(g, 0)[aces], 0.0f);
    const std::vector<float> v = action_values(g, 0);
    for (std::size_t a = 0; a < available_actions(g).size(); ++a)
        EXPECT_EQ(v[a * g.num_hands(0) + aces], 0.0f);
}

TEST(Interpreter, BlockedHandsAreZeroFromConstructionAndAfterEveryReset) {
    // Every IP hand holds the ace of spades, so no OOP hand can hold it.
    SolverGame g = make_game(settings(TreeStreet::River, "50%", 500), "AsKd,QQ", "AsAh,AsAd",
                             "2c3d7h", "Ts", "Js");
    const std::size_t blocked = position(g, 0, "As", "Kd");
    // QsQh shares no card with the board or with IP's hands, so it keeps its full weight and shows
    // that only blocked hands are cleared.
    const std::size_t open = position(g, 0, "Qs", "Qh");
    const auto expect_root_weights = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(g.navigation.node_path.empty());
        EXPECT_EQ(g.navigation.weights[0][blocked], 0.0f);
        EXPECT_EQ(g.navigation.weights[0][open], 1.0f);
        EXPECT_EQ(g.navigation.weights[1], g.initial_weights[1]);
    };
    expect_root_weights("built");
    allocate_storage(g);
    // Any move will do here: it makes the node path non-empty, so the check after the reset has
    // something to prove.
    play_action(g, 0);
    reset_to_root(g);
    expect_root_weights("reset");
}

// Turn game: chance moves, kAnyCard, possible cards and replay after solving.
TEST(Interpreter, ChanceMovesAndReplay) {
    SolverGame g =
        make_game(settings(TreeStreet::Turn, "50%", 200), "AA,KK,QQ", "JJ,TT,AK", "2c3d7h", "Ts");
    allocate_storage(g);
    // Two checks close the turn betting and lead to the chance node where the river is dealt.
    play_action(g, index_of(g, TreeAction::check()));
    play_action(g, index_of(g, TreeAction::check()));
    const std::uint64_t possible = possible_cards(g);
    const CardSet board =
        card_bit(card("2c")) | card_bit(card("3d")) | card_bit(card("7h")) | card_bit(card("Ts"));
    EXPECT_EQ(possible & board, 0u);
    // Four of the 52 cards are on the board, and the ranges are wide enough that none of the other
    // 48 is ruled out.
    EXPECT_EQ(std::popcount(possible), 48);
    // At a chance node the argument is a card id rather than an action index, and a card already
    // on the board is refused.
    expect_stop([&] { play_action(g, card("7h")); }, "Invalid action");
    expect_stop([&] { current_strategy(g); }, "Chance node is not allowed");
    play_action(g, kAnyCard);
    EXPECT_EQ(g.navigation.current_river, card("2d")); // 2c is on the board
    // The history keeps kAnyCard itself, not the card it stood for. Replaying it after the solve
    // must therefore pick 2d again, which the last check of this test confirms.
    EXPECT_EQ(g.navigation.action_history.back(), kAnyCard);
    EXPECT_EQ(current_player(g), 0);

    // Solving keeps the position played before it.
    const std::vector<std::uint32_t> history = g.navigation.action_history;
    run_dcfr(g, 5, 0.0f);
    EXPECT_EQ(g.navigation.action_history, history);
    EXPECT_EQ(g.navigation.current_river, card("2d"));
}

// A monotone spade flop with suit-symmetric ranges: clubs, diamonds and hearts are
// interchangeable, so the tree stores only representatives. A position reached with a
// non-representative turn and an isomorphic river must read exactly like the stored one it maps
// to, with the hands' suits renamed.
TEST(Interpreter, IsomorphicTurnAndRiverMapBackToTheRealSuits) {
    SolverGame g = make_game(settings(TreeStreet::Flop, "50%", 100), "AA,KQs,JTs,T9,66",
                             "QQ,JJ,AJs,98s,A5", "Ks8s3s");
    // Without interchangeable turn cards both lines would be stored separately and the comparison
    // would prove nothing about the mapping.
    ASSERT_FALSE(g.isomorphism.turn_iso_cards.empty());
    allocate_storage(g);
    run_dcfr(g, 4, 0.0f);

    // Starts from the root each time, so the second line does not continue from the first. Each
    // street is checked through and then its card is dealt, ending at OOP's first river decision.
    const auto river_node = [&](const char* turn, const char* river) {
        reset_to_root(g);
        for (int street = 0; street < 2; ++street) {
            play_action(g, index_of(g, TreeAction::check()));
            play_action(g, index_of(g, TreeAction::check()));
            play_action(g, card(street == 0 ? turn : river));
        }
        normalize_weights(g);
        return std::pair(current_strategy(g), action_values(g, 0));
    };
    // Hearts → clubs, clubs → diamonds, diamonds → hearts maps (5h, 9c) onto (5c, 9d).
    const auto rename = [](CardId c) {
        // The table is indexed by suit in the order clubs, diamonds, hearts, spades. Spades map to
        // themselves because the flop is all spades.
        static const int to[4] = {1, 2, 0, 3};
        return make_card(card_rank(c), to[card_suit(c)]);
    };
    const auto [strategy_a, values_a] = river_node("5h", "9c");
    const auto [strategy_b, values_b] = river_node("5c", "9d");
    const auto& hands = g.private_cards[0];
    const std::size_t n = hands.size();
    const std::size_t actions = strategy_a.size() / n;
    std::size_t compared = 0;
    for (std::size_t h = 0; h < n; ++h) {
        const CardId a = rename(hands[h].c1);
        const CardId b = rename(hands[h].c2);
        // Renaming can swap the order of the two cards: 6d6h becomes 6h6c, which must be stored as
        // 6c6h before the search can find it.
        const HolePair renamed{std::min(a, b), std::max(a, b)};
        const auto it = std::find(hands.begin(), hands.end(), renamed);
        ASSERT_NE(it, hands.end());
        const std::size_t k = static_cast<std::size_t>(it - hands.begin());
        for (std::size_t x = 0; x < actions; ++x) {
            // Both lines should read the same stored numbers, so equality is exact. Hand h on the
            // real cards is compared with its renamed partner k, within the same action's block.
            EXPECT_EQ(strategy_a[x * n + h], strategy_b[x * n + k]) << h;
            EXPECT_EQ(values_a[x * n + h], values_b[x * n + k]) << h;
        }
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

} // namespace
