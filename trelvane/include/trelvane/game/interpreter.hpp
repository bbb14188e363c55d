#pragma once
// Walking a built game the way a hand is played, reading strategies and values on the way.
//
// Play actions, deal cards at chance nodes, and read the strategy, action values and equities at
// the current node. Every per-hand list is indexed like the player's private_cards, in the real
// suits of the dealt cards.
//
// Broken preconditions throw std::logic_error with their message: "Game is not successfully
// initialized", "Memory is not allocated", "Game is not solved", "Normalized weights are not
// cached", "Terminal node is not allowed", "Chance node is not allowed", "Invalid action".
#include <cstdint>
#include <span>
#include <vector>

#include "trelvane/action_tree.hpp"
#include "trelvane/game/base.hpp"

namespace trelvane {

// At a chance node: deal the lowest possible card; the history keeps kAnyCard itself.
inline constexpr std::uint32_t kAnyCard = 0xFFFFFFFF;

// The node the interpreter stands on (the root when the path is empty).
std::uint32_t current_node_index(const SolverGame& game);

// The current node's player byte: exactly 0 or 1 at a decision node.
std::uint8_t current_player(const SolverGame& game);

// The actions leading to each child, in child order; empty at a terminal node and where both
// players are all in.
std::vector<TreeAction> available_actions(const SolverGame& game);

// Moves to the child of `action` (at a chance node: the card number, or kAnyCard).
void play_action(SolverGame& game, std::uint32_t action);

// Mask of the cards that can be dealt at the current chance node; 0 elsewhere.
std::uint64_t possible_cards(const SolverGame& game);

// The acting player's average strategy, actions × hands, action-major.
std::vector<float> current_strategy(const SolverGame& game);

// Each hand's weight times the opponent weight it can face; cached until the next move.
void normalize_weights(SolverGame& game);

// Expected value in chips of every action for every hand of `player` (one block at a terminal
// or chance node): the stack the hand ends with minus its stack now. A Fold block is zero.
std::vector<float> action_values(const SolverGame& game, int player);

// Showdown equity (0 to 1) of every hand of `player` against the opponent's current weights.
std::vector<float> hand_equity(const SolverGame& game, int player);

enum class SwapDirection : std::uint8_t { DealtToStored, StoredToDealt };

// Maps a per-hand list between the real suits of the dealt cards and the suits of the
// representative subtree the game stores.
void swap_by_isomorphism(const SolverGame& game, std::span<float> list, int player,
                         SwapDirection direction);

// Zeroes the weights of hands that the dealt cards, or every hand of the opponent, block.
void update_blocked_weights(SolverGame& game);

void reset_to_root(SolverGame& game);
void replay_actions(SolverGame& game, std::span<const std::uint32_t> actions);

} // namespace trelvane
