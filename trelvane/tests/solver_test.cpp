#include "trelvane/solver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "trelvane/action_tree.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/game/evaluation.hpp"
#include "trelvane/game/interpreter.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/range.hpp"

namespace {

using namespace trelvane;

TEST(DiscountFor, MatchesTheScheduleTable) {
    struct Row {
        std::uint32_t t;
        float alpha, gamma;
    };
    const Row rows[] = {{0, 0.0f, 0.0f},        {1, 0.0f, 0.0f},
                        {2, 0.5f, 0.125f},      {3, 0.7387961f, 0.2962963f},
                        {4, 0.8386095f, 0.0f},  {5, 0.8888889f, 0.125f},
                        {16, 0.9830780f, 0.0f}, {100, 0.9989858f, 0.9210905f},
                        {64, 0.9980042f, 0.0f}, {256, 0.9997544f, 0.0f}};
    for (const Row& r : rows) {
        const DiscountSchedule d = discount_for(r.t);
        EXPECT_NEAR(d.alpha, r.alpha, 1e-6) << r.t;
        EXPECT_EQ(d.beta, 0.5f) << r.t;
        EXPECT_NEAR(d.gamma, r.gamma, 1e-6) << r.t;
    }
    // Restarts of the cumulative strategy: gamma exactly 0 at the powers of 4.
    for (std::uint32_t t : {0u, 1u, 4u, 16u, 64u, 256u, 1024u})
        EXPECT_EQ(discount_for(t).gamma, 0.0f);
    for (std::uint32_t t : {2u, 3u, 5u, 15u, 17u, 63u, 65u}) EXPECT_GT(discount_for(t).gamma, 0.0f);
    // t − 1 as a wrapping signed 32-bit subtraction: 2^31 − 1 at t = 2^31, no overflow.
    EXPECT_NEAR(discount_for(0x80000000u).alpha, 1.0f, 1e-6);
}

TEST(RegretMatch, PositiveRegretsNormalisedPerHand) {
    // Two hands, three actions, action-major: hand 0 (3, −1, 1), hand 1 (−2, 0, −0.5).
    const std::vector<float> regrets = {3.0f, -2.0f, -1.0f, 0.0f, 1.0f, -0.5f};
    const std::vector<float> s = regret_match(regrets, 3);
    EXPECT_EQ(s[0], 0.75f);
    EXPECT_EQ(s[2], 0.0f);
    EXPECT_EQ(s[4], 0.25f);
    for (std::size_t a = 0; a < 3; ++a) EXPECT_EQ(s[a * 2 + 1], 1.0f / 3.0f);
    // A NaN regret counts as zero.
    const std::vector<float> with_nan = {std::nanf(""), 2.0f};
    EXPECT_EQ(regret_match(with_nan, 2), (std::vector<float>{0.0f, 1.0f}));
}

// Builds the game of a tree and board; the tests' texts are valid.
SolverGame make_game(const TreeSettings& settings, const char* oop, const char* ip,
                     std::array<CardId, 3> flop, CardId turn, CardId river,
                     StorageFormat format = kDefaultStorageFormat) {
    BoardSetup board;
    board.ranges = {*parse_range(oop), *parse_range(ip)};
    board.flop = flop;
    board.turn = turn;
    board.river = river;
    auto tree = validate_tree_settings(settings);
    if (!tree) throw std::runtime_error(tree.error());
    GameOptions options;
    options.storage = format;
    auto game = build_game(board, std::move(*tree), options);
    if (!game) throw std::runtime_error(game.error());
    return std::move(*game);
}

StreetBetSizes sizes(const char* bets, const char* raises) {
    return *parse_street_sizes(bets, raises);
}

CardId card(const char* text) {
    return *card_from_text(text);
}

// River Kh 8d 5c 3s 2h, pot 100, deep stacks. OOP only checks and can only call or fold; IP
// holds the nuts (KK, three combinations) or air (JT at weight 0.25, four in all) and may bet
// `bet` (a share of the pot). OOP's QQ beats the air and loses to the sets. At equilibrium IP
// bluffs until OOP is indifferent: the bluffs are bet / (pot + 2 bet) of the betting range, so
// air bets 3 × bet / (pot + bet) of 4. OOP calls pot / (pot + bet) of the time, so that a bet
// with air is worth nothing more than a check.
TreeSettings bluff_catcher_settings(const char* bet = "100%") {
    TreeSettings s;
    s.starting_pot = 100;
    s.effective_stack = 1000;
    s.initial_street = TreeStreet::River;
    const StreetBetSizes none = sizes("", "");
    s.flop_bet_sizes = s.turn_bet_sizes = {none, none};
    s.river_bet_sizes = {none, sizes(bet, "")};
    return s;
}

SolverGame bluff_catcher_game(const char* bet = "100%",
                              StorageFormat format = kDefaultStorageFormat) {
    return make_game(bluff_catcher_settings(bet), "QQ", "KK,JT:0.25",
                     {card("2h"), card("3s"), card("5c")}, card("8d"), card("Kh"), format);
}

const char* format_name(StorageFormat format) {
    return format == StorageFormat::Float32 ? "f32" : "scaled 16-bit";
}

TEST(RunDcfr, BluffCatchersReachTheClosedFormEquilibrium) {
    struct Case {
        const char* bet;
        std::int32_t bet_chips;
    };
    const Case cases[] = {{"100%", 100}, {"50%", 50}};
    for (StorageFormat format : {StorageFormat::Float32, StorageFormat::Scaled16}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.bet << ", " << format_name(format));
            const double pot = 100.0;
            const double bet = c.bet_chips;
            const double call_share = pot / (pot + bet);
            const double air_bets = 3.0 * bet / (pot + bet) / 4.0;
            const double bluff_share = bet / (pot + 2.0 * bet);

            SolverGame g = bluff_catcher_game(c.bet, format);
            allocate_storage(g);
            const float e = run_dcfr(g, 1000, 0.0f);
            EXPECT_EQ(g.state, GameState::Solved);
            EXPECT_LT(e, 0.05f); // chips, with a pot of 100

            ASSERT_EQ(available_actions(g).size(), 1u); // OOP can only check
            play_action(g, 0);
            ASSERT_EQ(current_player(g), 1);
            const auto ip_actions = available_actions(g);
            ASSERT_EQ(ip_actions.size(), 2u);
            EXPECT_EQ(ip_actions[1], TreeAction::bet(c.bet_chips));
            const std::vector<float> ip = current_strategy(g);
            normalize_weights(g);
            const std::vector<float> ip_ev = action_values(g, 1);
            const std::size_t n = g.num_hands(1);
            double air_bet_weight = 0.0;
            double air_weight = 0.0;
            for (std::size_t h = 0; h < n; ++h) {
                const bool nuts = card_rank(g.private_cards[1][h].c1) == 11;
                if (nuts) {
                    EXPECT_GT(ip[n + h], 0.99f);
                    EXPECT_NEAR(ip_ev[h], pot, 0.01f); // check: the pot
                    EXPECT_NEAR(ip_ev[n + h], pot + call_share * bet, 0.1f);
                } else {
                    air_bet_weight += g.initial_weights[1][h] * ip[n + h];
                    air_weight += g.initial_weights[1][h];
                    EXPECT_NEAR(ip_ev[h], 0.0f, 0.01f);
                    EXPECT_NEAR(ip_ev[n + h], 0.0f, 0.2f);
                }
            }
            EXPECT_NEAR(air_bet_weight / air_weight, air_bets, 0.005);

            play_action(g, 1);
            ASSERT_EQ(current_player(g), 0);
            EXPECT_EQ(available_actions(g),
                      (std::vector<TreeAction>{TreeAction::fold(), TreeAction::call()}));
            const std::vector<float> oop = current_strategy(g);
            normalize_weights(g);
            const std::vector<float> oop_ev = action_values(g, 0);
            const std::size_t m = g.num_hands(0);
            for (std::size_t h = 0; h < m; ++h) {
                EXPECT_NEAR(oop[m + h], call_share, 0.002f);
                EXPECT_EQ(oop_ev[h], 0.0f); // fold
                EXPECT_NEAR(oop_ev[m + h], 0.0f, 0.5f);
            }
            // Facing the bet, QQ wins against the bluffs' share of the betting range.
            const std::vector<float> equity = hand_equity(g, 0);
            for (float q : equity) EXPECT_NEAR(q, bluff_share, 0.002f);
        }
    }
}

