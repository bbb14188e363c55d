/*
 * Puts together solver requests: spot fills in the shared fields, and the named spots choose
 * board, ranges and stack.
 */
#include "testutil/solver_spots.hpp"

#include <utility>

namespace testutil {

gto::SpotRequest spot(std::string board, std::string oop, std::string ip, std::int32_t stack,
                      std::string hero_hand) {
    // Fields not set here, the rake among them, keep the defaults of SpotRequest; river_spot sets
    // the rake afterwards.
    gto::SpotRequest r;
    r.board = std::move(board);
    r.oop_range = std::move(oop);
    r.ip_range = std::move(ip);
    r.hero_hand = std::move(hero_hand);
    r.starting_pot = kPot;
    r.effective_stack = stack;
    r.hero_is_oop = true;
    return r;
}

gto::SpotRequest river_spot(double rake_rate, double rake_cap) {
    // turn_spot and wide_flop_spot use the same ranges and stack on the first four and three cards
    // of this board.
    gto::SpotRequest r = spot("Td9d6hQc2s", kWideOop, kWideIp, 450);
    r.rake_rate = rake_rate;
    r.rake_cap = rake_cap;
    return r;
}

gto::SpotRequest turn_spot() {
    return spot("Td9d6hQc", kWideOop, kWideIp, 450);
}

gto::SpotRequest wide_flop_spot() {
    return spot("Td9d6h", kWideOop, kWideIp, 450);
}

gto::SpotRequest small_flop_spot() {
    return spot("Td9d6h", kNarrowOop, kNarrowIp, 200);
}

gto::SpotRequest small_spot(std::string board) {
    // The hero's AhAd belongs to the AA in kSmallOop, so `board` should hold neither ace.
    return spot(std::move(board), kSmallOop, kSmallIp, 300, "AhAd");
}

} // namespace testutil
