#include "app/archive.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/history_store.hpp"
#include "history_folder.hpp"
#include "records/session_history.hpp"
#include "testutil/summaries.hpp"

namespace {

namespace fs = std::filesystem;
using app::LoadState;
using poker::SessionSummary;
using poker::TournamentSummary;

class Archive : public HistoryFolderTest {
  protected:
    app::Loaded<app::SessionList> sessions() const {
        const app::HistoryLock lock;
        return app::load_session_history(lock, handle());
    }
    app::Loaded<records::CashOverflow> cash() const {
        const app::HistoryLock lock;
        return app::load_cash_overflow(lock, handle());
    }

    // `n` records, newest first: record i has id = ts = n - i and hands_played n - i.
    app::SessionList seed_sessions(std::size_t n) const {
        app::SessionList list;
        for (std::size_t i = 0; i < n; ++i) {
            records::SessionRecord r;
            r.id = r.ts_ms = n - i;
            r.summary = small_session(n - i);
            list.push_back(r);
        }
        const app::HistoryLock lock;
        EXPECT_FALSE(app::save_session_history(lock, handle(), list, LoadState::Missing));
        return list;
    }

    // One style row keyed by the hands so that the fold order shows in the aggregate's rows.
    static SessionSummary small_session(std::uint64_t hands) {
        SessionSummary s;
        s.hands_played = hands;
        s.decisions = 2;
        s.accuracy_pct = 50.0;
        s.big_blind = 10;
        s.net_result_chips = 20;
        poker::VillainPerf row{std::to_string(hands), 1, 100.0, 0.0, hands, 10, 0.0};
        row.style.insert(row.style.begin(), 'k');
        s.by_style = {row};
        return s;
    }
};

// ---- Merges and folds, worked by hand -------------------------------------------------------

TEST(Merge, RowsAreMatchedByKeyAndNewKeysAppendedLast) {
    std::vector<poker::FreqBucket> freq = {{"vs raise", "call", 2, 1.5, 1, 0.25}};
    app::merge_freq_buckets(freq, std::vector<poker::FreqBucket>{
                                      {"vs raise", "fold", 1, 0.5, 0, 0.25},
                                      {"vs raise", "call", 3, 1.0, 2, 0.5},
                                      {"Vs raise", "call", 1, 1.0, 1, 0.0},
                                  });
    const std::vector<poker::FreqBucket> want_freq = {{"vs raise", "call", 5, 2.5, 3, 0.75},
                                                      {"vs raise", "fold", 1, 0.5, 0, 0.25},
                                                      {"Vs raise", "call", 1, 1.0, 1, 0.0}};
    EXPECT_EQ(freq, want_freq);

    std::vector<poker::MdfBucket> mdf;
    app::merge_mdf_buckets(mdf, std::vector<poker::MdfBucket>{{"Flop", 4, 3, 2.5, 0.5},
                                                              {"Turn", 1, 0, 0.5, 0.25},
                                                              {"Flop", 2, 1, 1.0, 0.25}});
    const std::vector<poker::MdfBucket> want_mdf = {{"Flop", 6, 4, 3.5, 0.75},
                                                    {"Turn", 1, 0, 0.5, 0.25}};
    EXPECT_EQ(mdf, want_mdf);
}

TEST(Merge, LeakRowCountsSaturateAt32Bits) {
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    std::vector<poker::TourneyLeakRow> leaks = {{"Push/fold", max - 1, 7, 1.0}};
    app::merge_leak_rows(leaks, std::vector<poker::TourneyLeakRow>{{"Push/fold", 5, max, 0.5}});
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks[0].decisions, max);
    EXPECT_EQ(leaks[0].mistakes, max);
    EXPECT_EQ(leaks[0].ev_lost_bb, 1.5);
}

