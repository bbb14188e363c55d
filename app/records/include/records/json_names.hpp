#pragma once
// Variant names of the enumerations the JSON forms read or write, in declaration order (the code of
// a variant is its index). Card ranks and suits use poker::kRankNames and poker::kSuitNames.
#include <array>
#include <string_view>

namespace records {

// clang-format off
inline constexpr std::array<std::string_view, 5> kActionKindNames = {"Fold", "Check", "Call", "Bet", "Raise"};
inline constexpr std::array<std::string_view, 5> kStyleNames = {"Nit", "Tag", "Lag", "Station", "Reg"};
inline constexpr std::array<std::string_view, 4> kCoarseStyleNames = {"Tight", "Balanced", "Aggressive", "Loose"};
inline constexpr std::array<std::string_view, 3> kDifficultyNames = {"Easy", "Medium", "Hard"};
inline constexpr std::array<std::string_view, 2> kDrillFormatNames = {"Cash", "Tourney"};
inline constexpr std::array<std::string_view, 4> kSeatStatusNames = {"Active", "Folded", "AllIn", "SittingOut"};
// clang-format on

} // namespace records
