#pragma once
// The steps of a solve behind solve_spot and solve_line, shared by the service's sources.
#include <cstdint>
#include <optional>
#include <string_view>

#include "gto/service.hpp"
#include "trelvane/pool.hpp"

namespace gto {

// The whole spot solve; solve_spot runs it.
Result<SolveOutput> solve_spot_inner(const SpotRequest& request, std::uint32_t max_iterations);

// Reads the hero's mix at the current node of a solved game (player 0 OOP, 1 IP).
// `starting_pot` is the pot the solve's stop was measured against.
Result<SolveOutput> build_result(trelvane::SolverGame& game, int hero, std::string_view hero_hand,
                                 float exploitability, std::optional<double> facing_bet,
                                 std::int32_t starting_pot);

// solver_thread_count's rule for a given variable value (nullopt: unset) and processor count
// (0: unknown).
std::uint64_t thread_count_for(std::optional<std::string_view> variable, unsigned processors);

// The process-wide pool, built on first use and kept until exit; its workers are named
// "gto-solve-" and their index. Failing to build it throws
// std::runtime_error("build capped solver thread pool"); the next call tries again.
trelvane::WorkerPool& solver_pool();

} // namespace gto
