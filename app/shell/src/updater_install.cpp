/*
 * Unpacks an update archive held in memory and swaps the program's files on disk for new ones.
 * read_update_archive turns the bytes into two named files or throws; it touches no disk.
 * install_files first stages each replacement as a synced temporary file beside its target, and
 * starts renaming only once all of them are written. install_executable is the one-file case for a
 * program that must already exist. Failures surface as std::runtime_error: fail words system call
 * errors, refuse words faults in the archive.
 */
#include "shell/updater.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

[[noreturn]] void fail(const std::string& step, int error) {
    throw std::runtime_error("cannot install the update: " + step + ": " + std::strerror(error));
}

[[noreturn]] void refuse(const std::string& what) {
    throw std::runtime_error("the update archive " + what);
}

// Loops because write may take only part of the data. A call interrupted by a signal is retried,
// and a result of 0 counts as failure so the loop cannot spin. On false, errno is left for the
// caller's message.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A written temporary file waiting for its rename.
struct Staged {
    std::string temp;
    // Points into the caller's vector, which must outlive the staged list.
    const Replacement* file;
};

void remove_all(const std::vector<Staged>& staged) {
    for (const auto& s : staged) ::unlink(s.temp.c_str());
}

// Writes the new contents beside `file.path`, so the rename stays on one file system.
Staged stage(const Replacement& file) {
    // The mode of a file already on disk wins; file.mode counts only when the path does not exist
    // yet. Replacing a 0700 file with one marked 0755 leaves it 0700.
    unsigned mode = file.mode & 07777;
    struct stat old {};
    if (::stat(file.path.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else if (errno != ENOENT)
        fail("reading " + file.path.string(), errno);
    std::string name(1, '.');
    name += file.path.filename().string();
    name += ".update-XXXXXX";
    std::string temp = (file.path.parent_path() / name).string();
    // mkostemp fills in the X's inside temp itself, so from here on temp is the real name. For
    // /opt/veldrin the pattern is /opt/.veldrin.update-XXXXXX.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail("writing in " + file.path.parent_path().string(), errno);
    auto abandon = [&](const std::string& step) {
        // Saved first, since close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        fail(step, error);
    };
    if (!write_all(fd, file.contents)) abandon("writing " + temp);
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(fd) != 0) abandon("syncing " + temp);
    // mkostemp creates the file readable and writable by its owner alone, so the wanted mode is
    // set explicitly.
    if (::fchmod(fd, mode) != 0) abandon("setting the mode of " + temp);
    // This does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail("closing " + temp, error);
    }
    return {temp, &file};
}

} // namespace

// The result has a fixed order whatever the archive's own: index 0 is veldrin, index 1 the window
// module.
std::vector<ProgramFile> read_update_archive(std::string_view data,
                                             const UpdaterSettings& settings) {
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    if (!a) refuse("cannot be opened");
    archive_read_support_filter_all(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), data.data(), data.size()) != ARCHIVE_OK)
        refuse(std::string("is not a tar archive: ") + archive_error_string(a.get()));
    const std::string names[2] = {"veldrin", settings.window_module};
    std::vector<ProgramFile> files(2);
    std::size_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) refuse(std::string("is damaged: ") + archive_error_string(a.get()));
        std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        // Tar may store names as ./veldrin, which becomes veldrin here; a bare ./ becomes empty
        // and is skipped below.
        if (name.starts_with("./")) name.erase(0, 2);
        if (name.empty() || name == ".") continue; // the archive's own folder entry
        // Index 2 means neither name matched. A link or folder is refused even under a right name.
        const auto at = name == names[0] ? 0u : (name == names[1] ? 1u : 2u);
        if (at == 2 || archive_entry_filetype(entry) != AE_IFREG)
            refuse("holds " + name + ", which is not one of the program's files");
        // A non-empty name marks the slot as filled, which works because empty names were skipped
        // above.
        if (!files[at].name.empty()) refuse("holds " + name + " twice");
        ProgramFile& file = files[at];
        file.name = name;
        // Keeps only the read, write and execute bits: 04755 becomes 0755, without set-user-ID.
        file.mode = static_cast<unsigned>(archive_entry_perm(entry)) & 0777;
        char buffer[65536];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n < 0) refuse(std::string("is damaged: ") + archive_error_string(a.get()));
            if (n == 0) break;
            total += static_cast<std::size_t>(n);
            // Counts unpacked bytes over both files and is checked before the append, so a small
            // archive that expands hugely stops early. Exactly the limit still passes.
            if (total > settings.download_limit) refuse("unpacks to more than allowed");
            file.contents.append(buffer, static_cast<std::size_t>(n));
        }
    }
    for (std::size_t i = 0; i < 2; ++i)
        if (files[i].name.empty()) refuse("has no " + names[i]);
    return files;
}

void install_files(const std::vector<Replacement>& files) {
    // Step: every new file written beside its old one; a failure removes what was written.
    std::vector<Staged> staged;
    for (const auto& file : files) {
        try {
            // When stage throws it has already removed its own temporary file, so the handler
            // clears only the earlier ones.
            staged.push_back(stage(file));
        } catch (...) {
            remove_all(staged);
            throw;
        }
    }
    // Step: the switch, one atomic rename per file; the folders synced so the new names survive
    // a crash.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (::rename(staged[i].temp.c_str(), staged[i].file->path.c_str()) != 0) {
            const int error = errno;
            // Files before i are already switched and stay so; the temporary files from i on are
            // removed.
            remove_all({staged.begin() + static_cast<std::ptrdiff_t>(i), staged.end()});
            fail("replacing " + staged[i].file->path.string(), error);
        }
    }
    for (const auto& file : files) {
        // The folder sync is best effort: the new files are already in place, so a folder that
        // cannot be opened is passed over.
        const int dir = ::open(file.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

void install_executable(const std::filesystem::path& executable, std::string_view contents) {
    struct stat old {};
    // stage would accept a missing path and create it, so existence is checked here. The 0755
    // below is therefore just a fallback, as the old file's mode is kept.
    if (::stat(executable.c_str(), &old) != 0) fail("reading " + executable.string(), errno);
    install_files({{executable, contents, 0755}});
}

} // namespace shell
