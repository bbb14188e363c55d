#include "trelvane/game/evaluation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>

#include "board_deals.hpp"
#include "game_test_support.hpp"
#include "showdown_batch.hpp"
#include "sliceop.hpp"
#include "trelvane/hand.hpp"
#include "trelvane/pool.hpp"
#include "trelvane/solver.hpp"

using namespace trelvane;
using namespace trelvane::testing;

namespace {

struct Rake {
    double rate;
    double cap;
};

// `count` random distinct pairs with random weights; some shared with the other player.
RangeWeights random_range(std::mt19937& rng, int count, CardSet dead) {
    RangeWeights r{};
    std::uniform_int_distribution<int> card(0, 51);
    std::uniform_real_distribution<float> weight(0.1f, 1.0f);
    for (int placed = 0; placed < count;) {
        const CardId a = static_cast<CardId>(card(rng));
        const CardId b = static_cast<CardId>(card(rng));
        if (a == b || (card_bit(a) & dead) || (card_bit(b) & dead)) continue;
        float& w = r[pair_index(a, b)];
        if (w != 0.0f) continue;
        w = weight(rng);
        ++placed;
    }
    return r;
}

std::vector<CardId> random_cards(std::mt19937& rng, int count) {
    std::vector<CardId> deck(52);
    for (int c = 0; c < 52; ++c) deck[c] = static_cast<CardId>(c);
    std::shuffle(deck.begin(), deck.end(), rng);
    deck.resize(count);
    return deck;
}

// Every pair of hands compared directly: the reach-weighted chip result per hand of p.
std::vector<double> brute_force_payoff(const SolverGame& g, const TreeNode& node, int p,
                                       std::span<const float> reach) {
    const TreeSettings& cfg = g.tree_config;
    const double pot = cfg.starting_pot + 2.0 * node.amount;
    const double rake = std::min(pot * cfg.rake_rate, cfg.rake_cap);
    const double n = g.total_pair_weight;
    const double win = (0.5 * pot - rake) / n;
    const double lose = -0.5 * pot / n;
    const double tie = -0.5 * rake / n;

    std::vector<CardId> board(g.card_config.flop.begin(), g.card_config.flop.end());
    if (node.turn != kNoCard) board.push_back(node.turn);
    if (node.river != kNoCard) board.push_back(node.river);
    CardSet board_set = 0;
    for (CardId c : board) board_set |= card_bit(c);
    const auto key = [&](HolePair h) {
        std::vector<CardId> cards = board;
        cards.push_back(h.c1);
        cards.push_back(h.c2);
        return hand_key(cards);
    };

    const auto& own = g.private_cards[p];
    const auto& opp = g.private_cards[1 - p];
    std::vector<double> out(own.size(), 0.0);
    for (std::size_t h = 0; h < own.size(); ++h) {
        if (card_set(own[h]) & board_set) continue;
        for (std::size_t o = 0; o < opp.size(); ++o) {
            if ((card_set(opp[o]) & (board_set | card_set(own[h]))) != 0) continue;
            double result;
            if (node.is_fold()) {
                result = node.player_bits() == p ? lose : win;
            } else {
                const HandKey mine = key(own[h]);
                const HandKey theirs = key(opp[o]);
                result = mine > theirs ? win : mine < theirs ? lose : tie;
            }
            out[h] += reach[o] * result;
        }
    }
    return out;
}

// FNV-1a over the payoffs' bit patterns: the recorded values below pin every bit of them, so a
// faster sweep must add in the same order.
void add_to_digest(std::uint64_t& digest, std::span<const float> values) {
    for (float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int byte = 0; byte < 4; ++byte) {
            digest ^= (bits >> (8 * byte)) & 0xFF;
            digest *= 0x100000001B3ull;
        }
    }
}

constexpr std::uint64_t kDigestStart = 0xCBF29CE484222325ull;

void expect_payoffs_match(const SolverGame& g, std::uint64_t index, std::mt19937& rng,
                          const char* what, std::uint64_t& digest) {
    const TreeNode& node = g.nodes[index];
    for (int p = 0; p < 2; ++p) {
        std::vector<float> reach(g.num_hands(1 - p));
        std::uniform_real_distribution<float> r(0.0f, 1.0f);
        for (float& x : reach) x = r(rng) < 0.2f ? 0.0f : r(rng);
        std::vector<float> got(g.num_hands(p), 123.0f);
        terminal_payoff(got, g, node, p, reach);
        add_to_digest(digest, got);
        const std::vector<double> want = brute_force_payoff(g, node, p, reach);
        double scale = 1e-9;
        for (double w : want) scale = std::max(scale, std::abs(w));
        for (std::size_t h = 0; h < got.size(); ++h)
            ASSERT_NEAR(got[h], want[h], 1e-5 * scale)
                << what << " node " << index << " player " << p << " hand " << h;
    }
}

