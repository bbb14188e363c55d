#pragma once
// The four history files on disk: where they are, how a file is read, and the atomic save
// that never overwrites a file it could not read.
//
// A save writes a uniquely named temporary file beside the target, fsyncs it, renames it over
// the target and fsyncs the folder; on failure the temporary file goes and the old file stays.
// Leftover temporary files ("<name>.tmp-XXXXXX") are never read and are removed by the next
// save of that file. Before a save over a file whose load was unreadable, that file is renamed
// to "<name>.unreadable-<ts_ms>" ("-1", "-2"… when taken) and one stderr line names both; if
// that rename fails nothing is written. Only a regular file is set aside: a folder in the
// file's place stays, and the save fails. Every load and every load–change–save cycle runs under
// `history_mutex()`, never while a slot lock is held.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"

namespace app {

inline constexpr std::string_view kSessionHistoryFile = "session_history.json";
inline constexpr std::string_view kCashOverflowFile = "lifetime_overflow.json";
inline constexpr std::string_view kTournamentHistoryFile = "tournament_history.json";
inline constexpr std::string_view kTourneyOverflowFile = "tournament_lifetime_overflow.json";

using OptionalPath = std::optional<std::filesystem::path>;

OptionalPath session_history_path(const AppHandle& handle);
OptionalPath lifetime_overflow_path(const AppHandle& handle);
OptionalPath tournament_history_path(const AppHandle& handle);
OptionalPath tournament_overflow_path(const AppHandle& handle);

// Read: the text is there. Missing: no path, or no file. Unreadable: the file exists but could
// not be read whole, or (set by the record loaders) its text does not read as its form.
enum class LoadState : std::uint8_t { Read, Missing, Unreadable };

struct LoadedText {
    LoadState state = LoadState::Missing;
    std::string text;
};

LoadedText read_history_file(const OptionalPath& path);

// The outcome of a save: nullopt for success, else the system's reason. No path is a success
// that writes nothing.
using SaveError = std::optional<std::string>;

// Replaces `path` with `bytes` atomically. `loaded` is what the cycle's load saw of this file:
// an unreadable one is set aside first.
SaveError save_history_file(const OptionalPath& path, std::string_view bytes, LoadState loaded);

// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t now_ms();

// The one lock of the history files.
std::mutex& history_mutex();

} // namespace app
