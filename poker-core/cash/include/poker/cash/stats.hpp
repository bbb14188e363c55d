#pragma once
// The statistics tally of the hero's decisions and hands, its live report and session summary.
//
// Data model: the records live in records.hpp (SessionStats, LiveStats, SessionSummary
// and their rows). Chips are whole chips, EV lost in big blinds, percentages 0 to 100, win rates
// in big blinds per 100 hands. Every rate guards its divisor: a big blind of 0 counts as 1 and
// a rate over a count of 0 is 0. The only non-finite numbers are the infinite standard error and
// interval bounds of a win rate over fewer than two hands. The row builders and sorts are public
// so the tournament, which keeps maps of the same shapes, lists its rows alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poker/cash/session.hpp"
#include "poker/preflop/grading.hpp"

namespace poker {

// Most decisions the tally's `recent` log keeps, newest last.
inline constexpr std::size_t kRecentDecisions = 60;
// Most leak rows the live report lists.
inline constexpr std::size_t kMaxLeakRows = 8;

// ---- Feeding the tally (none fails) ------------------------------------------------------------

// One graded hero decision; the villain, when the coach names one, also feeds its style and
// skill rows. The leak category is "street · situation".
void record_decision(SessionStats& stats, const DecisionRecord& decision,
                     std::optional<Style> villain_style, std::optional<Skill> villain_skill);

// One category of a graded preflop advice: frequency f in [0, 1] and whether the hero chose it.
void record_frequency_sample(SessionStats& stats, std::string_view situation,
                             std::string_view category, double frequency, bool chosen);

// One postflop decision facing a bet: the required defence frequency r in [0, 1].
void record_mdf_sample(SessionStats& stats, std::string_view bucket, double required,
                       bool continued);

// One finished hand: the hero's net chips, the last villain aggressor faced and the position.
void record_hand_result(SessionStats& stats, std::int64_t net, std::optional<Style> villain_style,
                        std::optional<Skill> villain_skill, std::string_view position);

// "street · situation", the key of a decision's leak row.
std::string leak_category(const DecisionRecord& decision);

// ---- Reports -----------------------------------------------------------------------------------

// The two-sided 95% Student-t value for n hands (n − 1 degrees of freedom); 1.96 above 30.
// Infinite below two hands.
double student_t_95(std::uint64_t hands);

// The live panel from a tally, the all-in account and the table's big blind.
LiveStats build_live_stats(const SessionStats& stats, const AllInEv& allin, Chips big_blind);
LiveStats build_live_stats(const Session& session);

// The archived record of a cash session; every number finite.
SessionSummary session_summary(const Session& session);

// ---- Row builders and orders (shared with the tournament) --------------------------------------

// One row per map entry, in the map's order (callers sort).
std::vector<FreqBucket> collect_stat_rows(const FreqStatMap& freq);
std::vector<MdfBucket> collect_perf_rows(const MdfStatMap& mdf);
// The decision log newest first.
std::vector<DecisionRecord> clone_decisions_reversed(std::span<const DecisionRecord> log);

// Stable sorts: positions by seat order (position_rank) then name; frequency rows by
// situation then category; MDF rows by street, size bucket (situation_rank) then label; cash
// leaks by EV lost, descending. Text order is byte order.
void sort_freq_rows(std::vector<FreqBucket>& rows);
void sort_mdf_rows(std::vector<MdfBucket>& rows);
void sort_position_rows(std::vector<PositionPerf>& rows);
void sort_cash_leaks(std::vector<LeakRow>& rows);

// One insertion step: the row at index i moves left past every row of the sorted prefix
// [0, i) it must precede, never past an equal one. Running it for i = 1 .. size − 1 gives the
// stable sort's order. An index at or beyond the end does nothing.
void sort_freq_rows_insert(std::vector<FreqBucket>& rows, std::size_t i);
void sort_mdf_rows_insert(std::vector<MdfBucket>& rows, std::size_t i);
void sort_position_rows_insert(std::vector<PositionPerf>& rows, std::size_t i);
// The whole insertion pass of the leak order over every index from `start` on.
void sort_cash_leaks_insert(std::vector<LeakRow>& rows, std::size_t start);

} // namespace poker
