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
// A live solve answers within this long of its job taking the solve lock, the game's build and
// its storage's allocation included: a player is never left with a solver card that does not
// fill. It stops iterating in time to measure what it reached and answer with it.
inline constexpr std::chrono::seconds kLiveSolveTimeLimit{60};
// A walk still running this long after the limit (the machine slowed past the plan) is cut
// short, and the answer says no iteration finished: within 65 s in all.
inline constexpr std::chrono::seconds kLiveSolveCutMargin{4};

struct SolveService {
    template <class SolveRequest>
    using Solve = std::function<gto::Result<std::optional<gto::SolveOutput>>(
        const SolveRequest&, std::uint32_t, const gto::SolveStops&)>;
    Solve<gto::SpotRequest> spot = gto::solve_spot_live;
    Solve<gto::LineRequest> line = gto::solve_line_live;
    std::chrono::steady_clock::duration time_limit = kLiveSolveTimeLimit;
    std::chrono::steady_clock::duration cut_margin = kLiveSolveCutMargin;
    // The memory watch, and the judgement before the allocation (gto::SolveStops).
    bool watch_memory = true;
    bool estimate_first = true;
};

// Jobs made from now on call `service` (the real one with kLiveSolveTimeLimit by default).
void set_solve_service(SolveService service);

} // namespace app
