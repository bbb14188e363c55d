#include "app/driver.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "app/close.hpp"
#include "app/dispatch.hpp"
#include "app/waiting_responder.hpp"
#include "records/json_error.hpp"
#include "records/json_value.hpp"
#include "records/json_writer.hpp"

namespace app {

namespace {

// ---- --batch --------------------------------------------------------------------------------

// Longer request lines are refused without being kept: no command's arguments come near it.
constexpr std::size_t kMaxLine = std::size_t{4} << 20;
// The reader stops while this many requests wait for their answer, or while the lines not yet
// taken up by the command thread hold this much text, and goes on as they are answered.
constexpr std::size_t kMaxWaiting = 64;
constexpr std::size_t kMaxQueuedText = std::size_t{8} << 20;
// Answers not yet written beyond this much go to a temporary file until the writer gets to
// them, so a client that reads late costs disk, not memory.
constexpr std::size_t kAnswerMemory = std::size_t{16} << 20;
constexpr std::size_t kSpillChunk = std::size_t{1} << 20;

// Calls `step(done)` until `size` bytes have gone through, again after a short one or a signal.
template <class Step>
bool whole(std::size_t size, Step step) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const char* data, std::size_t size) {
    return whole(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

bool write_all_at(int fd, const char* data, std::size_t size, off_t at) {
    return whole(size, [&](std::size_t done) {
        return ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    });
}

bool read_all_at(int fd, char* data, std::size_t size, off_t at) {
    return whole(size, [&](std::size_t done) {
        return ::pread(fd, data + done, size - done, at + static_cast<off_t>(done));
    });
}

// Answer lines in the order they were given, written out by a thread of their own. Nobody holds
// the lock while the output is written, so a client that writes all its requests before it
// reads stalls only this thread.
class AnswerSink {
  public:
    explicit AnswerSink(int fd) : fd_(fd), writer_([this] { write_out(); }) {}
    AnswerSink(const AnswerSink&) = delete;
    AnswerSink& operator=(const AnswerSink&) = delete;
    ~AnswerSink() {
        if (spill_ >= 0) ::close(spill_);
    }

    void add(std::string line) {
        {
            std::lock_guard lock(mutex_);
            if (!spill(line)) {
                held_ += line.size();
                entries_.push_back(Entry{std::move(line), 0, 0});
            }
        }
        ready_.notify_one();
    }
    // Writes what is left, then ends the writer.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_one();
        writer_.join();
    }

  private:
    // A line held in memory, or a stretch of the temporary file (spill_size > 0).
    struct Entry {
        std::string text;
        off_t spill_at;
        std::size_t spill_size;
    };

    // Under the lock: once the file is in use, later lines follow it there until it is written
    // out. False keeps the line in memory (also when the file cannot be had: nothing is lost).
    bool spill(const std::string& line) {
        const bool spilling = !entries_.empty() && entries_.back().spill_size > 0;
        if (!spilling && held_ + line.size() <= kAnswerMemory) return false;
        if (spill_ < 0) {
            std::FILE* file = std::tmpfile();
            if (file == nullptr) return false;
            spill_ = ::dup(::fileno(file));
            std::fclose(file);
            if (spill_ < 0) return false;
        }
        if (!write_all_at(spill_, line.data(), line.size(), spill_end_)) return false;
        if (spilling) {
            entries_.back().spill_size += line.size();
        } else {
            entries_.push_back(Entry{{}, spill_end_, line.size()});
            ++spill_entries_;
        }
        spill_end_ += static_cast<off_t>(line.size());
        return true;
    }

    void write_out() {
        std::vector<std::string> lines;
        std::string out, chunk;
        for (;;) {
            off_t at = 0;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return closed_ || !entries_.empty(); });
                if (entries_.empty()) return;
                if (entries_.front().spill_size == 0) {
                    while (!entries_.empty() && entries_.front().spill_size == 0) {
                        lines.push_back(std::move(entries_.front().text));
                        entries_.pop_front();
                    }
                } else {
                    at = entries_.front().spill_at;
                    chunk.resize(std::min(entries_.front().spill_size, kSpillChunk));
                }
            }
            // Small lines go out together, a few write calls for many answers.
            std::size_t written = 0;
            for (const std::string& line : lines) {
                if (out.size() + line.size() > kSpillChunk) flush(out);
                out += line;
                written += line.size();
            }
            flush(out);
            lines.clear();
            if (!chunk.empty() && !broken_) {
                if (read_all_at(spill_, chunk.data(), chunk.size(), at)) {
                    put(chunk.data(), chunk.size());
                } else {
                    // A gap in the answers would mislead more than their end.
                    broken_ = true;
                    std::fputs("veldrin: cannot read back the answers kept on disk\n", stderr);
                }
            }
            std::lock_guard lock(mutex_);
            held_ -= written;
            if (!chunk.empty()) {
                Entry& front = entries_.front();
                front.spill_at += static_cast<off_t>(chunk.size());
                front.spill_size -= chunk.size();
                chunk.clear();
                if (front.spill_size == 0) {
                    entries_.pop_front();
                    if (--spill_entries_ == 0) {
                        spill_end_ = 0;
                        (void)::ftruncate(spill_, 0);
                    }
                }
            }
        }
    }

    // Once the reader has gone, answers are dropped; the requests still run.
    void put(const char* data, std::size_t size) {
        if (!broken_ && !write_all(fd_, data, size)) broken_ = true;
    }
    void flush(std::string& out) {
        put(out.data(), out.size());
        out.clear();
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Entry> entries_;
    std::size_t held_ = 0; // bytes of the lines in memory, those being written included
    int spill_ = -1;
    off_t spill_end_ = 0;
    std::size_t spill_entries_ = 0;
    bool closed_ = false;
    bool broken_ = false; // the writer's own
    std::thread writer_;
};