TEST(Fold, CashSessionsInTheirOwnBigBlinds) {
    SessionSummary a;
    a.hands_played = 10;
    a.decisions = 4;
    a.accuracy_pct = 75.0;
    a.optimal_pct = 50.0;
    a.ev_lost_bb = 1.5;
    a.net_result_chips = -250;
    a.big_blind = 50;
    a.by_style = {{"TAG", 3, 66.0, 1.0, 10, 500, 0.0}};
    a.by_position = {{"BB", 2, 50.0, 0.5, 4, -100, 0.0}};
    a.freq = {{"vs raise", "call", 2, 1.5, 1, 0.25}};
    SessionSummary b;
    b.hands_played = 5;
    b.decisions = 1;
    b.accuracy_pct = 100.0;
    b.net_result_chips = -7; // big blind 0: counted in chips
    b.by_style = {{"tag", 1, 100.0, 0.0, 5, -7, 0.0}};
    b.by_position = {{"SB", 1, 100.0, 0.0, 5, -7, 0.0}, {"BB", 1, 0.0, 2.0, 1, 3, 0.0}};

    records::CashOverflow o;
    app::fold_session(o, a);
    app::fold_session(o, b);
    records::CashOverflow want;
    want.sessions = 2;
    want.hands_played = 15;
    want.decisions = 5;
    want.ev_lost_bb = 1.5;
    want.net_bb = -5.0 - 7.0;
    want.acc_weighted = 300.0 + 100.0;
    want.opt_weighted = 200.0;
    want.by_style = {{"TAG", 3, 198.0, 1.0, 10, 10.0}, {"tag", 1, 100.0, 0.0, 5, -7.0}};
    want.by_position = {{"BB", 3, 100.0, 2.5, 5, -2.0 + 3.0}, {"SB", 1, 100.0, 0.0, 5, -7.0}};
    want.freq = a.freq;
    EXPECT_EQ(o, want);
}

struct PlaceCase {
    std::uint64_t field;
    std::uint64_t place;
    bool completed, won, itm;
    // completed, wins, itm, final tables, deep runs; then dist won, ft, itm, bust
    std::array<std::uint64_t, 9> counts;
};

TEST(Fold, TournamentPlacesAndDistribution) {
    // clang-format off
    const PlaceCase cases[] = {
        {100, 9,  true, false, true,  {1, 0, 1, 1, 1,  0, 1, 0, 0}},
        {100, 10, true, false, true,  {1, 0, 1, 0, 1,  0, 0, 1, 0}},
        {100, 11, true, false, false, {1, 0, 0, 0, 0,  0, 0, 0, 1}},
        {5,   1,  true, true,  true,  {1, 1, 1, 1, 1,  1, 0, 0, 0}},
        {5,   2,  true, false, true,  {1, 0, 1, 1, 0,  0, 1, 0, 0}},
        {100, 1,  true, true,  false, {1, 1, 0, 1, 1,  1, 0, 0, 0}}, // a winner out of the money
        {100, 3,  false, false, false,{0, 0, 0, 0, 0,  0, 0, 0, 0}}, // still running
        {30,  3,  true, false, false, {1, 0, 0, 1, 1,  0, 1, 0, 0}},
        {30,  4,  true, false, false, {1, 0, 0, 1, 0,  0, 1, 0, 0}},
        {300, 12, true, false, true,  {1, 0, 1, 0, 1,  0, 0, 1, 0}},
    };
    // clang-format on
    for (const PlaceCase& c : cases) {
        TournamentSummary s;
        s.field_size = c.field;
        s.finish_place = c.place;
        s.completed = c.completed;
        s.won = c.won;
        s.in_the_money = c.itm;
        s.cash_buyins = 2.5;
        s.hands_played = 40;
        s.pf_decisions = 20;
        s.pf_accuracy = 75.0;
        s.decisions_graded = 10;
        s.decision_accuracy = 80.0;
        s.ev_lost_bb = 3.25;
        records::TourneyOverflow o;
        app::fold_tournament(o, s);
        const std::array<std::uint64_t, 9> got = {o.completed,    o.wins,      o.itm,
                                                  o.final_tables, o.deep_runs, o.dist_won,
                                                  o.dist_ft,      o.dist_itm,  o.dist_bust};
        const std::string what = std::to_string(c.field) + "/" + std::to_string(c.place);
        EXPECT_EQ(got, c.counts) << what;
        EXPECT_EQ(o.tournaments, 1u) << what;
        EXPECT_EQ(o.hands_played, 40u) << what;
        EXPECT_EQ(o.pf_decisions, 20u) << what;
        EXPECT_EQ(o.pf_correct, 15.0) << what;
        EXPECT_EQ(o.decisions_graded, 10u) << what;
        EXPECT_EQ(o.acc_weighted, 800.0) << what;
        EXPECT_EQ(o.ev_lost_bb, 3.25) << what;
        EXPECT_EQ(o.cash_buyins_sum, c.completed ? 2.5 : 0.0) << what;
        const double pct = static_cast<double>(c.place) * 100.0 / static_cast<double>(c.field);
        EXPECT_DOUBLE_EQ(o.finish_place_pct_sum, c.completed ? pct : 0.0) << what;
    }
}

