#pragma once
// Board texture, strong draws, outs and the one-line text of the hero's hand and draw.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "poker/engine/cards.hpp"

namespace poker {

enum class BoardTexture : std::uint8_t { Dry = 0, Wet = 1, Monotone = 2, Paired = 3 };

// "Dry", "Wet", "Monotone", "Paired": the name the user interface receives.
std::string_view board_texture_name(BoardTexture texture);

BoardTexture board_texture(std::span<const Card> board);

// The card lists below are the hero's two hole cards followed by the board.

// Five or six cards that are not yet a straight or better and hold four of a suit, or two
// ranks that would each complete a straight.
bool has_strong_draw(std::span<const Card> cards);

// Unseen cards that lift the cards to a straight or better, split into those of the suit
// held four times and the rest; both 0 without a strong draw.
struct Outs {
    std::uint32_t flush_suit = 0;
    std::uint32_t other = 0;
    std::uint32_t total() const { return flush_suit + other; }
    friend bool operator==(const Outs&, const Outs&) = default;
};
Outs count_outs(std::span<const Card> cards);

// Outs that pair the board: all of them on a paired board, else those of a board rank.
std::uint32_t count_draw_outs(std::span<const Card, 2> hole, std::span<const Card> board);

// The hole misses a board that shows three of a rank: no pocket pair, no ace, no board rank.
bool holds_air(std::span<const Card, 2> hole, std::span<const Card> board);

// "flush draw — 9 outs" and the like; empty without outs.
std::string draw_phrase(std::span<const Card> cards);

// The made hand and, with at least 8 outs on a high card or one pair, the draw: "Top pair +
// combo draw — 15 outs (9 to the flush, 6 to the straight) — …". Empty before the flop. A hand
// the board makes alone (3s3d on KcKd7h7s, AcKd on 7c7d7h) is not the hero's: his cards earn a
// category only by bettering what makes it, not as kickers; else the text is his high card (or
// draw), and "Board plays" when the board's five cards are his best.
std::string describe_draw(std::span<const Card, 2> hole, std::span<const Card> board);

// The highest board rank strictly below `limit`.
std::optional<Rank> second_board_rank(std::span<const Card> board, Rank limit);

} // namespace poker
