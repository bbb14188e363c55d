/*
 * Exercises the self-updater from version ordering up to replacing the program's two files on
 * disk. The flow tests share a fixture that puts an old program and module in a temporary folder,
 * publishes a signed archive and its manifest on a loopback server, runs a check or an install and
 * then compares the folder with the old or new contents. Version, manifest, signature, archive and
 * transfer-option rules are tested without a server, on values built in the test. A refusal is
 * expected as an exception, often with a given phrase in its message. The transfer test talks to
 * fake curl functions through globals that it must reset.
 */
#include "shell/updater.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "loopback_server.hpp"
#include "minisign_signer.hpp"
#include "shell/minisign.hpp"
#include "update_archive.hpp"
#include "updater_fetch.hpp"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that bytes compare exactly. A file that cannot be opened yields an empty
// string, not an error, so a missing file shows up as a mismatch with the expected contents.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Numeric parts compare as numbers: 0.1.10 is above 0.1.9, though as text it would sort below.
// Numeric prerelease parts do the same, so beta.11 is above beta.2, and build metadata after a
// plus does not count.
TEST(Versions, SemanticOrder) {
    // clang-format off
    const struct { const char* a; const char* b; int order; } cases[] = {
        {"0.1.6", "0.1.5", 1},           {"0.1.5", "0.1.5", 0},
        {"0.1.10", "0.1.9", 1},          {"0.2.0", "0.1.10", 1},
        {"1.0.0", "0.99.99", 1},         {"1.0.0-alpha", "1.0.0", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha", 1}, {"1.0.0-alpha.beta", "1.0.0-alpha.1", 1},
        {"1.0.0-beta.11", "1.0.0-beta.2", 1}, {"1.0.0-rc.1", "1.0.0-beta.11", 1},
        {"1.0.0+build.7", "1.0.0", 0},   {"10.0.0", "9.0.0", 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The result must be exactly 1, 0 or -1, not merely of the right sign, and swapping the
        // arguments must negate it.
        EXPECT_EQ(shell::compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(shell::compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
    // Malformed versions throw instead of sorting somewhere: too few or too many parts, leading
    // zeros, an empty suffix, a trailing space. The last one, about 10^20, does not fit in 64 bits
    // and must not wrap round.
    for (const char* bad : {"", "1.0", "1.0.0.0", "01.0.0", "v1.0.0", "1.0.0-", "1.0.0-01",
                            "1.0.0+", "1..0", "1.0.0 ", "a.b.c", "99999999999999999999.0.0"})
        EXPECT_THROW(shell::compare_versions(bad, "0.1.5"), std::invalid_argument) << bad;
}

// The running version 0.1.5 is the baseline the tests choose their versions around: 0.2.0 is
// newer, 0.1.4 older. Fields not set here keep their defaults, and a test that needs another limit
// or a system package changes its own copy.
shell::UpdaterSettings settings_for(const std::string& endpoint, const std::string& pubkey) {
    shell::UpdaterSettings s;
    s.endpoint = endpoint;
    s.pubkey = pubkey;
    s.current_version = "0.1.5";
    s.connect_timeout_s = 5;
    s.manifest_timeout_s = 10;
    s.download_timeout_s = 10;
    return s;
}

// The arguments are pasted in without escaping, so they must not hold quotes or backslashes. The
// notes do hold JSON escapes on purpose: the parser has to decode them and the reply has to encode
// them again.
std::string manifest(const std::string& version, const std::string& target, const std::string& url,
                     const std::string& signature) {
    return R"({"version":")" + version +
           R"(","notes":"Faster \"solver\"\nand fixes","pub_date":"2026-12-01T10:00:00Z","platforms":{")" +
           target + R"(":{"url":")" + url + R"(","signature":")" + signature + R"("}}})";
}

// Three outcomes are kept apart: an update, no update (an empty optional) and a broken manifest
// (an exception).
TEST(Manifest, UpdateOnlyWhenNewerAndForOurTarget) {
    const auto s = settings_for("", "");
    // The signature here is not a real one, and there is no key in the settings: parsing only
    // carries the field along, and verification comes at install time.
    auto update =
        shell::parse_manifest(manifest("0.1.6", "linux-x86_64", "https://x/v", "c2ln"), s);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.1.6");
    EXPECT_EQ(update->url, "https://x/v");
    // In a raw string the backslashes are literal, so this expects JSON escapes in the output. The
    // URL and signature are left out of the reply.
    EXPECT_EQ(
        shell::update_reply_json(update),
        R"({"version":"0.1.6","notes":"Faster \"solver\"\nand fixes","pub_date":"2026-12-01T10:00:00Z"})");
    EXPECT_EQ(shell::update_reply_json(std::nullopt), "null");
    // None of these is newer than 0.1.5: one is equal, one lower, a release candidate sorts before
    // its release, and a build suffix leaves the order unchanged.
    for (const char* version : {"0.1.5", "0.1.4", "0.1.5-rc.1", "0.1.5+later"})
        EXPECT_FALSE(shell::parse_manifest(manifest(version, "linux-x86_64", "u", "s"), s))
            << version;
    // A newer version with no entry for this target, or with no platforms at all, means no update
    // and is not an error.
    EXPECT_FALSE(shell::parse_manifest(manifest("9.0.0", "windows-x86_64", "u", "s"), s));
    EXPECT_FALSE(shell::parse_manifest(R"({"version":"9.0.0"})", s));

    // Notes and date are optional in the manifest and come out as null, so the reply has the same
    // keys either way.
    auto reply = shell::update_reply_json(shell::parse_manifest(
        R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", s));
    EXPECT_EQ(reply, R"({"version":"0.2.0","notes":null,"pub_date":null})");

    // These throw where the cases above return nothing: broken JSON, a top level that is no
    // object, a version that is missing, no string or no version, and an entry for our target that
    // lacks its signature.
    for (const char* bad :
         {"", "[]", "{", R"({"platforms":{}})", R"({"version":2})", R"({"version":"next"})",
          R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u"}}})"})
        EXPECT_THROW(shell::parse_manifest(bad, s), std::runtime_error) << bad;
}

TEST(Minisign, BothFormsVerifyAndEveryAlterationIsRefused) {
    const TestSigner signer;
    const auto key = shell::parse_minisign_key(signer.pubkey());
    // Base64 makes 4 characters of 3 bytes, so 152 characters stand for at most 114 bytes: the
    // whole key file, comment line included, wrapped once more.
    EXPECT_EQ(signer.pubkey().size(), 152u);
    const std::string data = "the new program\x01\x02";
    // The flag picks the form: true signs a hash of the data, false is the legacy form that signs
    // the data itself. Empty data must verify too.
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign(data, true), data));
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign(data, false), data));
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign("", true), ""));

    std::string flipped = data;
    // Position 3 is the space after "the", 0x20, so the flip turns it into a zero byte. The length
    // stays the same, and the comparison must not stop at that zero.
    flipped[3] ^= 0x20;
    EXPECT_THROW(shell::verify_minisign(key, signer.sign(data), flipped), std::runtime_error);
    EXPECT_THROW(shell::verify_minisign(key, signer.sign(data, false), flipped),
                 std::runtime_error);

    // Another key pair claiming our key id: the signature itself fails.
    TestSigner impostor;
    impostor.id = signer.id;
    EXPECT_THROW(shell::verify_minisign(key, impostor.sign(data), data), std::runtime_error);
    // Our key pair under another id: refused on the id alone.
    TestSigner renamed = signer;
    renamed.id[0] ^= 1;
    EXPECT_THROW(shell::verify_minisign(key, renamed.sign(data), data), std::runtime_error);

    // An edited trusted comment: decode, change one character, wrap again.
    std::string file = shell::base64_decode(signer.sign(data));
    const auto at = file.find("file:veldrin");
    ASSERT_NE(at, std::string::npos);
    // Five characters past the match is the first letter of the name. The length and layout stay
    // valid and the data's own signature still holds, so only the second signature, which covers
    // the trusted comment, can catch the change.
    file[at + 5] = 'V';
    EXPECT_THROW(shell::verify_minisign(key, shell::base64_encode(file), data), std::runtime_error);

    // An unknown algorithm tag.
    file = shell::base64_decode(signer.sign(data));
    // The second line of a signature file is base64 of the algorithm tag, the key id and the
    // signature. It starts just past the first newline and is decoded on its own here.
    auto lines_at = file.find('\n') + 1;
    std::string line =
        shell::base64_decode(file.substr(lines_at, file.find('\n', lines_at) - lines_at));
    // The tag is the first two bytes, so this spoils its second letter and leaves the id and
    // signature bytes as they were.
    line[1] = 'x';
    file.replace(lines_at, file.find('\n', lines_at) - lines_at, shell::base64_encode(line));
    EXPECT_THROW(shell::verify_minisign(key, shell::base64_encode(file), data), std::runtime_error);

    // Empty text, text that is no base64, and base64 that does not hold a complete signature or
    // key must each end in an exception.
    for (const char* bad : {"", "not base64!", "dW50cnVzdGVk"})
        EXPECT_THROW(shell::verify_minisign(key, bad, data), std::runtime_error) << bad;
    for (const char* bad : {"", "bm9wZQ==", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldR"})
        EXPECT_THROW(shell::parse_minisign_key(bad), std::runtime_error) << bad;
}

// Gives each test a fresh folder with an old program and module, a server and a key pair. A test
// calls publish() first, then checks or installs with settings(), and ends with expect_untouched()
// or expect_updated().
class UpdaterFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. The folder is removed before it
        // is made because a crashed run with the same id may have left files that would upset the
        // file counts.
        dir_ = fs::temp_directory_path() /
               ("veldrin-updater-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        exe_ = dir_ / "veldrin";
        module_ = dir_ / "veldrin-window.so";
        // Each stream is a temporary that closes at the end of its statement, so the bytes are on
        // disk before the modes are set. The modes 0751 and 0640 differ from the archive's 0755
        // and 0644, which shows whether an update kept them or took the archive's.
        std::ofstream(exe_, std::ios::binary) << old_;
        std::ofstream(module_, std::ios::binary) << old_module_;
        ::chmod(exe_.c_str(), 0751);
        ::chmod(module_.c_str(), 0640);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `program` is the download: an update archive, or anything a faulty server might send.
    void publish(const std::string& version, const std::string& program,
                 const std::string& signature, LoopbackReply download = {}) {
        // The program replaces whatever body the reply came with, so a test case only sets the
        // other parts of a faulty reply.
        download.body = program;
        server_.set("/download/veldrin", download);
        // The manifest itself is served without fault and points at the download. Both paths are
        // set again on each call, so a loop can publish one case after another.
        server_.set("/updates/latest.json",
                    {200,
                     manifest(version, "linux-x86_64", server_.url("/download/veldrin"), signature),
                     "", 0});
    }
    // Carries the public key of signer_, so an archive signed by another key, or under another id,
    // must be refused. Returned by value: a test can alter its copy freely.
    shell::UpdaterSettings settings() const {
        return settings_for(server_.url("/updates/latest.json"), signer_.pubkey());
    }
    // The old program is untouched and nothing was left beside it.
    void expect_untouched() const {
        EXPECT_EQ(read_file(exe_), old_);
        EXPECT_EQ(read_file(module_), old_module_);
        // Two entries are the program and its module; a forgotten staging file would make it
        // three.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
    void expect_updated() const {
        EXPECT_EQ(read_file(exe_), new_);
        EXPECT_EQ(read_file(module_), new_module_);
        struct stat st {};
        ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
        // The mask drops the file-type bits and keeps the permissions with setuid, setgid and
        // sticky. 0751 is the old file's mode; the archive's would be 0755.
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        ASSERT_EQ(::stat(module_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }

    LoopbackServer server_;
    TestSigner signer_;
    fs::path dir_, exe_, module_;
    const std::string old_ = "#!/bin/sh\necho old\n";
    const std::string old_module_ = "old window";
    // The literal is split because E is a hex digit: joined up, the escape would read on into
    // "ELF" and no longer mean the single byte 0x7f.
    const std::string new_ = std::string("\x7f"
                                         "ELF new program ") +
                             std::string(100000, 'x');
    const std::string new_module_ = std::string("\x7f"
                                                "ELF new window ") +
                                    std::string(50000, 'w');
    // Members are initialised in the order they are declared, so this must stay below new_ and
    // new_module_, which it reads.
    const std::string archive_ =
        make_archive({{"veldrin", new_, 0755}, {"veldrin-window.so", new_module_, 0644}});
};

TEST_F(UpdaterFlow, ValidUpdateIsInstalledWithTheModeKept) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto update = shell::check_for_update(settings());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.2.0");
    // The call takes settings, not the update found above, so it has to fetch the manifest itself
    // and decide again.
    shell::download_and_install(settings(), exe_);
    expect_updated();
}

TEST_F(UpdaterFlow, LegacySignatureFormIsAccepted) {
    publish("0.2.0", archive_, signer_.sign(archive_, false));
    shell::download_and_install(settings(), exe_);
    expect_updated();
}

TEST_F(UpdaterFlow, AWindowHalfNewToTheFolderTakesTheArchiveMode) {
    // With no old module there is no mode to keep, so the archive's 0644 applies and not the 0640
    // that SetUp gave the removed file.
    fs::remove(module_);
    publish("0.2.0", archive_, signer_.sign(archive_));
    shell::download_and_install(settings(), exe_);
    EXPECT_EQ(read_file(module_), new_module_);
    struct stat st {};
    ASSERT_EQ(::stat(module_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(UpdaterFlow, ASystemPackageOrAnUnwritableFolderSaysWhyItCannotUpdate) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto s = settings();
    using shell::SelfUpdate;
    EXPECT_EQ(shell::self_update(s, exe_), SelfUpdate::Allowed);
    // A program that cannot be found gets the same answer as a read-only folder, whether the file
    // is missing, its folder is missing or the path is empty.
    EXPECT_EQ(shell::self_update(s, dir_ / "missing"), SelfUpdate::ReadOnlyFolder);
    EXPECT_EQ(shell::self_update(s, dir_ / "no-folder" / "veldrin"), SelfUpdate::ReadOnlyFolder);
    EXPECT_EQ(shell::self_update(s, ""), SelfUpdate::ReadOnlyFolder);
    EXPECT_EQ(shell::self_update(s, "/proc/version"), SelfUpdate::ReadOnlyFolder); // even for root
    if (::geteuid() != 0) { // root writes into any folder
        ::chmod(dir_.c_str(), 0555);
        // The mode goes back to 0755 right after this; at 0555 the files could not be deleted and
        // TearDown would fail.
        EXPECT_EQ(shell::self_update(s, exe_), SelfUpdate::ReadOnlyFolder);
        ::chmod(dir_.c_str(), 0755);
    }
    // The check still reports the update when it cannot be installed, and the reply adds why. The
    // head has no closing brace, so each expectation appends its own field or just the brace.
    const auto update = shell::check_for_update(s);
    const std::string head = R"({"version":"0.2.0","notes":"Faster \"solver\"\nand fixes",)"
                             R"("pub_date":"2026-12-01T10:00:00Z")";
    EXPECT_EQ(shell::update_reply_json(update, SelfUpdate::ReadOnlyFolder, "/usr/local/libexec"),
              head + R"(,"read_only_folder":"/usr/local/libexec"})");
    // The path is passed here too but must not show up in the reply for a system package.
    EXPECT_EQ(shell::update_reply_json(update, SelfUpdate::SystemPackage, "/usr/libexec/veldrin"),
              head + R"(,"package_manager":true})");
    EXPECT_EQ(shell::update_reply_json(update, SelfUpdate::Allowed, "/opt"), head + "}");

    // Refused before any download, each with its own reason.
    auto system = s;
    // The folder is writable and the program exists, so the flag alone must decide, ahead of the
    // folder test.
    system.system_package = true;
    EXPECT_EQ(shell::self_update(system, exe_), SelfUpdate::SystemPackage);
    // clang-format off
    const struct { const char* what; shell::UpdaterSettings settings; fs::path exe; const char* reason; } cases[] = {
        {"system package",   system, exe_,            "update it through the system's package manager"},
        {"read-only folder", s,      "/proc/version", "its folder /proc is read-only; install the new version the way you installed this one"},
        {"missing program",  s,      dir_ / "gone",   "cannot find the running program at "},
    };
    // clang-format on
    const int before = server_.requests();
    for (const auto& c : cases) {
        // Catches by hand instead of with EXPECT_THROW because the message matters. ADD_FAILURE
        // records the failure and lets the remaining cases run.
        try {
            shell::download_and_install(c.settings, c.exe);
            ADD_FAILURE() << c.what << ": replaced itself";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The server counts requests, so an unchanged number shows that not even the manifest was
    // fetched.
    EXPECT_EQ(server_.requests(), before);
    expect_untouched();
}

// Each case serves one fault in an otherwise good release and names a phrase of the error it must
// give, so that a refusal for the wrong reason fails as well.
TEST_F(UpdaterFlow, AnyFaultRefusesAndReplacesNothing) {
    std::string flipped = archive_;
    // One bit in the middle changes and the size stays the same, so the length cannot give it
    // away.
    flipped[archive_.size() / 2] ^= 1;
    TestSigner other;
    TestSigner renamed = signer_;
    // Changes the last of the eight id bytes, where the Minisign test changes the first, so the
    // whole id has to be compared.
    renamed.id[7] ^= 0x80;
    std::string edited = shell::base64_decode(signer_.sign(archive_));
    // "timestamp:" is 10 characters long, so this overwrites the first digit of the time and
    // leaves the layout intact.
    edited[edited.find("timestamp:") + 10] = '2';
    // Made once: the gzip header holds the time, so two builds a second apart differ.
    const std::string no_window = make_archive({{"veldrin", new_}});
    // The truncated case announces the full archive size but sends half, so it must fail as a
    // transfer and not as a bad signature. The last two cases are signed correctly and must fail
    // on their contents.
    const struct {
        const char* what;
        std::string program, signature;
        LoopbackReply download;
        const char* reason;
    } cases[] = {
        {"flipped byte", flipped, signer_.sign(archive_), {}, "does not match"},
        {"another key", archive_, other.sign(archive_), {}, "another key"},
        {"wrong key id", archive_, renamed.sign(archive_), {}, "another key"},
        {"edited trusted comment", archive_, shell::base64_encode(edited), {}, "trusted comment"},
        {"truncated download",
         archive_.substr(0, archive_.size() / 2),
         signer_.sign(archive_),
         {200, "", "", archive_.size()},
         "failed"},
        {"server error", archive_, signer_.sign(archive_), {500, "", "", 0}, "failed"},
        // Signed, but not an archive of the program: refused before anything is written.
        {"bare executable", new_, signer_.sign(new_), {}, "not a tar archive"},
        {"no window half", no_window, signer_.sign(no_window), {}, "has no veldrin-window.so"},
    };
    for (const auto& c : cases) {
        publish("0.2.0", c.program, c.signature, c.download);
        try {
            shell::download_and_install(settings(), exe_);
            ADD_FAILURE() << c.what << " was installed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
        // Checked after each case, not once at the end: the cases share one folder, and a file
        // replaced by one would falsify the next.
        expect_untouched();
    }
}

// The signature holds, but what it was made for is not what the manifest offers: an older
// release served as a newer one, or another file, is refused and explained on stderr.
TEST_F(UpdaterFlow, ARollbackOrAnotherFileIsRefusedThoughValidlySigned) {
    const std::string older =
        make_archive({{"veldrin", old_, 0755}, {"veldrin-window.so", old_module_, 0644}});
    // Builds the comment with the function the signing tool uses. The name "veldrin" matches
    // because it is the last part of the download path that publish() puts in the manifest.
    const auto comment = [](const char* file, const char* version) {
        return shell::release_trusted_comment(1700000000, file, version);
    };
    // clang-format off
    const struct { const char* what; std::string program, trusted; const char* reason; } cases[] = {
        {"an older release as 0.2.0", older,    comment("veldrin", "0.1.4"),
         "the update's signature is for version 0.1.4, not the offered 0.2.0"},
        {"the running release",       older,    comment("veldrin", "0.1.5"),
         "the update's signature is for version 0.1.5, not the offered 0.2.0"},
        {"a newer release, not 0.2.0", archive_, comment("veldrin", "0.3.0"),
         "the update's signature is for version 0.3.0, not the offered 0.2.0"},
        {"another file",              archive_, comment("veldrin-0.2.0-linux-aarch64.tar.gz", "0.2.0"),
         "the update's signature is for veldrin-0.2.0-linux-aarch64.tar.gz, not veldrin"},
        {"no version signed",         older,    "timestamp:1700000000\tfile:veldrin\thashed",
         "the update's signature does not name the version it was made for"},
        {"a version signed twice",    older,    "file:veldrin\tversion:0.1.4\tversion:0.2.0",
         "the signature names its version twice"},
        {"a version in the file name", older,   "file:veldrin version:0.2.0\thashed",
         "does not name the version"},
    };
    // clang-format on
    for (const auto& c : cases) {
        publish("0.2.0", c.program, signer_.sign(c.program, true, c.trusted));
        ::testing::internal::CaptureStderr();
        try {
            shell::download_and_install(settings(), exe_);
            ADD_FAILURE() << c.what << " was installed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
        // Ends the capture begun before the try block. GoogleTest allows one stderr capture at a
        // time, so each round must close its own before the next opens.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with("veldrin: update failed: ")) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
        // One newline in total, and it comes last: the failure is logged as a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(err.ends_with("\n")) << err;
        expect_untouched();
    }
    // Signed as what it is, a release installs where it is newer.
    auto behind = settings();
    // 0.1.4 is older than the usual 0.1.5 and would be refused there. With 0.1.3 running, the same
    // kind of signed comment is accepted, so the rule is relative to the running version.
    behind.current_version = "0.1.3";
    publish("0.1.4", archive_, signer_.sign(archive_, true, comment("veldrin", "0.1.4")));
    shell::download_and_install(behind, exe_);
    expect_updated();
}

TEST(SignedRelease, TheSignedVersionAndFileMustBeTheOffered) {
    shell::UpdaterSettings s;
    s.current_version = "0.1.5";
    shell::UpdateInfo offer;
    offer.version = "0.2.0";
    // The query and fragment are there to be ignored: the name compared with the signed one ends
    // at ".tar.gz".
    offer.url = "https://example.invalid/releases/0.2.0/veldrin-0.2.0-linux-x86_64.tar.gz?x=1#y";
    const std::string ok =
        shell::release_trusted_comment(1765872000, "veldrin-0.2.0-linux-x86_64.tar.gz", "0.2.0");
    // Fields are separated by tabs. The exact text matters because the signature covers it and the
    // updater reads the file and version back out of it.
    EXPECT_EQ(ok, "timestamp:1765872000\tfile:veldrin-0.2.0-linux-x86_64.tar.gz\thashed\t"
                  "version:0.2.0");
    EXPECT_NO_THROW(shell::check_signed_release(ok, offer, s));
    // The fields in any order, as the minisign tool's -t takes them.
    EXPECT_NO_THROW(shell::check_signed_release(
        "version:0.2.0\tfile:veldrin-0.2.0-linux-x86_64.tar.gz", offer, s));

    // clang-format off
    const struct { const char* what; std::string comment, offered, current; const char* reason; } cases[] = {
        {"not newer than the running",  ok, "0.2.0", "0.2.0", "not newer than the running 0.2.0"},
        {"older than the running",      ok, "0.2.0", "1.0.0", "not newer than the running 1.0.0"},
        {"a build of the offered",      shell::release_trusted_comment(1, "veldrin-0.2.0-linux-x86_64.tar.gz", "0.2.0+b1"),
                                            "0.2.0", "0.1.5", "is for version 0.2.0+b1, not the offered 0.2.0"},
        {"not a version",               "file:veldrin-0.2.0-linux-x86_64.tar.gz\tversion:next",
                                            "next",  "0.1.5", "signed version is unusable"},
        {"no file",                     "version:0.2.0", "0.2.0", "0.1.5", "is for no named file"},
        {"an empty version",            "version:\tfile:x", "0.2.0", "0.1.5", "for version , not the offered"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each case works on fresh copies, so its versions do not leak into the next one.
        auto settings = s;
        settings.current_version = c.current;
        auto update = offer;
        update.version = c.offered;
        try {
            // The signed version must match the offer as text. 0.2.0+b1 ranks equal to 0.2.0 in
            // version order, yet it is refused as a different build.
            shell::check_signed_release(c.comment, update, settings);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // A tab would start a new field and a newline would end the comment, so a name holding either
    // could smuggle in a version of its own. An empty name is refused too.
    for (const char* bad : {"", "a\tb", "a\nb"})
        EXPECT_THROW(shell::release_trusted_comment(1, bad, "0.2.0"), std::runtime_error) << bad;
    EXPECT_EQ(shell::url_file_name("https://h/a/b/veldrin.tar.gz"), "veldrin.tar.gz");
    // A path ending in a slash has no file name and gives an empty string, not the folder before
    // it.
    EXPECT_EQ(shell::url_file_name("https://h/a/"), "");
}

TEST_F(UpdaterFlow, NoUpdateWhenNotNewerOrNotForUs) {
    publish("0.1.5", archive_, signer_.sign(archive_));
    EXPECT_FALSE(shell::check_for_update(settings()));
    // The check answers "nothing new" quietly, but asking to install when there is nothing newer
    // is an error.
    EXPECT_THROW(shell::download_and_install(settings(), exe_), std::runtime_error);
    // Set directly because publish() offers linux-x86_64 only. The version is newer, so the
    // foreign target alone must rule it out.
    server_.set(
        "/updates/latest.json",
        {200, manifest("0.9.0", "darwin-aarch64", server_.url("/download/veldrin"), "x"), "", 0});
    EXPECT_FALSE(shell::check_for_update(settings()));
    expect_untouched();
}

TEST_F(UpdaterFlow, TransportRules) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto s = settings();
    // The fixed notes and date alone take more than 64 bytes, so any manifest from publish() is
    // over this limit.
    s.manifest_limit = 64;
    EXPECT_THROW(shell::check_for_update(s), std::runtime_error); // manifest too large
    s = settings();
    // One byte short of the archive, which tests the limit at its edge.
    s.download_limit = archive_.size() - 1;
    EXPECT_THROW(shell::download_and_install(s, exe_), std::runtime_error);
    expect_untouched();

    // Plain http only for this machine, redirects only to HTTPS; refused before any request.
    const int before = server_.requests();
    for (const char* url : {"http://example.invalid/updates/latest.json", "ftp://127.0.0.1/x",
                            "file:///etc/passwd", "not a url"})
        EXPECT_THROW(shell::fetch_url(url, 1024, 5, 5), std::runtime_error) << url;
    EXPECT_EQ(server_.requests(), before);
    server_.set("/moved", {302, "", server_.url("/updates/latest.json"), 0});
    // The target is the same local server over plain http, which is accepted as a first address
    // but not as a redirect. The limit of 1 MiB is far above the manifest's size, so size cannot
    // be the cause.
    EXPECT_THROW(shell::fetch_url(server_.url("/moved"), 1 << 20, 5, 5), std::runtime_error);

    // No update server configured: the check refuses without a request.
    EXPECT_THROW(shell::check_for_update(settings_for("", signer_.pubkey())), std::runtime_error);
    // An endpoint without a public key is refused as well, since no signature could be verified.
    EXPECT_THROW(shell::check_for_update(settings_for(server_.url("/updates/latest.json"), "")),
                 std::runtime_error);
}

// A libcurl that refuses an option (an older one lacks the protocol lists) must not download.
std::vector<CURLoption> g_options;
// While this is empty it equals no option, so the fake accepts everything.
std::optional<CURLoption> g_refused;
CURLcode g_refusal = CURLE_UNKNOWN_OPTION;

// Has the variadic shape of curl_easy_setopt so it can stand in for it. It records the option and
// never reads the value that follows.
CURLcode fake_setopt(CURL*, CURLoption option, ...) {
    g_options.push_back(option);
    return option == g_refused ? g_refusal : CURLE_OK;
}
const char* fake_strerror(CURLcode) {
    return "refused by the fake";
}

TEST(Transfer, EveryOptionThatGuardsADownloadMustTake) {
    // Only the two functions assigned below are filled in, so setting the options must get by with
    // these.
    shell::Curl api{};
    api.easy_setopt = fake_setopt;
    api.easy_strerror = fake_strerror;
    shell::Sink sink{{}, 10};
    char error[CURL_ERROR_SIZE] = "";
    const shell::Transfer transfer{"https://x/y", "https", 10, 5, 5, &sink, error};
    // The fake ignores the handle, so null will do. Nothing is refused in this first pass, which
    // must succeed and leave the options it set in g_options.
    shell::set_transfer_options(api, nullptr, transfer);
    // clang-format off
    const struct { CURLoption option; const char* name; } guards[] = {
        {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"}, {CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR"},
        {CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION"}, {CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS"},
        {CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE"}, {CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT"},
        {CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT"}, {CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION"},
        {CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA"}, {CURLOPT_URL, "CURLOPT_URL"},
    };
    // clang-format on
    for (const auto& g : guards)
        EXPECT_NE(std::find(g_options.begin(), g_options.end(), g.option), g_options.end())
            << g.name << " is not set";
    // Refuses one option at a time with each of two codes, 20 setups in all. A single ignored
    // result among them would let a transfer go ahead without that guard.
    for (const auto& g : guards) {
        for (CURLcode code : {CURLE_UNKNOWN_OPTION, CURLE_BAD_FUNCTION_ARGUMENT}) {
            g_refused = g.option;
            g_refusal = code;
            try {
                shell::set_transfer_options(api, nullptr, transfer);
                ADD_FAILURE() << g.name << " refused, yet the transfer was set up";
            } catch (const std::runtime_error& e) {
                const std::string why = e.what();
                EXPECT_NE(why.find(std::string("cannot set ") + g.name + " (refused by the fake)"),
                          std::string::npos)
                    << why;
                // Compares two booleans, so the hint about the libcurl version must appear for an
                // unknown option and must be absent for a bad argument.
                EXPECT_EQ(why.find("libcurl 7.85 or later") != std::string::npos,
                          code == CURLE_UNKNOWN_OPTION)
                    << why;
            }
        }
    }
    // The globals outlive the test; with an option still refused, a repeated run in the same
    // process would throw in its first pass.
    g_refused.reset();
}

TEST(UpdateArchive, OnlyTheProgramsTwoFilesAreAccepted) {
    const shell::UpdaterSettings s;
    const ArchiveEntry exe{"veldrin", "program", 0755}, window{"veldrin-window.so", "window", 0644};
    for (bool gzip : {true, false}) {
        // The module is put first in the archive, yet the program must come back first: the order
        // of the result does not follow the archive.
        const auto files = shell::read_update_archive(make_archive({window, exe}, gzip), s);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].name, "veldrin");
        EXPECT_EQ(files[0].contents, "program");
        EXPECT_EQ(files[0].mode, 0755u);
        EXPECT_EQ(files[1].name, "veldrin-window.so");
        EXPECT_EQ(files[1].contents, "window");
        EXPECT_EQ(files[1].mode, 0644u);
    }
    // What GNU tar writes for `tar -C dir .`: the folder itself and ./-prefixed names.
    const auto dotted =
        shell::read_update_archive(make_archive({{".", "", 0755, AE_IFDIR},
                                                 {"./veldrin", "program", 0755},
                                                 {"./veldrin-window.so", "window", 0644}}),
                                   s);
    EXPECT_EQ(dotted[0].contents, "program");

    // clang-format off
    const struct { const char* what; std::vector<ArchiveEntry> entries; const char* reason; } cases[] = {
        {"no window half",  {exe},                                              "has no veldrin-window.so"},
        {"no executable",   {window},                                           "has no veldrin"},
        {"an extra file",   {exe, window, {"README", "x", 0644}},               "holds README"},
        {"a path outside",  {exe, window, {"../veldrin", "x", 0755}},           "holds ../veldrin"},
        {"a nested file",   {{"bin/veldrin", "x", 0755}, window},               "holds bin/veldrin"},
        {"a link",          {{"veldrin", "/bin/sh", 0777, AE_IFLNK}, window},   "holds veldrin"},
        {"a folder",        {exe, {"veldrin-window.so", "", 0755, AE_IFDIR}},   "holds veldrin-window.so"},
        {"twice",           {exe, window, exe},                                 "holds veldrin twice"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The link and the folder bear accepted names, so the entry type must refuse them.
        // "../veldrin" and "bin/veldrin" show that a path is not cut down to its last part before
        // it is compared.
        try {
            shell::read_update_archive(make_archive(c.entries), s);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(shell::read_update_archive("", s), std::runtime_error);
    EXPECT_THROW(shell::read_update_archive("\x7f"
                                            "ELF not an archive",
                                            s),
                 std::runtime_error);
    // A small download that unpacks past the limit.
    auto limited = s;
    // 5000 equal characters compress to far less than 1000 bytes, so the limit has to count what
    // comes out of the archive, not what was downloaded.
    limited.download_limit = 1000;
    EXPECT_THROW(shell::read_update_archive(
                     make_archive({{"veldrin", std::string(5000, 'z')}, window}), limited),
                 std::runtime_error);
}

TEST_F(UpdaterFlow, AFailedWriteReplacesNeitherFile) {
    // The second file cannot be written: the first, already staged, is not switched either.
    EXPECT_THROW(shell::install_files(
                     {{module_, new_module_, 0644}, {dir_ / "missing" / "veldrin", new_, 0755}}),
                 std::runtime_error);
    // Had the module been written in place before the second file failed, it would now hold the
    // new bytes; a staged copy left behind would raise the count to three.
    expect_untouched();
}

TEST_F(UpdaterFlow, UnwritableFolderIsAFailure) {
    // /proc refuses new files even to root.
    EXPECT_THROW(shell::install_executable("/proc/version", new_), std::runtime_error);
    EXPECT_THROW(shell::install_executable(dir_ / "missing" / "veldrin", new_), std::runtime_error);
    expect_untouched();
}

} // namespace
