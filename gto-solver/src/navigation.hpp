#pragma once
// From the root of a solved game to the hero's decision: the spot's one or two steps, or the
// whole postflop line of the hand with its turn and river dealt. Live bet amounts rarely equal
// the tree's, so bets are matched to the nearest tree amount (the earlier child on ties).
#include <cstdint>
#include <optional>
#include <string>

#include "gto/service.hpp"
#include "trelvane/game/base.hpp"

namespace gto {

class LiveSolve;

// The in-pool part of a spot solve: allocate, solve, navigate, read the result; nullopt when
// `stops` found the request stale or `live` (when given: the deadline's plan, the cutoff and the
// memory watch) ended the solve.
Result<std::optional<SolveOutput>>
navigate_spot(trelvane::SolverGame& game, const SpotRequest& request, std::uint32_t max_iterations,
              const SolveStops& stops = {}, LiveSolve* live = nullptr);

// The in-pool part of a line solve: allocate, solve, replay the line, read the result.
Result<std::optional<SolveOutput>>
replay_line(trelvane::SolverGame& game, const LineRequest& request, std::uint32_t max_iterations,
            const SolveStops& stops = {}, LiveSolve* live = nullptr);

// Single steps; each picks among the current node's actions and plays it.
trelvane::Status play_check(trelvane::SolverGame& game);
trelvane::Status play_bet_near(trelvane::SolverGame& game, std::int32_t target);
trelvane::Status play_line_check(trelvane::SolverGame& game);
trelvane::Status play_line_call(trelvane::SolverGame& game);
// The played action's amount.
Result<std::int32_t> play_line_aggressive(trelvane::SolverGame& game, std::int32_t target);
Result<std::int32_t> play_line_allin(trelvane::SolverGame& game);
// Deals the request's turn or river, whichever the board needs next.
trelvane::Status deal_line_card(trelvane::SolverGame& game, const std::optional<std::string>& turn,
                                const std::optional<std::string>& river);

// round(value) with halves away from zero, limited to the i32 range; NaN gives 0.
std::int32_t rounded_chips(double value);

} // namespace gto
