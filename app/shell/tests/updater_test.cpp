#include "shell/updater.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "loopback_server.hpp"
#include "minisign_signer.hpp"
#include "shell/minisign.hpp"
#include "update_archive.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        EXPECT_EQ(shell::compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(shell::compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
    for (const char* bad : {"", "1.0", "1.0.0.0", "01.0.0", "v1.0.0", "1.0.0-", "1.0.0-01",
                            "1.0.0+", "1..0", "1.0.0 ", "a.b.c", "99999999999999999999.0.0"})
        EXPECT_THROW(shell::compare_versions(bad, "0.1.5"), std::invalid_argument) << bad;
}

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

std::string manifest(const std::string& version, const std::string& target, const std::string& url,
                     const std::string& signature) {
    return R"({"version":")" + version +
           R"(","notes":"Faster \"solver\"\nand fixes","pub_date":"2026-12-01T10:00:00Z","platforms":{")" +
           target + R"(":{"url":")" + url + R"(","signature":")" + signature + R"("}}})";
}

TEST(Manifest, UpdateOnlyWhenNewerAndForOurTarget) {
    const auto s = settings_for("", "");
    auto update =
        shell::parse_manifest(manifest("0.1.6", "linux-x86_64", "https://x/v", "c2ln"), s);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.1.6");
    EXPECT_EQ(update->url, "https://x/v");
    EXPECT_EQ(
        shell::update_reply_json(update),
        R"({"version":"0.1.6","notes":"Faster \"solver\"\nand fixes","pub_date":"2026-12-01T10:00:00Z"})");
    EXPECT_EQ(shell::update_reply_json(std::nullopt), "null");
    for (const char* version : {"0.1.5", "0.1.4", "0.1.5-rc.1", "0.1.5+later"})
        EXPECT_FALSE(shell::parse_manifest(manifest(version, "linux-x86_64", "u", "s"), s))
            << version;
    EXPECT_FALSE(shell::parse_manifest(manifest("9.0.0", "windows-x86_64", "u", "s"), s));
    EXPECT_FALSE(shell::parse_manifest(R"({"version":"9.0.0"})", s));

    auto reply = shell::update_reply_json(shell::parse_manifest(
        R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", s));
    EXPECT_EQ(reply, R"({"version":"0.2.0","notes":null,"pub_date":null})");

    for (const char* bad :
         {"", "[]", "{", R"({"platforms":{}})", R"({"version":2})", R"({"version":"next"})",
          R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u"}}})"})
        EXPECT_THROW(shell::parse_manifest(bad, s), std::runtime_error) << bad;
}

TEST(Minisign, BothFormsVerifyAndEveryAlterationIsRefused) {
    const TestSigner signer;
    const auto key = shell::parse_minisign_key(signer.pubkey());
    EXPECT_EQ(signer.pubkey().size(), 152u);
    const std::string data = "the new program\x01\x02";
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign(data, true), data));
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign(data, false), data));
    EXPECT_NO_THROW(shell::verify_minisign(key, signer.sign("", true), ""));

    std::string flipped = data;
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
    file[at + 5] = 'V';
    EXPECT_THROW(shell::verify_minisign(key, shell::base64_encode(file), data), std::runtime_error);

    // An unknown algorithm tag.
    file = shell::base64_decode(signer.sign(data));
    auto lines_at = file.find('\n') + 1;
    std::string line =
        shell::base64_decode(file.substr(lines_at, file.find('\n', lines_at) - lines_at));
    line[1] = 'x';
    file.replace(lines_at, file.find('\n', lines_at) - lines_at, shell::base64_encode(line));
    EXPECT_THROW(shell::verify_minisign(key, shell::base64_encode(file), data), std::runtime_error);

    for (const char* bad : {"", "not base64!", "dW50cnVzdGVk"})
        EXPECT_THROW(shell::verify_minisign(key, bad, data), std::runtime_error) << bad;
    for (const char* bad : {"", "bm9wZQ==", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldR"})
        EXPECT_THROW(shell::parse_minisign_key(bad), std::runtime_error) << bad;
}

class UpdaterFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("veldrin-updater-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        exe_ = dir_ / "veldrin";
        module_ = dir_ / "veldrin-window.so";
        std::ofstream(exe_, std::ios::binary) << old_;
        std::ofstream(module_, std::ios::binary) << old_module_;
        ::chmod(exe_.c_str(), 0751);
        ::chmod(module_.c_str(), 0640);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `program` is the download: an update archive, or anything a faulty server might send.
    void publish(const std::string& version, const std::string& program,
                 const std::string& signature, LoopbackReply download = {}) {
        download.body = program;
        server_.set("/download/veldrin", download);
        server_.set("/updates/latest.json",
                    {200,
                     manifest(version, "linux-x86_64", server_.url("/download/veldrin"), signature),
                     "", 0});
    }
    shell::UpdaterSettings settings() const {
        return settings_for(server_.url("/updates/latest.json"), signer_.pubkey());
    }
    // The old program is untouched and nothing was left beside it.
    void expect_untouched() const {
        EXPECT_EQ(read_file(exe_), old_);
        EXPECT_EQ(read_file(module_), old_module_);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
    void expect_updated() const {
        EXPECT_EQ(read_file(exe_), new_);
        EXPECT_EQ(read_file(module_), new_module_);
        struct stat st {};
        ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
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
    const std::string new_ = std::string("\x7f"
                                         "ELF new program ") +
                             std::string(100000, 'x');
    const std::string new_module_ = std::string("\x7f"
                                                "ELF new window ") +
                                    std::string(50000, 'w');
    const std::string archive_ =
        make_archive({{"veldrin", new_, 0755}, {"veldrin-window.so", new_module_, 0644}});
};

TEST_F(UpdaterFlow, ValidUpdateIsInstalledWithTheModeKept) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto update = shell::check_for_update(settings());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.2.0");
    shell::download_and_install(settings(), exe_);
    expect_updated();
}

TEST_F(UpdaterFlow, LegacySignatureFormIsAccepted) {
    publish("0.2.0", archive_, signer_.sign(archive_, false));
    shell::download_and_install(settings(), exe_);
    expect_updated();
}

TEST_F(UpdaterFlow, AWindowHalfNewToTheFolderTakesTheArchiveMode) {
    fs::remove(module_);
    publish("0.2.0", archive_, signer_.sign(archive_));
    shell::download_and_install(settings(), exe_);
    EXPECT_EQ(read_file(module_), new_module_);
    struct stat st {};
    ASSERT_EQ(::stat(module_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(UpdaterFlow, ASystemPackageOrAnUnwritableFolderIsLeftToThePackageManager) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto s = settings();
    EXPECT_TRUE(shell::can_replace_executable(s, exe_));
    EXPECT_FALSE(shell::can_replace_executable(s, dir_ / "missing"));
    EXPECT_FALSE(shell::can_replace_executable(s, dir_ / "no-folder" / "veldrin"));
    EXPECT_FALSE(shell::can_replace_executable(s, ""));
    EXPECT_FALSE(shell::can_replace_executable(s, "/proc/version")); // even for root
    if (::geteuid() != 0) {                                          // root writes into any folder
        ::chmod(dir_.c_str(), 0555);
        EXPECT_FALSE(shell::can_replace_executable(s, exe_));
        ::chmod(dir_.c_str(), 0755);
    }
    s.system_package = true;
    EXPECT_FALSE(shell::can_replace_executable(s, exe_));
    const int before = server_.requests();
    try {
        shell::download_and_install(s, exe_);
        ADD_FAILURE() << "a system package replaced itself";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("package manager"), std::string::npos) << e.what();
    }
    EXPECT_EQ(server_.requests(), before); // refused before any download
    expect_untouched();

    EXPECT_EQ(shell::update_reply_json(shell::check_for_update(s), true),
              R"({"version":"0.2.0","notes":"Faster \"solver\"\nand fixes",)"
              R"("pub_date":"2026-12-01T10:00:00Z","package_manager":true})");
}

TEST_F(UpdaterFlow, AnyFaultRefusesAndReplacesNothing) {
    std::string flipped = archive_;
    flipped[archive_.size() / 2] ^= 1;
    TestSigner other;
    TestSigner renamed = signer_;
    renamed.id[7] ^= 0x80;
    std::string edited = shell::base64_decode(signer_.sign(archive_));
    edited[edited.find("timestamp:") + 10] = '2';
    // Made once: the gzip header holds the time, so two builds a second apart differ.
    const std::string no_window = make_archive({{"veldrin", new_}});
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
        expect_untouched();
    }
}

TEST_F(UpdaterFlow, NoUpdateWhenNotNewerOrNotForUs) {
    publish("0.1.5", archive_, signer_.sign(archive_));
    EXPECT_FALSE(shell::check_for_update(settings()));
    EXPECT_THROW(shell::download_and_install(settings(), exe_), std::runtime_error);
    server_.set(
        "/updates/latest.json",
        {200, manifest("0.9.0", "darwin-aarch64", server_.url("/download/veldrin"), "x"), "", 0});
    EXPECT_FALSE(shell::check_for_update(settings()));
    expect_untouched();
}

TEST_F(UpdaterFlow, TransportRules) {
    publish("0.2.0", archive_, signer_.sign(archive_));
    auto s = settings();
    s.manifest_limit = 64;
    EXPECT_THROW(shell::check_for_update(s), std::runtime_error); // manifest too large
    s = settings();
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
    EXPECT_THROW(shell::fetch_url(server_.url("/moved"), 1 << 20, 5, 5), std::runtime_error);

    // No update server configured: the check refuses without a request.
    EXPECT_THROW(shell::check_for_update(settings_for("", signer_.pubkey())), std::runtime_error);
    EXPECT_THROW(shell::check_for_update(settings_for(server_.url("/updates/latest.json"), "")),
                 std::runtime_error);
}

TEST(UpdateArchive, OnlyTheProgramsTwoFilesAreAccepted) {
    const shell::UpdaterSettings s;
    const ArchiveEntry exe{"veldrin", "program", 0755}, window{"veldrin-window.so", "window", 0644};
    for (bool gzip : {true, false}) {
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
    expect_untouched();
}

TEST_F(UpdaterFlow, UnwritableFolderIsAFailure) {
    // /proc refuses new files even to root.
    EXPECT_THROW(shell::install_executable("/proc/version", new_), std::runtime_error);
    EXPECT_THROW(shell::install_executable(dir_ / "missing" / "veldrin", new_), std::runtime_error);
    expect_untouched();
}

} // namespace
