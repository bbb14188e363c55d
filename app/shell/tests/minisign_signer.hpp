#pragma once
// Makes minisign key and signature files the way the minisign tool writes them, with a key pair
// made for the test: the updater's tests never use a key of the product.
#include <array>
#include <cstring>
#include <string>

#include <sodium.h>

#include "shell/minisign.hpp"

struct TestSigner {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

    TestSigner() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        crypto_sign_keypair(pk.data(), sk.data());
        randombytes_buf(id.data(), id.size());
    }

    static std::string raw(const unsigned char* p, std::size_t n) {
        return {reinterpret_cast<const char*>(p), n};
    }
    std::string hex_id() const {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        for (int i = 7; i >= 0; --i) {
            out += digits[id[static_cast<std::size_t>(i)] >> 4];
            out += digits[id[static_cast<std::size_t>(i)] & 15];
        }
        return out;
    }
    // The base64-wrapped public-key file, as the updater's settings hold it.
    std::string pubkey() const {
        const std::string line =
            shell::base64_encode("Ed" + raw(id.data(), 8) + raw(pk.data(), pk.size()));
        return shell::base64_encode("untrusted comment: minisign public key " + hex_id() + "\n" +
                                    line + "\n");
    }
    // The base64-wrapped signature file of `data`; `prehashed` picks "ED" over "Ed". The trusted
    // comment is by default a release's for version 0.2.0 served as "…/veldrin".
    std::string sign(const std::string& data, bool prehashed = true,
                     const std::string& trusted =
                         "timestamp:1700000000\tfile:veldrin\thashed\tversion:0.2.0") const {
        unsigned char sig[crypto_sign_BYTES];
        if (prehashed) {
            unsigned char hash[crypto_generichash_BYTES_MAX];
            crypto_generichash(hash, sizeof hash,
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               nullptr, 0);
            crypto_sign_detached(sig, nullptr, hash, sizeof hash, sk.data());
        } else {
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                                 data.size(), sk.data());
        }
        const std::string global_input = raw(sig, sizeof sig) + trusted;
        unsigned char global[crypto_sign_BYTES];
        crypto_sign_detached(global, nullptr,
                             reinterpret_cast<const unsigned char*>(global_input.data()),
                             global_input.size(), sk.data());
        const std::string line = shell::base64_encode(std::string(prehashed ? "ED" : "Ed") +
                                                      raw(id.data(), 8) + raw(sig, sizeof sig));
        return shell::base64_encode("untrusted comment: signature from minisign secret key\n" +
                                    line + "\ntrusted comment: " + trusted + "\n" +
                                    shell::base64_encode(raw(global, sizeof global)) + "\n");
    }
};
