#pragma once
// The live games kept on disk after every finished hand, so that a program that dies (killed,
// out of memory, a power cut) loses at most the hand in progress and the one before it, and
// the start-up step that stores what a dead program kept.
//
// Files of the data folder:
//   "kept-session-<pid>-<start>-<boot>.json", "kept-tournament-…"   the live cash session or
//       tournament of one process: the record an archive would store now (a list of that one
//       record, the history file's form), replaced whole after every finished hand. <pid>, the
//       process's start time in clock ticks since boot and the boot id (hex, no dashes) tell
//       whose it is and whether that process still runs, also once its pid is reused.
//   "<kept name>.tmp-XXXXXX"   a new kept file before its rename.
//
// Writes are off the command's thread, on one writer thread: the command hands over the
// summary (built under its slot lock) and goes on. Before it hands over a hand's record it
// waits until the game's previous record is on disk, so a kill at any moment finds on disk the
// last finished hand or the one before it. A write is a temporary file, synced, renamed over
// the old one, and the folder synced.
//
// A tournament's record is kept twice a hand: when the hand finishes (what its settle will
// store, as an end would store it then) and when the next hand settles it. A write that
// fails is said on stderr and told in the game's views ("keep_failed", kept_command.hpp) until
// a later one works; the older file stays meanwhile.
//
// The normal ends (archive_active_session / archive_active_tournament) first write the record
// they are about to store, stamped with the archive's time, on their own thread; once it is
// stored the file goes. A start-up after a kill between the two finds that record already in
// the list and only removes the file: a game is stored once.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/history_files.hpp"
#include "poker/cash/records.hpp"
#include "poker/tournament/records.hpp"

namespace app {

enum class KeptKind : std::uint8_t { Session, Tourney };

// "session" or "tournament".
std::string_view kept_kind_name(KeptKind kind);

// This process's kept file of `kind`; none without a data folder.
OptionalPath kept_game_path(const AppHandle& handle, KeptKind kind);

// A game the start-up step stored from a program that had died.
struct RecoveredGame {
    KeptKind kind = KeptKind::Session;
    std::uint64_t hands = 0;
    bool operator==(const RecoveredGame&) const = default;
};

class KeptGames {
  public:
    KeptGames() = default;
    ~KeptGames(); // writes what is still pending, then ends the writer
    KeptGames(const KeptGames&) = delete;
    KeptGames& operator=(const KeptGames&) = delete;

    // The record of a game whose hand has just finished, written off this thread (stamped with
    // the time now). Waits first until the game's previous record is on disk.
    void keep(const AppHandle& handle, const poker::SessionSummary& summary);
    void keep(const AppHandle& handle, const poker::TournamentSummary& summary);

    // On this thread, after any write of that game: the record an archive is about to store.
    // Only for a game that has a kept file; a failure leaves the older file (said on stderr).
    void stamp(const AppHandle& handle, const poker::SessionSummary& summary, std::uint64_t ts_ms);
    void stamp(const AppHandle& handle, const poker::TournamentSummary& summary,
               std::uint64_t ts_ms);

    // After the game was stored: its file goes, once any write of it is done.
    void forget(const AppHandle& handle, KeptKind kind);

    // Until no write is pending or running.
    void wait_idle();

    // Why the game's last keep failed, for the window to say; nullopt when it worked, and once
    // a later one works or the game is stored. `note_failure` is a keep that failed before its
    // write (its record could not be built).
    std::optional<std::string> keep_failure(KeptKind kind);
    void note_failure(KeptKind kind, std::string reason);
    // The hands of the record this process has on disk for the game; nullopt without one.
    std::optional<std::uint64_t> kept_hands(KeptKind kind);

    // What the start-up step stored; `take_recovered` hands it out once.
    void set_recovered(std::vector<RecoveredGame> games);
    std::vector<RecoveredGame> take_recovered();

  private:
    using Summary = std::variant<poker::SessionSummary, poker::TournamentSummary>;
    struct Job {
        std::filesystem::path path;
        Summary summary;
        std::uint64_t ts_ms = 0;
    };
    struct Game {
        std::optional<Job> pending;
        bool writing = false;
        bool on_disk = false;                       // this process has written a kept file of it
        std::optional<std::uint64_t> hands_on_disk; // of the last write that worked
        std::optional<std::string> failure;         // of the last write, when it failed
    };

    void submit(const AppHandle& handle, KeptKind kind, Summary summary);
    void write_now(const AppHandle& handle, KeptKind kind, Summary summary, std::uint64_t ts_ms);
    // With `lock` held: until the game has no write pending or running.
    void settle(std::unique_lock<std::mutex>& lock, KeptKind kind);
    // With the mutex held: what a write of `job` came to.
    static void written(Game& game, const Job& job, const SaveError& error);
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    Game games_[2];
    bool stopping_ = false;
    std::thread writer_;
    std::vector<RecoveredGame> recovered_;
};

// The bytes of a kept file: the record as a one-record history list, as a save writes it.
std::string kept_record_text(const poker::SessionSummary& summary, std::uint64_t ts_ms);
std::string kept_record_text(const poker::TournamentSummary& summary, std::uint64_t ts_ms);

// The start-up step, before the first command: every kept file of a process that no longer
// runs is stored through the archive, under the history lock, and then removed; one that
// does not read is set aside as an unreadable history file is; a record already at its place
// in the list (a start killed after the store) is not stored again. Games of running
// processes are left alone. Whatever else stands in a kept file's place (a folder, a pipe, a
// link) and a file far larger than any record are set aside unread. The games are stored in
// the order their last hands were played, so the list stays newest first; that order is the
// answer. Failures are said on stderr and leave the file for the next start, the other games
// going on. Never throws.
std::vector<RecoveredGame> recover_kept_games(const AppHandle& handle);

} // namespace app