TEST(Fold, TournamentRowsKeepTheirNetAndLeaksMerge) {
    TournamentSummary s;
    s.field_size = 0; // finish percent divides by at least 1
    s.finish_place = 1;
    s.completed = true;
    s.by_skill = {{"Weak", 2, 50.0, 0.5, 6, 900, 12.0}};
    s.leaks = {{"Push/fold", 3, 1, 1.5}};
    s.regime_stats = {{"Near the bubble", 2, 2, 0.75}};
    records::TourneyOverflow o;
    o.by_skill = {{"Elite", 1, 100.0, 0.0, 1, 4.0}};
    o.leaks = {{"Push/fold", 1, 0, 0.5}};
    app::fold_tournament(o, s);
    const std::vector<records::OverflowPerf> skills = {{"Elite", 1, 100.0, 0.0, 1, 4.0},
                                                       {"Weak", 2, 100.0, 0.5, 6, 0.0}};
    EXPECT_EQ(o.by_skill, skills);
    EXPECT_EQ(o.leaks, (std::vector<poker::TourneyLeakRow>{{"Push/fold", 4, 1, 2.0}}));
    EXPECT_EQ(o.regime_stats, s.regime_stats);
    EXPECT_EQ(o.finish_place_pct_sum, 100.0);
}

// ---- The archive ----------------------------------------------------------------------------

