// The `veldrin` program until the application layer lands: the window with the embedded page,
// a command handler that knows the 42 names but has none of them yet, and no close handling.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "shell/shell.hpp"

int main(int argc, char** argv) {
    shell::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0 && i + 1 < argc) {
            options.self_test_script = argv[++i];
        } else {
            std::fprintf(stderr, "usage: veldrin [--self-test FILE]\n");
            return 2;
        }
    }
    shell::ShellHooks hooks;
    hooks.invoke = [](std::string_view name, std::string_view, shell::ResponderPtr responder) {
        responder->err("command " + std::string(name) + " is not available yet");
        return true;
    };
    return shell::run_shell(shell::build_app_context(shell::embedded_assets()), std::move(hooks),
                            options, argc, argv);
}