struct QueuedLine {
    std::string text;
    bool too_long = false;
};

// The request lines read and not yet answered.
class RequestQueue {
  public:
    // The reader waits here before it reads the next line.
    void wait_for_room() {
        std::unique_lock lock(mutex_);
        room_.wait(lock,
                   [&] { return unanswered_ < kMaxWaiting && queued_text_ < kMaxQueuedText; });
    }
    void push(QueuedLine line) {
        {
            std::lock_guard lock(mutex_);
            queued_text_ += line.text.size();
            ++unanswered_;
            lines_.push_back(std::move(line));
        }
        work_.notify_one();
    }
    // None once the input has ended and every line was taken.
    std::optional<QueuedLine> pop() {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return closed_ || !lines_.empty(); });
        if (lines_.empty()) return std::nullopt;
        QueuedLine line = std::move(lines_.front());
        lines_.pop_front();
        queued_text_ -= line.text.size();
        lock.unlock();
        room_.notify_one();
        return line;
    }
    void answered() {
        {
            std::lock_guard lock(mutex_);
            --unanswered_;
        }
        room_.notify_one();
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        work_.notify_one();
    }
    void wait_all_answered() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return unanswered_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable room_; // the reader's: room for a line, or all answered
    std::condition_variable work_; // the command thread's
    std::deque<QueuedLine> lines_;
    std::size_t queued_text_ = 0;
    std::size_t unanswered_ = 0;
    bool closed_ = false;
};

class LineResponder final : public Responder {
  public:
    LineResponder(std::shared_ptr<AnswerSink> sink, std::shared_ptr<RequestQueue> queue,
                  std::string id_json, std::string name)
        : sink_(std::move(sink)), queue_(std::move(queue)), id_json_(std::move(id_json)),
          name_(std::move(name)) {}
    // A task that drops its responder still settles the request.
    ~LineResponder() override {
        if (!answered()) err("command " + name_ + " ended without an answer");
    }

