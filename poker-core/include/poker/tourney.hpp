#pragma once
// Tournament structure and field model: the setup record and its checks.
//
// Chips are unsigned 64-bit counts. A configuration is usable when tournament_config_error
// gives nothing; the field-model operations throw std::invalid_argument with that text
// otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "poker/game.hpp"

namespace poker {

// ---- Configuration ---------------------------------------------------------------------------

struct TournamentConfig {
    std::size_t field_size = 0;          // players at the start
    Chips starting_stack = 0;            // chips per player
    std::size_t seats_per_table = 0;     // 2 to 10: the position names and the deck stop there
    std::uint32_t minutes_per_level = 0; // carried only: levels rise by hand count
    friend bool operator==(const TournamentConfig&, const TournamentConfig&) = default;
};

// Every chip total of a tournament stays exact as a 64-bit float up to this.
inline constexpr Chips kMaxTournamentChips = Chips{1} << 53;

// The first failing check, in this order: field size, seats per table, starting stack, the
// field's chip total. Nothing when the configuration is usable.
std::optional<std::string_view> tournament_config_error(const TournamentConfig& config);

} // namespace poker
