#pragma once
// The page's files compiled into the program, and how the `veldrin://app/` scheme serves them.
//
// Every entry is one file of the page's build folder: `path` is its place under the site root
// ("/index.html", "/assets/index-….js"), `stored` the file as one Brotli stream (RFC 7932) of
// `stored_size` bytes, `served_size` the length of the file itself. The table is generated at
// build time by the embedding tool and sorted by path.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct EmbeddedAsset {
    std::string_view path;
    const unsigned char* stored;
    std::size_t stored_size;
    std::size_t served_size;
};

using EmbeddedAssets = std::span<const EmbeddedAsset>;

// The table the program was built with (generated; linked from the veldrin-assets library).
EmbeddedAssets embedded_assets();

// The entry with exactly this path, or nullptr.
const EmbeddedAsset* find_asset(EmbeddedAssets assets, std::string_view path);

// The file's own bytes. Throws std::runtime_error when the stored stream is not a valid Brotli
// stream of `served_size` bytes (a broken build, never user input).
std::string decompress_asset(const EmbeddedAsset& asset);

// The content type by file extension, "application/octet-stream" for an unknown one.
std::string_view mime_type_for(std::string_view path);

// One answer of the scheme handler: status 200 with the file, or 404 with a short text.
// `headers` are the extra response headers; the page gets no content-security policy.
struct AssetResponse {
    int status = 404;
    std::string mime;
    std::string body;
    std::span<const std::pair<std::string_view, std::string_view>> headers;
};

// Serves a request path of our scheme: "/" is the page, every other path must match an entry
// exactly (no decoding, no normalising: the page refers to its files by their exact names).
AssetResponse serve_asset(EmbeddedAssets assets, std::string_view path);

// The files decoded ahead of their requests, one per call while the window waits for the page's
// process, so the page's first requests are answered without a Brotli decode each (the first
// script's is about 2 ms). A file not decoded yet, or whose stream is damaged, is served (or
// refused) by serve_asset as before.
class DecodedAssets {
  public:
    explicit DecodedAssets(EmbeddedAssets assets) : assets_(assets), bodies_(assets.size()) {}
    // Decodes the next file; false once every file has had its turn.
    bool decode_next();
    // serve_asset's answer for `path`.
    AssetResponse serve(std::string_view path) const;

  private:
    EmbeddedAssets assets_;
    std::vector<std::optional<std::string>> bodies_; // by index in assets_
    std::size_t next_ = 0;
};

} // namespace shell
