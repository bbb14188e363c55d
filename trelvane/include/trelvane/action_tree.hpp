#pragma once
// The heads-up betting tree of one postflop spot, built from the bet-size settings.
//
// It holds every line of checks, bets, raises, calls and folds the settings allow, with one generic
// chance node wherever a card is dealt.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trelvane/bet_size.hpp"
#include "trelvane/game/storage.hpp"
#include "trelvane/utility.hpp"

namespace trelvane {

enum class ActionCode : std::uint8_t {
    None = 0, // the root's previous action
    Fold = 1,
    Check = 2,
    Call = 3,
    Bet = 4,
    Raise = 5,
    AllIn = 6,
    Chance = 7,
};

// A code and its payload: the actor's street total after a Bet, Raise or AllIn, or the dealt
// card of a Chance step. Ordered by code, then payload.
struct TreeAction {
    ActionCode code = ActionCode::None;
    std::int32_t payload = 0;

    static constexpr TreeAction none() { return {ActionCode::None, 0}; }
    static constexpr TreeAction fold() { return {ActionCode::Fold, 0}; }
    static constexpr TreeAction check() { return {ActionCode::Check, 0}; }
    static constexpr TreeAction call() { return {ActionCode::Call, 0}; }
    static constexpr TreeAction bet(std::int32_t to) { return {ActionCode::Bet, to}; }
    static constexpr TreeAction raise(std::int32_t to) { return {ActionCode::Raise, to}; }
    static constexpr TreeAction all_in(std::int32_t to) { return {ActionCode::AllIn, to}; }
    static constexpr TreeAction chance(std::uint8_t card) { return {ActionCode::Chance, card}; }

    // Bet, Raise or AllIn.
    constexpr bool is_bet_like() const {
        return code == ActionCode::Bet || code == ActionCode::Raise || code == ActionCode::AllIn;
    }
    constexpr std::int32_t amount() const { return payload; }
    constexpr std::uint8_t card() const { return static_cast<std::uint8_t>(payload); }

    friend constexpr auto operator<=>(const TreeAction&, const TreeAction&) = default;
};

// "Bet(150)", "Chance(12)", "Check".
std::string fmt_tree_action(TreeAction action);

// Bits of a node's player byte.
inline constexpr std::uint8_t kPlayerMask = 0x03;
inline constexpr std::uint8_t kChanceFlag = 0x04;
inline constexpr std::uint8_t kTerminalFlag = 0x08;
inline constexpr std::uint8_t kFoldFlag = 0x10; // always together with kTerminalFlag

struct BettingNode {
    std::vector<TreeAction> actions;      // sorted; one child per action
    std::vector<BettingNode> children;    // same order
    std::int32_t amount = 0;              // chips each player has matched since the root
    TreeStreet street = TreeStreet::Flop; // a chance node keeps the street before its deal
    std::uint8_t player = 0;              // 0 OOP / 1 IP to act, or chance / terminal / fold flags

    bool is_terminal() const { return (player & kTerminalFlag) != 0; }
    bool is_chance() const { return (player & kChanceFlag) != 0; }

    // A tree can be as deep as a stack has chips (a chain of minimum raises), so copying and
    // destroying walk it with a work list instead of recursing once per level.
    BettingNode() = default;
    BettingNode(const BettingNode& other);
    BettingNode(BettingNode&&) noexcept = default;
    BettingNode& operator=(const BettingNode& other);
    BettingNode& operator=(BettingNode&&) noexcept;
    ~BettingNode();
};

struct BettingTree {
    TreeSettings settings;
    BettingNode root;
};

// State handed down the build; not stored in the tree. Chip values are 64-bit so that no
// intermediate sum can wrap.
struct BuildState {
    std::array<std::int64_t, 2> stacks{}; // chips behind
    TreeAction prev_action = TreeAction::none();
    std::int32_t num_bets = 0;    // bets and raises made on the current street
    std::int64_t prev_amount = 0; // street total of the last bet or raise
    bool all_in = false;          // the last bet or raise was an AllIn
    bool oop_called = false;      // the previous street ended with OOP calling
};

// What the game built from a tree will take at the least, so that a tree whose game cannot be
// built is refused before it is made. Each node is counted with its tree record and action list,
// its copies in the game's node arena (one per dealt card that gets its own subtree) and, per
// copy, its arena record and the storage its hand counts give it: the terms of
// estimate_game_memory. The default knows no board: one copy per street and no hands.
struct TreeBudget {
    std::uint64_t memory_budget_bytes = 0;         // 0: default_memory_budget()
    StorageFormat storage = kDefaultStorageFormat; // the game's storage format
    std::array<std::uint64_t, 3> copies{1, 1, 1};  // per street: flop, turn, river
    std::array<std::size_t, 2> hands{};            // OOP, IP hand counts
};

// The most nodes one line of a tree may hold, root and leaf included. The solver's walks recurse
// once per node of a line, and their workers' stacks are sized for this; the recursive build
// this replaced ran out of stack near 25,000.
inline constexpr std::uint32_t kMaxLineNodes = 32768;

// Checks the settings (see check_tree_settings) and builds the tree rooted on the initial
// street, OOP to act, nothing committed, both stacks the effective stack. The nodes are counted
// first, without being kept; a count past the budget's bytes, 4294967295 arena nodes or
// kMaxLineNodes on a line refuses the tree with "Memory usage exceeds the budget: the game needs
// X GB, the budget is Y GB", "Too many nodes" or "Too many nodes on one line", whichever limit
// was passed first. Past the budget the count goes on to give the game's need X, up to the
// lesser of four times the budget and 2 GiB past it, but at least to 1 GiB; a tree that passes
// that (or another limit) first reads "needs more than X GB". A budget that leaves nothing to
// spare refuses with no_memory_refusal's text.
Result<BettingTree> validate_tree_settings(TreeSettings settings, const TreeBudget& budget = {});

// Fills `node`'s actions and children and builds every descendant, depth first in action
// order, with an explicit work list (no recursion). Unbounded: validate_tree_settings bounds it.
void build_betting_tree(const TreeSettings& settings, BettingNode& node, const BuildState& state);

// Removes consecutive equal actions from a sorted list.
void dedup_tree_actions(std::vector<TreeAction>& actions);

// Nodes of the root's street, the next street and the one after that.
std::array<std::uint64_t, 3> count_nodes_per_street(const BettingTree& tree);

// Lines (chance steps left out) that end at a non-terminal node without children.
std::vector<std::vector<TreeAction>> collect_invalid_lines(const BettingTree& tree);

} // namespace trelvane
