#pragma once
// The desktop window: GTK 3 with a WebKitGTK web view showing the embedded page, the bridge to
// the application, and the shell's own services (version, updater, restart).
#include <filesystem>
#include <optional>

#include "shell/app_context.hpp"
#include "shell/bridge.hpp"

namespace shell {

// The application's seam: `invoke` gets the 42 command names (returning false declines a
// name, which the shell then answers "Command … not found"), `on_close` runs on every close
// request and before a restart.
struct ShellHooks {
    std::function<bool(std::string_view name, std::string_view args, ResponderPtr responder)>
        invoke;
    CloseHook on_close;
    // Work the application wants done once at start but off the way to the first frame: run on
    // the main loop while the page's process starts, after the page's files are decoded.
    std::function<void()> at_idle_start;
};

struct ShellOptions {
    // Opens the normal window, waits for the page's ready mark, runs this file's text as the
    // body of an async function in the page, prints its result as JSON, then closes the
    // window by the normal close path. The exit status is 0 when the script returned.
    std::optional<std::filesystem::path> self_test_script;
};

// Builds the window from `context` and runs the main loop until the window has closed. Returns
// the exit status: 0, or for a self-test 1 when the script failed, and 101 when the window
// cannot be created (no display). `argv` is kept for a restart.
int run_shell(const AppContext& context, ShellHooks hooks, const ShellOptions& options, int argc,
              char** argv);

} // namespace shell
