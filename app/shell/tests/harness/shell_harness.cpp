// A stand-in application for the window tests: `drill_stats` answers its own arguments from
// another thread after a pause (as the solve commands do), `solve_postflop` answers from another
// thread after 11 s (past the 10 s WebKit keeps an idle JavaScript context), `end_lab` answers null
// at once (and says so), and the close hook says that it ran.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "shell/shell.hpp"

int main(int argc, char** argv) {
    shell::ShellOptions options;
    if (argc == 3 && std::string(argv[1]) == "--self-test") options.self_test_script = argv[2];
    shell::ShellHooks hooks;
    hooks.invoke = [](std::string_view name, std::string_view args, shell::ResponderPtr responder) {
        if (name == "drill_stats") {
            std::thread([args = std::string(args), responder] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                responder->ok(R"({"echo":)" + args + "}");
            }).detach();
        } else if (name == "solve_postflop") {
            std::thread([responder] {
                std::this_thread::sleep_for(std::chrono::seconds(11));
                responder->ok(R"({"late":true})");
            }).detach();
        } else if (name == "end_lab") {
            std::printf("end_lab called\n");
            std::fflush(stdout);
            responder->ok("null");
        } else if (name == "start_lab") {
            // Keeps the responder nowhere: the shell must still settle the page's promise.
        } else {
            return false;
        }
        return true;
    };
    hooks.on_close = [] {
        std::printf("close hook ran\n");
        std::fflush(stdout);
    };
    return shell::run_shell(shell::build_app_context(shell::embedded_assets()), std::move(hooks),
                            options, argc, argv);
}