SolverGame random_game(std::mt19937& rng, int board_cards, Rake rake, int hands) {
    const std::vector<CardId> cards = random_cards(rng, board_cards);
    BoardSetup b;
    b.flop = {cards[0], cards[1], cards[2]};
    CardSet dead = card_bit(cards[0]) | card_bit(cards[1]) | card_bit(cards[2]);
    if (board_cards > 3) b.turn = cards[3];
    if (board_cards > 4) b.river = cards[4];
    // The ranges may hold board cards; construction drops those hands.
    b.ranges[0] = random_range(rng, hands, 0);
    b.ranges[1] = random_range(rng, hands, dead);
    // Share a few hands so identical hands occur.
    for (std::size_t i = 0; i < kNumPairs; i += 37)
        if (b.ranges[0][i] != 0.0f) b.ranges[1][i] = b.ranges[0][i];
    TreeSettings s = settings(100, 150, street_of(b), "50%", "");
    s.rake_rate = rake.rate;
    s.rake_cap = rake.cap;
    return game_of(b, s);
}

} // namespace

// Each round: the payoffs match the pairwise reference within rounding, and their digest is the
// one recorded from the sweeps as first written.
TEST(TerminalPayoff, MatchesPairwiseComparisonOnRiverBoards) {
    std::mt19937 rng(7);
    const Rake rakes[] = {{0.0, 0.0},  {0.05, 3.0}, {0.05, 1e9},
                          {0.05, 0.0}, {0.0, 5.0},  {1.0, 1e9}};
    // clang-format off
    const std::uint64_t recorded[12] = {
        0xD1DDA13F75710725ull, 0x838CF4466605937Eull, 0x6142BD6F1E03F0F5ull,
        0xE22630DD0E1164C2ull, 0x237FB8EB809D2F35ull, 0x60CE2748529EAB0Bull,
        0xA8EE2C13EC47EEE1ull, 0xC8C358B99EAEB1B0ull, 0x514373DCC284052Bull,
        0x5BA226E0B1A0BB1Dull, 0xE17C8B28C286C885ull, 0x3CE20D01AC7F007Bull,
    };
    // clang-format on
    for (int round = 0; round < 12; ++round) {
        const Rake rake = rakes[round % std::size(rakes)];
        SolverGame g = random_game(rng, 5, rake, 40 + round * 7);
        std::uint64_t digest = kDigestStart;
        for (std::uint64_t i = 0; i < g.nodes.size(); ++i)
            if (g.nodes[i].is_terminal()) expect_payoffs_match(g, i, rng, "river", digest);
        EXPECT_EQ(digest, recorded[round]) << "round " << round;
    }
}

TEST(TerminalPayoff, MatchesPairwiseComparisonAfterDeals) {
    std::mt19937 rng(11);
    // clang-format off
    const std::uint64_t recorded[4] = {
        0xC1E0AE5B0DB926DAull, 0xA40772E9D45E85CFull, 0x3D299725142D466Cull,
        0xF14F595A5D67A8E8ull,
    };
    // clang-format on
    for (int round = 0; round < 4; ++round) {
        const Rake rake = round % 2 ? Rake{0.05, 4.0} : Rake{0.0, 0.0};
        SolverGame g = random_game(rng, round < 2 ? 4 : 3, rake, 30);
        std::vector<std::uint64_t> terminals;
        for (std::uint64_t i = 0; i < g.nodes.size(); ++i)
            if (g.nodes[i].is_terminal()) terminals.push_back(i);
        std::shuffle(terminals.begin(), terminals.end(), rng);
        terminals.resize(std::min<std::size_t>(terminals.size(), 150));
        std::uint64_t digest = kDigestStart;
        for (std::uint64_t i : terminals) expect_payoffs_match(g, i, rng, "dealt", digest);
        EXPECT_EQ(digest, recorded[round]) << "round " << round;
    }
}

