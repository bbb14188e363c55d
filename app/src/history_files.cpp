#include "app/history_files.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "history_faults.hpp"
#include "records/session_history.hpp"
#include "records/tournament_history.hpp"
#include "trelvane/game/base.hpp"
#include "trelvane/memory.hpp"

namespace app {

namespace fs = std::filesystem;

// ---- The test seam --------------------------------------------------------------------------

namespace history_faults {
namespace {
std::atomic<int> armed_at{0};
std::atomic<int> taken{0};
std::atomic<Fault> armed_fault{Fault::Fail};
std::atomic<int> armed_error{ENOSPC};
} // namespace

void arm(int n, Fault fault, int error) {
    armed_fault.store(fault);
    armed_error.store(error);
    taken.store(0);
    armed_at.store(n);
}
void disarm() {
    armed_at.store(0);
    taken.store(0);
}
int steps() {
    return taken.load();
}
} // namespace history_faults

namespace {

// True when the seam fails this step (errno is then set); ends the process when so armed.
bool injected() {
    using namespace history_faults;
    const int at = armed_at.load(std::memory_order_relaxed);
    if (at == 0) return false;
    const int n = taken.fetch_add(1, std::memory_order_relaxed) + 1;
    const Fault fault = armed_fault.load();
    if (n != at && !(fault == Fault::FailFrom && n > at)) return false;
    if (fault == Fault::Exit) ::_exit(kExitStatus);
    errno = armed_error.load();
    return true;
}

OptionalPath join(const AppHandle& handle, std::string_view name) {
    if (!handle.data_dir()) return std::nullopt;
    return *handle.data_dir() / name;
}

std::string system_reason(std::string_view what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes the descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    if (injected()) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Appends what `fd` holds to `out`, stopping once it holds more than `limit` bytes.
bool read_all(int fd, std::string& out, std::size_t limit = SIZE_MAX) {
    char buffer[65536];
    while (out.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// What stands at `path` when it is not a regular file, for a message.
std::string kind_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "not a regular file";
    if (S_ISLNK(info.st_mode)) return "a symbolic link, not a regular file";
    if (S_ISDIR(info.st_mode)) return "a folder, not a regular file";
    return "not a regular file";
}

bool rename_step(const fs::path& from, const fs::path& to) {
    return !injected() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_step(const fs::path& path) {
    return !injected() && (::unlink(path.c_str()) == 0 || errno == ENOENT);
}

bool sync_folder(const fs::path& folder) {
    if (injected()) return false;
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

std::mutex& history_mutex() {
    static std::mutex mutex;
    return mutex;
}

// ---- Leftovers and unreadable files ---------------------------------------------------------

// Temporary files of saves that died before their rename. Only a holder of the folder lock may
// call this, and only with no commit pending: no one else can be writing them then.
void remove_leftovers(const fs::path& folder, std::span<const std::string> names) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& file : names) {
            if (name.size() > file.size() + 5 && name.starts_with(file) &&
                std::string_view(name).substr(file.size(), 5) == ".tmp-") {
                fs::remove(it->path(), ec);
                break;
            }
        }
    }
}

// RegularOnly: a history file; a folder or a link in its place stays where it is, and the
// replace after fails (a folder) or replaces just the link. AnyKind: the commit marker, which
// must leave its place whatever stands there (the link itself moves, never what it names).
enum class Aside : std::uint8_t { RegularOnly, AnyKind };

// "<name>.unreadable-<ts_ms>", then "-1", "-2"… until a free name takes it.
SaveError set_aside(const fs::path& path, Aside which = Aside::RegularOnly) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return system_reason("cannot inspect", path, errno);
    }
    if (which == Aside::RegularOnly && !S_ISREG(info.st_mode)) return std::nullopt;
    const std::string base = path.string() + ".unreadable-" + std::to_string(now_ms());
    for (int n = 0; n < 1000; ++n) {
        const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        if (!injected() &&
            ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            std::fprintf(stderr, "veldrin: %s could not be read; kept as %s\n", path.c_str(),
                         target.c_str());
            return std::nullopt;
        }
        if (errno == ENOENT) return std::nullopt; // gone meanwhile: nothing left to lose
        if (errno != EEXIST) return system_reason("cannot set aside", path, errno);
    }
    return "cannot set aside " + path.string() + ": no free name";
}

// ---- New files ------------------------------------------------------------------------------

// A whole, synced "<target>.tmp-XXXXXX" holding `bytes`; on failure nothing is left.
struct Temp {
    fs::path path;
    SaveError error;
};

Temp write_temp(const fs::path& target, std::string_view bytes) {
    Temp out{target.string() + ".tmp-XXXXXX", std::nullopt};
    std::string name = out.path.string();
    Fd file{injected() ? -1 : ::mkostemp(name.data(), O_CLOEXEC)};
    if (file.fd < 0) {
        out.error = system_reason("cannot create a file beside", target, errno);
        return out;
    }
    out.path = name;
    auto fail = [&](std::string_view what) {
        const int error = errno;
        ::unlink(name.c_str());
        out.error = system_reason(what, target, error);
        return out;
    };
    if (injected() || ::fchmod(file.fd, 0644) != 0) return fail("cannot set the mode of");
    if (!write_all(file.fd, bytes)) return fail("cannot write");
    if (injected() || ::fsync(file.fd) != 0) return fail("cannot sync");
    return out;
}

// ---- The commit marker ----------------------------------------------------------------------

constexpr std::string_view kMarkerHead = "veldrin-commit 1";

// Each history file and the reader of its form, which throws when the bytes do not read.
struct HistoryForm {
    std::string_view name;
    void (*read)(std::string_view text);
};

// clang-format off
constexpr std::array<HistoryForm, 4> kHistoryForms = {{
    {kSessionHistoryFile,    [](std::string_view t) { (void)records::session_history_from_json(t); }},
    {kCashOverflowFile,      [](std::string_view t) { (void)records::cash_overflow_from_json(t); }},
    {kTournamentHistoryFile, [](std::string_view t) { (void)records::tournament_history_from_json(t); }},
    {kTourneyOverflowFile,   [](std::string_view t) { (void)records::tourney_overflow_from_json(t); }},
}};
// clang-format on

const HistoryForm* form_of(std::string_view name) {
    for (const HistoryForm& form : kHistoryForms)
        if (form.name == name) return &form;
    return nullptr;
}

struct MarkerEntry {
    std::string temp;   // "<target>.tmp-XXXXXX", in the folder
    std::uint64_t size; // its bytes
    std::string target; // one of the four history names
};

std::string marker_text(std::span<const MarkerEntry> entries) {
    std::string text(kMarkerHead);
    text += '\n';
    for (const MarkerEntry& e : entries)
        text += e.temp + " " + std::to_string(e.size) + " " + e.target + "\n";
    return text;
}

// A temporary name as `mkostemp` makes them: the target, ".tmp-", six letters or digits.
bool is_temp_of(std::string_view temp, std::string_view target) {
    if (temp.size() != target.size() + 11 || !temp.starts_with(target)) return false;
    if (temp.substr(target.size(), 5) != ".tmp-") return false;
    return std::all_of(temp.end() - 6, temp.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The marker's entries, or nullopt when it does not read. The names come from a file, so only
// the four history names and their own temporary names are taken: nothing outside the folder.
std::optional<std::vector<MarkerEntry>> parse_marker(std::string_view text) {
    auto next_line = [&text]() -> std::optional<std::string_view> {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        return line;
    };
    if (next_line() != kMarkerHead) return std::nullopt;
    std::vector<MarkerEntry> entries;
    while (!text.empty()) {
        const auto line = next_line();
        if (!line) return std::nullopt;
        const std::size_t a = line->find(' '), b = line->rfind(' ');
        if (a == std::string_view::npos || a == b) return std::nullopt;
        MarkerEntry e{std::string(line->substr(0, a)), 0, std::string(line->substr(b + 1))};
        const std::string_view size = line->substr(a + 1, b - a - 1);
        const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), e.size);
        if (ec != std::errc() || end != size.data() + size.size()) return std::nullopt;
        if (!form_of(e.target) || !is_temp_of(e.temp, e.target)) return std::nullopt;
        for (const MarkerEntry& have : entries)
            if (have.target == e.target) return std::nullopt;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return std::nullopt;
    return entries;
}

// Steps 6–8 of a commit: the renames of the temporary files still there, the folder sync, the
// marker's removal. A failed step stops it; the marker stays for the next lock holder.
SaveError finish_renames(const fs::path& folder, std::span<const MarkerEntry> entries) {
    for (const MarkerEntry& e : entries) {
        const fs::path temp = folder / e.temp;
        struct stat info {};
        if (::lstat(temp.c_str(), &info) != 0 && errno == ENOENT) continue; // renamed before
        if (!rename_step(temp, folder / e.target))
            return system_reason("cannot replace", folder / e.target, errno);
    }
    if (!sync_folder(folder)) return system_reason("cannot sync", folder, errno);
    // Should the removal be lost, the marker names no temporary file any more: the next lock
    // holder only removes it.
    remove_step(folder / kHistoryCommitFile);
    return std::nullopt;
}

void say(const fs::path& folder, std::string_view what) {
    std::fprintf(stderr, "veldrin: %s: %.*s\n", folder.c_str(), static_cast<int>(what.size()),
                 what.data());
}

// What one file of a marker is now. Absent: renamed before. Short: not yet its stated size.
// Foreign: a link, a folder or any other kind in the temporary's or the target's place, or
// bytes of the stated size that do not read as the target's form: nothing a save of ours left.
enum class TempState : std::uint8_t { Absent, Whole, Short, Foreign };

TempState inspect(const fs::path& folder, const MarkerEntry& e) {
    struct stat target {};
    if (::lstat((folder / e.target).c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return TempState::Foreign;
    Fd file{::open((folder / e.temp).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (file.fd < 0) return errno == ENOENT ? TempState::Absent : TempState::Foreign;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return TempState::Foreign;
    if (static_cast<std::uint64_t>(info.st_size) != e.size) return TempState::Short;
    std::string text;
    if (!read_all(file.fd, text, e.size) || text.size() != e.size) return TempState::Short;
    try {
        form_of(e.target)->read(text);
    } catch (const std::exception&) {
        return TempState::Foreign;
    }
    return TempState::Whole;
}

// What a killed commit left, under the folder lock: completed when its new files are all there
// whole (or already renamed), else discarded. nullopt when no commit is pending afterwards.
SaveError settle_commit(const fs::path& folder) {
    const fs::path marker = folder / kHistoryCommitFile;
    struct stat info {};
    if (::lstat(marker.c_str(), &info) != 0) return std::nullopt; // the common case: none
    // A folder, a link or a pipe is no marker of ours: it goes aside, so that saves go on.
    if (!S_ISREG(info.st_mode)) return set_aside(marker, Aside::AnyKind);
    Fd file{::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (file.fd < 0) return std::nullopt;
    std::string text;
    if (!read_all(file.fd, text, 4096)) // no marker of ours is longer
        return "an earlier save is unfinished: " + system_reason("cannot read", marker, errno);
    const auto entries = parse_marker(text);
    if (!entries) {
        // Its temporary files are leftovers now: the next save removes them.
        if (!remove_step(marker))
            return "an earlier save is unfinished: " +
                   system_reason("cannot remove", marker, errno);
        say(folder, "an unreadable commit marker was removed; the history files stay as they are");
        return std::nullopt;
    }
    std::size_t present = 0;
    const MarkerEntry* foreign = nullptr;
    bool whole = true;
    for (const MarkerEntry& e : *entries) {
        const TempState state = inspect(folder, e);
        if (state == TempState::Absent) continue; // absent temporaries are only renamed ones
        ++present;
        whole = whole && state == TempState::Whole;
        if (state == TempState::Foreign && !foreign) foreign = &e;
    }
    if (whole) {
        SaveError error = finish_renames(folder, *entries);
        if (error) return "an earlier save is unfinished: " + *error;
        if (present > 0) say(folder, "finished an interrupted history save");
        return std::nullopt;
    }
    // A new file is not whole: undo while nothing is renamed, the marker first, so that a
    // temporary file is never gone while the marker still names it. A link is removed itself.
    if (!remove_step(marker))
        return "an earlier save is unfinished: " + system_reason("cannot remove", marker, errno);
    for (const MarkerEntry& e : *entries) remove_step(folder / e.temp);
    if (foreign) {
        say(folder, "a commit marker named " + foreign->temp + " for " + foreign->target +
                        ", which no save wrote (a link, a folder or bytes of another form); " +
                        "the marker was removed and the history files stay as they are");
    } else {
        say(folder, present == entries->size()
                        ? "discarded an interrupted history save; the files stay as they were"
                        : "an interrupted history save could not be finished; its new files "
                          "are gone and the lifetime figures may count a record twice");
    }
    return std::nullopt;
}

std::string wait_text(std::chrono::milliseconds wait) {
    if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
    return std::to_string(wait.count()) + " ms";
}

// The pid the lock file holds, as the last holder wrote it; 0 when it holds none.
pid_t written_pid(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return 0;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return ec == std::errc() && end == text.data() + text.size() && pid > 0 ? pid : 0;
}

// Whether `pid` holds a `flock` on the file `inode`, as the kernel lists them. Without the
// list, whether it is alive at all.
bool holds_flock(pid_t pid, ino_t inode) {
    std::ifstream locks("/proc/locks");
    if (!locks) return ::kill(pid, 0) == 0 || errno == EPERM;
    const std::string want_pid = std::to_string(pid), want_inode = std::to_string(inode);
    // "1: FLOCK  ADVISORY  WRITE 6052 fe:00:10954037 0 EOF"; a waiter's line has "->" second.
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, holder, file;
        fields >> number >> kind >> mode >> access >> holder >> file;
        const std::size_t colon = file.rfind(':');
        if (kind == "FLOCK" && holder == want_pid && colon != std::string::npos &&
            std::string_view(file).substr(colon + 1) == want_inode)
            return true;
    }
    return false;
}

std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether `pid` runs this program: the same executable file, or failing that the same name.
bool runs_this_program(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat theirs {
    }, ours{};
    if (::stat((proc + "/exe").c_str(), &theirs) == 0 && ::stat("/proc/self/exe", &ours) == 0 &&
        theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino)
        return true;
    const std::string name = first_line(proc + "/comm");
    return !name.empty() && name == first_line("/proc/self/comm");
}

// The Veldrin process that holds the lock on `fd`, as far as can be told; 0 when it is some
// other program or cannot be told. The file names only the last Veldrin holder, which may be
// gone, or alive and done with it while another tool holds it now.
pid_t veldrin_holder(int fd) {
    const pid_t pid = written_pid(fd);
    struct stat info {};
    if (pid == 0 || pid == ::getpid() || ::fstat(fd, &info) != 0) return 0;
    return holds_flock(pid, info.st_ino) && runs_this_program(pid) ? pid : 0;
}

} // namespace

// ---- The lock -------------------------------------------------------------------------------

HistoryLock::HistoryLock(const AppHandle& handle, HistoryAccess access,
                         std::chrono::milliseconds wait)
    : mutex_(history_mutex()), folder_(handle.data_dir()), wait_(wait) {
    if (!folder_) return;
    acquire(access == HistoryAccess::Change);
}

HistoryLock::~HistoryLock() {
    if (fd_ >= 0) ::close(fd_); // releases the flock
}

SaveError HistoryLock::hold_for_save() const {
    if (!folder_ || fd_ >= 0) return std::nullopt;
    if (error_) return error_;
    acquire(true);
    return error_;
}

void HistoryLock::acquire(bool create) const {
    // The folder is made before the lock is taken; should that fail, its reason is what stops
    // the save, not the lock file it leaves missing.
    std::error_code made;
    if (create) fs::create_directories(*folder_, made);
    const fs::path path = *folder_ / kHistoryLockFile;
    // The pid is written into the lock file: never through a link, and only into a regular
    // file (a pipe in its place must not hang the open either).
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int refused = errno;
        fd = ::open(path.c_str(), O_RDONLY | kFlags); // a read-only folder still locks
        // With no lock file to open read-only, the refused creation is the cause.
        if (fd < 0 && errno == ENOENT) errno = refused;
    }
    if (fd < 0) {
        if (errno == ENOENT && made) {
            error_ = system_reason("cannot create the data folder", *folder_, made.value());
            return;
        }
        // No folder yet: a Read lock has nothing to read; its first save locks.
        if (errno == ENOENT && !create) return;
        if (errno == ELOOP || errno == EISDIR)
            error_ = "cannot lock " + path.string() + ": it is " + kind_of(path);
        else
            error_ = system_reason("cannot open the history lock", path, errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "cannot lock " + path.string() + ": it is " + kind_of(path);
        ::close(fd);
        return;
    }
    // Poll rather than block, so the wait is bounded; the pause grows to 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + wait_;
    auto pause = std::chrono::microseconds(500);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        const auto now = std::chrono::steady_clock::now();
        if (error != EWOULDBLOCK || now >= deadline) {
            if (error != EWOULDBLOCK) {
                error_ = system_reason("cannot lock", path, error);
            } else {
                const pid_t pid = veldrin_holder(fd);
                error_ = "cannot lock " + path.string() + ": another " +
                         (pid ? "Veldrin process (pid " + std::to_string(pid) + ")" : "process") +
                         " has held it for over " + wait_text(wait_);
            }
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    fd_ = fd;
    // A second name elsewhere (a hard link) would see the pid too: such a file only locks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (info.st_nlink == 1 && ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // A read-only lock file keeps the last writer's pid: only a message shows it.
    }
    if (SaveError error = settle_commit(*folder_)) say(*folder_, *error);
}

// ---- Paths, clock -----------------------------------------------------------------------------

OptionalPath session_history_path(const AppHandle& handle) {
    return join(handle, kSessionHistoryFile);
}
OptionalPath lifetime_overflow_path(const AppHandle& handle) {
    return join(handle, kCashOverflowFile);
}
OptionalPath tournament_history_path(const AppHandle& handle) {
    return join(handle, kTournamentHistoryFile);
}
OptionalPath tournament_overflow_path(const AppHandle& handle) {
    return join(handle, kTourneyOverflowFile);
}

std::uint64_t now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// ---- Reading and saving -----------------------------------------------------------------------

LoadedText read_history_file(const HistoryLock&, const OptionalPath& path) {
    LoadedText loaded;
    if (!path) return loaded;
    // A pipe in the file's place must not hang the open: it reads as unreadable.
    Fd file{::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        loaded.state = errno == ENOENT ? LoadState::Missing : LoadState::Unreadable;
        return loaded;
    }
    loaded.state = LoadState::Unreadable;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return loaded;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Past the floor, no larger than what the machine can spare now: reading more would end the
    // program, not fail the load. The budget reads /proc and the cgroup files, so only a file past
    // the floor asks for it.
    if (size > kHistoryReadFloor) {
        const std::uint64_t spare = trelvane::default_memory_budget();
        if (size > spare)
            throw HistoryTooLarge("cannot read " + path->string() + ": its " +
                                  trelvane::format_gigabytes(size) + " are more than the " +
                                  trelvane::format_gigabytes(spare) +
                                  " of memory this machine can spare now");
    }
    try {
        loaded.text.reserve(static_cast<std::size_t>(size));
        if (!read_all(file.fd, loaded.text)) {
            loaded.text.clear();
            return loaded;
        }
    } catch (const std::bad_alloc&) {
        throw_out_of_memory(*path, size);
    }
    loaded.state = LoadState::Read;
    return loaded;
}

void throw_out_of_memory(const std::filesystem::path& path, std::uint64_t size) {
    throw HistoryTooLarge("cannot read " + path.string() + " (" + trelvane::format_gigabytes(size) +
                          "): not enough memory");
}

SaveError save_history_file(const HistoryLock& lock, const FileChange& change) {
    return save_history_files(lock, std::span(&change, 1));
}

SaveError save_history_files(const HistoryLock& lock, std::span<const FileChange> changes) {
    // Step 1: the files with a path, all in one folder, and the folder lock.
    std::vector<const FileChange*> files;
    for (const FileChange& c : changes)
        if (c.path) files.push_back(&c);
    if (files.empty()) return std::nullopt;
    const fs::path folder = files.front()->path->parent_path();
    for (const FileChange* c : files) {
        if (c->path->parent_path() != folder)
            throw std::invalid_argument("save_history_files: the files lie in two folders");
    }
    if (SaveError error = lock.hold_for_save()) return error;
    std::error_code ec;
    fs::create_directories(folder, ec); // a failure shows when the file is created
    // Step 2: a commit left unfinished by this lock's holder (a rename failed) goes first:
    // until it is done its temporary files are not leftovers.
    if (SaveError error = settle_commit(folder)) return error;
    std::vector<std::string> names;
    for (const FileChange* c : files) names.push_back(c->path->filename().string());
    names.emplace_back(kHistoryCommitFile);
    remove_leftovers(folder, names);
    // Step 3: a folder in a file's place fails here, before anything is decided, as its rename
    // would.
    for (const FileChange* c : files) {
        struct stat info {};
        if (::lstat(c->path->c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return system_reason("cannot replace", *c->path, EISDIR);
    }
    // Step 4: every new file whole and synced, then an unreadable file kept under another name,
    // never overwritten: a save that fails for want of room leaves it where it was.
    std::vector<Temp> temps;
    auto drop_temps = [&temps] {
        for (const Temp& t : temps) ::unlink(t.path.c_str());
    };
    for (const FileChange* c : files) {
        Temp temp = write_temp(*c->path, c->bytes);
        if (temp.error) {
            drop_temps();
            return temp.error;
        }
        temps.push_back(std::move(temp));
    }
    for (const FileChange* c : files) {
        if (c->loaded != LoadState::Unreadable) continue;
        if (SaveError error = set_aside(*c->path)) {
            drop_temps();
            return error;
        }
    }
    if (files.size() == 1) {
        if (!rename_step(temps[0].path, *files[0]->path)) {
            const int error = errno;
            drop_temps();
            return system_reason("cannot replace", *files[0]->path, error);
        }
        sync_folder(folder); // the file is whole either way; only its durability is at stake
        return std::nullopt;
    }
    // Step 5: the marker, written like a file and renamed into place: from then on decided.
    std::vector<MarkerEntry> entries;
    for (std::size_t i = 0; i < files.size(); ++i)
        entries.push_back({temps[i].path.filename().string(), files[i]->bytes.size(),
                           files[i]->path->filename().string()});
    const fs::path marker = folder / kHistoryCommitFile;
    Temp marker_temp = write_temp(marker, marker_text(entries));
    if (marker_temp.error) {
        drop_temps();
        return marker_temp.error;
    }
    if (!rename_step(marker_temp.path, marker)) {
        const int error = errno;
        ::unlink(marker_temp.path.c_str());
        drop_temps();
        return system_reason("cannot replace", marker, error);
    }
    if (!sync_folder(folder)) {
        // Undecided: the marker may not last, so it goes, and only then the new files.
        const std::string error = system_reason("cannot sync", folder, errno);
        if (remove_step(marker)) {
            drop_temps();
            return error;
        }
    }
    // Steps 6–8.
    return finish_renames(folder, entries);
}

bool commit_pending(const HistoryLock& lock, const OptionalPath& path) {
    (void)lock;
    struct stat info {};
    return path && ::lstat((path->parent_path() / kHistoryCommitFile).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

SaveError replace_file(const std::filesystem::path& target, std::string_view bytes) {
    Temp temp = write_temp(target, bytes);
    if (temp.error) return temp.error;
    if (!rename_step(temp.path, target)) {
        const int error = errno;
        ::unlink(temp.path.c_str());
        return system_reason("cannot replace", target, error);
    }
    if (!sync_folder(target.parent_path()))
        return system_reason("cannot sync", target.parent_path(), errno);
    return std::nullopt;
}

SaveError set_aside_unreadable(const std::filesystem::path& path) {
    return set_aside(path, Aside::AnyKind);
}

LoadedText read_own_file(const std::filesystem::path& path, std::uint64_t limit) {
    LoadedText loaded;
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (file.fd < 0) {
        loaded.state = errno == ENOENT ? LoadState::Missing : LoadState::Unreadable;
        return loaded;
    }
    loaded.state = LoadState::Unreadable;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > limit)
        return loaded;
    loaded.text.reserve(static_cast<std::size_t>(info.st_size));
    // One byte past the limit tells a file that grew meanwhile.
    if (!read_all(file.fd, loaded.text, static_cast<std::size_t>(limit)) ||
        loaded.text.size() > limit) {
        loaded.text.clear();
        return loaded;
    }
    loaded.state = LoadState::Read;
    return loaded;
}

} // namespace app
