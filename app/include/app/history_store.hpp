#pragma once
// The typed history store: the two record lists and their lifetime aggregates, loaded and
// saved whole, and the load–change–save cycle of the history edit commands.
//
// Data model: a list is newest first (`SessionRecord` / `TournamentRecord`, records/); after
// any archive it holds at most `kHistoryCap` records, a longer list written by hand reads
// whole. A missing file gives the empty list or the all-zero aggregate, and so does an
// unreadable one (bytes that do not read as the file's form), but its `LoadState` says which,
// and the next save of that file sets the unreadable one aside first. A load fails only for a
// file too large for the memory left (`HistoryTooLarge`, history_files.hpp).
// Loading repairs id 0 to the record's `ts_ms` in memory. A save replaces every NaN or
// infinite float with 0 (in what it writes, not in the caller's value) and reports the
// system's reason when it fails.
//
// Locking: every load and every whole load–change–save cycle holds `HistoryLock` (the
// in-process mutex and the data folder's lock, history_files.hpp); the loads and saves take it
// as a parameter so that no file access can run without it. Never take it while a slot lock is
// held, nor a slot lock while holding it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/history_files.hpp"
#include "records/history_records.hpp"

namespace app {

// The newest records a list keeps; the archive folds the rest into the aggregate.
inline constexpr std::size_t kHistoryCap = 100;

using SessionList = std::vector<records::SessionRecord>;
using TournamentList = std::vector<records::TournamentRecord>;

template <class T>
struct Loaded {
    T value{};
    LoadState state = LoadState::Missing;
};

Loaded<SessionList> load_session_history(const HistoryLock& lock, const AppHandle& handle);
Loaded<records::CashOverflow> load_cash_overflow(const HistoryLock& lock, const AppHandle& handle);
Loaded<TournamentList> load_tournament_history(const HistoryLock& lock, const AppHandle& handle);
Loaded<records::TourneyOverflow> load_tourney_overflow(const HistoryLock& lock,
                                                       const AppHandle& handle);

// `loaded` is the state the same cycle's load saw of this file (Unreadable: set it aside).
SaveError save_session_history(const HistoryLock& lock, const AppHandle& handle,
                               const SessionList& records, LoadState loaded);
SaveError save_cash_overflow(const HistoryLock& lock, const AppHandle& handle,
                             const records::CashOverflow& aggregate, LoadState loaded);
SaveError save_tournament_history(const HistoryLock& lock, const AppHandle& handle,
                                  const TournamentList& records, LoadState loaded);
SaveError save_tourney_overflow(const HistoryLock& lock, const AppHandle& handle,
                                const records::TourneyOverflow& aggregate, LoadState loaded);

// The bytes a save of the list writes (every non-finite float as 0).
std::string session_list_text(const SessionList& records);
std::string tournament_list_text(const TournamentList& records);

// A list and its aggregate in one commit: both land or neither (history_files.hpp).
SaveError save_session_history_and_overflow(const HistoryLock& lock, const AppHandle& handle,
                                            const SessionList& records, LoadState list_loaded,
                                            const records::CashOverflow& aggregate,
                                            LoadState aggregate_loaded);
SaveError save_tournament_history_and_overflow(const HistoryLock& lock, const AppHandle& handle,
                                               const TournamentList& records, LoadState list_loaded,
                                               const records::TourneyOverflow& aggregate,
                                               LoadState aggregate_loaded);

// One whole edit cycle under the history lock: load the list, `change` it, save it (also when
// nothing changed). `records` is the list as it stands in memory afterwards, which is the
// command's reply even when the save failed; `error` is the save's outcome.
template <class List>
struct Edited {
    List records;
    SaveError error;
};
Edited<SessionList> edit_session_history(const AppHandle& handle,
                                         const std::function<void(SessionList&)>& change);
Edited<TournamentList> edit_tournament_history(const AppHandle& handle,
                                               const std::function<void(TournamentList&)>& change);

} // namespace app