TEST(TerminalPayoff, FoldAndTieEdgeCases) {
    // KsQs and KhQh make the same broadway straight on this river: a tie.
    SolverGame g = game_of(board("Tc9d2h", "Jc", "3d", "KsQs,KhQh", "KsQs,KhQh,8h7h"),
                           settings(100, 100, TreeStreet::River, "50%", ""));
    const std::size_t ks = hand_position(g, 0, "Ks", "Qs");
    const std::size_t kh = hand_position(g, 0, "Kh", "Qh");
    const std::uint64_t showdown =
        child_by_action(g, child_by_action(g, 0, TreeAction::check()), TreeAction::check());
    const std::uint64_t fold =
        child_by_action(g, child_by_action(g, 0, TreeAction::bet(50)), TreeAction::fold());
    const double n = g.total_pair_weight; // KsQs-KhQh twice, each with 8h7h: 4
    ASSERT_DOUBLE_EQ(n, 4.0);

    // Only IP's KhQh may reach: OOP's KsQs ties (0), OOP's KhQh is blocked by it (0).
    std::vector<float> reach(g.num_hands(1), 0.0f);
    reach[hand_position(g, 1, "Kh", "Qh")] = 1.0f;
    std::vector<float> out(g.num_hands(0));
    terminal_payoff(out, g, g.nodes[showdown], 0, reach);
    EXPECT_EQ(out[ks], 0.0f);
    EXPECT_EQ(out[kh], 0.0f);

    // IP folds to OOP's bet: the winner takes the opponent's half of the pot (50 per unit).
    terminal_payoff(out, g, g.nodes[fold], 0, reach);
    EXPECT_FLOAT_EQ(out[ks], static_cast<float>(50.0 / n));
    EXPECT_EQ(out[kh], 0.0f); // the identical hand never counts

    // With rake: a tie costs half the rake, the fold winner pays it in full.
    g.tree_config.rake_rate = 0.1;
    g.tree_config.rake_cap = 7.0;
    terminal_payoff(out, g, g.nodes[showdown], 0, reach);
    EXPECT_FLOAT_EQ(out[ks], static_cast<float>(-3.5 / n));
    terminal_payoff(out, g, g.nodes[fold], 0, reach);
    EXPECT_FLOAT_EQ(out[ks], static_cast<float>((50.0 - 7.0) / n));
    std::vector<float> ip_out(g.num_hands(1));
    std::vector<float> oop_reach(g.num_hands(0), 1.0f);
    terminal_payoff(ip_out, g, g.nodes[fold], 1, oop_reach);
    // IP's 8h7h folded against both OOP hands: it loses its half, 50, twice.
    EXPECT_FLOAT_EQ(ip_out[hand_position(g, 1, "8h", "7h")], static_cast<float>(-100.0 / n));
}

namespace {

// The opponent's reach of each lane of a batch: lanes 1, 12, 23, … reach no hand, lanes 2, 13,
// 24, … a single one (so that such lanes sit at other places of each group width), the others
// a random share of zeros and magnitudes over 2^-30..1, one in sixteen over 2^24..2^30: the f64
// sums round, and where a large reach cancels out of a hand's mass, what is left is the
// rounding of the additions before it, so that their order shows in the f32 values too.
std::vector<std::vector<float>> lane_reaches(std::mt19937& rng, const SolverGame& g, int p,
                                             const std::vector<std::uint64_t>& terminals) {
    const std::size_t count = terminals.size();
    std::vector<std::vector<float>> reaches(count);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (std::size_t l = 0; l < count; ++l) {
        std::vector<float>& r = reaches[l];
        r.assign(g.num_hands(1 - p), 0.0f);
        if (l % 11 == 1) continue;
        if (l % 11 == 2) {
            r[rng() % r.size()] = 0.75f;
            continue;
        }
        const float zeros = u(rng);
        for (float& x : r) {
            const int exponent = rng() % 16 == 0 ? 24 + int(rng() % 7) : -int(rng() % 31);
            x = u(rng) < zeros ? 0.0f : std::ldexp(u(rng), exponent);
        }
    }
    return reaches;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

template <class Lane>
using Batch = void (*)(SweepLevel, const SolverGame&, int, CardId, CardId, std::span<const Lane>);

// Every batch size up to this: each group width full, partly filled and followed by the others.
constexpr std::size_t kMaxLanes = 40;

// The opponent's reach of each lane, given the lanes' terminals.
using LaneReaches = std::vector<std::vector<float>> (*)(std::mt19937&, const SolverGame&, int,
                                                        const std::vector<std::uint64_t>&);

// For up to three boards of `g` and both players: lanes over random terminals of the board that
// `batched` picks, with the reaches `reaches_of` gives them, run through the batch on every level
// the processor has and compared with terminal_payoff bit for bit. Returns the lanes compared.
template <class Lane, class Batched, class MakeLane>
std::size_t expect_batches_match(std::mt19937& rng, const SolverGame& g, Batched batched,
                                 Batch<Lane> batch, MakeLane make_lane,
                                 LaneReaches reaches_of = lane_reaches) {
    std::vector<SweepLevel> levels;
    for (const SweepLevel level : {SweepLevel::Portable, SweepLevel::Avx2, SweepLevel::Avx512})
        if (sweep_level_supported(level)) levels.push_back(level);
    std::map<std::pair<CardId, CardId>, std::vector<std::uint64_t>> boards;
    for (std::uint64_t i = 0; i < g.nodes.size(); ++i) {
        const TreeNode& n = g.nodes[i];
        if (n.is_terminal() && n.river != kNoCard && batched(n))
            boards[{n.turn, n.river}].push_back(i);
    }
    EXPECT_FALSE(boards.empty());
    std::size_t compared = 0;
    std::size_t board_count = 0;
    for (const auto& [cards, terminals] : boards) {
        if (++board_count > 3) break;
        for (int p = 0; p < 2; ++p) {
            for (std::size_t count = 1; count <= kMaxLanes; ++count) {
                std::vector<std::uint64_t> nodes(count);
                for (std::uint64_t& n : nodes) n = terminals[rng() % terminals.size()];
                const std::vector<std::vector<float>> reaches = reaches_of(rng, g, p, nodes);
                for (const SweepLevel level : levels) {
                    std::vector<std::vector<float>> got(count);
                    std::vector<Lane> lanes;
                    for (std::size_t l = 0; l < count; ++l) {
                        got[l].assign(g.num_hands(p), 123.0f);
                        lanes.push_back(make_lane(g.nodes[nodes[l]], p, got[l], reaches[l]));
                    }
                    batch(level, g, p, cards.first, cards.second, lanes);
                    for (std::size_t l = 0; l < count; ++l) {
                        std::vector<float> want(g.num_hands(p));
                        terminal_payoff(want, g, g.nodes[nodes[l]], p, reaches[l]);
                        EXPECT_TRUE(same_bits(got[l], want))
                            << "level " << int(level) << " player " << p << " lanes " << count
                            << " lane " << l;
                        ++compared;
                    }
                }
            }
        }
    }
    return compared;
}

} // namespace

// The showdowns of one board swept together give each lane, bit for bit, what the single
// terminal gives, on every processor level: every batch of 1 to 40 lanes, reaches with zeros,
// lanes with no reached opponent hand and with a single one, both players, river boards and
// boards dealt below a turn.
TEST(ShowdownBatch, EachLaneIsTheSingleTerminalBitForBit) {
    std::mt19937 rng(23);
    std::size_t compared = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const SolverGame g = random_game(rng, round < 4 ? 5 : 4, {0.0, 0.0}, 30 + round * 40);
        compared += expect_batches_match<ShowdownLane>(
            rng, g, [](const TreeNode& n) { return !n.is_fold(); }, showdown_batch_on,
            [&](const TreeNode& n, int, std::vector<float>& out, const std::vector<float>& reach) {
                const TerminalStakes s = terminal_stakes(g, n);
                return ShowdownLane{out.data(), reach.data(), s.win, s.lose};
            });
    }
    EXPECT_GT(compared, 10000u);
}

