// veldrin-sign: the release's key pair, signatures and update manifest.
//
//   veldrin-sign keygen SECRET.key PUBLIC.pub      a new pair; the secret file is made 0600
//   veldrin-sign pubkey SECRET.key                 the public key as the build takes it
//   veldrin-sign check SECRET.key PUBKEY           fails unless the two belong together
//   veldrin-sign sign SECRET.key PUBKEY VERSION FILE SIG
//                                                  signs FILE as release VERSION (both named in
//                                                  the trusted comment), refusing a key that is
//                                                  not PUBKEY's
//   veldrin-sign manifest VERSION NOTES DATE TARGET URL SIG
//                                                  the update manifest (latest.json) on stdout
//
// PUBKEY is the base64-wrapped public-key file (152 characters). Nothing here prints or logs
// the secret key; an encrypted key's password is read from the terminal without echo.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include "shell/minisign.hpp"
#include "shell/updater.hpp"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new file only: an existing key or signature is never overwritten.
void write_new_file(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

std::string read_password() {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) throw std::runtime_error("the secret key is encrypted: run this at a terminal");
    termios old{};
    const bool is_tty = ::tcgetattr(tty, &old) == 0;
    if (is_tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const char prompt[] = "Password for the signing key: ";
    [[maybe_unused]] auto shown = ::write(tty, prompt, sizeof prompt - 1);
    std::string password;
    char c;
    while (::read(tty, &c, 1) == 1 && c != '\n') password += c;
    if (is_tty) ::tcsetattr(tty, TCSAFLUSH, &old);
    shown = ::write(tty, "\n", 1);
    ::close(tty);
    return password;
}

shell::MinisignSecretKey load_secret(const std::string& path) {
    std::string file = read_file(path);
    std::optional<std::string> password;
    if (shell::minisign_key_encrypted(file)) password = read_password();
    auto key = shell::parse_minisign_secret_key(file, password);
    sodium_memzero(file.data(), file.size());
    if (password) sodium_memzero(password->data(), password->size());
    return key;
}

// The secret key must be the one whose public half the build carries.
void check_pair(const shell::MinisignSecretKey& secret, const std::string& wrapped) {
    const auto expected = shell::parse_minisign_key(wrapped);
    const auto actual = secret.public_key();
    if (expected.id != actual.id || expected.key != actual.key)
        throw std::runtime_error("the signing key does not match the update key built into the "
                                 "program");
}

int run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 4) {
        const auto key = shell::generate_minisign_key();
        write_new_file(argv[2], shell::minisign_secret_key_file(key), 0600);
        write_new_file(argv[3], shell::minisign_public_key_file(key.public_key()), 0644);
        return 0;
    }
    if (command == "pubkey" && argc == 3) {
        std::printf("%s\n", shell::wrapped_public_key(load_secret(argv[2]).public_key()).c_str());
        return 0;
    }
    if (command == "check" && argc == 4) {
        check_pair(load_secret(argv[2]), argv[3]);
        return 0;
    }
    if (command == "sign" && argc == 7) {
        const auto key = load_secret(argv[2]);
        check_pair(key, argv[3]);
        const std::string version = argv[4];
        shell::compare_versions(version, version); // refuses a non-version
        const std::string data = read_file(argv[5]);
        const std::string trusted = shell::release_trusted_comment(
            std::time(nullptr), std::filesystem::path(argv[5]).filename().string(), version);
        const std::string signature = shell::sign_minisign(key, data, trusted);
        // What the updater will do with it, before anyone uploads it.
        shell::verify_minisign(shell::parse_minisign_key(argv[3]), shell::base64_encode(signature),
                               data);
        write_new_file(argv[6], signature, 0644);
        return 0;
    }
    if (command == "manifest" && argc == 8) {
        shell::UpdateInfo info;
        info.version = argv[2];
        shell::compare_versions(info.version, info.version); // refuses a non-version
        if (argv[3][0] != '\0') info.notes = argv[3];
        if (argv[4][0] != '\0') info.pub_date = argv[4];
        info.url = argv[6];
        info.signature = shell::base64_encode(read_file(argv[7]));
        std::fputs(shell::manifest_json(info, argv[5]).c_str(), stdout);
        return 0;
    }
    std::fputs("usage: veldrin-sign keygen SECRET.key PUBLIC.pub\n"
               "       veldrin-sign pubkey SECRET.key\n"
               "       veldrin-sign check SECRET.key PUBKEY\n"
               "       veldrin-sign sign SECRET.key PUBKEY VERSION FILE SIGNATURE\n"
               "       veldrin-sign manifest VERSION NOTES DATE TARGET URL SIGNATURE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldrin-sign: %s\n", e.what());
        return 1;
    }
}
