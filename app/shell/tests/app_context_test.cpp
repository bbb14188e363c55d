/*
 * Checks the application context, built here without any page assets, against literal values, and
 * the data folder lookup against changed environment variables. The key test takes one of two
 * paths, depending on whether the build carries a public key. The icon test reads single pixels
 * from the raw bytes. The folder test edits the process environment, so it saves the old values
 * first.
 */
#include "shell/app_context.hpp"

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "shell/minisign.hpp"

namespace {

TEST(AppContext, IdentityWindowAndUpdaterSettings) {
    const auto context = shell::build_app_context({});
    EXPECT_EQ(context.identity.product_name, "Veldrin");
    EXPECT_EQ(context.identity.version, "0.1.5");
    EXPECT_EQ(context.identity.identifier, "com.brenhold.veldrin");
    EXPECT_EQ(context.identity.package_name, "veldrin");
    EXPECT_EQ(context.window.label, "main");
    EXPECT_EQ(context.window.title, "Veldrin");
    EXPECT_EQ(context.window.width, 1440);
    EXPECT_EQ(context.window.height, 900);
    EXPECT_EQ(context.window.min_width, 1100);
    EXPECT_EQ(context.window.min_height, 720);
    EXPECT_EQ(context.updater.current_version, "0.1.5");
    EXPECT_EQ(context.updater.target, "linux-x86_64");
    // Only the scheme and the end of the endpoint are pinned; the host is left open.
    EXPECT_TRUE(context.updater.endpoint.starts_with("https://"));
    EXPECT_TRUE(context.updater.endpoint.ends_with("/updates/latest.json"));
    EXPECT_EQ(context.page_url, "veldrin://app/index.html");
}

// A release build carries a minisign public key; a default build none, and says so.
TEST(AppContext, UpdateKeyIsAMinisignKeyOrNone) {
    const auto updater = shell::build_app_context({}).updater;
    if (updater.pubkey.empty()) {
        try {
            // Returning at all is the failure here: the call has to throw, with exactly the
            // message below.
            shell::check_for_update(updater);
            ADD_FAILURE() << "a build without a key checked for updates";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "this build has no update server configured");
        }
        return;
    }
    // 152 base64 characters decode to at most 114 bytes: 57 for the key line checked below and up
    // to 57 for the comment line.
    ASSERT_EQ(updater.pubkey.size(), 152u);
    const std::string file = shell::base64_decode(updater.pubkey);
    const auto end = file.find('\n');
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(file.starts_with("untrusted comment: "));
    EXPECT_EQ(file.substr(end + 1).size(), 57u); // 56 base64 characters and the line end
    // 56 base64 characters give 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key
    // itself.
    const std::string raw = shell::base64_decode(file.substr(end + 1, 56));
    ASSERT_EQ(raw.size(), 42u);
    EXPECT_EQ(raw.substr(0, 2), "Ed");
    // The parser gets the key still encoded, and its fields must match the bytes cut out by hand
    // above.
    const auto key = shell::parse_minisign_key(updater.pubkey);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.id.data()), 8), raw.substr(2, 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.key.data()), 32), raw.substr(10));
}

TEST(AppContext, IconIsOpaqueInsideTransparentInTheCorners) {
    const auto icon = shell::build_app_context({}).icon;
    ASSERT_EQ(icon.size(), 4096u);
    // Four bytes per pixel, 32 pixels per row, alpha last: (16, 1) reads byte (1 * 32 + 16) * 4 +
    // 3 = 195, and (31, 31) reads 4095, the last one.
    auto alpha = [&](int x, int y) { return icon[static_cast<std::size_t>((y * 32 + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    // One row below the middle of the top edge: only the corners are cut away, not the sides.
    EXPECT_EQ(alpha(16, 1), 255);
}

TEST(AppContext, DataFolderFollowsXdgThenHome) {
    const char* saved_xdg = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. After that the
    // pointers only tell whether a variable was set.
    const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(shell::app_data_dir("com.brenhold.veldrin"), "/data/me/com.brenhold.veldrin");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1); // not absolute: ignored
    ::setenv("HOME", "/home/ada", 1);
    EXPECT_EQ(shell::app_data_dir("com.brenhold.veldrin"),
              "/home/ada/.local/share/com.brenhold.veldrin");
    ::unsetenv("XDG_DATA_HOME");
    // With the variable unset the result is the same HOME fallback as for a relative path.
    EXPECT_EQ(shell::app_data_dir("x"), "/home/ada/.local/share/x");
    if (saved_xdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

} // namespace
