#pragma once
// Cash tables and prepared sessions shared by the session tests and the benchmarks.
#include <cstddef>
#include <cstdint>

#include "poker/cash/session.hpp"
#include "poker/engine/game.hpp"

namespace testutil {

// A cash table of `seats` seats, no ante, no rake, no straddle.
poker::TableConfig cash_table(std::size_t seats, poker::Chips stack = 10000,
                              poker::Chips small_blind = 50, poker::Chips big_blind = 100);

// The heaviest realistic cash command: nine seats (blinds 50/100, 10000 each) from new_session
// with the hero (seat 0) on the button, everybody limped in and called a flop bet, and on the
// turn of a two-tone board the small and big blind checked, UTG (seat 3) bet 1200 and seats 4
// to 7 called: every villain holds a flop and a turn sample. `hero_to_act` lets seat 8 call too,
// else seat 8 is still to act. The decision log is full (60 records of earlier hands). The seed
// is the first from 13 up whose turn board shows exactly two suits.
poker::Session nine_seat_turn_spot(bool hero_to_act);

// Four seats all-in on the flop of hand 1 (the hero's call closing the betting, applied straight
// to the hand engine), the all-in snapshot taken but the hand not yet recorded, and 500 earlier
// hand records held: next_session_hand then books the all-in sample.
poker::Session flop_allin_showdown_spot();

} // namespace testutil