TEST_F(Archive, NoHandPlayedTouchesNothing) {
    SessionSummary s;
    EXPECT_FALSE(app::archive_session_summary(handle(), s, 5));
    EXPECT_FALSE(app::archive_tournament_summary(handle(), TournamentSummary{}, 5));
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(Archive, FirstArchiveCreatesTheFolderAndTheListOnly) {
    const SessionSummary s = testutil::realistic_session_summary(1);
    ASSERT_FALSE(app::archive_session_summary(handle(), s, 1234));
    const auto list = sessions();
    ASSERT_EQ(list.value.size(), 1u);
    EXPECT_EQ(list.value[0].id, 1234u);
    EXPECT_EQ(list.value[0].ts_ms, 1234u);
    EXPECT_FALSE(list.value[0].name);
    EXPECT_FALSE(list.value[0].notes);
    EXPECT_EQ(list.value[0].summary, s);
    EXPECT_EQ(names(), std::vector<std::string>{"session_history.json"});
}

TEST_F(Archive, TheCapAt99And100And150Records) {
    for (const std::size_t before : {99u, 100u, 150u}) {
        fs::remove_all(folder());
        const app::SessionList old = seed_sessions(before);
        ASSERT_FALSE(app::archive_session_summary(handle(), small_session(500), 9000));
        const auto list = sessions();
        ASSERT_EQ(list.value.size(), std::min<std::size_t>(before + 1, 100)) << before;
        EXPECT_EQ(list.value[0].ts_ms, 9000u);
        for (std::size_t i = 1; i < list.value.size(); ++i) EXPECT_EQ(list.value[i], old[i - 1]);

        records::CashOverflow want;
        for (std::size_t i = 99; i < old.size(); ++i) app::fold_session(want, old[i].summary);
        const auto aggregate = cash();
        EXPECT_EQ(aggregate.state, before < 100 ? LoadState::Missing : LoadState::Read);
        EXPECT_EQ(aggregate.value, want) << before;
        EXPECT_EQ(aggregate.value.sessions, before < 100 ? 0u : before - 99);
        if (before == 150) { // newest of the surplus first
            ASSERT_EQ(aggregate.value.by_style.size(), 51u);
            EXPECT_EQ(aggregate.value.by_style.front().key, "k51");
            EXPECT_EQ(aggregate.value.by_style.back().key, "k1");
        }
    }
}

TEST_F(Archive, OneIdForAllFoldsExactlyTheRecordAtPosition100) {
    app::SessionList list;
    for (std::uint64_t i = 0; i < 100; ++i) {
        records::SessionRecord r;
        r.id = r.ts_ms = 77;
        r.summary = small_session(i + 1); // hands tell them apart
        list.push_back(r);
    }
    {
        const app::HistoryLock lock;
        ASSERT_FALSE(app::save_session_history(lock, handle(), list, LoadState::Missing));
    }
    ASSERT_FALSE(app::archive_session_summary(handle(), small_session(1000), 77));
    EXPECT_EQ(cash().value.hands_played, 100u);
    EXPECT_EQ(cash().value.sessions, 1u);
    const auto now = sessions().value;
    EXPECT_EQ(now.size(), 100u);
    EXPECT_EQ(now[0].summary.hands_played, 1000u);
    EXPECT_EQ(now[99].summary.hands_played, 99u);
}

TEST_F(Archive, AFailingAggregateSaveLosesAndDoubleCountsNothing) {
    const app::SessionList old = seed_sessions(100);
    fs::create_directory(file("lifetime_overflow.json")); // no file can replace a folder
    ::testing::internal::CaptureStderr();
    const app::SaveError error = app::archive_session_summary(handle(), small_session(501), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error);
    EXPECT_NE(err.find("lifetime_overflow.json"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(file("lifetime_overflow.json")));
    EXPECT_EQ(sessions().value.size(), 101u); // uncut, so the oldest is not lost

    fs::remove(file("lifetime_overflow.json"));
    ASSERT_FALSE(app::archive_session_summary(handle(), small_session(502), 2));
    const auto list = sessions().value;
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[0].summary.hands_played, 502u);
    EXPECT_EQ(list[1].summary.hands_played, 501u);
    records::CashOverflow want;
    app::fold_session(want, old[98].summary);
    app::fold_session(want, old[99].summary);
    EXPECT_EQ(cash().value, want);
}

TEST_F(Archive, CorruptFilesAreSetAsideByteForByteBeforeTheArchiveWrites) {
    seed_sessions(100);
    const std::string corrupt_aggregate = "{\"sessions\":3,\"hands_played\":\x01";
    std::ofstream(file("lifetime_overflow.json"), std::ios::binary) << corrupt_aggregate;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(app::archive_session_summary(handle(), small_session(600), 10));
    std::string err = ::testing::internal::GetCapturedStderr();
    auto all = names();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1].starts_with("lifetime_overflow.json.unreadable-")) << all[1];
    EXPECT_EQ(contents(folder() / all[1]), corrupt_aggregate);
    EXPECT_NE(err.find(all[1]), std::string::npos) << err;
    EXPECT_EQ(cash().value.sessions, 1u);

    const std::string corrupt_list = contents(file("session_history.json")) + "x";
    std::ofstream(file("session_history.json"), std::ios::binary) << corrupt_list;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(app::archive_session_summary(handle(), small_session(601), 11));
    err = ::testing::internal::GetCapturedStderr();
    all = names();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[3].starts_with("session_history.json.unreadable-")) << all[3];
    EXPECT_EQ(contents(folder() / all[3]), corrupt_list);
    EXPECT_NE(err.find(all[3]), std::string::npos) << err;
    ASSERT_EQ(sessions().value.size(), 1u);
    EXPECT_EQ(cash().value.sessions, 1u);
}