namespace {

// Both players' hands on Kc8h5d3s2c: AhQd ties AsQc, beats JhTh and JdTd, loses to KhQs and 8c8d.
constexpr const char* kCancellingRange = "AhQd,AsQc,JhTh,JdTd,KhQs,8c8d";

// Reaches under which the payoff of p's AhQd cancels: a large mass that ties, one that wins
// against it, the identical hand, and weaker hands whose mass × win makes up the rest to a few
// of the terms' f64 roundings (the second weaker hand holds what the first misses). What is left
// is the rounding of the lane's operations, so that a change of their order changes its f32.
std::vector<std::vector<float>> cancelling_reaches(std::mt19937& rng, const SolverGame& g, int p,
                                                   const std::vector<std::uint64_t>& terminals) {
    const int q = 1 - p;
    std::uniform_real_distribution<float> u(0.5f, 1.0f);
    std::vector<std::vector<float>> reaches;
    for (const std::uint64_t t : terminals) {
        const TerminalStakes s = terminal_stakes(g, g.nodes[t]);
        std::vector<float>& r = reaches.emplace_back(g.num_hands(q), 0.0f);
        const float tie = std::ldexp(u(rng), 20 + int(rng() % 7));
        const float stronger = std::ldexp(u(rng), 24 + int(rng() % 7));
        const float set = u(rng);
        r[hand_position(g, q, "As", "Qc")] = tie;
        r[hand_position(g, q, "Kh", "Qs")] = stronger;
        r[hand_position(g, q, "8c", "8d")] = set;
        // Below the rounding of the large masses, so that where it is added shows.
        r[hand_position(g, q, "Ah", "Qd")] = std::ldexp(u(rng), -8);
        const double weaker =
            (double(tie) * s.half_rake - (double(stronger) + set) * s.lose) / s.win;
        float most = static_cast<float>(weaker);
        if (double(most) > weaker) most = std::nextafter(most, 0.0f);
        r[hand_position(g, q, "Jh", "Th")] = most;
        r[hand_position(g, q, "Jd", "Td")] = static_cast<float>(weaker - double(most));
    }
    return reaches;
}

struct RakedCase {
    Rake rake;
    const char* board; // "" deals a random one
    const char* oop;
    const char* ip;
    LaneReaches reaches;
};

SolverGame raked_game(std::mt19937& rng, const RakedCase& c, int board_cards, int hands) {
    if (!*c.board) return random_game(rng, board_cards, c.rake, hands);
    const std::string b = c.board;
    const std::string flop = b.substr(0, 6), turn = b.substr(6, 2), river = b.substr(8, 2);
    TreeSettings s = settings(100, 150, TreeStreet::River, "50%,a", "a");
    s.rake_rate = c.rake.rate;
    s.rake_cap = c.rake.cap;
    return game_of(board(flop.c_str(), turn.c_str(), river.c_str(), c.oop, c.ip), s);
}

// clang-format off
const RakedCase kRakedCases[] = {
    {{0.05, 7.0},  "", "", "", lane_reaches},
    {{0.05, 1e9},  "", "", "", lane_reaches},
    {{0.10, 12.0}, "", "", "", lane_reaches},
    {{0.05, 9.0},  "", "", "", lane_reaches},
    {{0.05, 7.0},  "AsKsQsJsTs", "22+,A2+,K2+,Q2+,J2+,T2+", "22+,A2+,K2+,Q2+", lane_reaches},
    {{0.05, 7.0},  "7c7d7h7s2c", "22+,A2+,K2+,Q2+,J2+", "22+,A2+,K2+,Q2+,J2+,T2+", lane_reaches},
    {{0.05, 9.0},  "Qh9c9d4s4h", "22+,A2s+,K2+,QT+,98+", "22+,A2+,KT+,Q9+,J9+", lane_reaches},
    {{0.05, 7.0},  "Kc8h5d3s2c", kCancellingRange, kCancellingRange, cancelling_reaches},
    {{0.4, 30.0},  "Kc8h5d3s2c", kCancellingRange, kCancellingRange, cancelling_reaches},
};
// clang-format on

} // namespace