  private:
    void deliver_ok(std::string json) override { deliver(true, json); }
    void deliver_err(std::string text) override { deliver(false, text); }
    void deliver(bool ok, std::string_view body) {
        std::string line = "{\"id\":";
        line += id_json_;
        if (ok) {
            line += ",\"ok\":";
            line += body;
        } else {
            line += ",\"err\":";
            records::write_string(line, body);
        }
        line += "}\n";
        sink_->add(std::move(line));
        queue_->answered();
    }
    std::shared_ptr<AnswerSink> sink_;
    std::shared_ptr<RequestQueue> queue_;
    std::string id_json_;
    std::string name_;
};

// Request lines from a descriptor. A line longer than kMaxLine is read to its end without
// being kept.
class LineReader {
  public:
    enum class Got { Line, TooLong, End };

    explicit LineReader(int fd) : fd_(fd), buffer_(std::size_t{1} << 16) {}

    Got next(std::string& line) {
        line.clear();
        bool too_long = false, any = false;
        for (;;) {
            if (at_ == end_ && !fill()) {
                if (too_long) return Got::TooLong;
                return any ? Got::Line : Got::End;
            }
            any = true;
            const char* from = buffer_.data() + at_;
            const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
            const std::size_t take =
                newline != nullptr ? static_cast<std::size_t>(newline - from) : end_ - at_;
            if (!too_long && line.size() + take > kMaxLine) {
                too_long = true;
                std::string().swap(line);
            }
            if (!too_long) line.append(from, take);
            at_ += take;
            if (newline != nullptr) {
                ++at_;
                return too_long ? Got::TooLong : Got::Line;
            }
        }
    }

  private:
    bool fill() {
        at_ = end_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false; // end of input, or it cannot be read: the same
            end_ = static_cast<std::size_t>(n);
            return true;
        }
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, end_ = 0;
};

struct Job {
    std::string name;
    Payload payload;
};

void execute(DriverContext& context, Job job, const ResponderPtr& responder) {
    std::lock_guard command(context.command_lock);
    Request request{std::move(job.name), std::move(job.payload), responder, context.state,
                    context.handle};
    if (!dispatch_command(request)) responder->err(not_found_text(request.name));
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One request line into a job, or the reason it is refused (the id is kept when it was read).
void parse_line(std::string_view line, std::string& id_json, Job& job, std::string& reason) {
    records::Value value;
    try {
        value = records::parse_value(line);
    } catch (const records::JsonError& e) {
        reason = std::string("invalid request line: ") + e.what();
        return;
    }
    auto* object = std::get_if<records::Value::Object>(&value.data);
    if (object == nullptr) {
        reason = "invalid request line: expected an object";
        return;
    }
    if (const records::Value* id = value.find("id")) {
        id_json.clear();
        records::write_value(id_json, *id);
    }
    const records::Value* cmd = value.find("cmd");
    const auto* name = cmd != nullptr ? std::get_if<std::string>(&cmd->data) : nullptr;
    if (name == nullptr) {
        reason = "invalid request line: `cmd` must be a string";
        return;
    }
    job.name = *name;
    records::Value args;
    args.data = records::Value::Object{};
    // Moved out, not copied: a large argument is held once.
    if (const auto given = object->find("args"); given != object->end())
        args = std::move(given->second);
    const records::Value* bytes = value.find("bytes");
    const bool* as_bytes = bytes != nullptr ? std::get_if<bool>(&bytes->data) : nullptr;
    if (as_bytes != nullptr && *as_bytes) {
        BytesPayload raw;
        records::write_value(raw.bytes, args);
        job.payload = std::move(raw);
    } else {
        job.payload = std::move(args);
    }
}

// One thread reads and runs the requests in their order, each under the command lock; a line
// is parsed only when its turn comes, so a parsed line is held one at a time.
class CommandThread {
  public:
    CommandThread(DriverContext& context, std::shared_ptr<RequestQueue> queue,
                  std::shared_ptr<AnswerSink> sink)
        : context_(context), queue_(std::move(queue)), sink_(std::move(sink)),
          thread_([this] { run(); }) {}
    void join() { thread_.join(); }

  private:
    void run() {
        while (std::optional<QueuedLine> line = queue_->pop()) {
            std::string id_json = "null", reason;
            Job job;
            if (line->too_long) {
                reason = "invalid request line: longer than " + std::to_string(kMaxLine) + " bytes";
            } else {
                parse_line(line->text, id_json, job, reason);
            }
            std::string().swap(line->text);
            auto responder = std::make_shared<LineResponder>(sink_, queue_, id_json, job.name);
            if (!reason.empty()) {
                responder->err(reason);
            } else {
                execute(context_, std::move(job), responder);
            }
        }
    }

    DriverContext& context_;
    std::shared_ptr<RequestQueue> queue_;
    std::shared_ptr<AnswerSink> sink_;
    std::thread thread_;
};

// The close handling at the driver's end; 1 when a live game could not be stored: stderr says
// so, and what of it the next start can still store.
int close_and_flush(DriverContext& context) {
    SaveError error;
    try {
        error = archive_live_games_at_exit(context.state, context.handle);
    } catch (const std::exception& e) {
        error = std::string(e.what()) + "; it is lost as the program ends";
    }
    std::fflush(stdout);
    if (error) {
        // One line per game.
        std::string lines = *error;
        for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 10)
            lines.replace(at, 1, "\nveldrin: ");
        std::fprintf(stderr, "veldrin: %s\n", lines.c_str());
    }
    std::fflush(stderr);
    return error ? 1 : 0;
}

