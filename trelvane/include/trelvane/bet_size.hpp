#pragma once
// Bet-size texts, per-street size lists and the settings record the betting tree is built from.
//
// Size texts look like "33%", "2.5x", "100c3r", "2e150%" and "a".
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "trelvane/utility.hpp"

namespace trelvane {

// A share of the pot: 50% is ratio 0.5.
struct PotPercent {
    double ratio;
    auto operator<=>(const PotPercent&) const = default;
};

// Raise to `multiplier` times the bet faced (raise lists only).
struct PrevBetRelative {
    double multiplier;
    auto operator<=>(const PrevBetRelative&) const = default;
};

// Bet `chips`, or raise by `chips` over the bet faced; a non-zero `raise_cap` offers the raise
// only while at most that many bets and raises have been made on the street.
struct AddChips {
    std::int32_t chips;
    std::int32_t raise_cap;
    auto operator<=>(const AddChips&) const = default;
};

// The size that, repeated on `streets` streets (0: the streets left), puts the stack in, capped at
// `max_ratio` of the pot (+infinity: no cap).
struct GeometricStreets {
    std::int32_t streets;
    double max_ratio;
    auto operator<=>(const GeometricStreets&) const = default;
};

struct AllInSize {
    auto operator<=>(const AllInSize&) const = default;
};

// Ordered by alternative first, then by the values (std::variant's own ordering).
using BetSize = std::variant<PotPercent, PrevBetRelative, AddChips, GeometricStreets, AllInSize>;

struct StreetBetSizes {
    std::vector<BetSize> bet;   // ascending
    std::vector<BetSize> raise; // ascending
};

struct DonkSizes {
    std::vector<BetSize> donk; // ascending
};

enum class TreeStreet : std::uint8_t { Flop = 0, Turn = 1, River = 2 };

std::string_view street_name(TreeStreet street);

struct TreeSettings {
    std::array<StreetBetSizes, 2> flop_bet_sizes;  // OOP, IP
    std::array<StreetBetSizes, 2> turn_bet_sizes;  // OOP, IP
    std::array<StreetBetSizes, 2> river_bet_sizes; // OOP, IP
    std::optional<DonkSizes> turn_donk_sizes;      // OOP's first turn bet after calling the flop
    std::optional<DonkSizes> river_donk_sizes;     // the same on the river
    double rake_rate = 0.0;                        // share of the final pot, 0 to 1
    double rake_cap = 0.0;                         // chips
    double add_allin_threshold = 0.0;
    double force_allin_threshold = 0.0;
    double merging_threshold = 0.0;
    std::int32_t starting_pot = 0;
    std::int32_t effective_stack = 0;
    TreeStreet initial_street = TreeStreet::Flop;
    // The smallest bet the table takes (its big blind): no bet is smaller, and no raise adds
    // less, so every action of the tree can be played as it is named.
    std::int32_t min_bet = 1;
};

// One size text; `is_raise` allows the raise-only forms ("2.5x", "100c3r").
Result<BetSize> parse_bet_size(std::string_view text, bool is_raise);

// Comma-separated bet and raise lists, each sorted ascending; the first error wins.
Result<StreetBetSizes> parse_street_sizes(std::string_view bet_text, std::string_view raise_text);

Result<DonkSizes> parse_donk_sizes(std::string_view text);

// The pieces of a comma-separated list, each trimmed of white space.
std::vector<std::string_view> split_size_list(std::string_view text);

// The settings checks run before the tree is built; the first failing one is returned. Beyond the
// range checks, the pot plus both stacks must fit a signed 32-bit chip count.
Status check_tree_settings(const TreeSettings& settings);

// A plain decimal number ("50", "2.5", ".5", "5."); no sign, exponent or letters.
std::optional<double> read_size_number(std::string_view text);

} // namespace trelvane
