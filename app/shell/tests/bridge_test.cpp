/*
 * Tests the two gates between the page and the program: which names the bridge routes, and which
 * addresses count as the app's own page or as links for the system handler. All of it is plain
 * string matching, so the tests are tables of accepted values and near misses, and no window is
 * opened.
 */
#include "shell/bridge.hpp"

#include <set>

#include <gtest/gtest.h>

#include "shell/origin.hpp"

namespace {

TEST(Bridge, CommandsAndServicesRouteByExactName) {
    // Going through a set counts distinct names, so a repeated one cannot make up the number.
    // Adding or removing a command means changing the 43.
    EXPECT_EQ(
        std::set<std::string_view>(shell::kCommandNames.begin(), shell::kCommandNames.end()).size(),
        43u);
    for (auto name : shell::kCommandNames) {
        EXPECT_EQ(shell::route_of(name), shell::Route::Command) << name;
        for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << name;
    }
    for (auto name : shell::kServiceNames) EXPECT_EQ(shell::route_of(name), shell::Route::Service);
    // One character too many or too few, other case or a stray space is enough to miss; nothing is
    // trimmed or folded.
    for (const char* name :
         {"getView", "get_view ", " get_view", "Get_view", "get_vie", "get_viewx", "",
          "window.close", "window.set_size", "app.version ", "App.version", "updater.install",
          "process.exit", "plugin:window|close", "webview.open_devtools"})
        EXPECT_EQ(shell::route_of(name), shell::Route::NotFound) << '"' << name << '"';
    // The name is quoted unchanged: its trailing space gives two spaces before "not found".
    EXPECT_EQ(shell::not_found_text("get_view "), "Command get_view  not found");
    EXPECT_EQ(shell::not_found_text("getView"), "Command getView not found");
}

// Scheme and host must match in full. A longer host, a port or a user part before an @ is refused,
// while the path, query and fragment are free.
TEST(Origin, OnlyOurTopLevelPagePasses) {
    // clang-format off
    const std::pair<const char*, bool> cases[] = {
        {"veldrin://app/index.html", true},      {"veldrin://app/", true},
        {"veldrin://app", true},                 {"veldrin://app/assets/x.js?v=1#top", true},
        {"veldrin://other/index.html", false},   {"veldrin://app.evil/index.html", false},
        {"veldrin://application/", false},       {"veldrin://app:8080/", false},
        {"veldrin://app@evil/", false},          {"veldrin:app/index.html", false},
        {"http://127.0.0.1:1420/", false},       {"http://localhost:1420/", false},
        {"https://app/", false},                 {"file:///etc/passwd", false},
        {"data:text/html,<p>hi</p>", false},     {"about:blank", false},
        {"blob:veldrin://app/1234", false},      {"", false},
    };
    // clang-format on
    for (const auto& [uri, ok] : cases) EXPECT_EQ(shell::is_app_uri(uri), ok) << uri;
    // A given origin replaces the built-in one, so the app's own address fails in the last check.
    EXPECT_TRUE(shell::is_app_uri("http://127.0.0.1:1420/", shell::kDevServerOrigin));
    // Port 14200 starts with 1420, so a bare prefix comparison would let it pass.
    EXPECT_FALSE(shell::is_app_uri("http://127.0.0.1:14200/", shell::kDevServerOrigin));
    EXPECT_FALSE(shell::is_app_uri("http://localhost:1420/", shell::kDevServerOrigin));
    EXPECT_FALSE(shell::is_app_uri("veldrin://app/", shell::kDevServerOrigin));
}

TEST(Origin, ExternalLinksForTheSystemHandler) {
    for (const char* uri :
         {"http://example.com/", "https://example.com/a?b", "mailto:a@b.c", "tel:+441234"})
        EXPECT_TRUE(shell::is_external_link(uri)) << uri;
    // HTTPX starts like a known scheme but is another one, and http: with nothing after it is no
    // link.
    for (const char* uri : {"javascript:alert(1)", "file:///etc/passwd", "veldrin://app/",
                            "ftp://example.com/", "data:text/html,x", "http:", "", "HTTPX://a"})
        EXPECT_FALSE(shell::is_external_link(uri)) << uri;
}

} // namespace
