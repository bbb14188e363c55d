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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/history_store.hpp"
#include "history_faults.hpp"
#include "history_folder.hpp"
#include "records/session_history.hpp"
#include "testutil/summaries.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/memory.hpp"

namespace {

namespace fs = std::filesystem;
using app::LoadState;

std::string subprocess_text(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Runs `archive` in a child held to `cap` of `resource`; answers its reason ("" when stored).
template <class Archive>
std::string archive_under_limit(int resource, rlim_t cap, Archive archive) {
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past a size limit fails with EFBIG instead
        const rlimit limit{cap, cap};
        if (::setrlimit(resource, &limit) != 0) ::_exit(2);
        const app::SaveError error = archive();
        const std::string text = error ? *error : "";
        if (::write(report[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(report[1]);
    const std::string text = subprocess_text(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}
using poker::SessionSummary;
using poker::TournamentSummary;

// One style row keyed by the hands ("k<hands>") so that the fold order shows in the aggregate's
// rows, and a row folded twice shows as hands that are not its key's number.
SessionSummary small_session(std::uint64_t hands) {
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

class Archive : public HistoryFolderTest {
  protected:
    app::Loaded<app::SessionList> sessions() const {
        const app::HistoryLock lock(handle());
        return app::load_session_history(lock, handle());
    }
    app::Loaded<records::CashOverflow> cash() const {
        const app::HistoryLock lock(handle());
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
        const app::HistoryLock lock(handle());
        EXPECT_FALSE(app::save_session_history(lock, handle(), list, LoadState::Missing));
        return list;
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
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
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
        const app::HistoryLock lock(handle());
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
    EXPECT_FALSE(error); // stored: a retry would count it twice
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
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[2].starts_with("lifetime_overflow.json.unreadable-")) << all[2];
    EXPECT_EQ(contents(folder() / all[2]), corrupt_aggregate);
    EXPECT_NE(err.find(all[2]), std::string::npos) << err;
    EXPECT_EQ(cash().value.sessions, 1u);

    const std::string corrupt_list = contents(file("session_history.json")) + "x";
    std::ofstream(file("session_history.json"), std::ios::binary) << corrupt_list;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(app::archive_session_summary(handle(), small_session(601), 11));
    err = ::testing::internal::GetCapturedStderr();
    all = names();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all[4].starts_with("session_history.json.unreadable-")) << all[4];
    EXPECT_EQ(contents(folder() / all[4]), corrupt_list);
    EXPECT_NE(err.find(all[4]), std::string::npos) << err;
    ASSERT_EQ(sessions().value.size(), 1u);
    EXPECT_EQ(cash().value.sessions, 1u);
}

// ---- A history file too large for the memory left --------------------------------------------

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Sparse: the size without the disk.
void sparse_file(const fs::path& path, std::uint64_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "[";
    fs::resize_file(path, size);
}

// The machine as a stand-in says it is, for the file-size rule; the real figures again after.
class TooLarge : public Archive {
  protected:
    void spare(std::uint64_t available) {
        trelvane::set_memory_source([available] {
            trelvane::MemoryFigures f;
            f.physical = 16 * kGiB;
            f.available = available;
            return f;
        });
    }
    void TearDown() override {
        trelvane::set_memory_source({});
        Archive::TearDown();
    }
};

// Past the floor and the budget (here 3 GiB available less the 1.6 GiB reserve), a file is not
// read: the load and the archive say why, and the file stays where and as it is.
TEST_F(TooLarge, AFilePastWhatCanBeSparedFailsTheArchiveAndStaysAsItIs) {
    spare(3 * kGiB);
    const std::uint64_t budget = trelvane::default_memory_budget();
    ASSERT_GT(budget, kGiB);
    ASSERT_LT(budget, 2 * kGiB);
    sparse_file(file("session_history.json"), 3'000'000'000);
    const std::string want = "cannot read " + file("session_history.json").string() +
                             ": its 3.00 GB are more than the " +
                             trelvane::format_gigabytes(budget) +
                             " of memory this machine can spare now";
    try {
        (void)sessions();
        ADD_FAILURE() << "read";
    } catch (const app::HistoryTooLarge& e) {
        EXPECT_EQ(e.what(), want);
    }
    ::testing::internal::CaptureStderr();
    const app::SaveError error = app::archive_session_summary(handle(), small_session(5), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, want);
    EXPECT_NE(said.find(want), std::string::npos) << said;
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
    EXPECT_EQ(fs::file_size(file("session_history.json")), 3'000'000'000u);

    // Once the machine can spare it, the same file is read, found damaged and set aside whole.
    spare(16 * kGiB);
    sparse_file(file("session_history.json"), 65 << 20);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app::archive_session_summary(handle(), small_session(6), 2));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sessions().value.size(), 1u);
}

// Up to the floor a file is read whatever the budget says; one byte past it is refused.
TEST_F(TooLarge, TheFloorIsReadWhateverTheBudget) {
    spare(0); // a budget of a byte
    sparse_file(file("session_history.json"), app::kHistoryReadFloor);
    EXPECT_EQ(sessions().state, LoadState::Unreadable); // read, and not a list
    sparse_file(file("session_history.json"), app::kHistoryReadFloor + 1);
    EXPECT_THROW((void)sessions(), app::HistoryTooLarge);
}

// Under an address-space limit the budget does not see, the read runs out of memory: a clear
// error instead of an abort, and nothing written.
TEST_F(TooLarge, MemoryThatRunsOutIsAnErrorNotAnAbort) {
#ifdef VELDRIN_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve address space past any limit and abort on a failed "
                    "allocation";
#endif
    spare(64 * kGiB);
    sparse_file(file("session_history.json"), 3'000'000'000);
    // What the process has mapped now, and 256 MiB more: far short of the file.
    std::ifstream status("/proc/self/status");
    std::uint64_t mapped_kb = 0;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) mapped_kb = std::stoull(line.substr(7));
    ASSERT_GT(mapped_kb, 0u);
    const std::string error =
        archive_under_limit(RLIMIT_AS, mapped_kb * 1024 + (rlim_t{256} << 20), [this] {
            return app::archive_session_summary(handle(), small_session(5), 1);
        });
    EXPECT_EQ(error, "cannot read " + file("session_history.json").string() +
                         " (3.00 GB): not enough memory");
    EXPECT_EQ(names(), (std::vector<std::string>{"history.lock", "session_history.json"}));
    EXPECT_EQ(fs::file_size(file("session_history.json")), 3'000'000'000u);
}

TEST_F(Archive, TournamentsFoldIntoTheirOwnAggregate) {
    for (std::uint64_t i = 1; i <= 101; ++i) {
        ASSERT_FALSE(app::archive_tournament_summary(handle(),
                                                     testutil::realistic_tournament_summary(i), i));
    }
    const app::HistoryLock lock(handle());
    const auto list = app::load_tournament_history(lock, handle());
    ASSERT_EQ(list.value.size(), 100u);
    EXPECT_EQ(list.value.front().ts_ms, 101u);
    EXPECT_EQ(list.value.back().ts_ms, 2u);
    records::TourneyOverflow want;
    app::fold_tournament(want, testutil::realistic_tournament_summary(1));
    EXPECT_EQ(app::load_tourney_overflow(lock, handle()).value, want);
    EXPECT_EQ(app::load_cash_overflow(lock, handle()).state, LoadState::Missing);
}

// ---- One archive, one commit ----------------------------------------------------------------
// Records are told apart by their hands: record k has k hands and one style row keyed "k<k>",
// so a row of the aggregate whose hands are not its key's number was folded twice.

std::string key_of(std::uint64_t hands) {
    std::string key = "k";
    key += std::to_string(hands);
    return key;
}

// What a check reads of either history: the list's hands, newest first, and the aggregate.
template <class Self, auto LoadList, auto LoadAggregate, auto Archive, auto Fold, auto Count>
struct Stored {
    static app::SaveError archive(const app::AppHandle& h, std::uint64_t k) {
        return Archive(h, Self::summary(k), k);
    }
    template <class Aggregate>
    static void fold(Aggregate& a, std::uint64_t k) {
        Fold(a, Self::summary(k));
    }
    template <class Aggregate>
    static std::uint64_t count(const Aggregate& a) {
        return a.*Count;
    }
    static std::vector<std::uint64_t> list_hands(const app::HistoryLock& lock,
                                                 const app::AppHandle& h, LoadState& state) {
        const auto list = LoadList(lock, h);
        state = list.state;
        std::vector<std::uint64_t> out;
        for (const auto& r : list.value) out.push_back(r.summary.hands_played);
        return out;
    }
    static auto aggregate(const app::HistoryLock& lock, const app::AppHandle& h) {
        return LoadAggregate(lock, h);
    }
};

struct CashKind
    : Stored<CashKind, app::load_session_history, app::load_cash_overflow,
             app::archive_session_summary, app::fold_session, &records::CashOverflow::sessions> {
    using Summary = SessionSummary;
    using Aggregate = records::CashOverflow;
    static constexpr const char* kList = "session_history.json";
    static constexpr const char* kAggregate = "lifetime_overflow.json";
    static Summary summary(std::uint64_t hands) { return small_session(hands); }
};

struct TournamentKind : Stored<TournamentKind, app::load_tournament_history,
                               app::load_tourney_overflow, app::archive_tournament_summary,
                               app::fold_tournament, &records::TourneyOverflow::tournaments> {
    using Summary = TournamentSummary;
    using Aggregate = records::TourneyOverflow;
    static constexpr const char* kList = "tournament_history.json";
    static constexpr const char* kAggregate = "tournament_lifetime_overflow.json";
    static Summary summary(std::uint64_t hands) {
        TournamentSummary s;
        s.hands_played = static_cast<std::uint32_t>(hands);
        s.field_size = 100;
        s.finish_place = hands % 100 + 1;
        s.completed = hands % 3 != 0;
        s.decisions_graded = 3;
        s.decision_accuracy = 60.0;
        s.by_style = {{key_of(hands), 1, 100.0, 0.0, hands, 10, 0.0}};
        return s;
    }
};

class Commit : public HistoryFolderTest {
  protected:
    void TearDown() override {
        app::history_faults::disarm();
        HistoryFolderTest::TearDown();
    }

    // Records 1..n, newest first, as archives would have left them.
    template <class Kind>
    void seed(std::uint64_t n) {
        for (std::uint64_t k = 1; k <= n; ++k) ASSERT_FALSE(Kind::archive(handle(), k)) << k;
    }

    // What a fresh load sees, checked to count every record exactly once: a list of 100 (101
    // when an archive kept it uncut) whose hands run down by one from its head, and an
    // aggregate equal to folding every older record once, oldest first. Returns the head.
    template <class Kind>
    std::uint64_t check_once(const std::string& what) {
        const app::HistoryLock lock(handle());
        LoadState state{};
        const std::vector<std::uint64_t> hands = Kind::list_hands(lock, handle(), state);
        const auto aggregate = Kind::aggregate(lock, handle());
        EXPECT_EQ(state, LoadState::Read) << what;
        EXPECT_NE(aggregate.state, LoadState::Unreadable) << what;
        EXPECT_FALSE(fs::exists(file("history.commit"))) << what; // settled by the lock
        if (hands.empty()) {
            ADD_FAILURE() << what << ": empty list";
            return 0;
        }
        EXPECT_TRUE(hands.size() == 100 || hands.size() == 101) << what << " " << hands.size();
        for (std::size_t i = 0; i < hands.size(); ++i)
            EXPECT_EQ(hands[i], hands[0] - i) << what << " at " << i;
        typename Kind::Aggregate want;
        for (std::uint64_t k = 1; k + hands.size() <= hands[0]; ++k) Kind::fold(want, k);
        // Two surplus records fold newest first: the rows' order tells when, not how often.
        auto got = aggregate.value;
        for (auto* a : {&got, &want})
            std::sort(a->by_style.begin(), a->by_style.end(),
                      [](const auto& x, const auto& y) { return x.hands < y.hands; });
        EXPECT_EQ(got, want) << what << ": head " << hands[0];
        EXPECT_EQ(Kind::count(aggregate.value) + hands.size(), hands[0]) << what;
        return hands[0];
    }

    std::string bytes_of(const char* name) const { return contents(file(name)); }

    // A child that archives record k and dies at the n-th file step: 1 when it died there, 0
    // when the archive finished in fewer steps.
    template <class Kind>
    int archive_dying_at(std::uint64_t k, int n) {
        const pid_t child = ::fork();
        if (child == 0) {
            app::history_faults::arm(n, app::history_faults::Fault::Exit);
            Kind::archive(handle(), k);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == app::history_faults::kExitStatus) << code;
        return code == app::history_faults::kExitStatus ? 1 : 0;
    }

    template <class Kind>
    void killed_at_every_step() {
        seed<Kind>(100);
        std::uint64_t head = 100;
        int died = 0, n = 1;
        for (; n < 60; ++n) {
            const bool dead = archive_dying_at<Kind>(head + 1, n) == 1;
            const std::uint64_t now = check_once<Kind>("died at step " + std::to_string(n));
            // Either as before the archive, or whole (finished by the next lock).
            EXPECT_TRUE(now == head || now == head + 1) << n << ": " << now;
            if (!dead) break;
            ++died;
            head = now;
        }
        // Four steps for each new file and the marker, its rename and sync, two renames, the
        // folder sync and the marker's removal: a kill before every one of them was survived.
        EXPECT_EQ(died, 18);
        EXPECT_LT(n, 60);
        // Nothing is left behind once the next archive has run.
        ASSERT_FALSE(Kind::archive(handle(), check_once<Kind>("after") + 1));
        check_once<Kind>("last");
        std::vector<std::string> want = {"history.lock", Kind::kAggregate, Kind::kList};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names(), want);
    }

    // A full disk from step n of the archive on: a failure before the commit is decided leaves
    // both files byte for byte; one after it lands whole with the next lock. Then an archive
    // with room succeeds.
    template <class Kind>
    void disk_full_from_every_step() {
        using app::history_faults::Fault;
        seed<Kind>(100);
        int failed_clean = 0, landed_later = 0, n = 1;
        for (; n < 60; ++n) {
            const std::uint64_t head = check_once<Kind>("before " + std::to_string(n));
            const std::string list = bytes_of(Kind::kList), aggregate = bytes_of(Kind::kAggregate);
            app::history_faults::arm(n, Fault::FailFrom);
            ::testing::internal::CaptureStderr();
            const app::SaveError error = Kind::archive(handle(), head + 1);
            const std::string said = ::testing::internal::GetCapturedStderr();
            const int steps = app::history_faults::steps();
            app::history_faults::disarm();
            if (steps < n) { // no step failed: the archive is whole
                EXPECT_FALSE(error) << *error;
                EXPECT_EQ(check_once<Kind>("unfailed"), head + 1);
                break;
            }
            const std::string what = "full from step " + std::to_string(n);
            if (error) {
                EXPECT_NE(said.find(*error), std::string::npos) << what << ": " << said;
            }
            if (bytes_of(Kind::kList) == list && bytes_of(Kind::kAggregate) == aggregate &&
                !fs::exists(file("history.commit"))) {
                ASSERT_TRUE(error) << what; // nothing stored is never told as success
                EXPECT_NE(error->find("No space left on device"), std::string::npos) << *error;
                EXPECT_EQ(check_once<Kind>(what), head) << what;
                ++failed_clean;
            } else {
                EXPECT_FALSE(error) << what << ": " << *error; // stored, if only by the next lock
                EXPECT_EQ(check_once<Kind>(what), head + 1) << what;
                ++landed_later;
            }
        }
        EXPECT_LT(n, 60);
        EXPECT_EQ(failed_clean, 13); // every step up to the marker's rename
        EXPECT_EQ(landed_later, 5);
        ASSERT_FALSE(Kind::archive(handle(), check_once<Kind>("room again") + 1));
        check_once<Kind>("room again");
    }
};

TEST_F(Commit, KilledBeforeEveryStepOfACashArchive) {
    killed_at_every_step<CashKind>();
}
TEST_F(Commit, KilledBeforeEveryStepOfATournamentArchive) {
    killed_at_every_step<TournamentKind>();
}
TEST_F(Commit, DiskFullFromEveryStepOfACashArchive) {
    disk_full_from_every_step<CashKind>();
}
TEST_F(Commit, DiskFullFromEveryStepOfATournamentArchive) {
    disk_full_from_every_step<TournamentKind>();
}

// One failed step and room after it: a failure before the commit is decided still stores the
// record, in the list left uncut, so the archive answers that it is stored; the next archive
// folds both surplus records.
TEST_F(Commit, OneFailedStepKeepsTheRecordInTheUncutList) {
    seed<CashKind>(100);
    for (int n = 1; n <= 13; ++n) {
        const std::uint64_t head = check_once<CashKind>("before");
        app::history_faults::arm(n, app::history_faults::Fault::Fail);
        ::testing::internal::CaptureStderr();
        const app::SaveError error = CashKind::archive(handle(), head + 1);
        const std::string said = ::testing::internal::GetCapturedStderr();
        app::history_faults::disarm();
        EXPECT_FALSE(error) << n << ": " << *error;
        EXPECT_NE(said.find("(the list keeps its older records)"), std::string::npos) << said;
        EXPECT_EQ(check_once<CashKind>("failed at " + std::to_string(n)), head + 1);
        {
            const app::HistoryLock lock(handle());
            EXPECT_EQ(app::load_session_history(lock, handle()).value.size(), 101u) << n;
        }
        EXPECT_FALSE(CashKind::archive(handle(), head + 2));
        EXPECT_EQ(check_once<CashKind>("next"), head + 2);
    }
}

// A real size limit instead of the seam: room for the small aggregate, not for the list. The
// archive fails with the system's reason, both files stay byte for byte, and the next archive
// with room succeeds.
TEST_F(Commit, RoomForTheAggregateButNotTheList) {
    seed<CashKind>(100);
    const std::string list = bytes_of(CashKind::kList);
    const std::string aggregate = bytes_of(CashKind::kAggregate);
    ASSERT_GT(list.size(), aggregate.size() + 4096);
    const std::string error = archive_under_limit(
        RLIMIT_FSIZE, aggregate.size() + 4096, [this] { return CashKind::archive(handle(), 101); });
    EXPECT_EQ(error, "cannot write " + file(CashKind::kList).string() + ": File too large");
    EXPECT_EQ(bytes_of(CashKind::kList), list);
    EXPECT_EQ(bytes_of(CashKind::kAggregate), aggregate);
    EXPECT_EQ(check_once<CashKind>("limited"), 100u);
    ASSERT_FALSE(CashKind::archive(handle(), 101));
    EXPECT_EQ(check_once<CashKind>("room"), 101u);
}

// A folder named as the commit marker once blocked every save: it is set aside whole, and the
// archive that folds (a two-file save, which writes the marker) stores its record.
TEST_F(Commit, AFolderInTheMarkersPlaceIsSetAsideAndTheArchiveFolds) {
    seed<CashKind>(100);
    fs::create_directories(file("history.commit") / "inside");
    std::ofstream(file("history.commit") / "inside" / "note") << "kept";
    ::testing::internal::CaptureStderr();
    const app::SaveError error = CashKind::archive(handle(), 101);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(check_once<CashKind>("after"), 101u);
    const auto all = names();
    const auto aside = std::find_if(all.begin(), all.end(), [](const std::string& name) {
        return name.starts_with("history.commit.unreadable-");
    });
    ASSERT_NE(aside, all.end());
    EXPECT_EQ(contents(file(*aside) / "inside" / "note"), "kept");
    EXPECT_NE(said.find("kept as " + file(*aside).string()), std::string::npos) << said;
}

// A forked child archives in a loop and is killed at a random moment of an archive at the cap
// (each kill falls uniformly within one archive's measured time, after the child has finished
// one): after every kill both files read whole, the list runs on in order, and list plus
// aggregate count each session exactly once.
TEST_F(Commit, RandomKillsDuringArchivesCountEverySessionOnce) {
    seed<CashKind>(100);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t k = 101; k <= 103; ++k) ASSERT_FALSE(CashKind::archive(handle(), k));
    const auto archive_time = (std::chrono::steady_clock::now() - start) / 3;
    std::mt19937 rng(12345);
    std::uint64_t head = 103;
    int killed_mid_archive = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        int ticks[2];
        ASSERT_EQ(::pipe(ticks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ticks[0]);
            for (std::uint64_t k = head + 1;; ++k) {
                CashKind::archive(handle(), k);
                const char tick = 1;
                if (::write(ticks[1], &tick, 1) != 1) ::_exit(1);
            }
        }
        ::close(ticks[1]);
        char tick = 0;
        ASSERT_EQ(::read(ticks[0], &tick, 1), 1); // one archive done: the next one runs
        std::uniform_int_distribution<std::int64_t> moment(0, archive_time.count());
        std::this_thread::sleep_for(std::chrono::steady_clock::duration(moment(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::uint64_t finished = 1;
        while (::read(ticks[0], &tick, 1) == 1) ++finished;
        ::close(ticks[0]);
        const std::uint64_t now = check_once<CashKind>("round " + std::to_string(round));
        // The finished archives are all there; the one killed is there whole or not at all.
        ASSERT_TRUE(now == head + finished || now == head + finished + 1) << round << " " << now;
        if (now == head + finished) ++killed_mid_archive;
        head = now;
    }
    EXPECT_GT(killed_mid_archive, 0);
}

// Two processes archive 40 sessions each into one folder near the cap: all 80 are stored
// (list plus aggregate), none lost, none twice, and no archive reports a failure.
TEST_F(Commit, TwoProcessesArchivingIntoOneFolderLoseNothing) {
    seed<CashKind>(90);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const std::uint64_t base : {1000u, 2000u}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(100); // both start when the pipe closes
            int failures = 0;
            for (std::uint64_t i = 1; i <= 40; ++i) {
                if (CashKind::archive(handle(), base + i)) ++failures;
            }
            ::_exit(failures);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed archives";
    }
    const app::HistoryLock lock(handle());
    const auto list = app::load_session_history(lock, handle()).value;
    const auto aggregate = app::load_cash_overflow(lock, handle()).value;
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(aggregate.sessions, 70u);
    std::vector<std::uint64_t> seen;
    for (const auto& r : list) seen.push_back(r.summary.hands_played);
    for (const auto& row : aggregate.by_style) {
        EXPECT_EQ(row.decisions, 1u) << row.key; // folded once
        EXPECT_EQ(key_of(row.hands), row.key);
        seen.push_back(row.hands);
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::uint64_t> want;
    for (std::uint64_t k = 1; k <= 90; ++k) want.push_back(k);
    for (std::uint64_t k = 1; k <= 40; ++k) want.push_back(1000 + k);
    for (std::uint64_t k = 1; k <= 40; ++k) want.push_back(2000 + k);
    EXPECT_EQ(seen, want);
    // Each process's records keep their order; the folded ones are the oldest.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto a = list[i - 1].summary.hands_played, b = list[i].summary.hands_played;
        if (a / 1000 == b / 1000) {
            EXPECT_GT(a, b) << i;
        }
    }
}

// Archives and edits from several threads, each a whole cycle under the history lock: every
// archived record is in the list or the aggregate, and every edit counted.
TEST_F(Archive, ArchivesAndEditsFromSeveralThreadsLoseNoUpdate) {
    {
        records::SessionRecord marker;
        marker.id = marker.ts_ms = 999999;
        marker.notes = "0";
        marker.summary = small_session(1);
        const app::HistoryLock lock(handle());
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
