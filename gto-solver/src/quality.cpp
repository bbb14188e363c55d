/*
 * Judges how far a solve's answer can be relied on. Exploitability as a percentage of the starting
 * pot sets the grade, and then the reach of the decision and the gap between its played rows can
 * lower that grade to NotSolved with a reason. An unfinished answer carries NaN as its
 * exploitability, which passes no limit.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "gto/service.hpp"

namespace gto {

SolveQualityLimits solve_quality_limits() {
    return {VELDRIN_SOLVED_PCT, VELDRIN_CLOSE_PCT, VELDRIN_REACH_FLOOR_PCT, VELDRIN_ROW_GAP_PCT,
            VELDRIN_ROW_GAP_BB};
}

double solve_quality_pct(const SolveOutput& out) {
    if (!std::isfinite(out.exploitability)) return std::numeric_limits<double>::quiet_NaN();
    return 100.0 * out.exploitability / double(std::max<std::int32_t>(out.starting_pot, 1));
}

// The best value is taken over all rows, even rarely played ones: a row worth 10 played 5 % and
// one worth 7 played 95 % give a gap of 3. With no rows the gap is 0.
double row_gap(const SolveOutput& out) {
    // At equilibrium every row a hand plays is worth the same, so a row the coach calls In range
    // (played 10 % or more) that lies well below the best one shows the decision unsettled.
    double best = -std::numeric_limits<double>::infinity();
    for (const ActionRow& r : out.actions) best = std::max(best, r.ev);
    double gap = 0.0;
    for (const ActionRow& r : out.actions)
        if (r.freq >= 0.1) gap = std::max(gap, best - r.ev);
    return gap;
}

SolveVerdict solve_verdict(const SolveOutput& out) {
    const double pct = solve_quality_pct(out);
    const SolveQualityLimits limits = solve_quality_limits();
    SolveVerdict v;
    if (pct <= limits.solved_pct)
        v.quality = SolveQuality::Solved;
    else if (pct <= limits.close_pct)
        v.quality = SolveQuality::Close;
    else
        return v; // NaN included
    // NaN figures count as off the path: nothing here was measured.
    const bool reached =
        100.0 * out.opponent_reach >= limits.reach_floor_pct && out.hero_reach > 0.0;
    // The larger of the two allowances holds, so in a small pot the big blind's share keeps tiny
    // differences from counting.
    const double allowed =
        std::max(limits.row_gap_bb * double(std::max<std::int32_t>(out.min_bet, 1)),
                 limits.row_gap_pct / 100.0 * double(std::max<std::int32_t>(out.decision_pot, 1)));
    // Reach is tested first, so OffPath is the reason given when both tests fail.
    if (!reached)
        v = {SolveQuality::NotSolved, QualityReason::OffPath};
    else if (row_gap(out) > allowed)
        v = {SolveQuality::NotSolved, QualityReason::Unsettled};
    return v;
}

SolveQuality solve_quality(const SolveOutput& out) {
    return solve_verdict(out).quality;
}

const char* quality_name(SolveQuality quality) {
    switch (quality) {
    case SolveQuality::Solved: return "Solved";
    case SolveQuality::Close: return "Close";
    case SolveQuality::NotSolved: break;
    }
    return "NotSolved";
}

// Null stands for no reason, so callers must check before using the text.
const char* reason_name(QualityReason reason) {
    switch (reason) {
    case QualityReason::OffPath: return "OffPath";
    case QualityReason::Unsettled: return "Unsettled";
    case QualityReason::None: break;
    }
    return nullptr;
}

SolveOutput unfinished_answer(std::int32_t starting_pot, std::optional<double> facing_bet) {
    SolveOutput out;
    out.exploitability = std::numeric_limits<double>::quiet_NaN();
    out.facing_bet = facing_bet;
    out.starting_pot = std::max<std::int32_t>(starting_pot, 1);
    out.decision_pot = out.starting_pot;
    return out;
}

} // namespace gto
