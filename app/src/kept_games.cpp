#include "app/kept_games.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "app/archive.hpp"
#include "app/history_store.hpp"
#include "records/json_error.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "kept-";
constexpr std::string_view kSuffix = ".json";

// The boot id without its dashes; empty when the system does not tell it.
std::string boot_id() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string line, out;
    std::getline(in, line);
    for (char c : line)
        if (c != '-' && c != '\n') out += c;
    return out;
}

// When the process started, in clock ticks since boot; nullopt when it does not run.
std::optional<std::uint64_t> start_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields are counted after its last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i != 22) continue;
        std::uint64_t ticks = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
        if (ec == std::errc() && end == field.data() + field.size()) return ticks;
    }
    return std::nullopt;
}

// Who wrote a kept file.
struct Owner {
    pid_t pid = 0;
    std::uint64_t start = 0;
    std::string boot;
};

// Read anew in a forked child, which is a process of its own.
Owner this_process() {
    static std::mutex mutex;
    static Owner owner;
    const std::lock_guard lock(mutex);
    if (owner.pid != ::getpid())
        owner = {::getpid(), start_ticks(::getpid()).value_or(0), boot_id()};
    return owner;
}

std::string file_name(KeptKind kind, const Owner& o) {
    return std::string(kPrefix) + std::string(kept_kind_name(kind)) + "-" + std::to_string(o.pid) +
           "-" + std::to_string(o.start) + "-" + o.boot + std::string(kSuffix);
}

// "kept-<kind>-<pid>-<start>-<boot>.json": the kind and the owner; nullopt for any other name.
std::optional<std::pair<KeptKind, Owner>> parse_name(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    KeptKind kind{};
    bool found = false;
    for (KeptKind k : {KeptKind::Session, KeptKind::Tourney}) {
        const std::string head = std::string(kept_kind_name(k)) + "-";
        if (name.starts_with(head)) {
            kind = k;
            name.remove_prefix(head.size());
            found = true;
        }
    }
    if (!found) return std::nullopt;
    auto number = [&name](auto& value) {
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
        if (ec != std::errc() || end == name.data() + name.size() || *end != '-') return false;
        name.remove_prefix(static_cast<std::size_t>(end - name.data()) + 1);
        return true;
    };
    Owner owner;
    if (!number(owner.pid) || owner.pid <= 0 || !number(owner.start)) return std::nullopt;
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    owner.boot = std::string(name);
    return std::pair{kind, owner};
}

// Whether the process that wrote the file still runs. A pid alone could belong to a newer
// process by now: its start time and the boot tell. Without a boot id to compare, any
// process with that pid counts as the owner, so a live game is never taken.
bool still_runs(const Owner& owner) {
    const std::string boot = this_process().boot;
    if (boot.empty() || owner.boot.empty()) return ::kill(owner.pid, 0) == 0 || errno == EPERM;
    if (owner.boot != boot) return false;
    const auto start = start_ticks(owner.pid);
    return start && *start == owner.start;
}

void say(const std::string& text) {
    std::fprintf(stderr, "veldrin: %s\n", text.c_str());
}

template <class Summary>
struct Form;
template <>
struct Form<poker::SessionSummary> {
    using Record = records::SessionRecord;
    static constexpr KeptKind kKind = KeptKind::Session;
    static std::string text(const std::vector<Record>& list) { return session_list_text(list); }
    static std::vector<Record> parse(std::string_view t) {
        return records::session_history_from_json(t);
    }
    static auto load(const HistoryLock& lock, const AppHandle& handle) {
        return load_session_history(lock, handle);
    }
};
template <>
struct Form<poker::TournamentSummary> {
    using Record = records::TournamentRecord;
    static constexpr KeptKind kKind = KeptKind::Tourney;
    static std::string text(const std::vector<Record>& list) { return tournament_list_text(list); }
    static std::vector<Record> parse(std::string_view t) {
        return records::tournament_history_from_json(t);
    }
    static auto load(const HistoryLock& lock, const AppHandle& handle) {
        return load_tournament_history(lock, handle);
    }
};

