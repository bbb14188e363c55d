/*
 * Finds embedded files by path, unpacks them with Brotli and wraps them as answers with a status,
 * a type and headers. serve_asset unpacks on each request; DecodedAssets keeps the bodies that
 * decode_next unpacks one by one, and its serve unpacks on the spot what is not there yet. Both go
 * through answer, so the default page and the 404 are the same either way.
 */
#include "shell/assets.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include <brotli/decode.h>

namespace shell {

namespace {

using Header = std::pair<std::string_view, std::string_view>;

// The page's files carry content hashes in their names, but "/index.html" does not: a new
// program version must never show a cached page of the old one.
constexpr std::array<Header, 1> kAssetHeaders{{{"Cache-Control", "no-cache"}}};

// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kMimeTypes{{
    {".html",  "text/html"},
    {".js",    "text/javascript"},
    {".mjs",   "text/javascript"},
    {".css",   "text/css"},
    {".svg",   "image/svg+xml"},
    {".png",   "image/png"},
    {".jpg",   "image/jpeg"},
    {".jpeg",  "image/jpeg"},
    {".webp",  "image/webp"},
    {".gif",   "image/gif"},
    {".ico",   "image/x-icon"},
    {".json",  "application/json"},
    {".map",   "application/json"},
    {".wasm",  "application/wasm"},
    {".woff2", "font/woff2"},
    {".woff",  "font/woff"},
    {".txt",   "text/plain"},
}};
// clang-format on

} // namespace

// A binary search, so the table must be sorted by path or files that exist are missed. lower_bound
// may stop at a mere neighbour, hence the equality test.
const EmbeddedAsset* find_asset(EmbeddedAssets assets, std::string_view path) {
    auto it =
        std::lower_bound(assets.begin(), assets.end(), path,
                         [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    return it != assets.end() && it->path == path ? &*it : nullptr;
}

std::string decompress_asset(const EmbeddedAsset& asset) {
    // The size must be exact: Brotli cannot grow this buffer, so a longer result fails to decode,
    // and a shorter one is caught by comparing `decoded`.
    std::string out(asset.served_size, '\0');
    std::size_t decoded = out.size();
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    if (BrotliDecoderDecompress(asset.stored_size, asset.stored, &decoded, dst) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != asset.served_size)
        throw std::runtime_error("embedded asset " + std::string(asset.path) + " is damaged");
    return out;
}

std::string_view mime_type_for(std::string_view path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/c" has its dot at 2 and its slash
    // at 4, so it gets the generic type.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    auto ext = path.substr(dot);
    for (const auto& [suffix, mime] : kMimeTypes)
        if (ext == suffix) return mime;
    return "application/octet-stream";
}

namespace {

// 404, or the answer for `path` with the file's bytes taken from `body(entry)`.
template <class Body>
AssetResponse answer(EmbeddedAssets assets, std::string_view path, Body&& body) {
    // Replaced before the lookup, so that the type is also taken from ".html".
    if (path.empty() || path == "/") path = "/index.html";
    const EmbeddedAsset* asset = find_asset(assets, path);
    if (asset == nullptr) return {404, "text/plain", "Not Found", {}};
    return {200, std::string(mime_type_for(path)), body(*asset), kAssetHeaders};
}

} // namespace

AssetResponse serve_asset(EmbeddedAssets assets, std::string_view path) {
    return answer(assets, path, decompress_asset);
}

bool DecodedAssets::decode_next() {
    if (next_ == assets_.size()) return false;
    try {
        bodies_[next_] = decompress_asset(assets_[next_]);
    } catch (const std::runtime_error&) {
        // Left undecoded: its request reports the damage.
    }
    // Moves on after a damaged file too, or the caller's loop would try the same one for ever.
    ++next_;
    return true;
}

AssetResponse DecodedAssets::serve(std::string_view path) const {
    return answer(assets_, path, [this](const EmbeddedAsset& asset) {
        // The entry's distance from the table's start is its index in bodies_, which holds because
        // find_asset points into the table.
        const auto& body = bodies_[static_cast<std::size_t>(&asset - assets_.data())];
        return body ? *body : decompress_asset(asset);
    });
}

} // namespace shell
