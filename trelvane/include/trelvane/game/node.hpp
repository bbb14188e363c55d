#pragma once
// One node of the expanded game tree, as laid out in the game's node arena.
#include <cstdint>

#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"

namespace trelvane {

struct TreeNode {
    TreeAction prev_action = TreeAction::none(); // Chance(card) right after a deal
    std::int32_t amount = 0;                     // chips each player has matched since the root
    std::uint32_t children_offset = 0;           // first child's index minus this node's index
    // Player node: children × the acting player's hands (action-major). Chance node: the hand
    // count of the player other than the one in its player bits (0 for the value 2).
    std::uint32_t num_elements = 0;
    std::uint16_t num_children = 0;
    std::uint16_t num_ip_values = 0; // IP hands at the root and right after each deal
    std::uint8_t player = 0;         // player bits 0-1, kChanceFlag, kTerminalFlag, kFoldFlag
    CardId turn = kNoCard;           // cards dealt on the path, board cards included
    CardId river = kNoCard;
    // Element offsets of the node's storage slices: player nodes into the strategy and regret
    // buffers (same offset), chance nodes into the chance buffer; the IP values separately.
    std::uint64_t storage_offset = 0;
    std::uint64_t ip_value_offset = 0;

    bool is_terminal() const { return (player & kTerminalFlag) != 0; }
    bool is_chance() const { return (player & kChanceFlag) != 0; }
    bool is_fold() const { return (player & kFoldFlag) != 0; }
    bool is_player_node() const { return (player & (kTerminalFlag | kChanceFlag)) == 0; }
    int player_bits() const { return player & kPlayerMask; }
    // Arena index of child `k` given this node's own index.
    std::uint64_t child_index(std::uint64_t own, std::uint32_t k) const {
        return own + children_offset + k;
    }
};

} // namespace trelvane
