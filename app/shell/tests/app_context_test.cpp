#include "shell/app_context.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(context.updater.endpoint.starts_with("https://"));
    EXPECT_TRUE(context.updater.endpoint.ends_with("/updates/latest.json"));
    EXPECT_EQ(context.page_url, "veldrin://app/index.html");
}

TEST(AppContext, IconIsOpaqueInsideTransparentInTheCorners) {
    const auto icon = shell::build_app_context({}).icon;
    ASSERT_EQ(icon.size(), 4096u);
    auto alpha = [&](int x, int y) { return icon[static_cast<std::size_t>((y * 32 + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(16, 1), 255);
}

TEST(AppContext, DataFolderFollowsXdgThenHome) {
    const char* saved_xdg = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(shell::app_data_dir("com.brenhold.veldrin"), "/data/me/com.brenhold.veldrin");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1); // not absolute: ignored
    ::setenv("HOME", "/home/ada", 1);
    EXPECT_EQ(shell::app_data_dir("com.brenhold.veldrin"),
              "/home/ada/.local/share/com.brenhold.veldrin");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(shell::app_data_dir("x"), "/home/ada/.local/share/x");
    if (saved_xdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

} // namespace
