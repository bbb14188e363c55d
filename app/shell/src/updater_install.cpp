#include "shell/updater.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

[[noreturn]] void fail(const std::string& step, int error) {
    throw std::runtime_error("cannot install the update: " + step + ": " + std::strerror(error));
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void install_executable(const std::filesystem::path& executable, std::string_view contents) {
    struct stat old {};
    if (::stat(executable.c_str(), &old) != 0) fail("reading " + executable.string(), errno);

    // Step: the new program beside the old one, so the rename stays on one file system.
    std::string name(1, '.');
    name += executable.filename().string();
    name += ".update-XXXXXX";
    std::string temp = (executable.parent_path() / name).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail("writing in " + executable.parent_path().string(), errno);
    auto abandon = [&](const std::string& step) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        fail(step, error);
    };
    if (!write_all(fd, contents)) abandon("writing " + temp);
    if (::fsync(fd) != 0) abandon("syncing " + temp);
    if (::fchmod(fd, old.st_mode & 07777) != 0) abandon("setting the mode of " + temp);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail("closing " + temp, error);
    }

    // Step: the switch itself, atomic; the folder synced so the new name survives a crash.
    if (::rename(temp.c_str(), executable.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail("replacing " + executable.string(), error);
    }
    const int dir = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace shell
