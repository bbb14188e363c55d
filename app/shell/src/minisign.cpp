/*
 * Makes, reads and writes minisign keys, and signs and checks data with them through libsodium. To
 * check, parse_minisign_key unwraps a public key and verify_minisign tests a signature against it;
 * to sign, generate_minisign_key or parse_minisign_secret_key supplies the key for sign_minisign.
 * The checking side expects a second layer of base64 around the whole key or signature file.
 * Malformed input ends in a std::runtime_error, except in minisign_key_encrypted, which answers
 * false.
 */
#include "shell/minisign.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <sodium.h>

namespace shell {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Algorithm, key id, then the key itself: 42 bytes. A signature has the same first ten bytes, so
// its payload also starts at offset 10.
constexpr std::size_t kKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;

void sodium_ready() {
    static std::once_flag once;
    // If the start fails, the exception leaves the flag unset and the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    });
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line end adds no empty line: "a\nb\n" gives "a" and "b". The views point into the
    // caller's text, which must outlive them.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

const auto* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

std::string base64_encode(std::string_view data) {
    sodium_ready();
    std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes(data), data.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The computed length includes the terminating NUL, which is cut off here: three bytes of data
    // need 5, of which 4 stay.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string base64_decode(std::string_view text) {
    sodium_ready();
    // The division rounds down, so the extra 3 bytes cover an incomplete last group.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    // Line breaks are skipped. Because `end` is passed, libsodium stops at a foreign character
    // without an error; for "QUJD!" only the comparison with the text's end rejects the "!".
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), "\r\n", &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        fail("not base64");
    out.resize(size);
    return out;
}

// Undoes two layers: the outer base64 gives the key file, and its second line gives the 42 key
// bytes. `lines` views into `file`, so that string has to stay alive and unchanged.
MinisignKey parse_minisign_key(std::string_view wrapped) {
    const std::string file = base64_decode(wrapped);
    auto lines = lines_of(file);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
        fail("the update key is not a minisign public key");
    const std::string raw = base64_decode(lines[1]);
    if (raw.size() != kKeyBytes || raw.compare(0, 2, "Ed") != 0)
        fail("the update key is not an Ed25519 minisign key");
    MinisignKey key;
    std::memcpy(key.id.data(), raw.data() + 2, key.id.size());
    std::memcpy(key.key.data(), raw.data() + 10, key.key.size());
    return key;
}

// Goes from the form of the file to the cryptography and returns the trusted comment only after
// both signatures hold, so a caller may rely on its text as signed by this key. Each failed check
// throws.
std::string verify_minisign(const MinisignKey& key, std::string_view wrapped_signature,
                            std::string_view data) {
    std::string file;
    try {
        file = base64_decode(wrapped_signature);
    } catch (const std::runtime_error&) {
        fail("the signature is not base64");
    }
    auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        fail("the signature is not a minisign signature");
    std::string sig;
    std::string global;
    try {
        sig = base64_decode(lines[1]);
        global = base64_decode(lines[3]);
    } catch (const std::runtime_error&) {
        fail("the signature is not a minisign signature");
    }
    if (sig.size() != kSignatureBytes || global.size() != crypto_sign_BYTES)
        fail("the signature is not a minisign signature");
    const std::string_view algorithm = std::string_view(sig).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") fail("unknown signature algorithm");
    // Comparing the ids first tells a wrong key apart from changed data, which the signature check
    // alone could not.
    if (std::memcmp(sig.data() + 2, key.id.data(), key.id.size()) != 0)
        fail("the signature was made with another key");

    // Step: the data (or its BLAKE2b-512 hash for "ED").
    const auto* signature = bytes(sig) + 10;
    int bad;
    if (algorithm == "ED") {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, bytes(data), data.size(), nullptr, 0);
        bad = crypto_sign_verify_detached(signature, hash, sizeof hash, key.key.data());
    } else {
        bad = crypto_sign_verify_detached(signature, bytes(data), data.size(), key.key.data());
    }
    if (bad != 0) fail("the signature does not match the download");

    // Step: the trusted comment, signed together with the signature itself.
    std::string signed_comment(sig.data() + 10, crypto_sign_BYTES);
    // Must be joined exactly as sign_minisign does it: the 64 bare signature bytes, without
    // algorithm and id, then the comment without its prefix.
    signed_comment += lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(bytes(global), bytes(signed_comment), signed_comment.size(),
                                    key.key.data()) != 0)
        fail("the signature's trusted comment was altered");
    return std::string(lines[2].substr(kTrusted.size()));
}

} // namespace shell

