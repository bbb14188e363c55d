#pragma once
// The command-line driver: every command without the window.
//
//   veldrin --command NAME [--args JSON]   one command; its reply's JSON on stdout (status 0)
//                                          or its error text on stderr (status 1)
//   veldrin --batch                        one request a line on stdin:
//                                          {"id":…,"cmd":…,"args":{…}} ("bytes":true for a
//                                          raw-bytes payload); one answer a line on stdout,
//                                          {"id":…,"ok":<JSON>} or {"id":…,"err":"text"}
//
// Requests run in order on one command thread; answers are printed as they arrive. At the end
// of input the driver waits for every pending answer, runs the close handling and ends with
// status 0. SIGTERM, SIGINT and SIGHUP (a closing terminal) run the same close handling (never
// inside a handler) and end with status 0 without waiting for a running solve. A live game the
// close handling cannot store is named on stderr and the status is 1 (for --command also when
// its command succeeded).
//
// Memory stays bounded whatever the input: a line longer than 4 MiB is skipped unread and
// answered {"id":null,"err":"invalid request line: longer than 4194304 bytes"}; reading pauses
// while 64 requests wait for their answer; answers the client has not read yet are kept, past
// 16 MiB in a temporary file, so a client may write all its requests before it reads.
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/app_state.hpp"

namespace app {

struct DriverContext {
    AppState& state;
    const AppHandle& handle;
    // Serialises the commands with the close handling.
    std::mutex command_lock;
};

int run_one_command(DriverContext& context, std::string_view name,
                    std::optional<std::string_view> args_json, std::FILE* out, std::FILE* err);

int run_batch(DriverContext& context, std::FILE* in, std::FILE* out);

// The signals that end the driver after the close handling; SIGHUP only when it was not
// ignored at start (nohup).
inline constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Blocks the exit signals in the calling thread, and so in every thread it creates later; call
// it before any thread exists.
void block_exit_signals();

// A detached thread that waits for an exit signal, then takes the command lock, runs the close
// handling, flushes stdout and ends the process with its status (0, or 1 when a game was lost).
void start_exit_signal_thread(DriverContext& context);

} // namespace app
