// The window half of `veldrin`, loaded by main only when no driver option is given.
#include <utility>

#include "shell/assets.hpp"
#include "window_entry.hpp"

extern "C" __attribute__((visibility("default"))) int
veldrin_window_main(shell::ShellHooks* hooks, const shell::ShellOptions* options, int argc,
                    char** argv) {
    const shell::AppContext context = shell::build_app_context(shell::embedded_assets());
    return shell::run_shell(context, std::move(*hooks), *options, argc, argv);
}
