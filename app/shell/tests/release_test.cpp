// A release end to end: a throwaway key pair, the release steps on a tiny fixture program, the
// manifest they wrote served from this machine, and the updater installing it into a scratch
// copy. A tampered download or manifest, or a key that does not match, replaces nothing.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command.hpp"
#include "loopback_server.hpp"
#include "shell/minisign.hpp"
#include "shell/updater.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mode is set after the file is written, so it comes out exactly as asked, whatever the umask
// of the process running the tests.
void write_file(const fs::path& path, const std::string& text, unsigned mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A file that
// cannot be examined gives 0, which matches none of the modes expected below.
unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Gives each test a folder of its own with a key pair, a program to release and an installed copy
// in "scratch". A test calls release(), which writes to out(), then upload(), which puts those
// files on the loopback server, and then runs the updater with settings(), which points at that
// server. The scratch copy shows whether anything was replaced.
class Release : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id separates parallel runs and the test's name separates tests within one
        // process.
        dir_ = fs::temp_directory_path() /
               ("veldrin-release-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        for (const char* d : {"keys", "program", "scratch"}) fs::create_directories(dir_ / d);
        // Key pair one is the program's own: its public half goes both into the window file and
        // into the updater's settings, and the tests sign with its secret half unless they want a
        // refusal.
        const auto r = sign("keygen " + key(1) + " " + (dir_ / "keys/one.pub").string());
        ASSERT_EQ(r.status, 0) << r.output;
        // Wrapped in base64, the form in which the updater's settings and the --pubkey option take
        // the key.
        pubkey_ = shell::base64_encode(read_file(dir_ / "keys/one.pub"));
        // The fixture program: a script, and a window half that carries the update key.
        write_file(dir_ / "program/veldrin", "#!/bin/sh\necho new program\n", 0755);
        // The release looks for the public key in the program it packs and refuses one without it,
        // so this line is needed for a release to succeed.
        write_file(dir_ / "program/veldrin-window.so", "window half, key " + pubkey_ + "\n", 0644);
        // The installed copy the updater replaces.
        write_file(exe(), "#!/bin/sh\necho old program\n", 0750);
        // The modes 0750 and 0640 differ on purpose from the new program's 0755 and 0644, so a
        // test can tell whether an update keeps the installed ones.
        write_file(dir_ / "scratch/veldrin-window.so", "old window", 0640);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static CommandResult sign(const std::string& args) {
        return run_command(std::string(VELDRIN_SIGN_TOOL) + " " + args);
    }
    std::string key(int n) const {
        return (dir_ / ("keys/" + std::to_string(n) + ".key")).string();
    }
    fs::path exe() const { return dir_ / "scratch/veldrin"; }
    fs::path out() const { return dir_ / "out"; }
    // The version is fixed at 0.2.0, the default of release(); an archive of another version needs
    // its name built by the test.
    std::string archive_name() const {
        return "veldrin-0.2.0-" + shell::UpdaterSettings{}.target + ".tar.gz";
    }

    // Runs the release script on the fixture program and returns its status and output without
    // checking them, since some tests expect a failure. The URL base is this test's server, so the
    // address written into the manifest is one that upload() can serve. An empty out_dir means
    // out().
    CommandResult release(const std::string& options, const std::string& version = "0.2.0",
                          const fs::path& out_dir = {}) const {
        return run_command("VELDRIN_SIGN=" + std::string(VELDRIN_SIGN_TOOL) + " " +
                           VELDRIN_RELEASE_SCRIPT + " --program " + (dir_ / "program").string() +
                           " --version " + version + " --out " +
                           (out_dir.empty() ? out() : out_dir).string() + " --url-base " +
                           server_.url("/releases") + " " + options);
    }
    // Serves what the release wrote, as the update server would.
    void upload(const std::string& manifest, const std::string& archive,
                const std::string& name = {}) {
        // Both entries replace what an earlier call set under the same path, so a loop can upload
        // case after case. `name` serves the archive under a name other than that of release
        // 0.2.0.
        server_.set("/updates/latest.json", {200, manifest, "", 0});
        server_.set("/releases/" + (name.empty() ? archive_name() : name), {200, archive, "", 0});
    }
    // What the updater says when it refuses, and that it replaced nothing.
    void expect_refused(const char* what, const char* reason) {
        // The reason is searched for in the message, so a refusal on other grounds, such as a
        // failed download, does not pass for the expected one.
        try {
            shell::download_and_install(settings(), exe());
            ADD_FAILURE() << what << " was installed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos)
                << what << ": " << e.what();
        }
        expect_untouched();
    }
    shell::UpdaterSettings settings() const {
        shell::UpdaterSettings s;
        s.endpoint = server_.url("/updates/latest.json");
        s.pubkey = pubkey_;
        // Lies between the two versions the tests release: 0.2.0 is an update for it and 0.1.4 is
        // not.
        s.current_version = "0.1.5";
        s.connect_timeout_s = 5;
        s.manifest_timeout_s = 10;
        s.download_timeout_s = 10;
        return s;
    }
    void expect_untouched() const {
        EXPECT_EQ(read_file(exe()), "#!/bin/sh\necho old program\n");
        EXPECT_EQ(read_file(dir_ / "scratch/veldrin-window.so"), "old window");
        // Exactly the two installed files: a refused update may not leave a download or a
        // temporary file beside them either.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "scratch"), fs::directory_iterator()),
                  2);
    }

    LoopbackServer server_;
    fs::path dir_;
    std::string pubkey_;
};

