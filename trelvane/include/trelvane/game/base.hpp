#pragma once
// The solver's game record: cards, ranges, hands, per-runout tables, node arena and storage.
//
// The node arena holds the flop region, then the turn, then the river; its nodes slice the four
// storage buffers. The buffers hold f32 elements, or scaled rows (16-bit integers with one f32
// scale per node slice, see src/game/scaled_rows.hpp): half the memory and half the memory
// traffic of an iteration, which streams the whole storage.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "trelvane/action_tree.hpp"
#include "trelvane/card.hpp"
#include "trelvane/game/node.hpp"
#include "trelvane/game/storage.hpp"
#include "trelvane/hand.hpp"
#include "trelvane/memory.hpp"
#include "trelvane/range.hpp"
#include "trelvane/utility.hpp"

namespace trelvane {

enum class GameState : std::uint8_t {
    Uninitialized = 0,
    Built = 2,
    StorageReady = 3,
    Solved = 4,
};

inline constexpr std::uint16_t kNoSameHand = 0xFFFF;

struct GameOptions {
    // Largest memory the node arena, the storage buffers and the action tree the game keeps may
    // take together; 0 means default_memory_budget(), what the machine can give now.
    std::uint64_t memory_budget_bytes = 0;
    StorageFormat storage = kDefaultStorageFormat;
};

// What a game will hold once built and allocated. Computed from the action tree before the
// arena exists, so an oversized game is refused before anything large is allocated.
struct MemoryEstimate {
    std::uint64_t num_nodes = 0;
    std::uint64_t num_strategy_elements = 0; // each in the strategy and the regret buffer
    std::uint64_t num_ip_value_elements = 0;
    std::uint64_t num_chance_elements = 0;
    std::uint64_t arena_bytes = 0;
    std::uint64_t storage_bytes = 0; // the four buffers, in the game's storage format
    std::uint64_t tree_bytes = 0;    // the action tree's nodes and action lists, heap aside
    std::uint64_t total_bytes() const { return arena_bytes + storage_bytes + tree_bytes; }
};

// The interpreter's position in the tree; created zero-filled when the game is built.
struct NavigationState {
    std::vector<std::uint32_t> node_path; // nodes entered since the root
    std::vector<std::uint32_t> action_history;
    CardId current_turn = kNoCard;
    CardId current_river = kNoCard;
    bool has_turn_swap_suit = false;
    std::uint8_t turn_swap_suit = 0;
    bool has_turn_suit_pair = false;
    std::array<std::uint8_t, 2> turn_suit_pair{}; // dealt suit, representative's suit
    bool has_river_swap_suits = false;
    std::array<std::uint8_t, 2> river_swap_suits{}; // turn suit, river suit
    std::array<std::int32_t, 2> committed{};
    std::array<std::vector<float>, 2> weights;
    std::array<std::vector<float>, 2> normalized_weights;
    bool weights_normalized = false;
    std::array<std::vector<float>, 2> last_action_values;
};

// A running solve's request to stop, seen by every thread of its walks. Once raised, the walks
// deal no further card at a chance node (the child's values read as zero), so an iteration or a
// measurement ends within the river lines each thread is in; what it leaves is never an answer.
class WalkStop {
  public:
    // `test` is asked from several threads at once until it first answers true.
    explicit WalkStop(std::function<bool()> test) : test_(std::move(test)) {}

    bool raised() const {
        if (raised_.load(std::memory_order_relaxed)) return true;
        if (!test_ || !test_()) return false;
        raised_.store(true, std::memory_order_relaxed);
        return true;
    }

  private:
    std::function<bool()> test_;
    mutable std::atomic<bool> raised_{false};
};

struct SolverGame {
    // Configuration.
    TreeSettings tree_config;
    BettingNode action_root; // the action tree the arena was expanded from
    BoardSetup card_config;

    // Hands, per player (0 OOP, 1 IP).
    HandLists private_cards;
    std::array<std::vector<float>, 2> initial_weights;
    std::array<std::vector<std::uint16_t>, 2> same_hand_index; // kNoSameHand when absent

    // Per-runout tables.
    ValidIndices valid_indices;
    StrengthTables strength_tables;
    SuitIsomorphism isomorphism;

    double total_pair_weight = 0.0; // N: every payoff is divided by it

    std::vector<TreeNode> nodes; // root at 0
    std::uint64_t num_strategy_elements = 0;
    std::uint64_t num_ip_value_elements = 0;
    std::uint64_t num_chance_elements = 0;

    // Float32: the four f32 buffers, element offsets. Scaled16: the four word buffers, word
    // offsets of each slice's scale. Only the format's buffers are allocated.
    StorageFormat storage_format = StorageFormat::Float32;
    StorageBuffer strategy_storage;
    StorageBuffer regret_storage;
    StorageBuffer ip_value_storage;
    StorageBuffer chance_storage;
    UnsignedWordBuffer strategy_words;
    SignedWordBuffer regret_words;
    SignedWordBuffer ip_value_words;
    SignedWordBuffer chance_words;
    std::uint8_t storage_mode = 0; // 2 once storage for every street exists
    GameState state = GameState::Uninitialized;

    NavigationState navigation;

    // Set by run_dcfr while it runs, null otherwise.
    const WalkStop* stop = nullptr;
    bool stop_raised() const { return stop != nullptr && stop->raised(); }

    std::size_t num_hands(int player) const { return private_cards[player].size(); }

    // Bytes of the allocated storage buffers (the elements, page rounding aside).
    std::uint64_t storage_bytes() const;

