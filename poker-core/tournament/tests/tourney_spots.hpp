#pragma once
// Tournament tables with chosen stacks, cards and field, for the coaching tests.
#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testutil/cards.hpp"
#include "testutil/games.hpp"

namespace tourney_spots {

using namespace poker;

// A 100-player tournament (15 paid) whose table holds `stacks` with the button at `button`,
// the seats' holes as given (seats with chips, in order) and the board to come; the players
// elsewhere hold `average` chips each.
inline Tourney table(const std::vector<Chips>& stacks, std::size_t button,
                     std::span<const HoleCards> holes, std::span<const Card> board = {},
                     std::uint64_t remaining = 100, std::uint64_t level_index = 0,
                     Chips average = 15000) {
    Tourney t = tourney_new({100, 15000, stacks.size(), 10}, Difficulty::Medium, Rng::from_u64(7));
    FieldState& f = t.field;
    f.table_stacks = stacks;
    f.level_index = level_index;
    f.players_remaining = remaining;
    f.players_elsewhere = remaining - stacks.size();
    f.chips_elsewhere = average * f.players_elsewhere;
    const BlindLevel level = current_blind_level(f);
    const TableConfig config{
        stacks.size(), level.small_blind, level.big_blind, level.ante, 15000, 0, 0, false};
    t.game = new_game(config, button, stacks, testutil::stacked_deck(holes, board));
    t.button = button;
    return t;
}

// Holes for n seats: the hero's first, then distinct filler hands.
inline std::vector<HoleCards> holes(std::string_view hero, std::size_t n,
                                    std::vector<std::string_view> villains = {}) {
    static constexpr std::string_view kFill[] = {"2c3d", "4c5d", "6c7d", "8c9d", "TcJd",
                                                 "2h3s", "4h5s", "6h7s", "8h9s"};
    std::vector<HoleCards> out{testutil::parse_hole(hero)};
    for (std::size_t i = 1; i < n; ++i)
        out.push_back(
            testutil::parse_hole(i - 1 < villains.size() ? villains[i - 1] : kFill[i - 1]));
    return out;
}

// A villain's scripted action; the test fails when the engine refuses it.
inline void act(Tourney& t, Action a) {
    ASSERT_NE(t.game.to_act, std::size_t{0});
    const std::optional<ActionError> e = apply_action(t.game, a);
    ASSERT_FALSE(e) << action_error_name(*e);
    after_tournament_action(t);
}

// The category a chart row's or hint's own words name ("call", "check", "fold", "raise"); "" for
// none. Read apart from the coach's own matching, so a test does not grade the coach by itself.
inline std::string_view named_category(std::string_view label) {
    std::string l(label);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string_view w : {"raise", "bet", "squeeze", "jam", "iso", "shove"})
        if (l.find(w) != std::string::npos) return "raise";
    if (l.starts_with("call") || l.find("limp") != std::string::npos) return "call";
    if (l == "check") return "check";
    if (l == "fold") return "fold";
    return "";
}

// The passive actions the legal actions allow (no raise), fold first.
inline std::vector<ActionKind> passive_kinds(const LegalActions& legal) {
    std::vector<ActionKind> kinds{ActionKind::Fold};
    if (legal.can_check) kinds.push_back(ActionKind::Check);
    if (legal.can_call) kinds.push_back(ActionKind::Call);
    return kinds;
}

inline Action passive_action(ActionKind kind) {
    return kind == ActionKind::Fold    ? Action::fold()
           : kind == ActionKind::Check ? Action::check()
                                       : Action::call();
}

} // namespace tourney_spots
