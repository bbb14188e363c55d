#pragma once
// The keys the cash and the tournament seat views share, "committed_street" to "exploit": both
// records name these members alike.
#include <cstddef>

#include "records/advice_records.hpp"
#include "records/json_names.hpp"
#include "records/json_writer.hpp"

namespace records {

template <class Seat>
void write_seat_view_fields(ObjectWriter& o, const Seat& seat) {
    write_u64(o.key("committed_street"), seat.committed_street);
    write_u64(o.key("committed_total"), seat.committed_total);
    write_name(o.key("status"), kSeatStatusNames[static_cast<std::size_t>(seat.status)]);
    write_hole(o.key("hole"), seat.hole);
    write_optional_string(o.key("style"), seat.style);
    write_optional_string(o.key("skill"), seat.skill);
    write_bool(o.key("is_button"), seat.is_button);
    write_bool(o.key("is_hero"), seat.is_hero);
    write_bool(o.key("is_to_act"), seat.is_to_act);
    write_bool(o.key("read_correct"), seat.read_correct);
    write_name(o.key("read_level"), poker::read_level_name(seat.read_level));
    write_optional_string(o.key("coarse_style"), seat.coarse_style);
    write_exploit_advice_field(o, seat.exploit);
}

} // namespace records
