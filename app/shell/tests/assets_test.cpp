#include "shell/assets.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The folder the program was built from, file by file, against what the scheme serves.
TEST(EmbeddedAssets, EveryPageFileIsServedByteIdentical) {
    const auto assets = shell::embedded_assets();
    const fs::path root = VELDRIN_EMBED_DIR;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string path(1, '/');
        path += fs::relative(entry.path(), root).generic_string();
        const auto response = shell::serve_asset(assets, path);
        ASSERT_EQ(response.status, 200) << path;
        EXPECT_TRUE(response.body == read_file(entry.path())) << path;
        EXPECT_EQ(response.mime, shell::mime_type_for(path)) << path;
        for (const auto& header : response.headers)
            EXPECT_NE(lower(header.first), "content-security-policy") << path;
    }
    EXPECT_EQ(assets.size(), files);
    EXPECT_TRUE(std::is_sorted(assets.begin(), assets.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
    const auto index = shell::serve_asset(assets, "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, read_file(root / "index.html"));
}

TEST(EmbeddedAssets, UnknownPathsAre404) {
    const auto assets = shell::embedded_assets();
    for (const char* path :
         {"/missing", "/index.html/", "/INDEX.HTML", "index.html", "/assets/../index.html",
          "//index.html", "/index.html?x=1", "/index.htm", "/assets"}) {
        const auto response = shell::serve_asset(assets, path);
        EXPECT_EQ(response.status, 404) << path;
        EXPECT_EQ(response.body, "Not Found") << path;
    }
}

TEST(EmbeddedAssets, ContentTypes) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},          {"/assets/index-Dug2W_O-.js", "text/javascript"},
        {"/assets/index-D2xaPW8K.css", "text/css"}, {"/vite.svg", "image/svg+xml"},
        {"/a.png", "image/png"},                {"/fonts/x.woff2", "font/woff2"},
        {"/data.json", "application/json"},     {"/assets/data.bin", "application/octet-stream"},
        {"/assets.v2/README", "application/octet-stream"}, {"/noext", "application/octet-stream"},
        {"/x.JS", "application/octet-stream"},
    };
    // clang-format on
    for (const auto& [path, mime] : cases) EXPECT_EQ(shell::mime_type_for(path), mime) << path;
}

TEST(EmbeddedAssets, DamagedStreamIsRefused) {
    static const unsigned char junk[] = {0xff, 0x00, 0x13, 0x37};
    const shell::EmbeddedAsset bad{"/x.js", junk, sizeof junk, 10};
    EXPECT_THROW(shell::decompress_asset(bad), std::runtime_error);
    // A valid stream whose length is not the recorded one is as damaged.
    const auto& good = *shell::find_asset(shell::embedded_assets(), "/index.html");
    shell::EmbeddedAsset shorter = good;
    shorter.served_size -= 1;
    EXPECT_THROW(shell::decompress_asset(shorter), std::runtime_error);
    shell::EmbeddedAsset longer = good;
    longer.served_size += 1;
    EXPECT_THROW(shell::decompress_asset(longer), std::runtime_error);
}

} // namespace