// The same for raked showdowns. Caps below most pots give the lanes of a group rakes of their
// own, capped or not. The fixed boards bring ties: both players play the board (every valid hand
// ties), quads or two pairs on the board leave long runs of equally strong hands on both sides.
// The cancelling reaches leave each AhQd payoff the rounding of its terms (with a rake above a
// third of the pot a tie costs more than a win gains, so that the tie's rounding shows too).
TEST(RakedShowdownBatch, EachLaneIsTheSingleTerminalBitForBit) {
    std::mt19937 rng(37);
    std::size_t compared = 0;
    for (std::size_t c = 0; c < std::size(kRakedCases); ++c) {
        SCOPED_TRACE(::testing::Message() << "case " << c);
        const SolverGame g = raked_game(rng, kRakedCases[c], c < 2 ? 5 : 4, 30 + int(c) * 40);
        compared += expect_batches_match<RakedShowdownLane>(
            rng, g, [](const TreeNode& n) { return !n.is_fold(); }, raked_showdown_batch_on,
            [&](const TreeNode& n, int, std::vector<float>& out, const std::vector<float>& reach) {
                const TerminalStakes s = terminal_stakes(g, n);
                return RakedShowdownLane{out.data(), reach.data(), s.win, s.lose, s.half_rake};
            },
            kRakedCases[c].reaches);
    }
    EXPECT_GT(compared, 10000u);
}

// The cancelling reaches do cancel: each AhQd payoff is below a millionth of what the stronger
// hand alone costs.
TEST(RakedShowdownBatch, CancellingReachesCancel) {
    std::mt19937 rng(41);
    for (const RakedCase& c : kRakedCases) {
        if (c.reaches != cancelling_reaches) continue;
        const SolverGame g = raked_game(rng, c, 5, 0);
        for (std::uint64_t i = 0; i < g.nodes.size(); ++i) {
            const TreeNode& n = g.nodes[i];
            if (!n.is_terminal() || n.is_fold()) continue;
            for (int p = 0; p < 2; ++p) {
                const std::vector<float> reach = cancelling_reaches(rng, g, p, {i})[0];
                std::vector<float> out(g.num_hands(p));
                terminal_payoff(out, g, n, p, reach);
                const double stronger = reach[hand_position(g, 1 - p, "Kh", "Qs")];
                EXPECT_LT(std::abs(out[hand_position(g, p, "Ah", "Qd")]),
                          1e-6 * stronger * -terminal_stakes(g, n).lose);
            }
        }
    }
}