namespace shell {

namespace {

// In order: signature, key derivation and checksum algorithms, salt, operations limit, memory
// limit, key id, secret key and checksum, 158 bytes in all. The last three are the sealed part,
// 104 bytes from offset 54.
constexpr std::size_t kSecretKeyBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;
constexpr std::size_t kSealedOffset = 2 + 2 + 2 + 32 + 8 + 8; // id, secret key, checksum
constexpr std::size_t kSealedBytes = 8 + 64 + 32;

// The key id as the minisign tool prints it: the little-endian 64-bit number in hex.
std::string hex_id(const std::array<std::uint8_t, 8>& id) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Backwards, because the lowest byte is stored first: an id of 01 followed by seven 00 bytes
    // prints as "0000000000000001".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        out += digits[*it >> 4];
        out += digits[*it & 15];
    }
    return out;
}

// Both the writer and the parser use this, so the order of the fields hashed here is part of the
// file format.
std::array<std::uint8_t, 32> secret_checksum(const MinisignSecretKey& key) {
    std::string input = "Ed";
    input.append(reinterpret_cast<const char*>(key.id.data()), key.id.size());
    input.append(reinterpret_cast<const char*>(key.secret.data()), key.secret.size());
    std::array<std::uint8_t, 32> sum{};
    crypto_generichash(sum.data(), sum.size(), bytes(input), input.size(), nullptr, 0);
    sodium_memzero(input.data(), input.size());
    return sum;
}

// The caller must make sure that eight bytes follow `at`. Bytes 00 01 and six zeros read as 256;
// the cast to unsigned char keeps 0x80 and above from being sign-extended.
std::uint64_t little_endian(const std::string& raw, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= std::uint64_t{static_cast<unsigned char>(raw[at + i])} << (8 * i);
    return v;
}

std::string raw_text(const std::uint8_t* p, std::size_t n) {
    // The length is passed along because key bytes may contain zeros.
    return {reinterpret_cast<const char*>(p), n};
}

} // namespace

MinisignSecretKey::~MinisignSecretKey() {
    // Unlike a plain memset, sodium_memzero is not dropped by the optimiser as a write nobody
    // reads.
    sodium_memzero(secret.data(), secret.size());
}

MinisignKey MinisignSecretKey::public_key() const {
    MinisignKey key;
    key.id = id;
    // libsodium's 64-byte Ed25519 secret key is the 32-byte seed followed by the public key, so
    // the second half is copied and nothing computed.
    std::memcpy(key.key.data(), secret.data() + 32, key.key.size());
    return key;
}

MinisignSecretKey generate_minisign_key() {
    sodium_ready();
    MinisignSecretKey key;
    std::array<std::uint8_t, 32> pk{};
    crypto_sign_keypair(pk.data(), key.secret.data());
    // The id is random, not derived from the key; it serves to tell keys apart.
    randombytes_buf(key.id.data(), key.id.size());
    return key;
}

// Lets a caller find out whether parse_minisign_secret_key will need a password. Unreadable input
// counts as not encrypted, which leaves the error message to the parser.
bool minisign_key_encrypted(std::string_view file) {
    const auto lines = lines_of(file);
    if (lines.size() < 2) return false;
    std::string raw;
    try {
        raw = base64_decode(lines[1]);
    } catch (const std::runtime_error&) {
        return false;
    }
    const bool encrypted = raw.size() == kSecretKeyBytes && raw.compare(2, 2, "Sc") == 0;
    sodium_memzero(raw.data(), raw.size());
    return encrypted;
}