// The measuring points and the stopping rule.
TEST(RunDcfr, MeasuresAtStartEveryTenthAndLast) {
    struct Case {
        std::uint32_t limit;
        float target;
        std::vector<std::uint32_t> points;
    };
    const Case cases[] = {
        {25, -1.0f, {0, 10, 20, 25}},
        {0, -1.0f, {0}},
        {10, -1.0f, {0, 10}},
        {30, 1e9f, {0}}, // target already met: no iteration
    };
    for (const Case& c : cases) {
        SolverGame g = bluff_catcher_game();
        allocate_storage(g);
        std::vector<std::uint32_t> points;
        std::vector<float> values;
        const float e = run_dcfr(g, c.limit, c.target, [&](std::uint32_t i, float x) {
            points.push_back(i);
            values.push_back(x);
        });
        EXPECT_EQ(points, c.points) << c.limit;
        EXPECT_EQ(e, values.back());
        EXPECT_EQ(g.state, GameState::Solved);
    }
}

TEST(RunDcfr, StopsAfterTheTenthIterationThatMeetsTheTarget) {
    SolverGame probe = bluff_catcher_game();
    allocate_storage(probe);
    std::vector<float> measured;
    run_dcfr(probe, 50, -1.0f, [&](std::uint32_t, float x) { measured.push_back(x); });
    ASSERT_EQ(measured.size(), 6u);
    // A target just above the value after 20 iterations ends the loop there.
    SolverGame g = bluff_catcher_game();
    allocate_storage(g);
    std::vector<std::uint32_t> points;
    run_dcfr(g, 50, measured[2], [&](std::uint32_t i, float) { points.push_back(i); });
    EXPECT_EQ(points.back(), measured[1] <= measured[2] ? 10u : 20u);
}

