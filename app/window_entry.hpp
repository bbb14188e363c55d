#pragma once
// The seam between `veldrin` and its window half, "veldrin-window.so" beside the executable:
// the window's libraries (GTK, WebKit) are loaded only when the window is wanted, so a
// command-line run starts without them.
#include "shell/shell.hpp"

// Builds the window and runs it until it closes; the exit status of shell::run_shell. `hooks`
// is moved from.
extern "C" int veldrin_window_main(shell::ShellHooks* hooks, const shell::ShellOptions* options,
                                   int argc, char** argv);

inline constexpr const char* kWindowModule = "veldrin-window.so";
inline constexpr const char* kWindowEntry = "veldrin_window_main";
using WindowMain = decltype(&veldrin_window_main);