MinisignSecretKey parse_minisign_secret_key(std::string_view file,
                                            std::optional<std::string_view> password) {
    sodium_ready();
    const auto lines = lines_of(file);
    std::string raw;
    if (lines.size() >= 2 && lines[0].starts_with(kUntrusted)) {
        try {
            raw = base64_decode(lines[1]);
        } catch (const std::runtime_error&) {
            raw.clear();
        }
    }
    // Clears `raw` on every way out, the throws below included. It is declared after `raw`, so it
    // runs before the string frees its memory.
    struct Wipe {
        std::string& s;
        ~Wipe() { sodium_memzero(s.data(), s.size()); }
    } wipe{raw};
    if (raw.size() != kSecretKeyBytes || raw.compare(0, 2, "Ed") != 0 ||
        raw.compare(4, 2, "B2") != 0)
        fail("not a minisign secret key");

    // Step: open the sealed part (XOR with the scrypt stream of the password).
    const std::string_view kdf = std::string_view(raw).substr(2, 2);
    if (kdf == "Sc") {
        if (!password) fail("the secret key is encrypted and no password was given");
        std::array<unsigned char, kSealedBytes> stream{};
        // Salt and limits come from the file itself, at offsets 6, 38 and 46; the length check
        // above makes these reads valid.
        if (crypto_pwhash_scryptsalsa208sha256(
                stream.data(), stream.size(), password->data(), password->size(), bytes(raw) + 6,
                little_endian(raw, 38), static_cast<std::size_t>(little_endian(raw, 46))) != 0)
            fail("the secret key's password cannot be derived (out of memory?)");
        // XOR undoes itself, so the stream that sealed the bytes also opens them. A wrong password
        // goes unnoticed here and shows up as a checksum mismatch below.
        for (std::size_t i = 0; i < kSealedBytes; ++i)
            raw[kSealedOffset + i] = static_cast<char>(raw[kSealedOffset + i] ^ stream[i]);
        sodium_memzero(stream.data(), stream.size());
    } else if (kdf != std::string_view("\0\0", 2)) {
        fail("the secret key uses an unknown key derivation");
    }

    MinisignSecretKey key;
    std::memcpy(key.id.data(), raw.data() + kSealedOffset, key.id.size());
    std::memcpy(key.secret.data(), raw.data() + kSealedOffset + 8, key.secret.size());
    // The minisign tool leaves the checksum of an unencrypted key all zero.
    const auto* stored = reinterpret_cast<const unsigned char*>(raw.data()) + kSealedOffset + 72;
    // Only an unencrypted key may go without a checksum; after decryption the comparison is what
    // detects a wrong password.
    const bool unchecked = kdf != "Sc" && sodium_is_zero(stored, 32) == 1;
    const auto sum = secret_checksum(key);
    if (!unchecked && sodium_memcmp(sum.data(), stored, sum.size()) != 0)
        fail(kdf == "Sc" ? "wrong password for the secret key" : "the secret key is damaged");
    return key;
}

// Writes the layout that parse_minisign_secret_key reads: 6 + 48 + 8 + 64 + 32 = 158 bytes. The
// returned text holds the secret key unencrypted, and its handling is up to the caller.
std::string minisign_secret_key_file(const MinisignSecretKey& key) {
    std::string raw = "Ed";
    // The length is explicit because append would otherwise stop at the first NUL and add nothing.
    raw.append("\0\0", 2);
    raw += "B2";
    raw.append(32 + 8 + 8, '\0'); // no salt, no limits: not encrypted
    raw += raw_text(key.id.data(), key.id.size());
    raw += raw_text(key.secret.data(), key.secret.size());
    const auto sum = secret_checksum(key);
    raw += raw_text(sum.data(), sum.size());
    std::string file = "untrusted comment: minisign secret key " + hex_id(key.id) +
                       " (not encrypted)\n" + base64_encode(raw) + "\n";
    sodium_memzero(raw.data(), raw.size());
    return file;
}

std::string minisign_public_key_file(const MinisignKey& key) {
    return "untrusted comment: minisign public key " + hex_id(key.id) + "\n" +
           base64_encode("Ed" + raw_text(key.id.data(), key.id.size()) +
                         raw_text(key.key.data(), key.key.size())) +
           "\n";
}

// Adds the outer base64 layer that parse_minisign_key takes off first.
std::string wrapped_public_key(const MinisignKey& key) {
    return base64_encode(minisign_public_key_file(key));
}

// Signs the hash of the data, the "ED" form, and returns the plain four-line file. verify_minisign
// takes it only after another base64_encode over the whole text.
std::string sign_minisign(const MinisignSecretKey& key, std::string_view data,
                          std::string_view trusted_comment) {
    sodium_ready();
    // A line break would push the second signature off the fourth line, where verify_minisign
    // looks for it.
    if (trusted_comment.find('\n') != std::string_view::npos ||
        trusted_comment.find('\r') != std::string_view::npos)
        fail("a trusted comment is one line");
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes(data), data.size(), nullptr, 0);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, hash, sizeof hash, key.secret.data());
    // The second signature covers the first one and the comment, which ties the comment to this
    // very signature.
    std::string global_input = raw_text(sig, sizeof sig);
    global_input += trusted_comment;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, bytes(global_input), global_input.size(),
                         key.secret.data());
    return "untrusted comment: signature from minisign secret key\n" +
           base64_encode("ED" + raw_text(key.id.data(), key.id.size()) +
                         raw_text(sig, sizeof sig)) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
           base64_encode(raw_text(global, sizeof global)) + "\n";
}

} // namespace shell
