/*
 * Loads, saves and edits the session and tournament lists and the overflow aggregate that goes
 * with each, stored as JSON files reached under a HistoryLock. A load reads the text, parses it
 * and, for the lists, fills in ids that are 0; the LoadState it returns has to travel back into
 * the save of the same file. A save first walks the value's floats, so that NaN or infinity is
 * written as 0 while the caller's value stays as it was, then hands the text to the file writer.
 * The edit functions run load, change and save under one lock, and the paired saves hand list and
 * aggregate over in one call.
 */
#include "app/history_store.hpp"

#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "records/json_error.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"

namespace app {

namespace {

using records::CashOverflow;
using records::TourneyOverflow;

// ---- Every float of a stored value ----------------------------------------------------------
// One walk serves both the check (const) and the repair: `f` sees each double by reference.

template <class Perf, class F>
void perf_floats(Perf& row, F& f) {
    f(row.accuracy_pct);
    f(row.ev_lost_bb);
    f(row.bb_per_100);
}
// Aggregate rows carry acc_weighted and net_bb where summary rows carry accuracy_pct and
// bb_per_100, so perf_floats cannot serve them.
template <class Row, class F>
void overflow_perf_floats(Row& row, F& f) {
    f(row.acc_weighted);
    f(row.ev_lost_bb);
    f(row.net_bb);
}
// The frequency and fold rows, stored as they are in summaries and aggregates alike.
template <class T, class F>
void bucket_floats(T& s, F& f) {
    for (auto& row : s.freq) {
        f(row.expected);
        f(row.var);
    }
    for (auto& row : s.mdf) {
        f(row.required_sum);
        f(row.var_sum);
    }
}
template <class Summary, class F>
void shared_row_floats(Summary& s, F& f) {
    for (auto& row : s.by_style) perf_floats(row, f);
    for (auto& row : s.by_skill) perf_floats(row, f);
    for (auto& row : s.by_position) perf_floats(row, f);
    bucket_floats(s, f);
}
template <class Summary, class F>
void allin_floats(Summary& s, F& f) {
    f(s.allin.expected_chips);
    f(s.allin.actual_chips);
}
// Asks of a row only that it has ev_lost_bb, so the leaks and the regime_stats rows can share it.
template <class Rows, class F>
void leak_floats(Rows& rows, F& f) {
    for (auto& row : rows) f(row.ev_lost_bb);
}

// The two summary_floats overloads differ only in their constraint, which picks one by the
// summary's type. remove_const_t lets the same body take the const summary of the check and the
// mutable copy of the repair. A double missing from this list is neither checked nor zeroed, so a
// new float field of the summary needs a line here.
template <class S, class F>
requires std::is_same_v<std::remove_const_t<S>, poker::SessionSummary>
void summary_floats(S& s, F& f) {
    f(s.accuracy_pct);
    f(s.optimal_pct);
    f(s.ev_lost_bb);
    f(s.bb_per_100);
    shared_row_floats(s, f);
    allin_floats(s, f);
    f(s.ev_bb_per_100);
}
template <class S, class F>
requires std::is_same_v<std::remove_const_t<S>, poker::TournamentSummary>
void summary_floats(S& s, F& f) {
    f(s.prize_fraction);
    f(s.cash_buyins);
    f(s.roi_pct);
    f(s.finish_pct);
    f(s.start_stack_bb);
    f(s.peak_stack_bb);
    f(s.final_stack_bb);
    f(s.pf_accuracy);
    leak_floats(s.leaks, f);
    f(s.decision_accuracy);
    f(s.ev_lost_bb);
    leak_floats(s.regime_stats, f);
    shared_row_floats(s, f);
    allin_floats(s, f);
}
// Visits only each record's summary, whose type selects the summary_floats overload; id and ts_ms
// are not floats and are passed by.
template <class List, class F>
void list_floats(List& records, F& f) {
    for (auto& record : records) summary_floats(record.summary, f);
}
template <class A, class F>
void aggregate_rows(A& a, F& f) {
    for (auto& row : a.by_style) overflow_perf_floats(row, f);
    for (auto& row : a.by_skill) overflow_perf_floats(row, f);
    for (auto& row : a.by_position) overflow_perf_floats(row, f);
    bucket_floats(a, f);
}
// Chosen by constraint in the same way as summary_floats, and with the same duty: a float added to
// the aggregate has to be added here too.
template <class A, class F>
requires std::is_same_v<std::remove_const_t<A>, CashOverflow>
void aggregate_floats(A& a, F& f) {
    f(a.ev_lost_bb);
    f(a.net_bb);
    f(a.acc_weighted);
    f(a.opt_weighted);
    aggregate_rows(a, f);
}
template <class A, class F>
requires std::is_same_v<std::remove_const_t<A>, TourneyOverflow>
void aggregate_floats(A& a, F& f) {
    f(a.cash_buyins_sum);
    f(a.finish_place_pct_sum);
    f(a.pf_correct);
    f(a.acc_weighted);
    f(a.ev_lost_bb);
    leak_floats(a.leaks, f);
    leak_floats(a.regime_stats, f);
    aggregate_rows(a, f);
}

// The walk has no early exit, so `found` latches: once one value is NaN or infinite, later finite
// ones cannot clear it.
struct AnyNonFinite {
    bool found = false;
    void operator()(const double& x) { found = found || !std::isfinite(x); }
};
// Needs a mutable value to walk. For example, a NaN accuracy_pct becomes 0.0, while 57.5 beside it
// is left alone.
struct ZeroNonFinite {
    void operator()(double& x) const {
        if (!std::isfinite(x)) x = 0.0;
    }
};

// The value as it may be stored: a copy with non-finite floats as 0, made only when needed.
template <class T, class Walk>
std::string stored_text(const T& value, Walk walk, std::string (*to_json)(const T&)) {
    // The walk takes the visitor by reference all the way down; passed by value, `found` would be
    // set on a copy and still read false here.
    AnyNonFinite check;
    walk(value, check);
    if (!check.found) return to_json(value);
    // The repair works on this copy because `value` is the caller's: after a save, memory may
    // still hold a NaN that reads back from the file as 0.
    T copy = value;
    ZeroNonFinite zero;
    walk(copy, zero);
    return to_json(copy);
}

// The shared path of the single-file saves. An empty result means no error, which is also the
// answer when there is no path and nothing is written. The text is complete before the file step
// starts, so an exception while encoding leaves the file alone.
template <class T, class Walk>
SaveError save(const HistoryLock& lock, const OptionalPath& path, const T& value, Walk walk,
               std::string (*to_json)(const T&), LoadState loaded) {
    if (!path) return std::nullopt; // nothing to encode either
    const std::string bytes = stored_text(value, walk, to_json);
    return save_history_file(lock, {path, bytes, loaded});
}

// T is deduced from both the value and the encoder's pointer, so the encoder must take exactly
// `const SessionList&`; this function fixes that signature.
std::string session_list_json(const SessionList& list) {
    return records::session_history_to_json(list);
}
std::string tournament_list_json(const TournamentList& list) {
    return records::tournament_history_to_json(list);
}

// A function template cannot be passed as an argument by itself. These generic lambdas stand in
// for one and are instantiated twice by stored_text: with a const value and the check, then with a
// mutable copy and the repair.
constexpr auto kListWalk = [](auto& list, auto& f) { list_floats(list, f); };
constexpr auto kAggregateWalk = [](auto& aggregate, auto& f) { aggregate_floats(aggregate, f); };

// The aggregate first: a reader of the files in between (no lock) sees the fold before the cut.
template <class List, class Aggregate>
SaveError save_pair(const HistoryLock& lock, const OptionalPath& list_path, const List& list,
                    std::string (*list_json)(const List&), LoadState list_loaded,
                    const OptionalPath& aggregate_path, const Aggregate& aggregate,
                    std::string (*aggregate_json)(const Aggregate&), LoadState aggregate_loaded) {
    // Both texts are built before either file is handed on, so a failure to encode the list cannot
    // leave a new aggregate beside an old list. Each is encoded only when its path is set.
    const std::string aggregate_bytes =
        aggregate_path ? stored_text(aggregate, kAggregateWalk, aggregate_json) : "";
    const std::string list_bytes = list_path ? stored_text(list, kListWalk, list_json) : "";
    // Each change carries the state of its own load, since one file may have been read while the
    // other was missing or unreadable.
    const FileChange changes[] = {{aggregate_path, aggregate_bytes, aggregate_loaded},
                                  {list_path, list_bytes, list_loaded}};
    return save_history_files(lock, changes);
}

// Steps 1–5: the path, the bytes, one value of the form and nothing but blanks after it; a
// file that does not read is Unreadable with the empty value.
template <class T, class Parse>
Loaded<T> load(const HistoryLock& lock, const OptionalPath& path, Parse parse) {
    LoadedText text = read_history_file(lock, path);
    Loaded<T> out;
    out.state = text.state;
    // Any state but Read goes back with the default value, so an empty result alone does not say
    // why it is empty: callers tell the cases apart by the state.
    if (text.state != LoadState::Read) return out;
    try {
        // When the parser throws, the assignment never happens and out.value keeps its default, so
        // no half-parsed value gets out.
        out.value = parse(text.text);
    } catch (const records::JsonError&) {
        out.state = LoadState::Unreadable;
    } catch (const std::bad_alloc&) {
        // Lack of memory says nothing about the file's content, so it is kept apart from bad JSON
        // and does not mark the file Unreadable. Dereferencing the path counts on Read being
        // reported only where there was one.
        throw_out_of_memory(*path, text.text.size());
    }
    return out;
}

// Step 6: id 0 becomes the record's ts_ms, in memory only.
template <class List>
void repair_ids(List& list) {
    for (auto& record : list) {
        // An id of 0 with ts_ms 5000 becomes 5000; any other id stays as read. Loading writes
        // nothing, but an edit saves the whole list and so stores the filled-in ids along with its
        // change.
        if (record.id == 0) record.id = record.ts_ms;
    }
}

// One lock spans the load, the change and the save, so the list that is saved comes from the one
// read under that same lock. If `change` throws, the exception leaves before the save and nothing
// is written.
template <class List>
Edited<List> edit(const AppHandle& handle, const std::function<void(List&)>& change,
                  Loaded<List> (*load_list)(const HistoryLock&, const AppHandle&),
                  SaveError (*save_list)(const HistoryLock&, const AppHandle&, const List&,
                                         LoadState)) {
    const HistoryLock lock(handle, HistoryAccess::Change);
    Loaded<List> loaded = load_list(lock, handle);
    // A missing or unreadable file gives `change` an empty list; the state passed to the save
    // below tells that apart from a file that was read.
    change(loaded.value);
    Edited<List> out;
    out.error = save_list(lock, handle, loaded.value, loaded.state);
    // The move has to follow the save, which still reads the list. The changed records are
    // returned even when the save failed, so a caller must look at `error` before taking them as
    // stored.
    out.records = std::move(loaded.value);
    return out;
}

} // namespace

Loaded<SessionList> load_session_history(const HistoryLock& lock, const AppHandle& handle) {
    auto out =
        load<SessionList>(lock, session_history_path(handle), records::session_history_from_json);
    repair_ids(out.value);
    return out;
}

// The aggregate is one value, not a list of records, so there is no id repair after the load.
Loaded<CashOverflow> load_cash_overflow(const HistoryLock& lock, const AppHandle& handle) {
    return load<CashOverflow>(lock, lifetime_overflow_path(handle),
                              records::cash_overflow_from_json);
}

Loaded<TournamentList> load_tournament_history(const HistoryLock& lock, const AppHandle& handle) {
    auto out = load<TournamentList>(lock, tournament_history_path(handle),
                                    records::tournament_history_from_json);
    repair_ids(out.value);
    return out;
}

Loaded<TourneyOverflow> load_tourney_overflow(const HistoryLock& lock, const AppHandle& handle) {
    return load<TourneyOverflow>(lock, tournament_overflow_path(handle),
                                 records::tourney_overflow_from_json);
}

// `loaded` is the state that load_session_history returned for the list being replaced; edit
// passes it on in just this way, under the same lock.
SaveError save_session_history(const HistoryLock& lock, const AppHandle& handle,
                               const SessionList& records, LoadState loaded) {
    return save(lock, session_history_path(handle), records, kListWalk, session_list_json, loaded);
}

SaveError save_cash_overflow(const HistoryLock& lock, const AppHandle& handle,
                             const CashOverflow& aggregate, LoadState loaded) {
    return save(lock, lifetime_overflow_path(handle), aggregate, kAggregateWalk,
                records::cash_overflow_to_json, loaded);
}

SaveError save_tournament_history(const HistoryLock& lock, const AppHandle& handle,
                                  const TournamentList& records, LoadState loaded) {
    return save(lock, tournament_history_path(handle), records, kListWalk, tournament_list_json,
                loaded);
}

SaveError save_tourney_overflow(const HistoryLock& lock, const AppHandle& handle,
                                const TourneyOverflow& aggregate, LoadState loaded) {
    return save(lock, tournament_overflow_path(handle), aggregate, kAggregateWalk,
                records::tourney_overflow_to_json, loaded);
}

// For a change that touches both files. The list comes first in the arguments here, yet save_pair
// puts the aggregate first in the changes it hands on.
SaveError save_session_history_and_overflow(const HistoryLock& lock, const AppHandle& handle,
                                            const SessionList& records, LoadState list_loaded,
                                            const CashOverflow& aggregate,
                                            LoadState aggregate_loaded) {
    return save_pair(lock, session_history_path(handle), records, session_list_json, list_loaded,
                     lifetime_overflow_path(handle), aggregate, records::cash_overflow_to_json,
                     aggregate_loaded);
}

SaveError save_tournament_history_and_overflow(const HistoryLock& lock, const AppHandle& handle,
                                               const TournamentList& records, LoadState list_loaded,
                                               const TourneyOverflow& aggregate,
                                               LoadState aggregate_loaded) {
    return save_pair(lock, tournament_history_path(handle), records, tournament_list_json,
                     list_loaded, tournament_overflow_path(handle), aggregate,
                     records::tourney_overflow_to_json, aggregate_loaded);
}

// The same text a save would write, without lock or path. The kept games use it with one-record
// lists, both to write a record and to compare it with stored ones; as non-finite floats become 0
// on both sides, a NaN does not make equal records look different.
std::string session_list_text(const SessionList& records) {
    return stored_text(records, kListWalk, session_list_json);
}

std::string tournament_list_text(const TournamentList& records) {
    return stored_text(records, kListWalk, tournament_list_json);
}

// `change` sees the list after the id repair, so it can look records up by id even where the file
// holds 0.
Edited<SessionList> edit_session_history(const AppHandle& handle,
                                         const std::function<void(SessionList&)>& change) {
    return edit<SessionList>(handle, change, load_session_history, save_session_history);
}

Edited<TournamentList> edit_tournament_history(const AppHandle& handle,
                                               const std::function<void(TournamentList&)>& change) {
    return edit<TournamentList>(handle, change, load_tournament_history, save_tournament_history);
}

} // namespace app
