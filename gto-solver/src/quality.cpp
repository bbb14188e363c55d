#include <algorithm>
#include <cmath>
#include <limits>

#include "gto/service.hpp"

namespace gto {

SolveQualityLimits solve_quality_limits() {
    return {VELDRIN_SOLVED_PCT, VELDRIN_CLOSE_PCT};
}

double solve_quality_pct(const SolveOutput& out) {
    if (!std::isfinite(out.exploitability)) return std::numeric_limits<double>::quiet_NaN();
    return 100.0 * out.exploitability / double(std::max<std::int32_t>(out.starting_pot, 1));
}

SolveQuality solve_quality(const SolveOutput& out) {
    const double pct = solve_quality_pct(out);
    const SolveQualityLimits limits = solve_quality_limits();
    if (pct <= limits.solved_pct) return SolveQuality::Solved;
    if (pct <= limits.close_pct) return SolveQuality::Close;
    return SolveQuality::NotSolved; // NaN included
}

SolveOutput unfinished_answer(std::int32_t starting_pot, std::optional<double> facing_bet) {
    SolveOutput out;
    out.exploitability = std::numeric_limits<double>::quiet_NaN();
    out.facing_bet = facing_bet;
    out.starting_pot = std::max<std::int32_t>(starting_pot, 1);
    return out;
}

} // namespace gto
