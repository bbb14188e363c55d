// The `veldrin` program: the window with the embedded page by default, or the command-line
// driver (--command, --batch) that answers the same commands without a window.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/close.hpp"
#include "app/dispatch.hpp"
#include "app/driver.hpp"
#include "app/kept_games.hpp"
#include "paths/data_dir.hpp"
#include "records/json_error.hpp"
#include "records/json_value.hpp"
#include "shell/shell.hpp"
#include "trelvane/hand.hpp"
#include "window_entry.hpp"

#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr std::string_view kIdentifier = "com.brenhold.veldrin";

constexpr const char* kUsage = "usage: veldrin [--self-test FILE]\n"
                               "       veldrin --command NAME [--args JSON]\n"
                               "       veldrin --batch\n";

// The shell's responder behind the application's answer-once interface.
class ShellResponder final : public app::Responder {
  public:
    explicit ShellResponder(shell::ResponderPtr shell) : shell_(std::move(shell)) {}

  private:
    void deliver_ok(std::string json) override { shell_->ok(std::move(json)); }
    void deliver_err(std::string text) override { shell_->err(std::move(text)); }
    shell::ResponderPtr shell_;
};

// The window half beside the executable; null with the reason on stderr.
WindowMain load_window() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        std::fputs("veldrin: cannot find the program's own folder\n", stderr);
        return nullptr;
    }
    path.resize(static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + kWindowModule;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module != nullptr ? ::dlsym(module, kWindowEntry) : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "veldrin: cannot load the window: %s\n", ::dlerror());
        return nullptr;
    }
    return reinterpret_cast<WindowMain>(entry);
}

int run_window(const shell::ShellOptions& options, int argc, char** argv) {
    const WindowMain window_main = load_window();
    if (window_main == nullptr) return 101; // as when the window cannot be created
    app::AppState state;
    const app::AppHandle handle(shell::app_data_dir(kIdentifier));
    // What a program that died left live is stored before the page can ask for it.
    state.kept->set_recovered(app::recover_kept_games(handle));
    shell::ShellHooks hooks;
    hooks.invoke = [&](std::string_view name, std::string_view args,
                       shell::ResponderPtr responder) {
        if (app::find_command(name) == nullptr) return false;
        app::Payload payload;
        try {
            payload = records::parse_value(args);
        } catch (const records::JsonError&) {
            // The page always sends an object; anything else reaches the arguments as bytes.
            payload = app::BytesPayload{std::string(args)};
        }
        app::Request request{std::string(name), std::move(payload),
                             std::make_shared<ShellResponder>(std::move(responder)), state, handle};
        return app::dispatch_command(request);
    };
    hooks.on_close = [&] {
        return app::handle_window_close(app::WindowEvent::CloseRequested, state, handle);
    };
    // The solver's hand-key table (about 4 ms to build) is made while the page's process starts,
    // long before the first solve, instead of before main on the way to the window.
    hooks.at_idle_start = [] { (void)trelvane::seven_card_keys(); };
    const int status = window_main(&hooks, &options, argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    // The window closes after the close handling has archived, but a solve may still run on the
    // job pool: end without the static destructors of what it uses (its regular expressions,
    // tables and pools), which would pull them from under it.
    std::_Exit(status);
}

int run_driver(std::optional<std::string_view> command, std::optional<std::string_view> args) {
    // Before any thread exists, so only the signal thread ever takes the two signals.
    app::block_exit_signals();
    // A reader that goes away ends the answers, not the process: the close handling still runs.
    std::signal(SIGPIPE, SIG_IGN);
    // Built before the first command, so no solve pays for it.
    (void)trelvane::seven_card_keys();
    app::AppState state;
    const app::AppHandle handle(shell::app_data_dir(kIdentifier));
    state.kept->set_recovered(app::recover_kept_games(handle));
    app::DriverContext context{state, handle, {}};
    app::start_exit_signal_thread(context);
    const int status = command ? app::run_one_command(context, *command, args, stdout, stderr)
                               : app::run_batch(context, stdin, stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    // The signal thread is still waiting; end without unwinding past it.
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    shell::ShellOptions options;
    std::optional<std::string_view> command, args;
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--self-test" && has_value) {
            options.self_test_script = argv[++i];
        } else if (arg == "--command" && has_value) {
            command = argv[++i];
        } else if (arg == "--args" && has_value) {
            args = argv[++i];
        } else if (arg == "--batch") {
            batch = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const bool driver = batch || command.has_value();
    if ((batch && command) || (args && !command) || (driver && options.self_test_script)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (driver) return run_driver(command, args);
    return run_window(options, argc, argv);
}
