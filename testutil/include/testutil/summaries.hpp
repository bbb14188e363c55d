#pragma once
// Stored-history summaries shaped like real ones: 5 style, 3 skill and 6 position rows, 40
// frequency and 4 fold (MDF) rows, about 6 KB as a record.
#include <cstdint>

#include "poker/cash/records.hpp"
#include "poker/tournament/records.hpp"

namespace testutil {

// `seed` varies the numbers so that records differ; hands_played is `hands`.
poker::SessionSummary realistic_session_summary(std::uint64_t seed, std::uint64_t hands = 120);
poker::TournamentSummary realistic_tournament_summary(std::uint64_t seed,
                                                      std::uint32_t hands = 140);

} // namespace testutil