// The same for the folds, raked or not (the rake only changes the winner's payoff).
TEST(FoldBatch, EachLaneIsTheSingleTerminalBitForBit) {
    std::mt19937 rng(29);
    std::size_t compared = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const Rake rake = round % 2 ? Rake{0.05, 3.0} : Rake{0.0, 0.0};
        const SolverGame g = random_game(rng, round < 4 ? 5 : 4, rake, 30 + round * 40);
        compared += expect_batches_match<FoldLane>(
            rng, g, [](const TreeNode& n) { return n.is_fold(); }, fold_batch_on,
            [&](const TreeNode& n, int p, std::vector<float>& out,
                const std::vector<float>& reach) {
                const TerminalStakes s = terminal_stakes(g, n);
                return FoldLane{out.data(), reach.data(), n.player_bits() == p ? s.lose : s.win};
            });
    }
    EXPECT_GT(compared, 10000u);
}

TEST(Walks, AverageStrategyAndPassThrough) {
    const std::vector<float> cumulative = {3, 0, 0, -0.0f, 1, 0}; // 3 actions × 2 hands
    const std::vector<float> avg = average_strategy(cumulative, 3);
    EXPECT_EQ(avg, (std::vector<float>{0.75f, 1.0f / 3, 0, 1.0f / 3, 0.25f, 1.0f / 3}));

    SolverGame g = game_of(board("Tc9d2h", "Jc", "3d", "AA", "KK"),
                           settings(100, 100, TreeStreet::River, "50%", ""));
    const std::uint64_t ip_after_check = child_by_action(g, 0, TreeAction::check());
    EXPECT_EQ(skip_single_action_nodes(g, 0), 0u);
    EXPECT_EQ(skip_single_action_nodes(g, ip_after_check), ip_after_check);
    SolverGame one = game_of(board("Tc9d2h", "Jc", "3d", "AA", "KK"),
                             settings(100, 100, TreeStreet::River, "", ""));
    // Check, check: both nodes have one action, so the walk lands on the showdown.
    EXPECT_TRUE(one.nodes[skip_single_action_nodes(one, 0)].is_terminal());
}

namespace {

// A game whose only bet is all in, so that a called bet on the flop or the turn leads to a
// run-out: chance nodes and showdowns, no decision between them.
SolverGame all_in_game(std::mt19937& rng, int board_cards, Rake rake, const char* oop,
                       const char* ip, const char* bets = "a", const char* raises = "") {
    // The board leaves the single-hand ranges' cards to the deals.
    std::vector<CardId> cards = random_cards(rng, 52);
    std::erase_if(cards, [](CardId c) {
        return c == card("As") || c == card("Ks") || c == card("Qh") || c == card("Jh");
    });
    BoardSetup b;
    b.flop = {cards[0], cards[1], cards[2]};
    if (board_cards > 3) b.turn = cards[3];
    CardSet dead = card_bit(cards[0]) | card_bit(cards[1]) | card_bit(cards[2]);
    if (board_cards > 3) dead |= card_bit(cards[3]);
    b.ranges[0] = *oop ? range(oop) : random_range(rng, 40, dead);
    b.ranges[1] = *ip ? range(ip) : random_range(rng, 40, dead);
    TreeSettings s = settings(100, 150, street_of(b), bets, raises);
    s.rake_rate = rake.rate;
    s.rake_cap = rake.cap;
    return game_of(b, s);
}

// The chance node's value as the general walk builds it: each child on its own (a river
// chance node recursively, a terminal by terminal_payoff) and then the chance sums.
std::vector<float> node_by_node(const SolverGame& g, std::uint64_t index, int p,
                                const std::vector<float>& reach) {
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal()) {
        std::vector<float> out(g.num_hands(p));
        terminal_payoff(out, g, node, p, reach);
        return out;
    }
    const std::vector<float> child_reach = chance_reach(node, reach);
    const std::size_t hands = g.num_hands(p);
    std::vector<float> values(node.num_children * hands);
    for (std::uint32_t k = 0; k < node.num_children; ++k) {
        const std::vector<float> v = node_by_node(g, node.child_index(index, k), p, child_reach);
        std::copy(v.begin(), v.end(), values.begin() + k * hands);
    }
    std::vector<float> out(hands);
    sum_chance_children(out, g, node, p, values);
    return out;
}

// The top chance node of every run-out below a called all-in.
std::vector<std::uint64_t> run_outs(const SolverGame& g) {
    std::vector<std::uint64_t> tops;
    for (std::uint64_t i = 0; i < g.nodes.size(); ++i) {
        const TreeNode& n = g.nodes[i];
        if (!n.is_chance()) continue;
        std::uint64_t below = n.child_index(i, 0);
        while (g.nodes[below].is_chance()) below = g.nodes[below].child_index(below, 0);
        if (g.nodes[below].is_terminal()) tops.push_back(i);
    }
    return tops;
}

} // namespace

