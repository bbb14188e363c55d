#pragma once
// Runs a command line for the release tests and keeps what it printed (stdout and stderr).
#include <cstdio>
#include <stdexcept>
#include <string>

#include <sys/wait.h>

struct CommandResult {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
};

inline CommandResult run_command(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    CommandResult result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
