// The history commands: list, aggregate, rename, notes, delete and clear, each one whole cycle
// on a history file under the history lock; no slot is touched.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "app/history_files.hpp"
#include "app/history_store.hpp"
#include "commands.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"
#include "trelvane/utility.hpp"

namespace app {

namespace {

// Blanks at either end go; nothing left is no value at all.
std::optional<std::string> trimmed(std::string_view text) {
    const std::string_view kept = trelvane::trim_unicode_space(text);
    if (kept.empty()) return std::nullopt;
    return std::string(kept);
}

// The two histories side by side: their store calls, writers and the failure text.
struct SessionFile {
    using List = SessionList;
    static constexpr std::string_view kSaveFailed = "could not save session history: ";
    static constexpr auto path = session_history_path;
    static constexpr auto load = load_session_history;
    static constexpr auto save = save_session_history;
    static constexpr auto edit = edit_session_history;
    static constexpr auto load_aggregate = load_cash_overflow;
    static constexpr auto aggregate_json = records::cash_overflow_to_json;
    static std::string json(const List& list) { return records::session_history_to_json(list); }
};
struct TournamentFile {
    using List = TournamentList;
    static constexpr std::string_view kSaveFailed = "could not save tournament history: ";
    static constexpr auto path = tournament_history_path;
    static constexpr auto load = load_tournament_history;
    static constexpr auto save = save_tournament_history;
    static constexpr auto edit = edit_tournament_history;
    static constexpr auto load_aggregate = load_tourney_overflow;
    static constexpr auto aggregate_json = records::tourney_overflow_to_json;
    static std::string json(const List& list) { return records::tournament_history_to_json(list); }
};

// Without a data folder nothing can be kept: the change is refused like a failed save.
template <class File>
bool refuse_without_folder(Call& call) {
    if (call.request.handle.data_dir()) return false;
    call.request.responder->err(std::string(File::kSaveFailed) + "no data folder");
    return true;
}

// A file too large for the memory left answers its own text, which names the file and its size:
// no internal error, and nothing was written.
template <class Body>
void sized(Call& call, Body body) {
    try {
        body();
    } catch (const HistoryTooLarge& e) {
        call.request.responder->err(e.what());
    }
}

// The file's size for a message; 0 when it cannot be told.
std::uint64_t file_size(const OptionalPath& path) {
    std::error_code ec;
    const std::uintmax_t size = path ? std::filesystem::file_size(*path, ec) : 0;
    return ec ? 0 : size;
}

// The reply is written after the history lock is released. A list that was read but whose reply
// takes more memory than is left answers the store's memory text, its records released first.
template <class File>
void list_history(Call& call) {
    sized(call, [&] {
        std::string reply;
        {
            typename File::List list;
            {
                const HistoryLock lock(call.request.handle);
                list = File::load(lock, call.request.handle).value;
            }
            try {
                reply = File::json(list);
            } catch (const std::bad_alloc&) {
                typename File::List().swap(list);
                const OptionalPath path = File::path(call.request.handle);
                throw_out_of_memory(*path, file_size(path));
            }
        }
        call.request.responder->ok(std::move(reply));
    });
}

template <class File>
void lifetime_aggregate(Call& call) {
    sized(call, [&] {
        decltype(File::load_aggregate(std::declval<const HistoryLock&>(), call.request.handle)
                     .value) aggregate;
        {
            const HistoryLock lock(call.request.handle);
            aggregate = File::load_aggregate(lock, call.request.handle).value;
        }
        call.request.responder->ok(File::aggregate_json(aggregate));
    });
}

// Whether a clear takes the file as it stands without reading it: one past the read floor may
// be too large to read at all, and clearing is the player's way out of such a file.
bool cleared_unread(const OptionalPath& path) {
    struct stat info {};
    return path && ::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_size) > kHistoryReadFloor;
}

// Saves []; the records are dropped unused. The load only tells whether the file reads, so a
// file that does not is set aside rather than overwritten; a file past the read floor is not
// read and is set aside whole. The aggregate is not touched.
template <class File>
void clear_list(Call& call) {
    if (refuse_without_folder<File>(call)) return;
    sized(call, [&] {
        SaveError error;
        {
            const HistoryLock lock(call.request.handle, HistoryAccess::Change);
            const OptionalPath path = File::path(call.request.handle);
            const LoadState state = cleared_unread(path)
                                        ? LoadState::Unreadable
                                        : File::load(lock, call.request.handle).state;
            error = File::save(lock, call.request.handle, {}, state);
        }
        if (error) {
            call.request.responder->err(std::string(File::kSaveFailed) + *error);
            return;
        }
        call.request.responder->ok("[]");
    });
}

template <class File>
void answer_edit(Call& call, const std::function<void(typename File::List&)>& change) {
    if (refuse_without_folder<File>(call)) return;
    sized(call, [&] {
        const auto edited = File::edit(call.request.handle, change);
        if (edited.error) {
            call.request.responder->err(std::string(File::kSaveFailed) + *edited.error);
            return;
        }
        call.request.responder->ok(File::json(edited.records));
    });
}

// rename and notes: the first record with the id, newest first.
template <class File, auto Field>
void set_text(Call& call) {
    const auto id = call.args.at<std::uint64_t>(0);
    const auto value = trimmed(call.args.at<std::string>(1));
    answer_edit<File>(call, [&](typename File::List& list) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const auto& record) { return record.id == id; });
        if (it != list.end()) (*it).*Field = value;
    });
}

template <class File>
void delete_id(Call& call) {
    const auto id = call.args.at<std::uint64_t>(0);
    answer_edit<File>(call, [&](typename File::List& list) {
        std::erase_if(list, [&](const auto& record) { return record.id == id; });
    });
}

} // namespace

void session_history(Call& call) {
    list_history<SessionFile>(call);
}
void lifetime_overflow(Call& call) {
    lifetime_aggregate<SessionFile>(call);
}
void rename_session(Call& call) {
    set_text<SessionFile, &records::SessionRecord::name>(call);
}
void set_session_notes(Call& call) {
    set_text<SessionFile, &records::SessionRecord::notes>(call);
}
void delete_session(Call& call) {
    delete_id<SessionFile>(call);
}
void clear_history(Call& call) {
    clear_list<SessionFile>(call);
}

void tournament_history(Call& call) {
    list_history<TournamentFile>(call);
}
void tournament_lifetime_overflow(Call& call) {
    lifetime_aggregate<TournamentFile>(call);
}
void rename_tournament(Call& call) {
    set_text<TournamentFile, &records::TournamentRecord::name>(call);
}
void set_tournament_notes(Call& call) {
    set_text<TournamentFile, &records::TournamentRecord::notes>(call);
}
void delete_tournament(Call& call) {
    delete_id<TournamentFile>(call);
}
void clear_tournament_history(Call& call) {
    clear_list<TournamentFile>(call);
}

} // namespace app
