#pragma once
// minisign public keys and signatures, checked with libsodium (Ed25519, BLAKE2b-512).
//
// A public-key file is two lines: "untrusted comment: …" and the base64 of "Ed", the 8-byte key
// id and the 32-byte key. A signature file is four lines: an untrusted comment, the base64 of the
// algorithm ("Ed": the file itself is signed; "ED": its BLAKE2b-512 hash is signed), the key id
// and the 64-byte signature, then "trusted comment: …" and the base64 of the 64-byte signature
// of the first signature followed by the trusted comment's text. The updater's settings and the
// manifest carry both files once more base64-encoded.
#include <array>
#include <cstdint>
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
// of its hash) and the signature of the trusted comment. Throws std::runtime_error on any fault.
void verify_minisign(const MinisignKey& key, std::string_view wrapped_signature,
                     std::string_view data);

// Standard base64 with padding, and its reverse; decoding ignores line breaks and refuses every
// other fault (throws std::runtime_error).
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

} // namespace shell