// The strategy and values a game holds at its root, for comparing two solves bit for bit.
std::vector<float> root_answer(SolverGame& g) {
    std::vector<float> out = current_strategy(g);
    normalize_weights(g);
    const std::vector<float> ev = action_values(g, 0);
    out.insert(out.end(), ev.begin(), ev.end());
    return out;
}

// Finish at a boundary keeps what a solve limited to that many iterations would have: the same
// strategy, values and exploitability, measured for that strategy.
TEST(RunDcfr, FinishAnswersWhatThatManyIterationsReach) {
    for (std::uint32_t at : {0u, 7u, 10u, 23u}) {
        SolverGame limited = bluff_catcher_game();
        allocate_storage(limited);
        const float by_limit = run_dcfr(limited, at, -1.0f);

        SolverGame finished = bluff_catcher_game();
        allocate_storage(finished);
        std::vector<std::uint32_t> points;
        const float by_hook = run_dcfr(
            finished, 1000, -1.0f, [&](std::uint32_t i, float) { points.push_back(i); },
            [&](std::uint32_t t) {
                return t == at ? IterationStep::Finish : IterationStep::Continue;
            });
        EXPECT_EQ(finished.state, GameState::Solved) << at;
        EXPECT_EQ(by_hook, by_limit) << at;
        EXPECT_EQ(points.back(), at);
        EXPECT_EQ(root_answer(finished), root_answer(limited)) << at;
    }
}

