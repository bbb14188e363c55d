// The release side of minisign: key pairs, secret-key files and signatures, checked against our
// own verifier and, where it is installed, the minisign tool itself.
#include "shell/minisign.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <unistd.h>

#include "command.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Counts lines from zero: each find() moves `at` just past one more newline. For a file of two
// lines "a" and "b", n = 1 gives at = 2 and returns "b". The file needs at least n newlines,
// because a failed find() gives npos, and npos + 1 wraps round to 0, the first line again.
std::string line(const std::string& file, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) at = file.find('\n', at) + 1;
    return file.substr(at, file.find('\n', at) - at);
}

TEST(MinisignKeys, PublicKeyHasTheStandardForm) {
    const auto secret = shell::generate_minisign_key();
    const auto pub = secret.public_key();
    const std::string wrapped = shell::wrapped_public_key(pub);
    // The decoded file has 113 bytes: 55 of comment, 56 of key line and two newlines. Base64
    // writes 4 characters for each 3 bytes or part of 3, so 38 groups make 152.
    EXPECT_EQ(wrapped.size(), 152u);
    const std::string file = shell::base64_decode(wrapped);
    EXPECT_EQ(file, shell::minisign_public_key_file(pub));
    // Two lines: the comment with the 16-hex-digit id, then 56 base64 characters.
    ASSERT_EQ(std::count(file.begin(), file.end(), '\n'), 2);
    EXPECT_TRUE(line(file, 0).starts_with("untrusted comment: minisign public key "));
    EXPECT_EQ(line(file, 0).size(), 39u + 16u);
    EXPECT_EQ(line(file, 1).size(), 56u);
    const std::string raw = shell::base64_decode(line(file, 1));
    // Two bytes of algorithm, eight of id and 32 of key. 42 divides by three, so the 56 characters
    // carry no padding.
    ASSERT_EQ(raw.size(), 42u);
    EXPECT_EQ(raw.substr(0, 2), "Ed");
    EXPECT_EQ(raw.substr(2, 8), std::string(reinterpret_cast<const char*>(pub.id.data()), 8));
    // The id in the comment is the little-endian number: its last hex pair is the first byte.
    char first[3];
    std::snprintf(first, sizeof first, "%02X", pub.id[0]);
    EXPECT_TRUE(line(file, 0).ends_with(first));
    const auto parsed = shell::parse_minisign_key(wrapped);
    EXPECT_EQ(parsed.id, pub.id);
    EXPECT_EQ(parsed.key, pub.key);
}

