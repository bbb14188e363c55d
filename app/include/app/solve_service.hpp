#pragma once
// The solve service behind the three solve commands, and the limits the commands give it.
// Public so that tests and benchmarks can put a stand-in or a shorter time limit in its place.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "gto/service.hpp"

namespace app {

inline constexpr std::uint32_t kSolveIterations = 1000;
// A live solve still iterating after this long answers the strategy it reached: a player is
// never left with a solver card that does not fill.
inline constexpr std::chrono::seconds kLiveSolveTimeLimit{60};

struct SolveService {
    template <class SolveRequest>
    using Solve = std::function<gto::Result<std::optional<gto::SolveOutput>>(
        const SolveRequest&, std::uint32_t, const gto::SolveStops&)>;
    Solve<gto::SpotRequest> spot = gto::solve_spot_live;
    Solve<gto::LineRequest> line = gto::solve_line_live;
    std::chrono::steady_clock::duration time_limit = kLiveSolveTimeLimit;
};

// Jobs made from now on call `service` (the real one with kLiveSolveTimeLimit by default).
void set_solve_service(SolveService service);

} // namespace app