    // f32 storage slices of one node (StorageFormat::Float32 only; stored_rows reads either
    // format). Player node: cumulative strategy and regrets, num_elements each; chance node: its
    // stored values (chance_slice); num_ip_values IP values.
    std::span<float> strategy_slice(const TreeNode& n) {
        return {strategy_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<const float> strategy_slice(const TreeNode& n) const {
        return {strategy_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<float> regret_slice(const TreeNode& n) {
        return {regret_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<const float> regret_slice(const TreeNode& n) const {
        return {regret_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<float> chance_slice(const TreeNode& n) {
        return {chance_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<const float> chance_slice(const TreeNode& n) const {
        return {chance_storage.data() + n.storage_offset, n.num_elements};
    }
    std::span<float> ip_value_slice(const TreeNode& n) {
        return {ip_value_storage.data() + n.ip_value_offset, n.num_ip_values};
    }
    std::span<const float> ip_value_slice(const TreeNode& n) const {
        return {ip_value_storage.data() + n.ip_value_offset, n.num_ip_values};
    }
};

// Checks the cards and ranges, lists the hands, builds the runout tables and expands the tree
// into the node arena; state Built. Errors are the construction texts.
Result<SolverGame> build_game(BoardSetup board, BettingTree tree, GameOptions options = {});

// A node's rows in storage: cumulative strategy and regrets (or, once solved, action values) of
// a player node, its IP values, a chance node's values.
enum class NodeRows : std::uint8_t { Strategy, Regrets, IpValues, Chance };

// A copy of one node's stored rows as f32, in either storage format.
std::vector<float> stored_rows(const SolverGame& game, const TreeNode& node, NodeRows rows);

// Allocates and zeroes the four buffers and hands every node its slices; state StorageReady.
// On a pool worker the fresh pages are touched by the whole pool. Allocating a solved game
// discards its solution. Below Built this throws
// std::logic_error("Game is not successfully initialized"); a failed allocation throws
// std::runtime_error and leaves the game without storage (state Built).
void allocate_storage(SolverGame& game);
// The same, asking `stop` as the pages are touched (touch_pages): a flop's storage takes
// seconds to become resident, and memory that runs short meanwhile must not wait for its end.
// Stopped, it returns false and leaves the game Built, its buffers holding the pages touched
// so far until release_storage or the game's end gives them back.
bool allocate_storage(SolverGame& game, const AbandonTest& stop);
// Gives the storage back now, its pages handed back by the whole pool on one of its workers
// (discard_pages): a stopped solve's memory may be wanted elsewhere at once. State Built at
// most.
void release_storage(SolverGame& game);

// Storage elements one copy of an action-tree node takes in the game, from its player byte, its
// number of actions and the action `prev` that leads to it: a player node its actions × the actor's
// hands (in the strategy and in the regret buffer) and, at the root and after a deal, the IP hands;
// a chance node the hands of the player its values are for; a terminal nothing.
struct NodeElements {
    std::uint64_t strategy = 0;
    std::uint64_t ip_values = 0;
    std::uint64_t chance = 0;
};
NodeElements node_elements(std::uint8_t player, std::size_t num_actions, TreeAction prev,
                           const std::array<std::size_t, 2>& hand_counts);

// Bytes of the storage slices those elements take in `format` (the strategy elements twice: the
// strategy and the regret buffer; each non-empty slice its scale when scaled); a copy's arena
// record comes on top.
std::uint64_t element_bytes(const NodeElements& elements, StorageFormat format);

// Node and element counts and bytes of the game a tree and hand counts expand to. The copy
// counts come from the isomorphism of the board (see build_game).
MemoryEstimate estimate_game_memory(const BettingTree& tree,
                                    const std::array<std::size_t, 2>& hand_counts,
                                    std::uint64_t turn_copies, std::uint64_t river_runouts,
                                    StorageFormat format = kDefaultStorageFormat);

// The turn copies and river runouts of a board's chance deals after suit isomorphism.
struct RunoutCounts {
    std::uint64_t turn_copies = 0;
    std::uint64_t river_runouts = 0;
};
RunoutCounts count_runouts(const BoardSetup& board, const SuitIsomorphism& iso);

// The budget a tree for a game on `board` is built within: the board's copy counts per street
// and the players' hand counts, and the budget of `options`. Fails with build_game's text when
// the cards or ranges would fail it, so that no tree is built for a game that cannot exist.
Result<TreeBudget> game_tree_budget(const BoardSetup& board, TreeStreet initial_street,
                                    const GameOptions& options = {});

// "12.34 GB": bytes in units of 10^9 with two decimals.
std::string format_gigabytes(std::uint64_t bytes);

// "Memory usage exceeds the budget: the game needs [more than ]X GB, the budget is Y GB", the
// figures with two decimals or as many more (up to nine) as keep them from reading alike.
std::string budget_refusal(std::uint64_t needed_bytes, std::uint64_t budget_bytes, bool more_than);

// A budget of `bytes`, or when that is 0 the one the machine can give now.
MemoryBudget game_memory_budget(std::uint64_t bytes);

// The refusal when a budget of 0 bytes leaves nothing to count against: "No memory can be
// spared for the game now: F is available and R is kept back", its free and reserve figures in
// megabytes with one decimal when both are below a gigabyte ("132.7 MB"), else in gigabytes with
// two, and more decimals where two different figures would read alike.
std::string no_memory_refusal(const MemoryBudget& budget);

} // namespace trelvane
