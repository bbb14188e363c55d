#include "app/driver.hpp"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include <pthread.h>

#include "app/close.hpp"
#include "app/dispatch.hpp"
#include "app/waiting_responder.hpp"
#include "records/json_error.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"

namespace app {

namespace {

// ---- --batch --------------------------------------------------------------------------------

// Writes whole answer lines and counts the requests still waiting for one.
class AnswerSink {
  public:
    explicit AnswerSink(std::FILE* out) : out_(out) {}

    void expect() {
        std::lock_guard lock(mutex_);
        ++pending_;
    }
    void answer(const std::string& id_json, bool ok, std::string_view body) {
        std::string line = "{\"id\":";
        line += id_json;
        if (ok) {
            line += ",\"ok\":";
            line += body;
        } else {
            line += ",\"err\":";
            records::write_string(line, body);
        }
        line += "}\n";
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
        --pending_;
        if (pending_ == 0) idle_.notify_all();
    }
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return pending_ == 0; });
    }

  private:
    std::FILE* out_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t pending_ = 0;
};

class LineResponder final : public Responder {
  public:
    LineResponder(std::shared_ptr<AnswerSink> sink, std::string id_json, std::string name)
        : sink_(std::move(sink)), id_json_(std::move(id_json)), name_(std::move(name)) {
        sink_->expect();
    }
    // A task that drops its responder still settles the request.
    ~LineResponder() override {
        if (!answered()) err("command " + name_ + " ended without an answer");
    }

  private:
    void deliver_ok(std::string json) override { sink_->answer(id_json_, true, json); }
    void deliver_err(std::string text) override { sink_->answer(id_json_, false, text); }
    std::shared_ptr<AnswerSink> sink_;
    std::string id_json_;
    std::string name_;
};

struct Job {
    std::string name;
    Payload payload;
    ResponderPtr responder;
    std::optional<std::string> refusal; // a line that did not read: answered in its turn
};

// One thread runs the requests in their order, each under the command lock.
class CommandThread {
  public:
    explicit CommandThread(DriverContext& context)
        : context_(context), thread_([this] { run(); }) {}

    void push(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    void finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

  private:
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            execute(context_, std::move(job));
        }
    }

  public:
    static void execute(DriverContext& context, Job job) {
        if (job.refusal) {
            job.responder->err(*job.refusal);
            return;
        }
        std::lock_guard command(context.command_lock);
        Request request{std::move(job.name), std::move(job.payload), job.responder, context.state,
                        context.handle};
        if (!dispatch_command(request)) job.responder->err(not_found_text(request.name));
    }

  private:
    DriverContext& context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closed_ = false;
    std::thread thread_;
};

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One request line into a job, or the reason it is refused (the id is kept when it was read).
bool parse_line(std::string_view line, std::string& id_json, Job& job, std::string& reason) {
    records::Value value;
    try {
        value = records::parse_value(line);
    } catch (const records::JsonError& e) {
        reason = std::string("invalid request line: ") + e.what();
        return false;
    }
    if (value.object() == nullptr) {
        reason = "invalid request line: expected an object";
        return false;
    }
    if (const records::Value* id = value.find("id")) {
        id_json.clear();
        records::write_value(id_json, *id);
    }
    const records::Value* cmd = value.find("cmd");
    const auto* name = cmd != nullptr ? std::get_if<std::string>(&cmd->data) : nullptr;
    if (name == nullptr) {
        reason = "invalid request line: `cmd` must be a string";
        return false;
    }
    job.name = *name;
    records::Value args;
    args.data = records::Value::Object{};
    if (const records::Value* given = value.find("args")) args = *given;
    const records::Value* bytes = value.find("bytes");
    const bool* as_bytes = bytes != nullptr ? std::get_if<bool>(&bytes->data) : nullptr;
    if (as_bytes != nullptr && *as_bytes) {
        BytesPayload raw;
        records::write_value(raw.bytes, args);
        job.payload = std::move(raw);
    } else {
        job.payload = std::move(args);
    }
    return true;
}

void close_and_flush(DriverContext& context) {
    archive_live_games(context.state, context.handle);
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace

int run_one_command(DriverContext& context, std::string_view name,
                    std::optional<std::string_view> args_json, std::FILE* out, std::FILE* err) {
    records::Value args;
    args.data = records::Value::Object{};
    if (args_json) {
        try {
            args = records::parse_value(*args_json);
        } catch (const records::JsonError& e) {
            std::fprintf(err, "invalid --args: %s\n", e.what());
            return 2;
        }
    }
    auto responder = std::make_shared<WaitingResponder>();
    CommandThread::execute(context, Job{std::string(name), std::move(args), responder, {}});
    const WaitingResponder::Reply reply = responder->wait();
    {
        std::lock_guard command(context.command_lock);
        close_and_flush(context);
    }
    std::fprintf(reply.ok ? out : err, "%s\n", reply.text.c_str());
    return reply.ok ? 0 : 1;
}

int run_batch(DriverContext& context, std::FILE* in, std::FILE* out) {
    auto sink = std::make_shared<AnswerSink>(out);
    CommandThread commands(context);
    char* buffer = nullptr;
    std::size_t capacity = 0;
    for (;;) {
        const ssize_t length = ::getline(&buffer, &capacity, in);
        if (length < 0) break;
        const std::string_view line(buffer, static_cast<std::size_t>(length));
        if (blank(line)) continue;
        std::string id_json = "null", reason;
        Job job;
        if (!parse_line(line, id_json, job, reason)) job.refusal = std::move(reason);
        job.responder = std::make_shared<LineResponder>(sink, id_json, job.name);
        commands.push(std::move(job));
    }
    std::free(buffer);
    // End of input: every request answered (solves included), then the close.
    commands.finish();
    sink->wait_idle();
    std::lock_guard command(context.command_lock);
    close_and_flush(context);
    return 0;
}

void block_exit_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

namespace {

// Threads that libraries start before main (the JavaScript engine's, for one) do not block the
// two signals, so the kernel may deliver them there; this handler only passes the signal on to
// the waiting thread (pthread_kill is async-signal-safe).
std::atomic<pthread_t> g_signal_thread{};

extern "C" void forward_exit_signal(int signal) {
    pthread_kill(g_signal_thread.load(), signal);
}

} // namespace

void start_exit_signal_thread(DriverContext& context) {
    std::thread waiter([&context] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        context.command_lock.lock(); // held until the process ends: no command starts after
        close_and_flush(context);
        std::_Exit(0);
    });
    g_signal_thread.store(waiter.native_handle());
    waiter.detach();
    struct sigaction action {};
    action.sa_handler = forward_exit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace app
