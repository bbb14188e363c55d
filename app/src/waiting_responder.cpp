/*
 * Blocks a thread until another hands over a reply. finish stores the reply under the mutex, then
 * notifies; the waits test the stored reply, so one that came before the wait is still seen.
 */
#include "app/waiting_responder.hpp"

namespace app {

WaitingResponder::Reply WaitingResponder::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return reply_.has_value(); });
    return *reply_;
}

std::optional<WaitingResponder::Reply> WaitingResponder::wait_for(Clock::duration patience) {
    std::unique_lock lock(mutex_);
    if (!done_.wait_for(lock, patience, [&] { return reply_.has_value(); })) return std::nullopt;
    return reply_;
}

void WaitingResponder::finish(bool ok, std::string text) {
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard lock(mutex_);
        reply_ = Reply{ok, std::move(text), now};
    }
    done_.notify_all();
}

} // namespace app