TEST_F(Release, TheKeyPairIsMadeOnceAndKeptPrivate) {
    // Readable and writable by the owner and closed to everyone else.
    EXPECT_EQ(mode_of(key(1)), 0600u);
    EXPECT_EQ(pubkey_.size(), 152u);
    const auto printed = sign("pubkey " + key(1));
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, pubkey_ + "\n");
    // An existing key is never overwritten.
    const std::string before = read_file(key(1));
    // The public-key path is new, so it is the existing secret key that makes the command fail.
    EXPECT_NE(sign("keygen " + key(1) + " " + (dir_ / "keys/again.pub").string()).status, 0);
    EXPECT_EQ(read_file(key(1)), before);
}

TEST_F(Release, TheUpdaterInstallsWhatTheReleaseWrote) {
    const auto r = release("--key " + key(1) + " --notes 'Faster flop solves'");
    ASSERT_EQ(r.status, 0) << r.output;
    // Nothing the release printed holds the secret key.
    const std::string secret_line = read_file(key(1)).substr(read_file(key(1)).find('\n') + 1, 40);
    // A printed copy of the key file's second line would contain its first 40 characters, so
    // searching for those is enough to find one.
    EXPECT_EQ(r.output.find(secret_line), std::string::npos);

    const std::string manifest = read_file(out() / "latest.json");
    const std::string archive = read_file(out() / archive_name());
    // The signature names the archive and its version in its trusted comment, which the minisign
    // tool verifies as it does its own.
    const std::string signature = read_file(out() / (archive_name() + ".minisig"));
    // The timestamp varies from run to run, so the text before and after it is searched for
    // separately. The newline at the end makes the version the last field and keeps "0.2.0" from
    // matching a longer one such as "0.2.01".
    const std::string named = "\tfile:" + archive_name() + "\thashed\tversion:0.2.0\n";
    EXPECT_NE(signature.find("\ntrusted comment: timestamp:"), std::string::npos) << signature;
    EXPECT_NE(signature.find(named), std::string::npos) << signature;
    // The tool is optional: where its path is empty this part is passed over and the rest of the
    // test still runs.
    if (!std::string(VELDRIN_MINISIGN).empty()) {
        const auto judged = run_command(std::string(VELDRIN_MINISIGN) + " -V -p " +
                                        (dir_ / "keys/one.pub").string() + " -m " +
                                        (out() / archive_name()).string());
        EXPECT_EQ(judged.status, 0) << judged.output;
        EXPECT_NE(judged.output.find("Trusted comment: timestamp:"), std::string::npos)
            << judged.output;
        EXPECT_NE(judged.output.find(named), std::string::npos) << judged.output;
    }
    // The manifest carries the signature file written beside the archive.
    const auto offered = shell::parse_manifest(manifest, settings());
    ASSERT_TRUE(offered);
    // The manifest holds the signature file wrapped in base64, so decoding it must give back the
    // file byte for byte.
    EXPECT_EQ(shell::base64_decode(offered->signature),
              read_file(out() / (archive_name() + ".minisig")));
    upload(manifest, archive);

    const auto update = shell::check_for_update(settings());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.2.0");
    EXPECT_EQ(update->notes, "Faster flop solves");
    EXPECT_EQ(update->url, server_.url("/releases/" + archive_name()));
    ASSERT_TRUE(update->pub_date);
    // Ten characters of date, the "T", eight of time and the "Z" make 20.
    EXPECT_EQ(update->pub_date->size(), 20u); // 2026-12-16T08:00:00Z

    shell::download_and_install(settings(), exe());
    EXPECT_EQ(read_file(exe()), read_file(dir_ / "program/veldrin"));
    EXPECT_EQ(read_file(dir_ / "scratch/veldrin-window.so"),
              read_file(dir_ / "program/veldrin-window.so"));
    // These are the modes of the replaced files, not the 0755 and 0644 of the program folder: an
    // update changes the contents and keeps the permissions.
    EXPECT_EQ(mode_of(exe()), 0750u);
    EXPECT_EQ(mode_of(dir_ / "scratch/veldrin-window.so"), 0640u);
    const auto ran = run_command(exe().string());
    EXPECT_EQ(ran.output, "new program\n");
}

