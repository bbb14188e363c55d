/*
 * Compares the assets built into the program with the folder they came from, then tests lookup,
 * content types, damaged streams and decoding ahead. serve_asset is the reference: it is checked
 * against the files on disk first, and DecodedAssets is then checked against it. VELDRIN_EMBED_DIR
 * comes from the build, and that folder must still be there, unchanged, when the tests run.
 */
#include "shell/assets.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    // Binary mode and the stream buffer iterators keep each byte, white space included. A file
    // that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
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
        // Builds the key the table uses: assets/x.js under the root becomes /assets/x.js, with
        // forward slashes.
        std::string path(1, '/');
        path += fs::relative(entry.path(), root).generic_string();
        const auto response = shell::serve_asset(assets, path);
        ASSERT_EQ(response.status, 200) << path;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
        EXPECT_TRUE(response.body == read_file(entry.path())) << path;
        EXPECT_EQ(response.mime, shell::mime_type_for(path)) << path;
        // Header names ignore case, so they are lowered before the comparison.
        for (const auto& header : response.headers)
            EXPECT_NE(lower(header.first), "content-security-policy") << path;
    }
    // The loop proves that each file on disk is served; equal counts add that the table has no
    // extra or repeated entry.
    EXPECT_EQ(assets.size(), files);
    EXPECT_TRUE(std::is_sorted(assets.begin(), assets.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
    const auto index = shell::serve_asset(assets, "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, read_file(root / "index.html"));
}

// Paths match exactly. The list holds near misses: a trailing slash, other case, no leading slash,
// dot segments, a doubled slash, a query, a cut extension and a bare folder.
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

// The type follows from the path alone, so these files need not exist. Extensions are
// case-sensitive, as .JS shows, and the dot in /assets.v2/README belongs to the folder and is no
// extension.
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
    // Works on copies, so the table's own entry stays intact for the other tests. One byte off in
    // each direction covers a stream that runs past its recorded length and one that ends before
    // it.
    shell::EmbeddedAsset shorter = good;
    shorter.served_size -= 1;
    EXPECT_THROW(shell::decompress_asset(shorter), std::runtime_error);
    shell::EmbeddedAsset longer = good;
    longer.served_size += 1;
    EXPECT_THROW(shell::decompress_asset(longer), std::runtime_error);
}

// Decoded ahead or not, every path gets serve_asset's answer: before any decode, with part of
// the files decoded, and with all of them.
TEST(DecodedAssets, AnswerAsServeAssetAtEveryStage) {
    const auto assets = shell::embedded_assets();
    shell::DecodedAssets decoded(assets);
    // The root alias and three paths without an asset; the loop below adds each real path.
    std::vector<std::string> paths{"/", "/missing", "/index.html?x=1", "/assets"};
    for (const auto& asset : assets) paths.emplace_back(asset.path);
    const auto same_answers = [&](const char* stage) {
        for (const auto& path : paths) {
            const auto want = shell::serve_asset(assets, path);
            const auto got = decoded.serve(path);
            EXPECT_EQ(got.status, want.status) << stage << ' ' << path;
            EXPECT_EQ(got.mime, want.mime) << stage << ' ' << path;
            EXPECT_TRUE(got.body == want.body) << stage << ' ' << path;
            // Only the number of headers is compared, not their names or values.
            EXPECT_EQ(got.headers.size(), want.headers.size()) << stage << ' ' << path;
        }
    };
    // Has to run before the first decode_next, or this stage would not be tested.
    same_answers("none decoded");
    std::size_t steps = 0;
    for (; steps < assets.size() / 2; ++steps) ASSERT_TRUE(decoded.decode_next());
    same_answers("half decoded");
    while (decoded.decode_next()) ++steps;
    // With 5 files the for loop takes 2 steps and the while loop 3. The sum must hold although
    // each path was served in between, so serving uses up no decode step.
    EXPECT_EQ(steps, assets.size());
    // Asking again after the end still answers false.
    EXPECT_FALSE(decoded.decode_next());
    same_answers("all decoded");
}

// A damaged stream is passed over by the decode and refused when it is asked for.
TEST(DecodedAssets, DamagedStreamIsRefusedOnRequest) {
    static const unsigned char junk[] = {0xff, 0x00, 0x13, 0x37};
    const auto& good = *shell::find_asset(shell::embedded_assets(), "/index.html");
    // The damaged entry comes first, in path order, so the decode has to get past it to reach the
    // good one.
    const shell::EmbeddedAsset table[] = {{"/a.js", junk, sizeof junk, 10}, good};
    shell::DecodedAssets decoded(table);
    // True here means that an entry was dealt with, not that it decoded: both entries count, and
    // the damaged one does not throw.
    EXPECT_TRUE(decoded.decode_next());
    EXPECT_TRUE(decoded.decode_next());
    EXPECT_FALSE(decoded.decode_next());
    EXPECT_THROW(decoded.serve("/a.js"), std::runtime_error);
    // One bad entry does not keep the others from being served.
    EXPECT_EQ(decoded.serve("/").status, 200);
    EXPECT_EQ(decoded.serve("/index.html").body, shell::decompress_asset(good));
}

} // namespace
