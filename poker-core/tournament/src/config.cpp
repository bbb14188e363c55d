#include "poker/tournament/field.hpp"

namespace poker {

std::optional<std::string_view> tournament_config_error(const TournamentConfig& config) {
    if (config.field_size < 2 || config.field_size > 10000)
        return "field size must be between 2 and 10000";
    if (config.seats_per_table < 2 || config.seats_per_table > 10)
        return "seats per table must be between 2 and 10";
    if (config.starting_stack < 1) return "starting stack must be at least 1";
    // a × b ≤ M exactly when b ≤ ⌊M / a⌋, and the division cannot wrap.
    if (config.starting_stack > kMaxTournamentChips / config.field_size)
        return "field size × starting stack must be at most 9007199254740992";
    return std::nullopt;
}

} // namespace poker
