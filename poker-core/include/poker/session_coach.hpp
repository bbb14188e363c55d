#pragma once
// Coach texts: the preflop grade of a hero decision, advice labels read as actions, stat sort keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "poker/game.hpp"
#include "poker/preflop_advice.hpp"
#include "poker/session_records.hpp"

namespace poker {

// "fold", "check", "call", or "raise" for a Bet or a Raise: the words action_category gives.
std::string_view action_kind_category(ActionKind kind);

// Grades the chosen kind against the advice rows in order: a row matches by its label, or,
// with legal actions, by the kind action_text makes of it. Never fails.
Feedback grade_preflop_decision(const PreflopAdvice& advice, ActionKind chosen,
                                const std::optional<LegalActions>& legal, Chips big_blind);

// The action an advice label stands for under `legal`: a sized label ("Raise 2.5bb") raises to
// that many big blinds, an all-in word to the maximum, within the legal bounds. Throws
// std::invalid_argument when min_raise_to is above max_raise_to.
Action action_text(std::string_view label, const LegalActions& legal, Chips big_blind);

// The text before its first " (", or the whole text when there is none or nothing before it.
std::string raise_action_label(std::string_view text);

// "UTG" 0 .. "BB" 10 (names compared exactly); anything else 11.
std::uint32_t position_rank(std::string_view name);

// (street rank: Flop 0, Turn 1, River 2, else 3; bucket rank: "≤⅓" 0, "⅓–⅔" 1, "⅔–1×" 2,
// else 3).
std::pair<std::uint32_t, std::uint32_t> situation_rank(std::string_view text);

} // namespace poker