template <class Summary>
std::string record_text(const Summary& summary, std::uint64_t ts_ms) {
    std::vector<typename Form<Summary>::Record> list(1);
    list[0].id = ts_ms;
    list[0].ts_ms = ts_ms;
    list[0].summary = summary;
    return Form<Summary>::text(list);
}

// A kept file holds one record of about 50 KB at any number of hands (its rows are keyed by a
// fixed set of names). Anything far larger is no file of ours: it is set aside unread, so that
// it never takes the memory the other games' stores need.
constexpr std::uint64_t kKeptFileLimit = std::uint64_t{4} << 20;

using AnyRecord = std::variant<records::SessionRecord, records::TournamentRecord>;

// A dead process's kept file, read under the history lock.
struct Found {
    std::string name;
    KeptKind kind = KeptKind::Session;
    AnyRecord record;
    std::uint64_t ts_ms() const {
        return std::visit([](const auto& r) { return r.ts_ms; }, record);
    }
};

// The record of one kept file; nullopt when there is none to store: gone meanwhile (another
// start took it), set aside (no regular file, too large, or not one record), or left for the
// next start (said on stderr).
template <class Summary>
std::optional<AnyRecord> read_one(const fs::path& path) {
    using F = Form<Summary>;
    std::vector<typename F::Record> kept;
    try {
        // Never through a link, never blocked on a pipe: what stands in the file's place is
        // looked at, not what it names.
        const LoadedText text = read_own_file(path, kKeptFileLimit);
        if (text.state == LoadState::Missing) return std::nullopt;
        if (text.state == LoadState::Read) {
            try {
                kept = F::parse(text.text);
            } catch (const records::JsonError&) {
                kept.clear();
            }
        }
    } catch (const std::bad_alloc&) {
        // The memory of the moment, not the file: it may be whole, so it waits.
        say("the kept game " + path.string() + " waits for the next start: not enough memory");
        return std::nullopt;
    }
    if (kept.size() != 1) {
        if (SaveError error = set_aside_unreadable(path))
            say("cannot set aside the kept game " + path.string() + ": " + *error);
        return std::nullopt;
    }
    return AnyRecord(std::move(kept.front()));
}

// One game's store, under the history lock; false when it waits for the next start.
template <class Record>
bool store_one(const HistoryLock& lock, const AppHandle& handle, const fs::path& path,
               const Record& record) {
    using F = Form<decltype(record.summary)>;
    // A start killed after the store and before the removal left it stored already.
    const auto list = F::load(lock, handle);
    const std::string want = F::text({record});
    const bool stored = std::any_of(list.value.begin(), list.value.end(), [&](const auto& r) {
        return r.ts_ms == record.ts_ms && F::text({r}) == want;
    });
    if (!stored) {
        if (SaveError error = archive_summary(lock, handle, record.summary, record.ts_ms)) {
            say("the kept game " + path.string() + " is not stored yet: " + *error);
            return false;
        }
    }
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) say("cannot remove the kept game " + path.string() + ": " + ec.message());
    return true;
}

// The kept files of processes that no longer run, sorted by name, whatever stands in their
// place; the temporary files such a process left go at once (no one else writes them).
std::vector<std::pair<std::string, KeptKind>> dead_files(const fs::path& folder) {
    std::vector<std::pair<std::string, KeptKind>> dead;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t tmp = name.rfind(".tmp-");
        const auto parsed = parse_name(tmp == std::string::npos ? name : name.substr(0, tmp));
        if (!parsed || still_runs(parsed->second)) continue;
        std::error_code gone;
        if (tmp != std::string::npos)
            fs::remove(it->path(), gone); // a link goes itself; a folder with files in stays
        else
            dead.emplace_back(name, parsed->first);
    }
    std::sort(dead.begin(), dead.end());
    return dead;
}

} // namespace

std::shared_ptr<KeptGames> new_kept_games() {
    return std::make_shared<KeptGames>();
}

