// Start-up trace: with VELDRIN_TRACE_START set, each step of the window's start writes one line
// "veldrin-trace MONOTONIC_MS EPOCH_MS STEP" to stderr. The wall-clock column lines the steps up
// with the page's performance.timeOrigin and with the launcher's own clock.
#include <cstdio>

#include "shell_internal.hpp"

namespace shell {

void trace_start(const char* step, const char* detail) {
    static const bool on = g_getenv("VELDRIN_TRACE_START") != nullptr;
    if (!on) return;
    std::fprintf(stderr, "veldrin-trace %.1f %.1f %s%s%s\n",
                 static_cast<double>(g_get_monotonic_time()) / 1000,
                 static_cast<double>(g_get_real_time()) / 1000, step, detail != nullptr ? " " : "",
                 detail != nullptr ? detail : "");
}

} // namespace shell
