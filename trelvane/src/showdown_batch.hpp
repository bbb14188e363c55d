#pragma once
// The showdowns, raked or not, (and the folds) of one river board evaluated together.
//
// Every showdown terminal below a dealt river shares the board, so the strength lists and the
// order the sweeps take through them. The sweeps' f64 sums (the running total and the per-card
// masses) are serial chains of additions; swept once with one lane per terminal, the chains are
// shared and the lanes are vectors. Each lane does exactly the additions of the single-terminal
// sweep (terminal_payoff) in the same order; where that sweep skips an opponent entry of reach
// 0, its lane adds +0.0, which leaves a sum that starts at +0.0 bit for bit as it was. A raked
// showdown has sums of its own (the mass of every reached hand, and one running mass for wins and
// ties), which its lanes sweep alike. The folds of the board share its valid hand lists the same
// way.
#include <algorithm>
#include <cstddef>
#include <span>

#include "trelvane/game/base.hpp"

namespace trelvane {

// What a terminal pays: p's share per unit of opponent reach for a win and a loss (already
// divided by the pairs' total weight), the rake taken from the pot in chips and what a tie costs
// each player per unit (half the rake, divided likewise).
struct TerminalStakes {
    double win;
    double lose;
    double rake;
    double half_rake;
};

inline TerminalStakes terminal_stakes(const SolverGame& g, const TreeNode& node) {
    const TreeSettings& cfg = g.tree_config;
    const double n = g.total_pair_weight;
    const double pot = double(cfg.starting_pot) + 2.0 * double(node.amount);
    const double rake = std::min(pot * cfg.rake_rate, cfg.rake_cap);
    return {(0.5 * pot - rake) / n, -(0.5 * pot) / n, rake, rake * 0.5 / n};
}

// One unraked showdown terminal: its output (one value per hand of p, overwritten) and the
// opponent's reach at it.
struct ShowdownLane {
    float* out;
    const float* reach;
    double win;
    double lose;
};

// The processor levels the sweeps are built for; the best one the processor has is used.
enum class SweepLevel { Portable, Avx2, Avx512 };
bool sweep_level_supported(SweepLevel level);

// Each lane's payoffs on the river board (turn, river), bit for bit what terminal_payoff gives
// for an unraked showdown with that reach.
void showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                    std::span<const ShowdownLane> lanes);
// The same on a given level the processor has, for the tests.
void showdown_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn, CardId river,
                       std::span<const ShowdownLane> lanes);

// One raked showdown terminal: as an unraked one, and half the rake per unit of a tie's reach
// (the rake may be capped, so every terminal has its own).
struct RakedShowdownLane {
    float* out;
    const float* reach;
    double win;
    double lose;
    double half_rake;
};

// Each lane's payoffs on the river board, bit for bit what terminal_payoff gives for a raked
// showdown with that reach.
void raked_showdown_batch(const SolverGame& g, int p, CardId turn, CardId river,
                          std::span<const RakedShowdownLane> lanes);
void raked_showdown_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn,
                             CardId river, std::span<const RakedShowdownLane> lanes);

// One fold terminal: its output, the opponent's reach at it and p's payoff per unit of it
// (the win, or the loss when p folded).
struct FoldLane {
    float* out;
    const float* reach;
    double payoff;
};

// Each lane's payoffs on the river board, bit for bit what terminal_payoff gives for that fold.
void fold_batch(const SolverGame& g, int p, CardId turn, CardId river,
                std::span<const FoldLane> lanes);
void fold_batch_on(SweepLevel level, const SolverGame& g, int p, CardId turn, CardId river,
                   std::span<const FoldLane> lanes);

} // namespace trelvane
