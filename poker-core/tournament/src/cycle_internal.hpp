#pragma once
// Steps of the tournament's hand cycle that tests reach on their own.
#include "poker/engine/rng.hpp"
#include "poker/tournament/field.hpp"

#include <cstddef>
#include <vector>

namespace poker::detail {

// Players bust at the other tables, one uniform draw per attempt: 0.3 o^2 attempts per table
// elsewhere (players there over the seats here), o = how far the field's average stack lies
// below 45 big blinds, as a share of 45. Nothing is drawn with fewer than two players elsewhere.
void eliminate_elsewhere(FieldState& field, Chips big_blind, Rng& rng);

// Takes the villains' seats left without chips off the table, each from players_remaining (their
// places are settled): the field the next hand starts from. Gives their indexes, highest first.
std::vector<std::size_t> drop_busted_seats(FieldState& field);

} // namespace poker::detail
