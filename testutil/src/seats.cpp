/*
 * Copies a cash seat view field by field into a tournament one; a field added to both types has to
 * be added here too.
 */
#include "testutil/seats.hpp"

namespace testutil {

poker::TourneySeatView tourney_seat(const poker::SeatView& s, double big_blind) {
    poker::TourneySeatView t;
    t.seat = s.seat;
    t.stack = s.stack;
    // A stack of 10000 at a big blind of 100 gives 100.0; big_blind must not be zero.
    t.stack_bb = static_cast<double>(s.stack) / big_blind;
    t.committed_street = s.committed_street;
    t.committed_total = s.committed_total;
    t.status = s.status;
    t.hole = s.hole;
    t.style = s.style;
    t.skill = s.skill;
    t.is_button = s.is_button;
    t.is_hero = s.is_hero;
    t.is_to_act = s.is_to_act;
    t.read_correct = s.read_correct;
    t.read_level = s.read_level;
    t.coarse_style = s.coarse_style;
    t.exploit = s.exploit;
    return t;
}

} // namespace testutil
