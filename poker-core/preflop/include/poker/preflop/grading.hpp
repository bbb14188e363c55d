#pragma once
// The decision grade, drill formats and frequency bucket shared by drill, coach and statistics.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "poker/preflop/advice.hpp"

namespace poker {

enum class Verdict : std::uint8_t { Optimal, InRange, Mistake };
// "Optimal", "InRange", "Mistake".
std::string_view verdict_name(Verdict v);

// A preflop choice graded against advice rows, worded alike by the drill and the coach.
struct Grade {
    Verdict verdict = Verdict::Mistake;
    std::string message;
};
// `match` is the first row the choice matches. Optimal on the primary row, InRange on another
// row or on a fold while the rows leave more than 0.001 unlisted, else a Mistake naming the
// first primary row ("—" without one). Percentages are written without decimals.
Grade grade_against_rows(std::span<const PreflopActionRow> rows, std::optional<std::size_t> match,
                         bool chose_fold);

enum class DrillFormat : std::uint8_t { Cash, Tourney };

// One preflop action-frequency bucket: `n` graded decisions of the situation, the advice's
// frequencies of the category summed in `expected`, the hero's picks of it in `actual` and the
// summed Bernoulli variances f × (1 − f) in `var`. The user interface sends merged lists back
// to the drill as its bias.
struct FreqBucket {
    std::string situation;
    std::string category;
    std::uint64_t n = 0;
    double expected = 0.0;
    std::uint64_t actual = 0;
    double var = 0.0;
    friend bool operator==(const FreqBucket&, const FreqBucket&) = default;
};

} // namespace poker
