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
constexpr std::size_t kKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;

void sodium_ready() {
    static std::once_flag once;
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
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string base64_decode(std::string_view text) {
    sodium_ready();
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), "\r\n", &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        fail("not base64");
    out.resize(size);
    return out;
}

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

void verify_minisign(const MinisignKey& key, std::string_view wrapped_signature,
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
    signed_comment += lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(bytes(global), bytes(signed_comment), signed_comment.size(),
                                    key.key.data()) != 0)
        fail("the signature's trusted comment was altered");
}

} // namespace shell
