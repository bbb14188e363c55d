/*
 * Grades a drill answer against the advice rows: the primary row is optimal, another listed row is
 * in range, and the rest is a mistake unless it is a fold covered by unlisted frequency.
 */
#include "poker/preflop/grading.hpp"

#include <algorithm>

#include "poker/engine/format.hpp"

namespace poker {

std::string_view verdict_name(Verdict v) {
    switch (v) {
    case Verdict::Optimal: return "Optimal";
    case Verdict::InRange: return "InRange";
    case Verdict::Mistake: break;
    }
    return "Mistake";
}

Grade grade_against_rows(std::span<const PreflopActionRow> rows, std::optional<std::size_t> match,
                         bool chose_fold) {
    // A missing or out-of-range match falls through to the fold check.
    if (match && *match < rows.size()) {
        const PreflopActionRow& row = rows[*match];
        if (row.primary) return {Verdict::Optimal, "Optimal — " + row.label};
        return {Verdict::InRange,
                "In range — " + format_fixed(row.freq * 100.0, 0) + "% " + row.label};
    }
    double listed = 0.0;
    for (const auto& r : rows) listed += r.freq;
    // Rows adding up to 0.7 leave 0.3, so a fold is graded as 30%. Capping at 1 stops an overfull
    // list from giving a negative rest.
    const double remainder = 1.0 - std::min(listed, 1.0);
    if (chose_fold && remainder > 0.001)
        return {Verdict::InRange, "In range — " + format_fixed(remainder * 100.0, 0) +
                                      "% fold (the unlisted remainder)"};
    const auto primary =
        std::find_if(rows.begin(), rows.end(), [](const PreflopActionRow& r) { return r.primary; });
    return {Verdict::Mistake,
            "GTO prefers " + (primary != rows.end() ? primary->label : std::string("—"))};
}

} // namespace poker
