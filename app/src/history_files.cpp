#include "app/history_files.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;

namespace {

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

// Temporary files of earlier saves that died before their rename.
void remove_leftovers(const fs::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) fs::remove(it->path(), ec);
    }
}

// "<name>.unreadable-<ts_ms>", then "-1", "-2"… until a free name takes it.
SaveError set_aside(const fs::path& path) {
    // Only a regular file is ours to move: a folder or a link in its place stays where it is,
    // and the replace below fails (a folder) or replaces just the link.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return system_reason("cannot inspect", path, errno);
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    const std::string base = path.string() + ".unreadable-" + std::to_string(now_ms());
    for (int n = 0; n < 1000; ++n) {
        const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            std::fprintf(stderr, "veldrin: %s could not be read; kept as %s\n", path.c_str(),
                         target.c_str());
            return std::nullopt;
        }
        if (errno == ENOENT) return std::nullopt; // gone meanwhile: nothing left to lose
        if (errno != EEXIST) return system_reason("cannot set aside", path, errno);
    }
    return "cannot set aside " + path.string() + ": no free name";
}

} // namespace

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

std::mutex& history_mutex() {
    static std::mutex mutex;
    return mutex;
}

LoadedText read_history_file(const OptionalPath& path) {
    LoadedText loaded;
    if (!path) return loaded;
    Fd file{::open(path->c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        loaded.state = errno == ENOENT ? LoadState::Missing : LoadState::Unreadable;
        return loaded;
    }
    loaded.state = LoadState::Unreadable;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return loaded;
    loaded.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            loaded.text.clear();
            return loaded;
        }
        loaded.text.append(buffer, static_cast<std::size_t>(n));
    }
    loaded.state = LoadState::Read;
    return loaded;
}

SaveError save_history_file(const OptionalPath& path, std::string_view bytes, LoadState loaded) {
    if (!path) return std::nullopt;
    // Step 1: the folder (a failure shows up when the file is created).
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    remove_leftovers(*path);
    // Step 2: an unreadable file is kept under another name, never overwritten.
    if (loaded == LoadState::Unreadable) {
        if (SaveError error = set_aside(*path)) return error;
    }
    // Step 3: temporary file, fsync, rename, fsync the folder.
    std::string temp = path->string() + ".tmp-XXXXXX";
    Fd file{::mkostemp(temp.data(), O_CLOEXEC)};
    if (file.fd < 0) return system_reason("cannot create a file beside", *path, errno);
    auto fail = [&](std::string_view what) {
        const int error = errno;
        ::unlink(temp.c_str());
        return system_reason(what, *path, error);
    };
    if (::fchmod(file.fd, 0644) != 0) return fail("cannot set the mode of");
    if (!write_all(file.fd, bytes)) return fail("cannot write");
    if (::fsync(file.fd) != 0) return fail("cannot sync");
    if (::rename(temp.c_str(), path->c_str()) != 0) return fail("cannot replace");
    Fd folder{::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) ::fsync(folder.fd);
    return std::nullopt;
}

} // namespace app
