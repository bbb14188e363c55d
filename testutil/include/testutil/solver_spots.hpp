#pragma once
// Solver spots shared by the service tests and the benchmarks.
//
// The benchmarks' spots are a button open against a big-blind defence, solved with the solve
// service's tree settings; the tests' spot is small enough to solve in a few milliseconds.
#include <cstdint>
#include <string>

#include "gto/service.hpp"

namespace testutil {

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

// Seven classes each, for the service tests.
inline constexpr const char* kSmallOop = "AA,KK,QQ,AKs,KQs,JTs,T9s";
inline constexpr const char* kSmallIp = "JJ,TT,99,AQs,KJs,QJs,98s";

inline constexpr std::int32_t kPot = 100;

// A spot of pot kPot with the hero out of position.
gto::SpotRequest spot(std::string board, std::string oop, std::string ip, std::int32_t stack,
                      std::string hero_hand = "AhKh");

// The benchmarks' spots: wide ranges on the river Td9d6h Qc 2s and the turn Td9d6h Qc (stacks
// 450), narrow ones on the flop Td9d6h (stack 200).
gto::SpotRequest river_spot(double rake_rate = 0.0, double rake_cap = 0.0);
gto::SpotRequest turn_spot();
gto::SpotRequest small_flop_spot();
// The river spot's ranges on its flop (stack 450): about 1.7 GB of solver storage.
gto::SpotRequest wide_flop_spot();

// The service tests' spot: the small ranges on `board`, stack 300, the hero holding AhAd.
gto::SpotRequest small_spot(std::string board);

} // namespace testutil