TEST(MinisignKeys, SecretKeyFileRoundTripsAndRefusesDamage) {
    const auto secret = shell::generate_minisign_key();
    const std::string file = shell::minisign_secret_key_file(secret);
    EXPECT_FALSE(shell::minisign_key_encrypted(file));
    const auto back = shell::parse_minisign_secret_key(file);
    EXPECT_EQ(back.id, secret.id);
    EXPECT_EQ(back.secret, secret.secret);

    std::string raw = shell::base64_decode(line(file, 1));
    ASSERT_EQ(raw.size(), 158u);
    // Rebuilds the key file with some bytes overwritten at an offset of the decoded key line; the
    // length and the comment line stay the same. The offsets used below show the layout: algorithm
    // at 0, key derivation at 2, kind of checksum at 4, and the 32-byte checksum from 126 up to
    // the end at 158.
    auto with = [&](std::size_t at, std::string_view bytes) {
        std::string r = raw;
        r.replace(at, bytes.size(), bytes);
        return line(file, 0) + "\n" + shell::base64_encode(r) + "\n";
    };
    // Turning over the lowest bit gives a byte that is sure to differ from the generated one,
    // whatever its value.
    auto flip = [&](std::size_t at) { return std::string(1, static_cast<char>(raw[at] ^ 1)); };
    EXPECT_TRUE(shell::minisign_key_encrypted(with(2, "Sc")));
    // An unencrypted key with no checksum, as the minisign tool writes one.
    EXPECT_EQ(shell::parse_minisign_secret_key(with(126, std::string(32, '\0'))).secret,
              secret.secret);
    // clang-format off
    const struct { const char* what; std::string file; const char* reason; } cases[] = {
        {"a flipped secret byte",   with(60, flip(60)),   "damaged"},
        {"a flipped checksum byte", with(157, flip(157)), "damaged"},
        {"another algorithm",       with(1, "X"),         "not a minisign secret key"},
        {"another checksum",        with(4, "B3"),        "not a minisign secret key"},
        {"unknown derivation",      with(2, "Qq"),        "unknown key derivation"},
        {"encrypted, no password",  with(2, "Sc"),        "no password"},
        {"a public key",            shell::minisign_public_key_file(secret.public_key()), "not a minisign secret key"},
        {"empty",                   "",                   "not a minisign secret key"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Caught by hand rather than with EXPECT_THROW, because the message is checked as well as
        // the type.
        try {
            shell::parse_minisign_secret_key(c.file);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
            EXPECT_EQ(message.find(line(file, 1).substr(0, 20)), std::string::npos)
                << "the message shows key material";
        }
    }
}

TEST(MinisignSignatures, OurVerifierAcceptsOnlyTheSignedBytes) {
    const auto secret = shell::generate_minisign_key();
    const auto pub = secret.public_key();
    // The length 13 is spelled out because the literal holds a zero byte, and without it the
    // string would end after "archive". The whole comes to 70013 bytes.
    const std::string data = std::string("archive\0bytes", 13) + std::string(70000, 'q');
    const std::string signature =
        shell::sign_minisign(secret, data, "timestamp:1\tfile:veldrin.tar.gz\thashed");
    EXPECT_TRUE(line(signature, 2).starts_with("trusted comment: timestamp:1\t"));
    // sign_minisign returns the plain text of the signature file, while verify_minisign takes it
    // wrapped in base64, hence the encoding at each call.
    EXPECT_NO_THROW(shell::verify_minisign(pub, shell::base64_encode(signature), data));
    std::string flipped = data;
    flipped.back() ^= 1;
    EXPECT_THROW(shell::verify_minisign(pub, shell::base64_encode(signature), flipped),
                 std::runtime_error);
    EXPECT_THROW(shell::verify_minisign(shell::generate_minisign_key().public_key(),
                                        shell::base64_encode(signature), data),
                 std::runtime_error);
    // The trusted comment fills one line of the signature file, so a newline inside it would spill
    // into the line that holds the next signature.
    EXPECT_THROW(shell::sign_minisign(secret, data, "two\nlines"), std::runtime_error);
}

class MinisignTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running; TearDown is still
        // called, with dir_ empty.
        if (std::string(VELDRIN_MINISIGN).empty()) GTEST_SKIP() << "minisign is not installed";
        // The process id keeps parallel runs apart, and the removal clears what an earlier process
        // with the same id may have left.
        dir_ = fs::temp_directory_path() / ("veldrin-minisign-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The minisign tool as the independent judge of our files, both ways.
TEST_F(MinisignTool, ReadsOurSignaturesAndWeReadItsKeys) {
    const std::string tool = VELDRIN_MINISIGN;
    const std::string data = "the update archive\n" + std::string(5000, 'a');
    write_file(dir_ / "data", data);

    const auto ours = shell::generate_minisign_key();
    write_file(dir_ / "ours.pub", shell::minisign_public_key_file(ours.public_key()));
    // The name matters: without a signature path the tool looks for the data file's name with
    // ".minisig" added.
    write_file(dir_ / "data.minisig", shell::sign_minisign(ours, data, "timestamp:7\tfile:data"));
    auto r = run_command(tool + " -V -q -p " + (dir_ / "ours.pub").string() + " -m " +
                         (dir_ / "data").string());
    EXPECT_EQ(r.status, 0) << r.output;
    // One byte more under the same signature. The success just before shows that the key and
    // signature files are good, so the altered data is what fails here; the original is put back
    // for the steps that follow.
    write_file(dir_ / "data", data + "!");
    r = run_command(tool + " -V -q -p " + (dir_ / "ours.pub").string() + " -m " +
                    (dir_ / "data").string());
    EXPECT_NE(r.status, 0) << "minisign accepted altered data";
    write_file(dir_ / "data", data);

    // A key pair the tool made (without a password): we sign, the tool and we verify.
    r = run_command(tool + " -G -W -p " + (dir_ / "its.pub").string() + " -s " +
                    (dir_ / "its.key").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const auto its = shell::parse_minisign_secret_key(read_file(dir_ / "its.key"));
    // The key line must match to the letter; the tool writes the id in the comment without
    // leading zeros, so the id is compared as a number.
    const auto split = [](const std::string& file) {
        // Splits at the first newline. The last space before it marks the id, which is read as a
        // base-16 number, so "00AB" and "AB" both give 171; the rest of the file is kept as text
        // and compared exactly.
        const auto eol = file.find('\n');
        const auto id_at = file.rfind(' ', eol);
        return std::pair{std::stoull(file.substr(id_at + 1, eol - id_at - 1), nullptr, 16),
                         file.substr(eol + 1)};
    };
    const std::string its_pub = read_file(dir_ / "its.pub");
    EXPECT_EQ(split(shell::minisign_public_key_file(its.public_key())), split(its_pub));
    fs::remove(dir_ / "data.minisig");
    write_file(dir_ / "data.minisig", shell::sign_minisign(its, data, "timestamp:8\tfile:data"));
    r = run_command(tool + " -V -q -p " + (dir_ / "its.pub").string() + " -m " +
                    (dir_ / "data").string());
    EXPECT_EQ(r.status, 0) << r.output;

    // The tool signs with a secret-key file we wrote.
    write_file(dir_ / "ours.key", shell::minisign_secret_key_file(ours));
    // The file there was signed with the tool's own key. Once it is gone, the check below can only
    // read what the tool writes now.
    fs::remove(dir_ / "data.minisig");
    r = run_command(tool + " -S -s " + (dir_ / "ours.key").string() + " -m " +
                    (dir_ / "data").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NO_THROW(shell::verify_minisign(
        ours.public_key(), shell::base64_encode(read_file(dir_ / "data.minisig")), data));

    // And the tool's own signature passes our verifier, which hands back its trusted comment.
    fs::remove(dir_ / "data.minisig");
    r = run_command(tool + " -S -s " + (dir_ / "its.key").string() + " -m " +
                    (dir_ / "data").string() + " -t 'release of data'");
    ASSERT_EQ(r.status, 0) << r.output;
    // The tool's public-key file is plain text, so it is wrapped first, as parse_minisign_key
    // expects. The comment comes back without its "trusted comment: " label.
    EXPECT_EQ(shell::verify_minisign(shell::parse_minisign_key(shell::base64_encode(its_pub)),
                                     shell::base64_encode(read_file(dir_ / "data.minisig")), data),
              "release of data");
}

} // namespace