std::string_view kept_kind_name(KeptKind kind) {
    return kind == KeptKind::Session ? "session" : "tournament";
}

OptionalPath kept_game_path(const AppHandle& handle, KeptKind kind) {
    if (!handle.data_dir()) return std::nullopt;
    return *handle.data_dir() / file_name(kind, this_process());
}

std::string kept_record_text(const poker::SessionSummary& summary, std::uint64_t ts_ms) {
    return record_text(summary, ts_ms);
}
std::string kept_record_text(const poker::TournamentSummary& summary, std::uint64_t ts_ms) {
    return record_text(summary, ts_ms);
}

// ---- The keeper -------------------------------------------------------------------------------

KeptGames::~KeptGames() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void KeptGames::keep(const AppHandle& handle, const poker::SessionSummary& summary) {
    submit(handle, KeptKind::Session, summary);
}
void KeptGames::keep(const AppHandle& handle, const poker::TournamentSummary& summary) {
    submit(handle, KeptKind::Tourney, summary);
}

void KeptGames::submit(const AppHandle& handle, KeptKind kind, Summary summary) {
    const OptionalPath path = kept_game_path(handle, kind);
    if (!path) return;
    std::unique_lock lock(mutex_);
    settle(lock, kind);
    Game& game = games_[static_cast<int>(kind)];
    game.pending = Job{*path, std::move(summary), now_ms()};
    game.on_disk = true; // from now on an end must stamp and remove it
    if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
    lock.unlock();
    changed_.notify_all();
}

void KeptGames::settle(std::unique_lock<std::mutex>& lock, KeptKind kind) {
    Game& game = games_[static_cast<int>(kind)];
    changed_.wait(lock, [&] { return !game.pending && !game.writing; });
}

namespace {
SaveError write_job(const fs::path& path,
                    const std::variant<poker::SessionSummary, poker::TournamentSummary>& summary,
                    std::uint64_t ts_ms) {
    try {
        const std::string bytes =
            std::visit([ts_ms](const auto& s) { return kept_record_text(s, ts_ms); }, summary);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec); // a failure shows in the write
        return replace_file(path, bytes);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}
} // namespace

void KeptGames::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Game* next = nullptr;
        for (Game& g : games_)
            if (g.pending) next = &g;
        if (!next) {
            if (stopping_) return;
            changed_.wait(lock);
            continue;
        }
        Job job = std::move(*next->pending);
        next->pending.reset();
        next->writing = true;
        lock.unlock();
        const SaveError error = write_job(job.path, job.summary, job.ts_ms);
        if (error) say("cannot keep the live game: " + *error);
        lock.lock();
        written(*next, job, error);
        next->writing = false;
        changed_.notify_all();
    }
}

void KeptGames::write_now(const AppHandle& handle, KeptKind kind, Summary summary,
                          std::uint64_t ts_ms) {
    const OptionalPath path = kept_game_path(handle, kind);
    if (!path) return;
    std::unique_lock lock(mutex_);
    settle(lock, kind);
    if (!games_[static_cast<int>(kind)].on_disk) return;
    // The writer waits for this game meanwhile: `writing` is set.
    games_[static_cast<int>(kind)].writing = true;
    lock.unlock();
    const Job job{*path, std::move(summary), ts_ms};
    SaveError error = write_job(job.path, job.summary, job.ts_ms);
    lock.lock();
    written(games_[static_cast<int>(kind)], job, error);
    games_[static_cast<int>(kind)].writing = false;
    changed_.notify_all();
    if (error) say("cannot keep the live game before its store: " + *error);
}

void KeptGames::stamp(const AppHandle& handle, const poker::SessionSummary& summary,
                      std::uint64_t ts_ms) {
    write_now(handle, KeptKind::Session, summary, ts_ms);
}
void KeptGames::stamp(const AppHandle& handle, const poker::TournamentSummary& summary,
                      std::uint64_t ts_ms) {
    write_now(handle, KeptKind::Tourney, summary, ts_ms);
}

