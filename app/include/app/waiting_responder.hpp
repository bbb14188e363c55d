#pragma once
// A responder its caller can wait on: the one-command driver, the tests and the benchmarks.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "app/dispatch.hpp"

namespace app {

class WaitingResponder final : public Responder {
  public:
    using Clock = std::chrono::steady_clock;
    struct Reply {
        bool ok = false;
        std::string text; // the JSON reply or the error text
        Clock::time_point at;
    };

    Reply wait();
    // None when no answer came within `patience`.
    std::optional<Reply> wait_for(Clock::duration patience);

  private:
    void deliver_ok(std::string json) override { finish(true, std::move(json)); }
    void deliver_err(std::string text) override { finish(false, std::move(text)); }
    void finish(bool ok, std::string text);

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Reply> reply_;
};

} // namespace app
