#pragma once
// What the window's parts share: the running shell's state, owned by run_shell's frame.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/assets.hpp"
#include "shell/shell.hpp"

namespace shell {

struct Shell {
    const AppContext& context;
    ShellHooks hooks;
    ShellOptions options;
    std::filesystem::path executable; // real path, recorded before anything can replace it
    std::vector<std::string> argv;
    std::string self_test_source;
    DecodedAssets assets{context.assets}; // the page's files, decoded while its process starts
    guint decode_source = 0;              // the idle step decoding them, while it runs

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* web_context = nullptr;
    bool closing = false;    // the close goes on: the hook stored everything, or the player let go
    bool close_sent = false; // gtk_window_close called, its delete event not yet handled
    GtkWidget* close_dialog = nullptr; // open while a close waits on what could not be stored
    std::string held_reason{};         // what the close hook said then
    bool restart = false;
    guint catch_up_source = 0; // the fallback timer while a close waits for the page to catch up
    bool self_test_started = false;
    // The window sizes a self-test moves through, how many times round, and the steps made.
    std::vector<std::pair<int, int>> self_test_sizes{};
    int self_test_rounds = 0;
    std::size_t self_test_step = 0;
    guint resize_source = 0; // the timer moving the window, while it runs
    int exit_status = 0;
    // A self-test's reading of the window's first frame: [r, g, b] at a few of its points.
    std::vector<std::array<int, 3>> first_frame{};
    // What an answer arriving after its message finds the shell by; it goes with run_shell's frame.
    std::shared_ptr<Shell*> self = std::make_shared<Shell*>(this);
};

// One line on stderr for a step of the start when VELDRIN_TRACE_START is set (start_trace.cpp).
void trace_start(const char* step, const char* detail = nullptr);

// Raises the window's close request, as the title bar's close button does.
void request_close(Shell& shell);
// The same once the page has handled everything sent to it before (an answer it must read
// before the window goes), or a few seconds on when the page does not answer.
void request_close_after_page(Shell& shell);

// The web view with its data folder, our scheme, the bridge and the navigation policy.
WebKitWebView* create_web_view(Shell& shell);

// The bridge's script message handler and document-start script on `manager`.
void install_bridge(Shell& shell, WebKitUserContentManager* manager);

// A self-test's "veldrinScreen" handler on `manager`: the colour the screen shows at a point of
// the page (screen_probe.cpp).
void install_screen_probe(Shell& shell, WebKitUserContentManager* manager);

// A self-test reads the window's first frame off the screen once it is painted, for the page's
// "veldrinFirstFrame" handler (screen_probe.cpp).
void watch_first_frame(Shell& shell, GtkWidget* window);

} // namespace shell
