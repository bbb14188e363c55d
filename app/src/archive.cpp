/*
 * Folds finished games into the stored history: a list of records, newest first, with at most
 * kHistoryCap entries after a normal save, and an aggregate that absorbs what falls off its end.
 * An entry point passes a summary, or has one taken from a live slot, to archive, which settles
 * who holds the history lock and turns exceptions into a returned reason. store then adds the
 * record and, past the cap, folds the surplus and saves both files in one commit. CashHistory and
 * TournamentHistory supply the types and functions that make these templates serve both kinds of
 * game.
 */
#include "app/archive.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/history_store.hpp"
#include "app/kept_games.hpp"
#include "poker/cash/stats.hpp"
#include "poker/tournament/tourney.hpp"

namespace app {

namespace {

using records::CashOverflow;
using records::OverflowPerf;
using records::TourneyOverflow;

// Counts stop at their largest value rather than wrap round to a small one.
template <class U>
void add_count(U& into, U more) {
    // Comparing against the room left avoids doing the overflowing sum first: with an 8-bit count
    // at 250, adding 10 exceeds the 5 left and gives 255, not 4.
    into = more > std::numeric_limits<U>::max() - into ? std::numeric_limits<U>::max()
                                                       : static_cast<U>(into + more);
}

// The merge procedure of every row list: the aggregate row with the same key, else a new one
// appended last with the key copied and every number 0, then the numbers added.
template <class Into, class Row, class Same, class Blank, class Add>
void merge_rows(std::vector<Into>& into, std::span<const Row> rows, Same same, Blank blank,
                Add add) {
    for (const Row& row : rows) {
        auto it = std::find_if(into.begin(), into.end(),
                               [&](const Into& have) { return same(have, row); });
        // insert may reallocate the vector, so the iterator it returns replaces the old one. Later
        // rows with the same key then find this new row, so duplicates within the input are summed
        // too.
        if (it == into.end()) it = into.insert(into.end(), blank(row));
        add(*it, row);
    }
}

// A breakdown row into its aggregate row; `bb` is the cash fold's big blind, none for the
// tournament fold (whose aggregate rows keep their net_bb).
template <class Perf>
void fold_perf_rows(std::vector<OverflowPerf>& into, std::span<const Perf> rows,
                    std::string Perf::*key, std::optional<double> bb) {
    merge_rows(
        into, rows,
        [key](const OverflowPerf& have, const Perf& row) { return have.key == row.*key; },
        [key](const Perf& row) {
            OverflowPerf blank;
            blank.key = row.*key;
            return blank;
        },
        [bb](OverflowPerf& have, const Perf& row) {
            add_count(have.decisions, row.decisions);
            // A percentage cannot be summed across games, so it is weighted by its decisions and a
            // reader divides by the total. 10 decisions at 80 and 30 at 60 give 800 + 1800 = 2600,
            // and 2600 / 40 is 65.
            have.acc_weighted += row.accuracy_pct * static_cast<double>(row.decisions);
            have.ev_lost_bb += row.ev_lost_bb;
            add_count(have.hands, row.hands);
            // Each session's chips are divided by its own big blind, so sessions at different
            // stakes add up: 300 chips at a big blind of 20 add 15. The divisor must not be 0,
            // which fold_session ensures.
            if (bb) have.net_bb += static_cast<double>(row.net_chips) / *bb;
        });
}

// The row type is named in each call because a span parameter does not deduce its element type
// from another container. The pointer to member picks the key, so one fold serves the three
// breakdowns.
template <class Aggregate, class Summary>
void fold_breakdowns(Aggregate& a, const Summary& s, std::optional<double> bb) {
    fold_perf_rows<poker::VillainPerf>(a.by_style, s.by_style, &poker::VillainPerf::style, bb);
    fold_perf_rows<poker::SkillPerf>(a.by_skill, s.by_skill, &poker::SkillPerf::skill, bb);
    fold_perf_rows<poker::PositionPerf>(a.by_position, s.by_position,
                                        &poker::PositionPerf::position, bb);
    merge_freq_buckets(a.freq, s.freq);
    merge_mdf_buckets(a.mdf, s.mdf);
}

// The two histories, so that one archive procedure serves both.
struct CashHistory {
    using Summary = poker::SessionSummary;
    using Record = records::SessionRecord;
    using List = SessionList;
    // This word goes into the stderr lines and into the error text that archive_active returns.
    static constexpr std::string_view kWhat = "session";
    static constexpr KeptKind kKept = KeptKind::Session;
    static constexpr auto load_list = load_session_history;
    static constexpr auto save_list = save_session_history;
    static constexpr auto save_both = save_session_history_and_overflow;
    static constexpr auto list_path = session_history_path;
    // The aggregate must be the one that fold accepts and save_both writes beside the list, since
    // store passes the same object through all three.
    static constexpr auto load_aggregate = load_cash_overflow;
    static constexpr auto save_aggregate = save_cash_overflow;
    static constexpr auto fold = fold_session;
};
struct TournamentHistory {
    using Summary = poker::TournamentSummary;
    using Record = records::TournamentRecord;
    using List = TournamentList;
    static constexpr std::string_view kWhat = "tournament";
    static constexpr KeptKind kKept = KeptKind::Tourney;
    static constexpr auto load_list = load_tournament_history;
    static constexpr auto save_list = save_tournament_history;
    static constexpr auto save_both = save_tournament_history_and_overflow;
    static constexpr auto list_path = tournament_history_path;
    static constexpr auto load_aggregate = load_tourney_overflow;
    static constexpr auto save_aggregate = save_tourney_overflow;
    static constexpr auto fold = fold_tournament;
};

// The precision argument bounds the print because a string_view need not end in a null character;
// printf takes it as an int.
void report(std::string_view what, const std::string& reason) {
    std::fprintf(stderr, "veldrin: archiving the %.*s: %s\n", static_cast<int>(what.size()),
                 what.data(), reason.c_str());
}

// The record's save; the reason it is not stored, else nullopt. A record stored in the uncut
// list, or in a commit that lands with the next lock holder, is stored: only stderr tells that
// the fold waits.
template <class History>
SaveError store(const HistoryLock& lock, const AppHandle& handle,
                const typename History::Summary& summary, std::uint64_t ts_ms) {
    // Step 1: the new record at the head.
    auto list = History::load_list(lock, handle);
    // The id is the timestamp itself, so two records archived with the same ts_ms would share an
    // id.
    typename History::Record record;
    record.id = ts_ms;
    record.ts_ms = ts_ms;
    record.summary = summary;
    list.value.insert(list.value.begin(), std::move(record));
    // At exactly kHistoryCap records nothing is folded; the first surplus appears with one more.
    if (list.value.size() <= kHistoryCap) {
        SaveError error = History::save_list(lock, handle, list.value, list.state);
        if (error) report(History::kWhat, *error);
        return error;
    }
    // Step 2: the surplus, newest first, into the aggregate, the list cut, both in one commit.
    auto aggregate = History::load_aggregate(lock, handle);
    // Usually one record is past the cap, but a list left uncut by an earlier failed commit can
    // hold several. The fold reads the summaries, so it has to run before they are moved out
    // below.
    for (std::size_t i = kHistoryCap; i < list.value.size(); ++i)
        History::fold(aggregate.value, list.value[i].summary);
    const auto cut = list.value.begin() + static_cast<std::ptrdiff_t>(kHistoryCap);
    // The surplus is moved aside rather than dropped, because the fallback in step 3 needs it to
    // rebuild the full list.
    typename History::List surplus(std::make_move_iterator(cut),
                                   std::make_move_iterator(list.value.end()));
    list.value.erase(cut, list.value.end());
    const SaveError error =
        History::save_both(lock, handle, list.value, list.state, aggregate.value, aggregate.state);
    if (!error) return std::nullopt;
    // Step 3: a commit that failed before it was decided changed nothing. The list alone, uncut,
    // still keeps the new record (the next archive folds the surplus); a decided one lands with
    // the next lock holder and must not be overwritten.
    if (commit_pending(lock, History::list_path(handle))) {
        // The commit is already decided, so the record counts as stored and the caller sees
        // success. Writing the list here would clash with the pending result.
        report(History::kWhat, *error + " (the save finishes at the next history access)");
        return std::nullopt;
    }
    // The surplus was the tail, so appending it restores the original order. The folded aggregate
    // in memory is not saved on this path, so folding these records again next time does not count
    // them twice.
    list.value.insert(list.value.end(), std::make_move_iterator(surplus.begin()),
                      std::make_move_iterator(surplus.end()));
    SaveError list_error = History::save_list(lock, handle, list.value, list.state);
    // The commit's failure is reported even when the list alone was saved, but the caller gets
    // only the list's own result, since that decides whether the new record is kept.
    report(History::kWhat, *error + (list_error ? "" : " (the list keeps its older records)"));
    if (list_error) report(History::kWhat, *list_error);
    return list_error;
}

// A history file too large for the memory left, or memory that ran out on the way, fails the
// archive like a save: the files stay as they are.
template <class History>
SaveError archive(const HistoryLock* held, const AppHandle& handle,
                  const typename History::Summary& summary, std::uint64_t ts_ms) {
    // A game without a played hand leaves no record, and this counts as success, so callers may go
    // on to clear it.
    if (summary.hands_played == 0) return std::nullopt;
    try {
        // A caller that already holds the history lock passes it in, and it is used as is;
        // otherwise a lock is taken here and held until store has returned.
        if (held) return store<History>(*held, handle, summary, ts_ms);
        const HistoryLock lock(handle, HistoryAccess::Change);
        return store<History>(lock, handle, summary, ts_ms);
    } catch (const std::exception& e) {
        report(History::kWhat, e.what());
        return std::string(e.what());
    }
}

// These two overloads must stand above summary_in, whose return type is worked out from the one
// that fits the slot's game.
poker::TournamentSummary live_summary(const Tournament& tournament) {
    return poker::build_tournament_summary(tournament);
}
poker::SessionSummary live_summary(const poker::Session& session) {
    return poker::session_summary(session);
}

// Step 1–2 under the slot lock; the file work after it is released.
template <class T>
std::optional<decltype(live_summary(std::declval<const T&>()))> summary_in(Slot<T>& slot) {
    // The guard lives only until the return, so the slot is locked while the summary is built but
    // not during the file work. An empty slot gives nullopt.
    auto guard = slot.lock();
    if (!guard->has_value()) return std::nullopt;
    return live_summary(**guard);
}

// The kept file is stamped with the record first and goes once it is stored (kept_games.hpp).
template <class History, class T>
SaveError archive_active(Slot<T>& slot, KeptGames& kept, const AppHandle& handle) {
    SaveError error;
    try {
        if (auto summary = summary_in(slot)) {
            const std::uint64_t ts_ms = now_ms();
            // The stamp and the record share one ts_ms, so the kept file can be matched to the
            // record if the program stops between storing and forgetting. A throw here skips the
            // archive and is returned as the error.
            if (summary->hands_played > 0) kept.stamp(handle, *summary, ts_ms);
            error = archive<History>(nullptr, handle, *summary, ts_ms);
            // Forgetting comes only after success, so a failed save leaves the kept file in place.
            // A game with no hands also gets here, unstamped and unrecorded.
            if (!error) kept.forget(handle, History::kKept);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // An empty slot and a stored game both end as nullopt. The slot itself is not emptied here;
    // that is left to the caller.
    if (!error) return std::nullopt;
    return "could not store the " + std::string(History::kWhat) + ": " + *error;
}

} // namespace

// A bucket is identified by situation and category together, so the same category in two
// situations stays in two rows. Expected counts and variances are plain sums, which lets games be
// added in turn.
void merge_freq_buckets(std::vector<poker::FreqBucket>& into,
                        std::span<const poker::FreqBucket> rows) {
    merge_rows(
        into, rows,
        [](const poker::FreqBucket& have, const poker::FreqBucket& row) {
            return have.situation == row.situation && have.category == row.category;
        },
        [](const poker::FreqBucket& row) {
            poker::FreqBucket blank;
            blank.situation = row.situation;
            blank.category = row.category;
            return blank;
        },
        [](poker::FreqBucket& have, const poker::FreqBucket& row) {
            add_count(have.n, row.n);
            have.expected += row.expected;
            add_count(have.actual, row.actual);
            have.var += row.var;
        });
}

// Keeps the sums behind the rates rather than the rates: 3 continued of 4 faced and 1 of 6 merge
// to 4 of 10, where averaging the two rates would weigh them equally.
void merge_mdf_buckets(std::vector<poker::MdfBucket>& into,
                       std::span<const poker::MdfBucket> rows) {
    merge_rows(
        into, rows,
        [](const poker::MdfBucket& have, const poker::MdfBucket& row) {
            return have.bucket == row.bucket;
        },
        [](const poker::MdfBucket& row) {
            poker::MdfBucket blank;
            blank.bucket = row.bucket;
            return blank;
        },
        [](poker::MdfBucket& have, const poker::MdfBucket& row) {
            add_count(have.faced, row.faced);
            add_count(have.continued, row.continued);
            have.required_sum += row.required_sum;
            have.var_sum += row.var_sum;
        });
}

// Serves both the leaks and the regime_stats of a tournament, with category as the key in each.
void merge_leak_rows(std::vector<poker::TourneyLeakRow>& into,
                     std::span<const poker::TourneyLeakRow> rows) {
    merge_rows(
        into, rows,
        [](const poker::TourneyLeakRow& have, const poker::TourneyLeakRow& row) {
            return have.category == row.category;
        },
        [](const poker::TourneyLeakRow& row) {
            poker::TourneyLeakRow blank;
            blank.category = row.category;
            return blank;
        },
        [](poker::TourneyLeakRow& have, const poker::TourneyLeakRow& row) {
            add_count(have.decisions, row.decisions);
            add_count(have.mistakes, row.mistakes);
            have.ev_lost_bb += row.ev_lost_bb;
        });
}

void fold_session(CashOverflow& a, const poker::SessionSummary& s) {
    // A big blind of 0 is replaced by 1 to avoid dividing by zero; the net result then enters as
    // plain chips.
    const double bb = s.big_blind == 0 ? 1.0 : static_cast<double>(s.big_blind);
    const double decisions = static_cast<double>(s.decisions);
    add_count(a.sessions, std::uint64_t{1});
    add_count(a.hands_played, s.hands_played);
    add_count(a.decisions, s.decisions);
    a.ev_lost_bb += s.ev_lost_bb;
    a.net_bb += static_cast<double>(s.net_result_chips) / bb;
    // Both percentages are weighted by the session's decisions, so a session without decisions
    // adds nothing to either.
    a.acc_weighted += s.accuracy_pct * decisions;
    a.opt_weighted += s.optimal_pct * decisions;
    fold_breakdowns(a, s, bb);
}

void fold_tournament(TourneyOverflow& a, const poker::TournamentSummary& s) {
    add_count(a.tournaments, std::uint64_t{1});
    // add_count deduces one type from both arguments, so the braces widen the summary's count to
    // the total's type and would reject a narrowing conversion.
    add_count(a.hands_played, std::uint64_t{s.hands_played});
    add_count(a.pf_decisions, std::uint64_t{s.pf_decisions});
    // Here the percentage becomes a number of correct decisions, possibly fractional: 20 at 75 add
    // 15. The graded decisions below keep their accuracy undivided, so the two sums are on
    // different scales.
    a.pf_correct += static_cast<double>(s.pf_decisions) * (s.pf_accuracy / 100.0);
    add_count(a.decisions_graded, std::uint64_t{s.decisions_graded});
    a.acc_weighted += static_cast<double>(s.decisions_graded) * s.decision_accuracy;
    a.ev_lost_bb += s.ev_lost_bb;
    if (s.completed) {
        // Only the place counts, not the field size, so in a field of nine or fewer each finisher
        // with a valid place is at the final table.
        const bool final_table = s.finish_place <= 9;
        // The product in floating point, as the statistics pages count it.
        const double tenth = std::ceil(static_cast<double>(s.field_size) * 0.1);
        // A deep run is a finish in the top tenth, rounded up, with at least one place: a field of
        // 45 gives 4.5, so 5 places, and a field of 5 gives 1.
        const std::uint64_t deep = std::max<std::uint64_t>(static_cast<std::uint64_t>(tenth), 1);
        add_count(a.completed, std::uint64_t{1});
        a.cash_buyins_sum += s.cash_buyins;
        // Place as a percentage of the field: 3rd of 60 adds 5. The floor of 1 avoids dividing by
        // an empty field.
        a.finish_place_pct_sum += static_cast<double>(s.finish_place) * 100.0 /
                                  static_cast<double>(std::max<std::uint64_t>(s.field_size, 1));
        if (s.won) add_count(a.wins, std::uint64_t{1});
        if (s.in_the_money) add_count(a.itm, std::uint64_t{1});
        if (final_table) add_count(a.final_tables, std::uint64_t{1});
        if (s.finish_place <= deep) add_count(a.deep_runs, std::uint64_t{1});
        // Unlike the counters above, which can overlap, these four split the completed
        // tournaments, and the first match wins. A winner goes to dist_won alone, and a final
        // table finish without a prize goes to dist_ft, not dist_bust.
        std::uint64_t& bucket = s.won            ? a.dist_won
                                : final_table    ? a.dist_ft
                                : s.in_the_money ? a.dist_itm
                                                 : a.dist_bust;
        add_count(bucket, std::uint64_t{1});
    }
    merge_leak_rows(a.leaks, s.leaks);
    merge_leak_rows(a.regime_stats, s.regime_stats);
    // Without a big blind the breakdown rows skip net_bb, while their other numbers are added as
    // for cash.
    fold_breakdowns(a, s, std::nullopt);
}

// Takes the history lock itself; code that already holds it uses the archive_summary overload
// instead.
SaveError archive_session_summary(const AppHandle& handle, const poker::SessionSummary& summary,
                                  std::uint64_t ts_ms) {
    return archive<CashHistory>(nullptr, handle, summary, ts_ms);
}

SaveError archive_tournament_summary(const AppHandle& handle,
                                     const poker::TournamentSummary& summary, std::uint64_t ts_ms) {
    return archive<TournamentHistory>(nullptr, handle, summary, ts_ms);
}

// The lock is borrowed for the call and stays with the caller, so several history steps can run
// under one hold.
SaveError archive_summary(const HistoryLock& lock, const AppHandle& handle,
                          const poker::SessionSummary& summary, std::uint64_t ts_ms) {
    return archive<CashHistory>(&lock, handle, summary, ts_ms);
}

SaveError archive_summary(const HistoryLock& lock, const AppHandle& handle,
                          const poker::TournamentSummary& summary, std::uint64_t ts_ms) {
    return archive<TournamentHistory>(&lock, handle, summary, ts_ms);
}

// On nullopt the session is still in its slot, and the caller may clear or replace it. On an error
// it should stay there, as its record was not confirmed stored. state.kept must be set, since it
// is dereferenced even for an empty slot.
SaveError archive_active_session(AppState& state, const AppHandle& handle) {
    return archive_active<CashHistory>(state.session_slot, *state.kept, handle);
}

SaveError archive_active_tournament(AppState& state, const AppHandle& handle) {
    return archive_active<TournamentHistory>(state.tournament_slot, *state.kept, handle);
}

} // namespace app