void KeptGames::forget(const AppHandle& handle, KeptKind kind) {
    const OptionalPath path = kept_game_path(handle, kind);
    if (!path) return;
    std::unique_lock lock(mutex_);
    settle(lock, kind);
    Game& game = games_[static_cast<int>(kind)];
    game.failure.reset();
    if (!game.on_disk) return;
    std::error_code ec;
    fs::remove(*path, ec);
    if (ec) say("cannot remove the kept game " + path->string() + ": " + ec.message());
    game.on_disk = false;
    game.hands_on_disk.reset();
}

void KeptGames::written(Game& game, const Job& job, const SaveError& error) {
    game.failure = error;
    if (!error)
        game.hands_on_disk =
            std::visit([](const auto& s) { return std::uint64_t{s.hands_played}; }, job.summary);
}

std::optional<std::string> KeptGames::keep_failure(KeptKind kind) {
    std::lock_guard lock(mutex_);
    return games_[static_cast<int>(kind)].failure;
}

void KeptGames::note_failure(KeptKind kind, std::string reason) {
    std::lock_guard lock(mutex_);
    games_[static_cast<int>(kind)].failure = std::move(reason);
}

std::optional<std::uint64_t> KeptGames::kept_hands(KeptKind kind) {
    std::lock_guard lock(mutex_);
    return games_[static_cast<int>(kind)].hands_on_disk;
}

void KeptGames::wait_idle() {
    std::unique_lock lock(mutex_);
    settle(lock, KeptKind::Session);
    settle(lock, KeptKind::Tourney);
}

void KeptGames::set_recovered(std::vector<RecoveredGame> games) {
    std::lock_guard lock(mutex_);
    recovered_ = std::move(games);
}

std::vector<RecoveredGame> KeptGames::take_recovered() {
    std::lock_guard lock(mutex_);
    return std::exchange(recovered_, {});
}

// ---- The start-up step ------------------------------------------------------------------------

std::vector<RecoveredGame> recover_kept_games(const AppHandle& handle) {
    std::vector<RecoveredGame> out;
    if (!handle.data_dir()) return out;
    const fs::path folder = *handle.data_dir();
    try {
        // A look without the lock first: the common start finds nothing and takes no lock.
        if (dead_files(folder).empty()) return out;
        const HistoryLock lock(handle, HistoryAccess::Change);
        if (lock.error()) {
            say("the kept games of ended programs wait for the next start: " + *lock.error());
            return out;
        }
        // Again under the lock: another start may have taken some meanwhile. All are read
        // before any is stored: the list is newest first, so the game whose last hand was
        // played first goes in first, whichever program it was.
        std::vector<Found> found;
        for (const auto& [name, kind] : dead_files(folder)) {
            const fs::path path = folder / name;
            try {
                auto record = kind == KeptKind::Session ? read_one<poker::SessionSummary>(path)
                                                        : read_one<poker::TournamentSummary>(path);
                if (record) found.push_back({name, kind, std::move(*record)});
            } catch (const std::exception& e) {
                say("the kept game " + path.string() + " waits for the next start: " + e.what());
            }
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Found& a, const Found& b) { return a.ts_ms() < b.ts_ms(); });
        for (const Found& game : found) {
            try {
                const std::uint64_t hands =
                    std::visit([](const auto& r) { return std::uint64_t{r.summary.hands_played}; },
                               game.record);
                const bool stored = std::visit(
                    [&](const auto& r) { return store_one(lock, handle, folder / game.name, r); },
                    game.record);
                if (!stored) continue;
                say("stored the " + std::string(kept_kind_name(game.kind)) +
                    " of a program that ended (" + std::to_string(hands) + " hands, kept in " +
                    game.name + ")");
                out.push_back({game.kind, hands});
            } catch (const std::exception& e) {
                // One game's failure (a history too large to load now) leaves the others to go on.
                say("the kept game " + (folder / game.name).string() +
                    " is not stored yet: " + e.what());
            }
        }
    } catch (const std::exception& e) {
        say(std::string("the kept games of ended programs wait for the next start: ") + e.what());
    }
    return out;
}

} // namespace app
