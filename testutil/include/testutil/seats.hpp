#pragma once
// Tournament seat views made from cash seat views, for fixtures that want both tables alike.
#include "poker/cash/records.hpp"
#include "poker/tournament/records.hpp"

namespace testutil {

// The cash seat's fields, with the stack in big blinds; a tournament seat has no observed counts.
poker::TourneySeatView tourney_seat(const poker::SeatView& seat, double big_blind);

} // namespace testutil
