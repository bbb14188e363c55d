#pragma once
// Archiving a finished game into its history list, and the lifetime aggregates that keep the
// records falling off the list's end.
//
// An archive puts a new record (id = ts_ms = the archive time in ms) at the head of the list.
// When the list then holds more than `kHistoryCap` records, the surplus (positions 100 on,
// newest first) is folded into a copy of the aggregate, the list is cut to 100, and both files
// are saved in one commit (history_files.hpp): under a kill or a failure at any step either
// both land or neither, so no record is counted twice or lost. When that commit fails before
// it is decided, the list alone is saved uncut with the new record; the next archive folds the
// surplus. Either way the record is stored. It is not stored when no save could be made (a
// full disk, a read-only or vanished folder, the history lock refused or held by another
// process) or a history file is too large for the memory left: then the files stay byte for
// byte as they were and the archive says why, so that its caller keeps the live game.
//
// Fold rules. Cash: bb = the summary's big blind, 1 when it is 0; net results are added in
// that session's big blinds; accuracy and optimal percent are weighted by decisions.
// Tournament: counts, hands and decisions always; finish statistics only when completed; a
// final table is place ≤ 9, a deep run place ≤ max(⌈field × 0.1⌉, 1) (the product in floating
// point). Rows are found by their key text, byte for byte, and a new key is appended last.
// Unsigned sums saturate instead of wrapping.
#include <cstdint>
#include <span>
#include <vector>

#include "app/app_state.hpp"
#include "app/history_files.hpp"
#include "poker/cash/records.hpp"
#include "poker/tournament/records.hpp"
#include "records/history_records.hpp"

namespace app {

// Key (situation, category): n, expected, actual, var are added.
void merge_freq_buckets(std::vector<poker::FreqBucket>& into,
                        std::span<const poker::FreqBucket> rows);
// Key bucket: faced, continued, required_sum, var_sum.
void merge_mdf_buckets(std::vector<poker::MdfBucket>& into, std::span<const poker::MdfBucket> rows);
// Key category: decisions, mistakes (32-bit sums), ev_lost_bb.
void merge_leak_rows(std::vector<poker::TourneyLeakRow>& into,
                     std::span<const poker::TourneyLeakRow> rows);

void fold_session(records::CashOverflow& aggregate, const poker::SessionSummary& summary);
void fold_tournament(records::TourneyOverflow& aggregate, const poker::TournamentSummary& summary);

// The file part of an archive, for a summary already built with no slot lock held: nothing
// happens when `hands_played` is 0. Runs under the history lock. Returns why the record is not
// stored (also written to stderr), nullopt once it is; never throws.
SaveError archive_session_summary(const AppHandle& handle, const poker::SessionSummary& summary,
                                  std::uint64_t ts_ms);
SaveError archive_tournament_summary(const AppHandle& handle,
                                     const poker::TournamentSummary& summary, std::uint64_t ts_ms);

// The same under a history lock the caller holds (the start-up step for the kept games).
SaveError archive_summary(const HistoryLock& lock, const AppHandle& handle,
                          const poker::SessionSummary& summary, std::uint64_t ts_ms);
SaveError archive_summary(const HistoryLock& lock, const AppHandle& handle,
                          const poker::TournamentSummary& summary, std::uint64_t ts_ms);

// A live game: lock its slot, build the summary of the object in it, unlock, then the file
// part above with the time now. An empty slot does nothing. The slot keeps its object: the
// caller empties or replaces it once this answers nullopt, and keeps it otherwise, so that a
// later archive can still store it. The game's kept file (kept_games.hpp) is first stamped
// with the record and goes once it is stored. The failure reads "could not store the session:
// {reason}"
// ("… the tournament: …"). Never holds the slot lock and the history lock together.
SaveError archive_active_session(AppState& state, const AppHandle& handle);
SaveError archive_active_tournament(AppState& state, const AppHandle& handle);

} // namespace app
