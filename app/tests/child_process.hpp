#pragma once
// The `veldrin` executable as a child process: its stdin, stdout, stderr and exit status.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace subprocess {

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
};

// `data_home`: the XDG data folder the child sees; none gives it one below /dev/null, where no
// folder can be made (without HOME the program would fall back on the account's home). `env`:
// variables set for the child alone.
inline Child spawn(const std::vector<std::string>& args,
                   const std::optional<std::string>& data_home = std::nullopt,
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VELDRIN_BINARY));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // No history folder: the driver must not touch the user's files.
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever the test ignores
        setenv("XDG_DATA_HOME", data_home ? data_home->c_str() : "/dev/null/no-history", 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execv(VELDRIN_BINARY, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    child.in = in[1];
    child.out = out[0];
    child.err = err[0];
    return child;
}

inline void send(const Child& child, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(child.in, text.data(), text.size());
        ASSERT_GT(n, 0);
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Writes all of `text` unless the child stops reading for `patience_ms`; false then.
inline bool send_unless_stalled(const Child& child, std::string_view text, int patience_ms) {
    // Without blocking, so that a stall shows in poll rather than inside write.
    const int flags = fcntl(child.in, F_GETFL);
    fcntl(child.in, F_SETFL, flags | O_NONBLOCK);
    bool sent = true;
    while (sent && !text.empty()) {
        pollfd p{child.in, POLLOUT, 0};
        if (poll(&p, 1, patience_ms) <= 0) {
            sent = false;
            break;
        }
        const ssize_t n = write(child.in, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EAGAIN) {
            sent = false;
        }
    }
    fcntl(child.in, F_SETFL, flags);
    return sent;
}

// Stdout until `lines` answer lines have come, the output ends, or nothing comes for
// `patience_ms`.
inline std::string read_lines(const Child& child, std::size_t lines, int patience_ms) {
    std::string text;
    std::vector<char> buffer(1 << 16);
    std::size_t seen = 0;
    while (seen < lines) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, patience_ms) <= 0) break;
        const ssize_t n = read(child.out, buffer.data(), buffer.size());
        if (n <= 0) break;
        seen += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}

// The child's peak resident memory so far, in KiB (VmHWM); -1 when it cannot be read.
inline long peak_memory_kib(const Child& child) {
    const std::string status = "/proc/" + std::to_string(child.pid) + "/status";
    const int fd = open(status.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    char buffer[8192];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return -1;
    buffer[n] = '\0';
    const char* line = std::strstr(buffer, "VmHWM:");
    return line != nullptr ? std::strtol(line + 6, nullptr, 10) : -1;
}

inline std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// One line from stdout, waiting at most 20 s.
inline std::string read_line(const Child& child) {
    std::string line;
    char c;
    for (;;) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) return line + "<timeout>";
        if (read(child.out, &c, 1) != 1) return line + "<eof>";
        if (c == '\n') return line;
        line += c;
    }
}

struct Result {
    int status = -1;
    std::string out, err;
};

inline Result finish(Child& child) {
    close(child.in);
    Result result;
    result.out = read_all(child.out);
    result.err = read_all(child.err);
    int status = 0;
    waitpid(child.pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(child.out);
    close(child.err);
    return result;
}

// One --batch input line.
inline std::string batch_line(int id, const std::string& cmd, const std::string& args = "{}") {
    return "{\"id\":" + std::to_string(id) + ",\"cmd\":\"" + cmd + "\",\"args\":" + args + "}\n";
}

// start_lab's arguments for a heads-up hand at blinds 50/100 with both stacks `stack`: the hero
// in the big blind (seat 1) holding QsQd against the button's AhKh, the board 2c 7d 9h Js Kc.
inline std::string heads_up_lab_args(int stack) {
    const std::string s = std::to_string(stack);
    return R"({"config":{"num_seats":2,"small_blind":50,"big_blind":100,"ante":0,)"
           R"("starting_stack":)" +
           s +
           R"(,"rake_bps":0,"rake_cap":0,"straddle":false},)"
           R"("heroSeat":1,"button":0,"stacks":[)" +
           s + "," + s +
           R"(],"deal":{"holes":[[{"rank":"Ace","suit":"Hearts"},{"rank":"King","suit":"Hearts"}],)"
           R"([{"rank":"Queen","suit":"Spades"},{"rank":"Queen","suit":"Diamonds"}]],)"
           R"("board":[{"rank":"Two","suit":"Clubs"},{"rank":"Seven","suit":"Diamonds"},)"
           R"({"rank":"Nine","suit":"Hearts"},{"rank":"Jack","suit":"Spades"},)"
           R"({"rank":"King","suit":"Clubs"}]}})";
}

} // namespace subprocess