// Abandon returns at the boundary it was asked at, also between the two players' walks, and
// leaves the game unsolved.
TEST(RunDcfr, AbandonReturnsAtOnceUnsolved) {
    struct Case {
        std::uint32_t at; // the call that abandons, counted from 0
        std::uint32_t t;  // the iterations it was told had run
    };
    // Calls per iteration t: before it, between the walks, and before a measurement after every
    // tenth (told t + 1): t = 0 gives calls 0 and 1, …, t = 9 calls 18, 19 and 20.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {20, 10}, {21, 10}};
    for (const Case& c : cases) {
        SolverGame g = bluff_catcher_game();
        allocate_storage(g);
        std::uint32_t calls = 0;
        std::uint32_t last_t = 0;
        const float e = run_dcfr(g, 1000, -1.0f, {}, [&](std::uint32_t t) {
            last_t = t;
            return calls++ == c.at ? IterationStep::Abandon : IterationStep::Continue;
        });
        EXPECT_TRUE(std::isnan(e)) << c.at;
        EXPECT_EQ(g.state, GameState::StorageReady) << c.at;
        EXPECT_EQ(calls, c.at + 1) << c.at;
        EXPECT_EQ(last_t, c.t) << c.at;
    }
}

TEST(RunDcfr, StateChecks) {
    SolverGame g = bluff_catcher_game();
    try {
        run_dcfr(g, 1, 0.0f);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Game is not ready");
    }
    allocate_storage(g);
    run_dcfr(g, 1, 0.0f);
    try {
        run_dcfr(g, 1, 0.0f);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Game is already solved");
    }
}

// After iteration t = 4 (gamma 0) the cumulative strategy is the strategy that iteration
// played; a single-action node's stays zero. Exactly so in f32; scaled, within half a step of
// a scale whose top is at most 1.
TEST(RunDcfr, CumulativeStrategyRestartsAtPowersOfFour) {
    for (StorageFormat format : {StorageFormat::Float32, StorageFormat::Scaled16}) {
        SCOPED_TRACE(format_name(format));
        SolverGame g = bluff_catcher_game("100%", format);
        allocate_storage(g);
        std::vector<float> out0(g.num_hands(0)), out1(g.num_hands(1));
        for (std::uint32_t t = 0; t < 4; ++t) {
            solve_node(out0, g, 0, 0, g.initial_weights[1], discount_for(t));
            solve_node(out1, g, 0, 1, g.initial_weights[0], discount_for(t));
        }
        std::vector<std::vector<float>> expected;
        std::vector<std::size_t> decision_nodes;
        for (std::size_t i = 0; i < g.nodes.size(); ++i) {
            const TreeNode& n = g.nodes[i];
            if (!n.is_player_node() || n.num_children < 2) continue;
            decision_nodes.push_back(i);
            expected.push_back(regret_match(stored_rows(g, n, NodeRows::Regrets), n.num_children));
        }
        ASSERT_FALSE(decision_nodes.empty());
        // Player 0's nodes play from the regrets before the iteration; player 1's walk comes
        // second.
        solve_node(out0, g, 0, 0, g.initial_weights[1], discount_for(4));
        solve_node(out1, g, 0, 1, g.initial_weights[0], discount_for(4));
        const float tolerance = format == StorageFormat::Float32 ? 0.0f : 0.5f / 65535.0f * 1.001f;
        for (std::size_t k = 0; k < decision_nodes.size(); ++k) {
            const std::vector<float> c =
                stored_rows(g, g.nodes[decision_nodes[k]], NodeRows::Strategy);
            ASSERT_EQ(c.size(), expected[k].size());
            for (std::size_t i = 0; i < c.size(); ++i)
                EXPECT_NEAR(c[i], expected[k][i], tolerance) << k << ", " << i;
        }
        for (float c : stored_rows(g, g.nodes[0], NodeRows::Strategy)) EXPECT_EQ(c, 0.0f);
    }
}

