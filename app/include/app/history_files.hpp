#pragma once
// The four history files on disk: where they are, the lock that several running copies share,
// how a file is read, and the saves that never leave a half-written or double-counted history.
//
// Files of the data folder besides the four histories:
//   "history.lock"    the lock file: an advisory `flock` on it is held around every load and
//                     every load–change–save cycle, by every process; it holds the pid of the
//                     last holder, which a timed-out waiter names only while that process still
//                     holds the lock and runs this program. It is never removed. Only a regular
//                     file is used: a link (never followed), a folder or a pipe in its place
//                     refuses the lock with a text that says so.
//   "history.commit"  the commit marker of a two-file save (an archive that folds): written
//                     once both new files are whole and synced, removed once both are renamed.
//                     A line "veldrin-commit 1", then one line "<temporary> <size> <target>" per
//                     file, names inside the folder only.
//   "<name>.tmp-XXXXXX"  a new file before its rename; a leftover once no lock holder is
//                     writing it, removed by the next save that holds the lock.
//
// A single save writes a temporary file, fsyncs it, renames it over the target and fsyncs the
// folder; on failure the temporary file goes and the old file stays. A two-file save writes and
// syncs both temporary files, then the marker (temporary, sync, rename, folder sync): from then
// on the save is decided. Then both renames, a folder sync, and the marker goes.
//
// Taking the lock finishes what a killed save left: a marker whose temporary files are all
// there at their sizes and read as their targets' forms, or already renamed, is completed (the
// missing renames done); a marker that does not read, or names a temporary that is short or
// absent before any rename was done, is discarded with its temporary files, leaving both files
// as they were. So is one naming a link, a folder or bytes of another form as a temporary, or
// anything but a regular file as a target: no link is ever renamed over a history file.
// Anything but a regular file in the marker's own place is set aside like an unreadable file.
//
// Before a save over a file whose load was unreadable, that file is renamed to
// "<name>.unreadable-<ts_ms>" ("-1", "-2"… when taken) and one stderr line names both; if that
// rename fails nothing is written. Only a regular file is set aside: a folder in the file's
// place stays, and the save fails. Never take the history lock while a slot lock is held.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/app_state.hpp"

namespace app {

inline constexpr std::string_view kSessionHistoryFile = "session_history.json";
inline constexpr std::string_view kCashOverflowFile = "lifetime_overflow.json";
inline constexpr std::string_view kTournamentHistoryFile = "tournament_history.json";
inline constexpr std::string_view kTourneyOverflowFile = "tournament_lifetime_overflow.json";
inline constexpr std::string_view kHistoryLockFile = "history.lock";
inline constexpr std::string_view kHistoryCommitFile = "history.commit";

// How long a cycle waits for another process's lock before its save fails.
inline constexpr std::chrono::milliseconds kHistoryLockWait{5000};

using OptionalPath = std::optional<std::filesystem::path>;

OptionalPath session_history_path(const AppHandle& handle);
OptionalPath lifetime_overflow_path(const AppHandle& handle);
OptionalPath tournament_history_path(const AppHandle& handle);
OptionalPath tournament_overflow_path(const AppHandle& handle);

// The outcome of a save: nullopt for success, else the system's reason. No path is a success
// that writes nothing.
using SaveError = std::optional<std::string>;

// Read: only loads follow, and a missing folder is not created. Change: a cycle that saves;
// the folder is created before the lock is taken, so no other process's first save can slip
// in between the load and the save.
enum class HistoryAccess : std::uint8_t { Read, Change };

// The in-process mutex, then the folder's `flock`, waiting at most `wait` for another process;
// then any commit a killed save left is finished. Without a folder there is nothing to lock.
// When the folder lock is not held (`error()`), loads still read the files as they stand and
// every save fails with that text; a Read lock over a folder that did not exist yet takes the
// folder lock at its first save.
class HistoryLock {
  public:
    explicit HistoryLock(const AppHandle& handle, HistoryAccess access = HistoryAccess::Read,
                         std::chrono::milliseconds wait = kHistoryLockWait);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

    // Why the folder lock is not held; nullopt when it is or when there is no folder.
    const SaveError& error() const { return error_; }
    // Takes the folder lock if it is not held yet: what every save does first.
    SaveError hold_for_save() const;

  private:
    void acquire(bool create) const;

    std::unique_lock<std::mutex> mutex_;
    std::optional<std::filesystem::path> folder_;
    std::chrono::milliseconds wait_;
    mutable int fd_ = -1;
    mutable SaveError error_;
};

// Read: the text is there. Missing: no path, or no file. Unreadable: the file exists but could
// not be read whole, or (set by the record loaders) its text does not read as its form.
enum class LoadState : std::uint8_t { Read, Missing, Unreadable };

struct LoadedText {
    LoadState state = LoadState::Missing;
    std::string text;
};

// A history file that cannot be read for its size: past `kHistoryReadFloor` and larger than the
// memory the machine can spare now (the solver's budget, trelvane/memory.hpp), or one whose
// reading or parsing ran out of memory. The loads throw it instead of answering an empty list:
// the file may be whole, so it is neither set aside nor written over, and a cycle that meets it
// saves nothing. The text names the file and its size.
class HistoryTooLarge : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Files up to this size are always read; a hundred records take a few megabytes.
inline constexpr std::uint64_t kHistoryReadFloor = std::uint64_t{64} << 20;

// Throws HistoryTooLarge as said above.
LoadedText read_history_file(const HistoryLock& lock, const OptionalPath& path);
// Throws the HistoryTooLarge of `path` (`size` bytes) for memory that ran out while it was read.
[[noreturn]] void throw_out_of_memory(const std::filesystem::path& path, std::uint64_t size);

// One file of a save: its new bytes, and what the cycle's load saw of it (an unreadable file
// is set aside first).
struct FileChange {
    OptionalPath path;
    std::string_view bytes;
    LoadState loaded = LoadState::Missing;
};

// Replaces one file atomically.
SaveError save_history_file(const HistoryLock& lock, const FileChange& change);
// Replaces every file of `changes`, all in one commit: all land or none, under a kill at any
// instant. All paths lie in one folder; a change without a path is left out.
SaveError save_history_files(const HistoryLock& lock, std::span<const FileChange> changes);
// After a failed `save_history_files`: true when it had been decided (a rename failed after
// the marker was in place), so its files land with the next lock holder and nothing else may
// be saved in their place meanwhile. `path` is any file of that folder.
bool commit_pending(const HistoryLock& lock, const OptionalPath& path);

// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t now_ms();

// One file of the data folder besides the histories (the kept games, kept_games.hpp) replaced
// atomically, as a single save does it, without the history lock: its own writer owns it.
SaveError replace_file(const std::filesystem::path& target, std::string_view bytes);
// A file of any kind that does not read (a folder, a pipe, a link: the link itself moves),
// renamed aside as an unreadable history file is.
SaveError set_aside_unreadable(const std::filesystem::path& path);
// A file that only this program writes (a kept game), read without following a link or waiting
// on a pipe. Missing: nothing there. Unreadable: no regular file, a read error, or more than
// `limit` bytes. Memory that runs out throws std::bad_alloc.
LoadedText read_own_file(const std::filesystem::path& path, std::uint64_t limit);

} // namespace app
