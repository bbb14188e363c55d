/*
 * Times card evaluation and the set-up work of a flop game: keying and ranking seven-card hands,
 * building per-runout tables, and parsing a range text. Each benchmark prepares its inputs before
 * its timed loop, so dealing hands and listing ranges stay out of the figures. The two hand
 * benchmarks walk the same kind of pre-dealt pool, so the gap between them is roughly what ranking
 * adds to keying.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "trelvane/hand.hpp"

using namespace trelvane;

namespace {

std::vector<std::array<CardId, 7>> random_hands() {
    std::mt19937_64 rng(7);
    std::array<CardId, 52> deck{};
    for (int c = 0; c < 52; ++c) deck[c] = static_cast<CardId>(c);
    std::vector<std::array<CardId, 7>> hands(4096);
    for (auto& hand : hands) {
        // The deck carries over from hand to hand without a reset, since shuffling any order is
        // still uniform. Taking the first seven cards of one permutation keeps a hand free of
        // duplicates.
        std::shuffle(deck.begin(), deck.end(), rng);
        std::copy_n(deck.begin(), 7, hand.begin());
    }
    return hands;
}

void BM_TrelvaneHandKey(benchmark::State& state) {
    const auto hands = random_hands();
    std::size_t i = 0;
    // The mask wraps the index over the pool (4095 is followed by 0) and works only while the pool
    // size is a power of two, here 4096.
    for (auto _ : state) benchmark::DoNotOptimize(hand_key(hands[i++ & 4095]));
}
BENCHMARK(BM_TrelvaneHandKey);

// Key plus the strength look-up.
void BM_TrelvaneEvaluateHand(benchmark::State& state) {
    const auto hands = random_hands();
    (void)seven_card_keys();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& h = hands[i++ & 4095];
        benchmark::DoNotOptimize(
            evaluate_hand({h[0], h[1], h[2], h[3], h[4]}, 0, HolePair{h[5], h[6]}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrelvaneEvaluateHand);

BoardSetup wide_flop() {
    BoardSetup board;
    board.flop = *parse_flop("Td9d6h");
    board.ranges = {*parse_range("22+,A2+,K2+,Q2+,J2+,T2+,92+,82+,72+,62+,52+,42+,32"),
                    *parse_range("22+,A2+,K2+,Q2+,J2+,T2+,92+,82+,72+,62+,52+,42+,32")};
    return board;
}

HandLists hands_of(const BoardSetup& board) {
    // One bit per flop card: three dead cards leave 49, so a player holds at most 49 × 48 / 2 =
    // 1,176 hands.
    CardSet dead = 0;
    for (const CardId c : board.flop) dead |= card_bit(c);
    return {build_private_hands(board.ranges[0], dead).hands,
            build_private_hands(board.ranges[1], dead).hands};
}

// A flop game's per-runout tables with every hand in both ranges (1,176 runouts).
void BM_TrelvaneFlopTables(benchmark::State& state) {
    const BoardSetup board = wide_flop();
    const HandLists hands = hands_of(board);
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_valid_indices(board, hands));
        benchmark::DoNotOptimize(build_strength_tables(board, hands));
        benchmark::DoNotOptimize(build_suit_isomorphism(board, hands));
    }
}
BENCHMARK(BM_TrelvaneFlopTables)->Unit(benchmark::kMillisecond);

void BM_TrelvaneParseRange(benchmark::State& state) {
    const std::string text = "AA:1,KK:1,QQ:0.95,JJ:0.9,TT:0.85,99:0.7,88:0.6,AKs:1,AQs:0.9,"
                             "AJs:0.8,ATs:0.7,KQs:0.75,AKo:0.9,AQo:0.6,KJs:0.5,QJs:0.45,JTs:0.4";
    for (auto _ : state) benchmark::DoNotOptimize(parse_range(text));
}
BENCHMARK(BM_TrelvaneParseRange);

} // namespace