TEST_F(Release, ATamperedDownloadOrManifestReplacesNothing) {
    // The genuine release has to be made and read before the fixture program is overwritten below,
    // or the other program would be signed as well.
    ASSERT_EQ(release("--key " + key(1)).status, 0);
    const std::string manifest = read_file(out() / "latest.json");
    const std::string archive = read_file(out() / archive_name());

    // Another program, packed the same way, as an attacker would serve it.
    write_file(dir_ / "program/veldrin", "#!/bin/sh\necho evil\n", 0755);
    const auto other = run_command("tar -C " + (dir_ / "program").string() + " -czf " +
                                   (dir_ / "evil.tar.gz").string() + " veldrin veldrin-window.so");
    ASSERT_EQ(other.status, 0) << other.output;
    const std::string evil = read_file(dir_ / "evil.tar.gz");
    std::string flipped = archive;
    // One bit in the middle changes and the size stays the same, so the length cannot give the
    // change away.
    flipped[flipped.size() / 2] ^= 0x01;
    // "timestamp:" has 10 characters, so the offset lands on the first digit, and flipping the
    // lowest bit turns it into another digit, 1 into 0 for instance. The comment stays well formed
    // and the signature over the archive stays good, so what fails is the signature over the
    // comment.
    auto edited_signature = [&] {
        auto info = *shell::parse_manifest(manifest, settings());
        std::string file = shell::base64_decode(info.signature);
        file[file.find("timestamp:") + 10] ^= 0x01; // the signed comment
        info.signature = shell::base64_encode(file);
        return shell::manifest_json(info, settings().target);
    };
    // Keeps the genuine signature but points the URL at the other program, which is put on the
    // server here, while the table of cases is built. The loop still serves the genuine archive at
    // its usual path, so the refusal also shows that the updater followed the manifest's URL.
    auto moved_url = [&] {
        auto info = *shell::parse_manifest(manifest, settings());
        info.url = server_.url("/elsewhere/veldrin.tar.gz");
        server_.set("/elsewhere/veldrin.tar.gz", {200, evil, "", 0});
        return shell::manifest_json(info, settings().target);
    };
    const struct {
        const char* what;
        std::string manifest, archive;
        const char* reason;
    } cases[] = {
        {"a flipped byte in the archive", manifest, flipped, "does not match"},
        {"another program", manifest, evil, "does not match"},
        {"an edited trusted comment", edited_signature(), archive, "trusted comment"},
        {"a manifest pointing elsewhere", moved_url(), archive, "does not match"},
    };
    // A refusal leaves the scratch copy as it was, so each case starts from the same installed
    // program.
    for (const auto& c : cases) {
        upload(c.manifest, c.archive);
        expect_refused(c.what, c.reason);
    }
}

