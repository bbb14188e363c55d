#pragma once
// The spots the solver benchmarks share: a button open against a big-blind defence, solved with
// the solve service's tree settings.
#include <cstdint>

#include "gto/service.hpp"

namespace solver_spots {

// Weighted ranges of a big-blind defence (out of position) and a button open (in position):
// about 420 and 310 hands on the river Td9d6h Qc 2s.
inline constexpr const char* kWideOop =
    "AA:0.2,KK:0.5,QQ:0.8,JJ,TT,99,88,77,66,55,44:0.8,33:0.7,22:0.6,AKs:0.3,AQs:0.6,AJs,ATs,A9s,"
    "A8s,A7s,A6s,A5s,A4s,A3s,A2s,KQs:0.7,KJs,KTs,K9s,K8s,K7s:0.8,K6s:0.6,K5s:0.5,QJs,QTs,Q9s,"
    "Q8s:0.8,Q7s:0.4,JTs,J9s,J8s,J7s:0.5,T9s,T8s,T7s:0.7,98s,97s,96s:0.4,87s,86s,85s:0.3,76s,"
    "75s:0.6,65s,64s:0.5,54s,53s:0.4,43s:0.3,AKo:0.2,AQo:0.7,AJo,ATo,A9o:0.8,A8o:0.6,A7o:0.5,"
    "A5o:0.5,KQo,KJo,KTo,K9o:0.6,QJo,QTo,Q9o:0.5,JTo,J9o:0.6,T9o:0.7,T8o:0.4,98o:0.5,87o:0.3";
inline constexpr const char* kWideIp =
    "AA,KK,QQ,JJ,TT,99,88,77,66,55:0.9,44:0.7,33:0.6,22:0.5,AKs,AQs,AJs,ATs,A9s,A8s,A7s,A6s,A5s,"
    "A4s,A3s,A2s:0.8,KQs,KJs,KTs,K9s,K8s:0.8,K7s:0.6,K6s:0.5,QJs,QTs,Q9s,Q8s:0.6,JTs,J9s,J8s:0.6,"
    "T9s,T8s,97s:0.8,98s,87s,86s:0.5,76s,75s:0.4,65s,64s:0.3,54s,AKo,AQo,AJo,ATo,A9o:0.6,A8o:0.4,"
    "KQo,KJo,KTo:0.8,QJo,QTo:0.7,JTo:0.7,T9o:0.3";
// About 100 hands each on the flop Td9d6h.
inline constexpr const char* kNarrowOop =
    "AA,KK,QQ,JJ,TT,99,88,AKs,AQs,AJs,KQs,QJs,JTs,T9s,98s,87s,AK:0.5";
inline constexpr const char* kNarrowIp =
    "QQ,JJ,TT,99,88,77,AQs,AJs,ATs,KQs,KJs,QJs,JTs,T9s,98s,76s,AQo:0.5,KQo:0.5";

inline constexpr std::int32_t kPot = 100;

inline gto::SpotRequest spot(const char* board, const char* oop, const char* ip, std::int32_t stack,
                             double rake_rate = 0.0, double rake_cap = 0.0) {
    gto::SpotRequest r;
    r.board = board;
    r.oop_range = oop;
    r.ip_range = ip;
    r.hero_hand = "AhKh";
    r.starting_pot = kPot;
    r.effective_stack = stack;
    r.rake_rate = rake_rate;
    r.rake_cap = rake_cap;
    r.hero_is_oop = true;
    return r;
}

inline gto::SpotRequest river_spot(double rake_rate = 0.0, double rake_cap = 0.0) {
    return spot("Td9d6hQc2s", kWideOop, kWideIp, 450, rake_rate, rake_cap);
}
inline gto::SpotRequest turn_spot() {
    return spot("Td9d6hQc", kWideOop, kWideIp, 450);
}
inline gto::SpotRequest small_flop_spot() {
    return spot("Td9d6h", kNarrowOop, kNarrowIp, 200);
}

} // namespace solver_spots