// The run-outs of flop and turn all-ins, raked or not, as the walks value them (in order and on
// a pool) equal bit for bit the node by node payoffs and chance sums: reaches with zeros, one of
// only zeros, and ranges of a single hand, which a dealt card can leave with no valid hand.
TEST(RunOut, WalksEqualTheNodeByNodeSumsBitForBit) {
    std::mt19937 rng(31);
    struct Case {
        int board_cards;
        Rake rake;
        const char* oop;
        const char* ip;
    };
    // clang-format off
    const Case cases[] = {
        {4, {0.0, 0.0},  "",     ""},
        {4, {0.05, 3.0}, "",     ""},
        {4, {0.0, 0.0},  "AsKs", ""},
        {4, {0.05, 3.0}, "",     "AsKs"},
        {3, {0.0, 0.0},  "",     ""},
        {3, {0.05, 3.0}, "",     ""},
        {3, {0.0, 0.0},  "",     "QhJh"},
    };
    // clang-format on
    WorkerPool pool(3, "runout-test-");
    std::size_t compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board_cards);
        SolverGame g = all_in_game(rng, c.board_cards, c.rake, c.oop, c.ip);
        const std::vector<std::uint64_t> tops = run_outs(g);
        ASSERT_FALSE(tops.empty());
        for (std::uint64_t top : tops) {
            for (int p = 0; p < 2; ++p) {
                for (int draw = 0; draw < 3; ++draw) {
                    std::vector<float> reach(g.num_hands(1 - p), 0.0f);
                    std::uniform_real_distribution<float> u(0.0f, 1.0f);
                    if (draw > 0)
                        for (float& r : reach) r = u(rng) < 0.5f * float(draw) ? 0.0f : u(rng);
                    const std::vector<float> want = node_by_node(g, top, p, reach);
                    std::vector<float> best(g.num_hands(p), 123.0f);
                    best_response_values(best, g, top, p, reach);
                    EXPECT_TRUE(same_bits(best, want)) << "best response, player " << p;
                    std::vector<float> regret(g.num_hands(p), 123.0f);
                    pool.run([&] { solve_node(regret, g, top, p, reach, discount_for(1)); });
                    EXPECT_TRUE(same_bits(regret, want)) << "regret walk, player " << p;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 20u);
}

namespace {

// The opponent's share of each action at a node, a fixed pattern per node, action and hand, so
// that every deal below a root is reached with a reach of its own; a third of the actions are
// never taken, so some deals are not reached at all.
float fixed_share(std::uint64_t index, std::size_t a, std::size_t h, std::size_t actions) {
    if ((index + a) % 3 == 0) return 0.0f;
    return float((index + 3 * a + h) % 5) / float(4 * actions);
}

// The opponent plays the fixed shares, p takes the best of its actions.
struct FixedSharesWalk {
    const SolverGame& g;
    int p;
    const float* opponent_reaches(ScratchFrame& frame, const TreeNode& node,
                                  const float* reach) const {
        const std::size_t n = node.num_children;
        const std::size_t opp_hands = g.num_hands(1 - p);
        const std::uint64_t index = std::uint64_t(&node - g.nodes.data());
        float* out = frame.take<float>(n * opp_hands).data();
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t h = 0; h < opp_hands; ++h)
                out[a * opp_hands + h] = reach[h] * fixed_share(index, a, h, n);
        return out;
    }
    void own_node_value(float* out, const TreeNode& node, const float* values) const {
        const std::size_t hands = g.num_hands(p);
        max_rows({out, hands}, {values, node.num_children * hands});
    }
};

// The same rule node by node: each child on its own, a chance node's children summed by
// sum_chance_children, an opponent's children added in action order.
std::vector<float> fixed_walk(const SolverGame& g, std::uint64_t index, int p,
                              const std::vector<float>& reach) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    const std::size_t hands = g.num_hands(p);
    std::vector<float> out(hands);
    if (node.is_terminal()) {
        terminal_payoff(out, g, node, p, reach);
        return out;
    }
    if (node.is_chance()) {
        const std::vector<float> child_reach = chance_reach(node, reach);
        std::vector<float> values(node.num_children * hands);
        for (std::uint32_t k = 0; k < node.num_children; ++k) {
            const std::vector<float> v = fixed_walk(g, node.child_index(index, k), p, child_reach);
            std::copy(v.begin(), v.end(), values.begin() + k * hands);
        }
        sum_chance_children(out, g, node, p, values);
        return out;
    }
    std::vector<float> values(node.num_children * hands);
    for (std::uint32_t a = 0; a < node.num_children; ++a) {
        std::vector<float> r = reach;
        if (node.player_bits() != p)
            for (std::size_t h = 0; h < r.size(); ++h)
                r[h] = reach[h] * fixed_share(index, a, h, node.num_children);
        const std::vector<float> v = fixed_walk(g, node.child_index(index, a), p, r);
        std::copy(v.begin(), v.end(), values.begin() + a * hands);
    }
    if (node.player_bits() == p) {
        max_rows(out, values);
        return out;
    }
    std::copy_n(values.begin(), hands, out.begin());
    for (std::uint32_t a = 1; a < node.num_children; ++a)
        for (std::size_t h = 0; h < hands; ++h) out[h] += values[a * hands + h];
    return out;
}

