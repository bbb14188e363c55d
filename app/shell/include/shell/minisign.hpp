#pragma once
// minisign public keys and signatures, checked with libsodium (Ed25519, BLAKE2b-512).
//
// A public-key file is two lines: "untrusted comment: …" and the base64 of "Ed", the 8-byte key
// id and the 32-byte key. A signature file is four lines: an untrusted comment, the base64 of the
// algorithm ("Ed": the file itself is signed; "ED": its BLAKE2b-512 hash is signed), the key id
// and the 64-byte signature, then "trusted comment: …" and the base64 of the 64-byte signature
// of the first signature followed by the trusted comment's text. The updater's settings and the
// manifest carry both files once more base64-encoded.
//
// A secret-key file is two lines: an untrusted comment and the base64 of 158 bytes: "Ed", the key
// derivation ("Sc": scrypt over a password; two zero bytes: not encrypted), "B2", a 32-byte
// salt, the scrypt opslimit and memlimit (8 bytes each, little-endian), then, encrypted by
// XOR with the derived stream, the 8-byte key id, the 64-byte Ed25519 secret key and the
// BLAKE2b-256 checksum of "Ed", the id and the secret key (all zero in an unencrypted key the
// minisign tool wrote).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct MinisignKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};
};

// Reads a base64-wrapped public-key file. Throws std::runtime_error saying what is wrong.
MinisignKey parse_minisign_key(std::string_view wrapped);

// Checks a base64-wrapped signature file against `data`: key id, the signature of the data (or
// of its hash) and the signature of the trusted comment. Returns the trusted comment's text, which
// only then may be believed. Throws std::runtime_error on any fault.
std::string verify_minisign(const MinisignKey& key, std::string_view wrapped_signature,
                            std::string_view data);

// A signing key: only the release tool and the tests hold one. The secret is wiped when the
// object goes.
struct MinisignSecretKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 64> secret{}; // Ed25519: 32-byte seed, then the public key

    MinisignSecretKey() = default;
    MinisignSecretKey(const MinisignSecretKey&) = default;
    MinisignSecretKey& operator=(const MinisignSecretKey&) = default;
    ~MinisignSecretKey();

    MinisignKey public_key() const;
};

// A new random key pair.
MinisignSecretKey generate_minisign_key();

// True when the secret-key file is protected by a password.
bool minisign_key_encrypted(std::string_view file);

// Reads a secret-key file; `password` opens an encrypted one. Throws std::runtime_error for a
// file that is not one, a missing or wrong password or a failed checksum. The message never
// holds key material.
MinisignSecretKey parse_minisign_secret_key(std::string_view file,
                                            std::optional<std::string_view> password = {});

// The files: an unencrypted secret key, the public key (plain two lines), and the public key
// base64-wrapped as the updater's settings hold it (152 characters).
std::string minisign_secret_key_file(const MinisignSecretKey& key);
std::string minisign_public_key_file(const MinisignKey& key);
std::string wrapped_public_key(const MinisignKey& key);

// The signature file (plain four lines) of `data`, hashed form ("ED"), with `trusted_comment`.
std::string sign_minisign(const MinisignSecretKey& key, std::string_view data,
                          std::string_view trusted_comment);

// Standard base64 with padding, and its reverse; decoding ignores line breaks and refuses every
// other fault (throws std::runtime_error).
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

} // namespace shell