// An older release, validly signed, served under a manifest that claims the newest version.
TEST_F(Release, AnOlderReleaseServedAsNewerIsRefused) {
    // Signed with the same key as the newer release but written to a folder of its own, so that
    // both manifests and archives can be read afterwards.
    ASSERT_EQ(release("--key " + key(1), "0.1.4", dir_ / "old").status, 0);
    ASSERT_EQ(release("--key " + key(1)).status, 0);
    const std::string old_name = "veldrin-0.1.4-" + settings().target + ".tar.gz";
    const std::string old_archive = read_file(dir_ / "old" / old_name);
    // The settings claim version 0.1.3 so that 0.1.4 counts as an update and the result holds a
    // value to dereference; the usual 0.1.5 is already newer.
    const auto old_release = *shell::parse_manifest(read_file(dir_ / "old/latest.json"), [&] {
        auto s = settings();
        s.current_version = "0.1.3";
        return s;
    }());
    // Served as it is, the old release is no update at all.
    upload(read_file(dir_ / "old/latest.json"), old_archive, old_name);
    EXPECT_FALSE(shell::check_for_update(settings()));

    // Takes the manifest of 0.2.0 and swaps in the old release's signature and address. The
    // signature does fit the bytes served, so the version in its trusted comment is what gives the
    // old archive away.
    auto claim = [&](const std::string& name) {
        auto info = *shell::parse_manifest(read_file(out() / "latest.json"), settings());
        info.signature = old_release.signature;
        info.url = server_.url("/releases/" + name);
        return shell::manifest_json(info, settings().target);
    };
    // clang-format off
    const struct { const char* what; std::string name; } cases[] = {
        {"under its own name", old_name},
        {"renamed as the new", archive_name()},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The archive's name agrees with the signature's file field in the first case and with the
        // offered release in the second. Both have to end in the same message about the version.
        upload(claim(c.name), old_archive, c.name);
        expect_refused(c.what,
                       "the update's signature is for version 0.1.4, not the offered 0.2.0");
    }
}

TEST_F(Release, TheArchivesBinariesAreStripped) {
    // A real program with its symbols: the signing tool itself.
    fs::copy_file(VELDRIN_SIGN_TOOL, dir_ / "program/veldrin",
                  fs::copy_options::overwrite_existing);
    // Gives the position of the symbol table's name in readelf's list of sections, or npos when
    // the file has none.
    const auto symbols = [](const fs::path& file) {
        return run_command("readelf -S " + file.string()).output.find(".symtab");
    };
    // Without symbols to begin with, finding none after the release would prove nothing.
    ASSERT_NE(symbols(dir_ / "program/veldrin"), std::string::npos);
    // The program is now a binary without the update key; the window file from SetUp still carries
    // it, which lets the release go through.
    const auto r = release("--key " + key(1));
    ASSERT_EQ(r.status, 0) << r.output;
    fs::create_directories(dir_ / "unpacked");
    const auto unpacked = run_command("tar -C " + (dir_ / "unpacked").string() + " -xzf " +
                                      (out() / archive_name()).string());
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_EQ(symbols(dir_ / "unpacked/veldrin"), std::string::npos);
    EXPECT_LT(fs::file_size(dir_ / "unpacked/veldrin"), fs::file_size(dir_ / "program/veldrin"));
    // Still the program (it answers with its usage), and the window half is as it was.
    EXPECT_NE(run_command((dir_ / "unpacked/veldrin").string()).output.find("usage: veldrin-sign"),
              std::string::npos);
    // The window file here is plain text and no ELF file, so it has to pass through the stripping
    // step unchanged.
    EXPECT_EQ(read_file(dir_ / "unpacked/veldrin-window.so"),
              read_file(dir_ / "program/veldrin-window.so"));
    // The program the build leaves is untouched.
    EXPECT_NE(symbols(dir_ / "program/veldrin"), std::string::npos);
}

// The first two cases both sign with key pair two. Given pair one's public key as an option, the
// release finds that the halves do not belong together; without the option, it finds that the
// program lacks the public key of the pair that signs.
TEST_F(Release, AKeyThatIsNotTheProgramsIsRefused) {
    ASSERT_EQ(sign("keygen " + key(2) + " " + (dir_ / "keys/two.pub").string()).status, 0);
    const std::string two = shell::base64_encode(read_file(dir_ / "keys/two.pub"));
    // clang-format off
    const struct { const char* what; std::string options; const char* reason; } cases[] = {
        {"secret key of another pair", "--key " + key(2) + " --pubkey " + pubkey_, "not the pair"},
        {"program without that key",   "--key " + key(2),                        "does not carry"},
        {"no key at all",              "--key " + (dir_ / "keys/none.key").string(), "cannot read"},
        {"a public key as the secret", "--key " + (dir_ / "keys/one.pub").string(), "not a minisign secret key"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto r = release(c.options);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.what << ": " << r.output;
        // The cases share one output folder, so a manifest or archive left by any of them would
        // also fail those after it.
        EXPECT_FALSE(fs::exists(out() / "latest.json")) << c.what;
        EXPECT_FALSE(fs::exists(out() / archive_name())) << c.what;
    }
    // If both key pairs were the same, the first two cases would have nothing to refuse.
    EXPECT_NE(two, pubkey_);
}

} // namespace
