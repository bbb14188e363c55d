/*
 * Sets up a tournament at a chosen hand: a newly made tourney has its level and stacks
 * overwritten, then gets a game dealt from a deck stacked with the given cards.
 */
#include "testutil/tourneys.hpp"

#include "testutil/games.hpp"

#include <algorithm>

namespace testutil {

poker::Tourney tourney_spot(const std::vector<poker::Chips>& stacks, std::size_t button,
                            std::span<const poker::HoleCards> holes,
                            std::span<const poker::Card> board, std::uint64_t level) {
    using namespace poker;
    Tourney t = tourney_new({90, 15000, 9, 10}, Difficulty::Medium, Rng::from_u64(1));
    t.field.level_index = level;
    t.field.table_stacks = stacks;
    t.profiles.resize(stacks.size());
    t.read_levels.resize(stacks.size());

    std::vector<HoleCards> dealt(holes.begin(), holes.end());
    std::vector<Card> used(board.begin(), board.end());
    for (const HoleCards& h : dealt) used.insert(used.end(), h.begin(), h.end());
    std::vector<Card> spare;
    // Leaving out the board and the given holes keeps a filler hand from repeating a card.
    for (const Card c : new_deck())
        if (std::find(used.begin(), used.end(), c) == used.end()) spare.push_back(c);
    const auto seated = static_cast<std::size_t>(
        std::count_if(stacks.begin(), stacks.end(), [](Chips s) { return s > 0; }));
    // Stacks 500, 0, 800 with one given hand: seated is 2, so one filler, spare[0] and spare[1],
    // is added.
    for (std::size_t i = 0; dealt.size() < seated; i += 2)
        dealt.push_back({spare[i], spare[i + 1]});

    // Reads t.field, so the level must be set first.
    const BlindLevel lv = current_blind_level(t.field);
    const TableConfig config{stacks.size(), lv.small_blind, lv.big_blind, lv.ante, 15000, 0, 0,
                             false};
    t.game = new_game(config, button, stacks, stacked_deck(dealt, board));
    t.button = button;
    return t;
}

} // namespace testutil
