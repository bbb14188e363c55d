#pragma once
// The application layer's stored records: one archived cash session or tournament, the
// lifetime aggregates of the records that fell off the 100-record lists, and the bot-step reply.
//
// Data model. Fields in the order the history files write them. `id` and `ts_ms` are
// milliseconds since the Unix epoch (`id` is `ts_ms` when the record is made; a stored 0 is
// repaired by the history store, not by the reader). `name` and `notes` are absent until the
// user sets them. The aggregates' counts are unsigned 64-bit sums; their f64 sums are finite.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "poker/cash/records.hpp"
#include "poker/preflop/grading.hpp"
#include "poker/tournament/records.hpp"

namespace records {

struct SessionRecord {
    std::uint64_t id = 0;
    std::uint64_t ts_ms = 0;
    std::optional<std::string> name;
    std::optional<std::string> notes;
    poker::SessionSummary summary;
    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

struct TournamentRecord {
    std::uint64_t id = 0;
    std::uint64_t ts_ms = 0;
    std::optional<std::string> name;
    std::optional<std::string> notes;
    poker::TournamentSummary summary;
    friend bool operator==(const TournamentRecord&, const TournamentRecord&) = default;
};

// One aggregated breakdown row: a style, skill or position and its sums.
struct OverflowPerf {
    std::string key;
    std::uint64_t decisions = 0;
    double acc_weighted = 0.0; // accuracy percent × decisions, summed
    double ev_lost_bb = 0.0;
    std::uint64_t hands = 0;
    double net_bb = 0.0; // each session's net in its own big blinds, summed
    friend bool operator==(const OverflowPerf&, const OverflowPerf&) = default;
};

// The cash sessions beyond the newest 100.
struct CashOverflow {
    std::uint64_t sessions = 0;
    std::uint64_t hands_played = 0;
    std::uint64_t decisions = 0;
    double ev_lost_bb = 0.0;
    double net_bb = 0.0;
    double acc_weighted = 0.0; // accuracy percent × decisions, summed
    double opt_weighted = 0.0; // optimal percent × decisions, summed
    std::vector<OverflowPerf> by_style;
    std::vector<OverflowPerf> by_skill;
    std::vector<OverflowPerf> by_position;
    std::vector<poker::FreqBucket> freq;
    std::vector<poker::MdfBucket> mdf;
    friend bool operator==(const CashOverflow&, const CashOverflow&) = default;
};

// The tournaments beyond the newest 100; "completed" counts only finished tournaments.
struct TourneyOverflow {
    std::uint64_t tournaments = 0;
    std::uint64_t completed = 0;
    std::uint64_t wins = 0;
    std::uint64_t itm = 0;
    std::uint64_t final_tables = 0;
    std::uint64_t deep_runs = 0;
    std::uint64_t dist_won = 0;
    std::uint64_t dist_ft = 0;
    std::uint64_t dist_itm = 0;
    std::uint64_t dist_bust = 0;
    double cash_buyins_sum = 0.0;
    double finish_place_pct_sum = 0.0;
    std::uint64_t hands_played = 0;
    std::uint64_t pf_decisions = 0;
    double pf_correct = 0.0; // fractional
    std::uint64_t decisions_graded = 0;
    double acc_weighted = 0.0;
    double ev_lost_bb = 0.0;
    std::vector<poker::TourneyLeakRow> leaks;
    std::vector<poker::TourneyLeakRow> regime_stats;
    std::vector<OverflowPerf> by_style;
    std::vector<OverflowPerf> by_skill;
    std::vector<OverflowPerf> by_position;
    std::vector<poker::FreqBucket> freq;
    std::vector<poker::MdfBucket> mdf;
    friend bool operator==(const TourneyOverflow&, const TourneyOverflow&) = default;
};

// A bot step: whether a bot acted, and the table view after it (GameView or TournamentView).
template <class View>
struct StepReply {
    bool acted = false;
    View view;
};

} // namespace records
