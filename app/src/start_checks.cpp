/*
 * Refuses set-ups whose chip amounts are too high, and gives a new game its generator. Both
 * chip_amount_error overloads only return a text; start_generator sends whatever refusal it is
 * handed and returns nothing, so a caller must stop on an empty result.
 */
#include "start_checks.hpp"

#include <algorithm>
#include <exception>

namespace app {

std::optional<std::string> chip_amount_error(const poker::TableConfig& config,
                                             std::span<const poker::Chips> stacks) {
    const poker::Chips amounts[] = {config.small_blind, config.big_blind, config.ante,
                                    config.starting_stack, config.rake_cap};
    const auto above = [](poker::Chips c) { return c > kMaxChipAmount; };
    // The comparison is strict: 2147483647 passes and 2147483648 is refused. An empty `stacks`
    // refuses nothing.
    if (std::any_of(std::begin(amounts), std::end(amounts), above) ||
        std::any_of(stacks.begin(), stacks.end(), above))
        return std::string(kChipAmountText);
    return std::nullopt;
}

std::optional<std::string> chip_amount_error(const poker::TournamentConfig& config) {
    if (config.starting_stack > kMaxChipAmount) return std::string(kChipAmountText);
    return std::nullopt;
}

std::optional<poker::Rng> start_generator(Responder& responder,
                                          std::optional<std::string> refused) {
    if (refused) {
        responder.err(std::move(*refused));
        return std::nullopt;
    }
    try {
        return poker::Rng::from_entropy();
    } catch (const std::exception& e) {
        responder.err(std::string("from_entropy failed: ") + e.what());
        return std::nullopt;
    }
}

} // namespace app