// The signals that end the driver, each after the close handling: a terminal's hang-up as well,
// unless the program was started to outlive it (nohup leaves SIGHUP ignored).
sigset_t exit_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kExitSignals) {
        struct sigaction now {};
        if (signal == SIGHUP && sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            continue;
        sigaddset(&set, signal);
    }
    return set;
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
    execute(context, Job{std::string(name), std::move(args)}, responder);
    const WaitingResponder::Reply reply = responder->wait();
    int closed = 0;
    {
        std::lock_guard command(context.command_lock);
        closed = close_and_flush(context);
    }
    std::fprintf(reply.ok ? out : err, "%s\n", reply.text.c_str());
    return reply.ok ? closed : 1;
}

int run_batch(DriverContext& context, std::FILE* in, std::FILE* out) {
    std::fflush(out);
    auto sink = std::make_shared<AnswerSink>(::fileno(out));
    auto queue = std::make_shared<RequestQueue>();
    CommandThread commands(context, queue, sink);
    LineReader reader(::fileno(in));
    std::string line;
    for (;;) {
        queue->wait_for_room();
        const LineReader::Got got = reader.next(line);
        if (got == LineReader::Got::End) break;
        if (got == LineReader::Got::Line && blank(line)) continue;
        queue->push(QueuedLine{std::move(line), got == LineReader::Got::TooLong});
    }
    // End of input: every request answered (solves included) and written, then the close.
    queue->close();
    commands.join();
    queue->wait_all_answered();
    sink->finish();
    std::lock_guard command(context.command_lock);
    return close_and_flush(context);
}

void block_exit_signals() {
    const sigset_t set = exit_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

namespace {

// Threads that libraries start before main (the JavaScript engine's, for one) do not block the
// exit signals, so the kernel may deliver them there; this handler only passes the signal on to
// the waiting thread (pthread_kill is async-signal-safe).
std::atomic<pthread_t> g_signal_thread{};

extern "C" void forward_exit_signal(int signal) {
    pthread_kill(g_signal_thread.load(), signal);
}

} // namespace

void start_exit_signal_thread(DriverContext& context) {
    // Taken before any handler is installed, which would hide an ignored hang-up.
    const sigset_t set = exit_signals();
    std::thread waiter([&context, set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        context.command_lock.lock(); // held until the process ends: no command starts after
        std::_Exit(close_and_flush(context));
    });
    g_signal_thread.store(waiter.native_handle());
    waiter.detach();
    struct sigaction action {};
    action.sa_handler = forward_exit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kExitSignals)
        if (sigismember(&set, signal) == 1) sigaction(signal, &action, nullptr);
}

} // namespace app