TEST_F(Archive, TournamentsFoldIntoTheirOwnAggregate) {
    for (std::uint64_t i = 1; i <= 101; ++i) {
        ASSERT_FALSE(app::archive_tournament_summary(handle(),
                                                     testutil::realistic_tournament_summary(i), i));
    }
    const app::HistoryLock lock;
    const auto list = app::load_tournament_history(lock, handle());
    ASSERT_EQ(list.value.size(), 100u);
    EXPECT_EQ(list.value.front().ts_ms, 101u);
    EXPECT_EQ(list.value.back().ts_ms, 2u);
    records::TourneyOverflow want;
    app::fold_tournament(want, testutil::realistic_tournament_summary(1));
    EXPECT_EQ(app::load_tourney_overflow(lock, handle()).value, want);
    EXPECT_EQ(app::load_cash_overflow(lock, handle()).state, LoadState::Missing);
}

// A forked child archives in a loop and is killed at random moments: both files always read
// whole, nothing archived before the kill is lost, and double counting (a kill between the
// aggregate's and the list's rename) happens at most once per kill.
TEST_F(Archive, SigkillDuringArchivesLeavesBothFilesWhole) {
    seed_sessions(100);
    std::mt19937 rng(12345);
    std::uint64_t done = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        int pipe_fd[2];
        ASSERT_EQ(::pipe(pipe_fd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fd[0]);
            for (std::uint64_t k = 101 + done;; ++k) {
                app::archive_session_summary(handle(), small_session(k), k);
                const char tick = 1;
                if (::write(pipe_fd[1], &tick, 1) != 1) ::_exit(1);
            }
        }
        ::close(pipe_fd[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + rng() % 30));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_fd[0], buffer, sizeof buffer)) > 0;)
            done += static_cast<std::uint64_t>(n);
        ::close(pipe_fd[0]);

        const auto list = sessions();
        const auto aggregate = cash();
        ASSERT_EQ(list.state, LoadState::Read) << round;
        ASSERT_NE(aggregate.state, LoadState::Unreadable) << round;
        ASSERT_EQ(list.value.size(), 100u) << round;
        // The head is the last archive that finished, or the one being written.
        const std::uint64_t top = list.value.front().summary.hands_played;
        ASSERT_TRUE(top == 100 + done || top == 101 + done) << round << " " << top << " " << done;
        done = top - 100;
        for (std::size_t i = 0; i < list.value.size(); ++i)
            ASSERT_EQ(list.value[i].summary.hands_played, top - i) << round;
        const std::uint64_t folded = top - 100;
        EXPECT_GE(aggregate.value.sessions, folded) << round;
        EXPECT_LE(aggregate.value.sessions, folded + static_cast<std::uint64_t>(round) + 1);
    }
    EXPECT_GT(done, 0u);
}

// Archives and edits from several threads, each a whole cycle under the history lock: every
// archived record is in the list or the aggregate, and every edit counted.
TEST_F(Archive, ArchivesAndEditsFromSeveralThreadsLoseNoUpdate) {
    {
        records::SessionRecord marker;
        marker.id = marker.ts_ms = 999999;
        marker.notes = "0";
        marker.summary = small_session(1);
        const app::HistoryLock lock;
        ASSERT_FALSE(app::save_session_history(lock, handle(), {marker}, LoadState::Missing));
    }
    constexpr int kArchivers = 4, kArchives = 15, kEditors = 2, kEdits = 30;
    std::vector<std::thread> threads;
    for (int t = 0; t < kArchivers; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kArchives; ++i) {
                const auto ts = static_cast<std::uint64_t>(t * 100 + i + 1);
                EXPECT_FALSE(app::archive_session_summary(handle(), small_session(ts), ts));
            }
        });
    }
    for (int t = 0; t < kEditors; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kEdits; ++i) {
                const auto edited = app::edit_session_history(handle(), [](app::SessionList& l) {
                    for (auto& r : l) {
                        if (r.id == 999999) r.notes = std::to_string(std::stoi(*r.notes) + 1);
                    }
                });
                EXPECT_FALSE(edited.error);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto list = sessions().value;
    ASSERT_EQ(list.size(), 1u + kArchivers * kArchives);
    EXPECT_EQ(list.back().notes, std::to_string(kEditors * kEdits));
}

} // namespace