// Every deal the walk evaluates board by board below `index` (up to the next deal), with the
// reach the walk takes there: below a turn node every river deal, below a flop node the turn
// deals of all-in run-outs.
void board_deal_reaches(const SolverGame& g, int p, std::uint64_t index,
                        const std::vector<float>& reach,
                        std::map<std::uint64_t, std::vector<float>>& found) {
    index = skip_single_action_nodes(g, index);
    const TreeNode& node = g.nodes[index];
    if (node.is_terminal() || node.river != kNoCard) return;
    if (node.is_chance()) {
        std::uint64_t below = skip_single_action_nodes(g, node.child_index(index, 0));
        while (g.nodes[below].is_chance())
            below = skip_single_action_nodes(g, g.nodes[below].child_index(below, 0));
        if (node.turn != kNoCard || g.nodes[below].is_terminal()) found[index] = reach;
        return;
    }
    for (std::uint32_t a = 0; a < node.num_children; ++a) {
        std::vector<float> r = reach;
        if (node.player_bits() != p)
            for (std::size_t h = 0; h < r.size(); ++h)
                r[h] = reach[h] * fixed_share(index, a, h, node.num_children);
        board_deal_reaches(g, p, node.child_index(index, a), r, found);
    }
}

} // namespace

// The deals below one flop or turn root, swept together board by board, are each bit for bit
// the node by node payoffs, chance sums and decisions at the reach the walk brings them, raked
// or not, in order and on a pool: every river deal below a turn root, whether betting follows
// or an all-in run-out, and the all-in run-outs below a flop root; no other node is in the table.
TEST(BoardDeals, EachIsTheNodeByNodeValue) {
    std::mt19937 rng(47);
    struct Case {
        int board_cards;
        Rake rake;
        const char* bets;
        const char* raises;
    };
    // clang-format off
    const Case cases[] = {
        {4, {0.0, 0.0},  "50%,a", "a"},
        {4, {0.05, 3.0}, "50%,a", "a"},
        {4, {0.0, 0.0},  "33%,100%", "60%"},
        {3, {0.0, 0.0},  "50%,a", "a"},
        {3, {0.05, 3.0}, "50%,a", "a"},
    };
    // clang-format on
    WorkerPool pool(3, "deals-test-");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.board_cards << " cards, bets " << c.bets);
        const SolverGame g = all_in_game(rng, c.board_cards, c.rake, "", "", c.bets, c.raises);
        for (int p = 0; p < 2; ++p) {
            std::vector<float> reach(g.num_hands(1 - p));
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            for (float& r : reach) r = u(rng) < 0.3f ? 0.0f : u(rng);
            std::map<std::uint64_t, std::vector<float>> tops;
            board_deal_reaches(g, p, 0, reach, tops);
            ASSERT_GE(tops.size(), 4u);
            std::size_t unreached = 0;
            for (const auto& [index, r] : tops)
                unreached += std::all_of(r.begin(), r.end(), [](float x) { return x == 0.0f; });
            EXPECT_GT(unreached, 0u);
            EXPECT_LT(unreached, tops.size());
            for (const bool pooled : {false, true}) {
                std::map<std::uint64_t, std::vector<float>> got;
                bool others = false;
                const auto evaluate = [&] {
                    ScratchFrame frame;
                    const BoardDeals table =
                        evaluate_board_deals(frame, g, p, FixedSharesWalk{g, p}, 0, reach.data());
                    for (const auto& [index, r] : tops) {
                        const float* v = table.find(index);
                        if (v) got[index].assign(v, v + g.num_hands(p));
                    }
                    for (std::uint64_t i = 0; i < g.nodes.size(); ++i)
                        others |= !tops.contains(i) && table.find(i) != nullptr;
                };
                if (pooled) {
                    pool.run(evaluate);
                } else {
                    evaluate();
                }
                EXPECT_FALSE(others);
                ASSERT_EQ(got.size(), tops.size());
                for (const auto& [index, r] : tops)
                    EXPECT_TRUE(same_bits(got[index], fixed_walk(g, index, p, r)))
                        << "player " << p << ", deal " << index << (pooled ? ", pooled" : "");
            }
        }
    }
}