// A turn game with a chance node, iso-free suits and both parallel and river-sequential walks.
SolverGame turn_game(StorageFormat format, const char* oop, const char* ip) {
    TreeSettings s;
    s.starting_pot = 100;
    s.effective_stack = 300;
    s.initial_street = TreeStreet::Turn;
    s.add_allin_threshold = 1.5;
    s.force_allin_threshold = 0.15;
    s.merging_threshold = 0.1;
    const StreetBetSizes two = sizes("50%, 100%", "60%");
    s.flop_bet_sizes = s.turn_bet_sizes = s.river_bet_sizes = {two, two};
    return make_game(s, oop, ip, {card("Td"), card("9d"), card("6h")}, card("Qc"), kNoCard, format);
}

constexpr const char* kNarrowOop = "AA,KK,AKs,QJs,T9s";
constexpr const char* kNarrowIp = "QQ,JJ,AQs,KJs,98s";

// The turn game at a size for the test suite (narrower under the sanitizers).
SolverGame small_turn_game(StorageFormat format = kDefaultStorageFormat) {
#ifdef VELDRIN_SANITIZED
    return turn_game(format, kNarrowOop, kNarrowIp);
#else
    return turn_game(format, "AA,KK,QQ,AKs,AQs,KQs,QJs,JTs,T9s,AK,A5s,76s",
                     "JJ,TT,99,AQs,KJs,QTs,J9s,98s,87s,AJo,KQo,65s");
#endif
}

// The stored bits of a solve: the f32 buffers, or the word buffers, as bytes.
struct Solved {
    float exploitability;
    std::array<std::vector<unsigned char>, 4> buffers;
};

template <class Buffer>
std::vector<unsigned char> bytes_of(const Buffer& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    return {p, p + b.size() * sizeof(*b.data())};
}

Solved solved(const SolverGame& g, float exploitability) {
    if (g.storage_format == StorageFormat::Float32)
        return {exploitability,
                {bytes_of(g.regret_storage), bytes_of(g.strategy_storage),
                 bytes_of(g.ip_value_storage), bytes_of(g.chance_storage)}};
    return {exploitability,
            {bytes_of(g.regret_words), bytes_of(g.strategy_words), bytes_of(g.ip_value_words),
             bytes_of(g.chance_words)}};
}

Solved solve_with(std::size_t threads, StorageFormat format, const AbandonTest& abandon = {}) {
    SolverGame g = small_turn_game(format);
    WorkerPool pool(threads, "solver-test-");
    const float e = pool.run([&] {
        allocate_storage(g);
        return run_dcfr(g, 20, -1.0f, {}, {}, abandon);
    });
    return solved(g, e);
}

// Nor does an abandon test that never answers true, asked from every thread of the walks.
TEST(RunDcfr, ThreadCountDoesNotChangeASingleBit) {
    for (StorageFormat format : {StorageFormat::Float32, StorageFormat::Scaled16}) {
        SCOPED_TRACE(format_name(format));
        const Solved one = solve_with(1, format);
        for (std::size_t threads : {1u, 3u, 8u}) {
            std::atomic<std::uint64_t> asked{0};
            const Solved many = solve_with(threads, format, [&] {
                asked.fetch_add(1, std::memory_order_relaxed);
                return false;
            });
            EXPECT_GT(asked.load(), 1000u) << threads;
            EXPECT_EQ(std::memcmp(&one.exploitability, &many.exploitability, sizeof(float)), 0);
            for (std::size_t b = 0; b < one.buffers.size(); ++b) {
                EXPECT_FALSE(one.buffers[b].empty()) << b;
                EXPECT_TRUE(one.buffers[b] == many.buffers[b]) << threads << ", buffer " << b;
            }
        }
        EXPECT_GT(one.exploitability, 0.0f);
    }
}

// FNV-1a over the stored bits of a solve: the recorded values pin every bit of the regret walk's
// arithmetic (its showdowns are evaluated per river subtree, and must add exactly as the
// single-terminal payoff does).
std::uint64_t digest_of(const Solved& s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto add = [&](unsigned char byte) {
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    for (const auto& buffer : s.buffers)
        for (unsigned char byte : buffer) add(byte);
    for (unsigned char byte : std::bit_cast<std::array<unsigned char, 4>>(s.exploitability))
        add(byte);
    return h;
}

Solved solved_bits(SolverGame g, std::uint32_t iterations) {
    allocate_storage(g);
    const float e = run_dcfr(g, iterations, -1.0f);
    return solved(g, e);
}

// A river spot with two sizes and raises, so each river subtree has many showdowns, folds and
// both players' nodes; raked or not.
SolverGame river_game(double rake_rate, double rake_cap, StorageFormat format) {
    TreeSettings s;
    s.starting_pot = 60;
    s.effective_stack = 400;
    s.initial_street = TreeStreet::River;
    s.rake_rate = rake_rate;
    s.rake_cap = rake_cap;
    const StreetBetSizes two = sizes("40%, 110%", "70%");
    s.flop_bet_sizes = s.turn_bet_sizes = s.river_bet_sizes = {two, two};
    return make_game(s, "AA,KK,QQ,TT,88,AKs,AQs,KQs,QJs,JTs,T9s,AK,A5s,76s,K9o,QTo,65s",
                     "JJ,TT,99,77,AQs,KJs,QTs,J9s,98s,87s,AJo,KQo,65s,54s,A2s,QJo",
                     {card("Td"), card("9d"), card("6h")}, card("Qc"), card("2s"), format);
}

TEST(RunDcfr, StoredBitsAreTheRecordedOnes) {
    struct Case {
        const char* what;
        SolverGame (*game)();
        std::uint32_t iterations;
        std::uint64_t recorded;
    };
    // clang-format off
    const Case cases[] = {
        {"turn, f32",          [] { return turn_game(StorageFormat::Float32, kNarrowOop, kNarrowIp); },  6, 0x15100c7275aebe06ull},
        {"turn, 16-bit",       [] { return turn_game(StorageFormat::Scaled16, kNarrowOop, kNarrowIp); }, 6, 0x8726e4da611f2921ull},
        {"river, f32",         [] { return river_game(0.0, 0.0, StorageFormat::Float32); },   12, 0x10d74d21149fe94full},
        {"river, 16-bit",      [] { return river_game(0.0, 0.0, StorageFormat::Scaled16); },  12, 0x37dd2346fe226772ull},
        {"river raked, 16-bit", [] { return river_game(0.05, 4.0, StorageFormat::Scaled16); }, 12, 0xd067c09d58b3cb6cull},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::uint64_t got = digest_of(solved_bits(c.game(), c.iterations));
        EXPECT_EQ(got, c.recorded) << c.what << std::hex << ": 0x" << got;
    }
}

// An abandon test is asked at every card the walks deal, so a solve stops inside the walk it
// is in: during the first measurement, inside player 0's walk (the hook never reaches the
// boundary between the walks), during the measurement after the tenth iteration, during the one
// after a Finish, or even once the walk that stores the answer is over. Whatever the walk left,
// the game is not Solved and the result is NaN; the test is not asked after its true.
TEST(RunDcfr, AbandonTestStopsInsideTheWalk) {
    // Twelve iterations asked for, the plan's Finish at the start of the twelfth: the
    // measurement after the tenth, the eleventh iteration, then the Finish's measurement.
    constexpr std::uint32_t kIterations = 12;
    const auto step = [](std::uint32_t t) {
        return t == 11 ? IterationStep::Finish : IterationStep::Continue;
    };
    // One solve never abandoned, in order on this thread: where each hook call came. Two calls
    // an iteration (its start, between its walks), one before the measurement after the tenth.
    std::uint64_t total = 0;
    std::vector<std::uint64_t> at_hook;
    {
        SolverGame g = small_turn_game();
        allocate_storage(g);
        run_dcfr(
            g, kIterations, -1.0f, {},
            [&](std::uint32_t t) {
                at_hook.push_back(total);
                return step(t);
            },
            [&] {
                ++total;
                return false;
            });
        ASSERT_EQ(g.state, GameState::Solved);
        ASSERT_EQ(at_hook.size(), 24u);
        ASSERT_GT(at_hook[1] - at_hook[0], 20u);   // player 0's walk of iteration 0 asks
        ASSERT_GT(at_hook[21] - at_hook[20], 20u); // so does the tenth iteration's measurement
        ASSERT_GT(total - at_hook[23], 40u);       // and the Finish's, then the answer's store
    }
    struct Case {
        const char* where;
        std::uint64_t ask; // the ask that answers true, from 1
        std::size_t hook_calls;
        std::size_t measurements; // reported before it
    };
    // The Finish's measurement walks as far as the tenth iteration's; the store comes after it.
    const std::uint64_t measurement = at_hook[21] - at_hook[20];
    const Case cases[] = {
        {"first measurement", 1, 0, 0},
        {"player 0's first walk", at_hook[0] + (at_hook[1] - at_hook[0]) / 2, 1, 1},
        {"the measurement after the tenth iteration", at_hook[20] + measurement / 2, 21, 1},
        {"the measurement after the Finish", at_hook[23] + measurement / 2, 24, 2},
        {"the answer's store", total, at_hook.size(), 3},
    };
    for (const Case& c : cases) {
        SolverGame g = small_turn_game();
        allocate_storage(g);
        std::uint64_t asked = 0;
        std::size_t hook_calls = 0;
        std::size_t measurements = 0;
        const float e = run_dcfr(
            g, kIterations, -1.0f, [&](std::uint32_t, float) { ++measurements; },
            [&](std::uint32_t t) {
                ++hook_calls;
                return step(t);
            },
            [&] { return ++asked >= c.ask; });
        EXPECT_TRUE(std::isnan(e)) << c.where;
        EXPECT_EQ(g.state, GameState::StorageReady) << c.where;
        EXPECT_EQ(asked, c.ask) << c.where;
        EXPECT_EQ(hook_calls, c.hook_calls) << c.where;
        EXPECT_EQ(measurements, c.measurements) << c.where;
        EXPECT_EQ(g.stop, nullptr) << c.where;
    }
    // On the pool, threads that ask at once may each hear the true; the solve still ends unsolved.
    SolverGame g = small_turn_game();
    WorkerPool pool(3, "solver-test-");
    std::atomic<std::uint64_t> asked{0};
    const float e = pool.run([&] {
        allocate_storage(g);
        return run_dcfr(g, kIterations, -1.0f, {}, step,
                        [&] { return asked.fetch_add(1) + 1 >= total / 2; });
    });
    EXPECT_TRUE(std::isnan(e));
    EXPECT_EQ(g.state, GameState::StorageReady);
    EXPECT_LT(asked.load(), total / 2 + 3u);
}

// The deepest line a tree may hold: a river chain of 1-chip raises, kMaxLineNodes nodes from
// the root to the call of the all-in. The walks recurse along it on the pool's workers.
TEST(RunDcfr, TheDeepestLineSolvesOnThePool) {
    TreeSettings s = bluff_catcher_settings();
    s.effective_stack = static_cast<std::int32_t>(kMaxLineNodes) - 3;
    s.river_bet_sizes = {sizes("1c", "1c"), sizes("1c", "1c")};
    SolverGame g = make_game(s, "QQ", "KK,JT:0.25", {card("2h"), card("3s"), card("5c")},
                             card("8d"), card("Kh"));
    WorkerPool pool(2, "solver-test-");
    const float exploitability = pool.run([&] {
        allocate_storage(g);
        return run_dcfr(g, 2, -1.0f);
    });
    EXPECT_TRUE(std::isfinite(exploitability));
    EXPECT_EQ(g.state, GameState::Solved);
}

TEST(RunDcfr, ExceptionInsideTheSolveReachesTheCaller) {
    SolverGame g = small_turn_game();
    WorkerPool pool(2, "solver-test-");
    // Storage never allocated: the solve stops with its message, the pool stays usable.
    try {
        pool.run([&] { return run_dcfr(g, 5, 0.0f); });
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Game is not ready");
    }
    EXPECT_EQ(pool.run([] { return 3; }), 3);
}

} // namespace
