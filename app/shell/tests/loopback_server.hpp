/*
 * Serves canned replies from one background thread: it accepts a connection, reads to the end of
 * the headers, looks the path up in a table, sends one reply and closes before taking the next
 * client. The test thread may fill the table while the server runs, so both sides take the mutex;
 * the stop flag and the request count are atomics. The constructor has the port and the running
 * thread ready when it returns, so url() can be used at once. A path with no entry gets a 404.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the updater's tests: fixed answers by path, one
// request per connection, stopped by its destructor.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct LoopbackReply {
    int status = 200;
    std::string body;
    std::string location;      // a redirect's target
    std::size_t announced = 0; // Content-Length when larger than the body (a cut-short answer)
};

class LoopbackServer {
  public:
    LoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is left zero, so bind takes a free one that the system picks, and
        // getsockname then writes it back into addr. Tests running side by side do not collide.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot start the loopback server");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // The thread uses fd_ until it ends, so the join has to come before the close.
        thread_.join();
        ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void set(const std::string& path, LoopbackReply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    int requests() const { return requests_; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout, instead of a blocking accept, lets an idle loop notice stop_
            // within about 50 ms; otherwise the destructor would wait for a client that may not
            // come.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        ++requests_;
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        LoopbackReply reply{404, "not here", {}, 0};
        {
            // The reply is copied under the lock and sent after its release, so a slow client does
            // not hold up set().
            std::lock_guard lock(mutex_);
            if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n";
        if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
        // With a 10-byte body and announced = 100, the client is promised 100 bytes and sees the
        // connection close after 10. With announced = 0 the body's own size wins.
        head += "Content-Length: " + std::to_string(std::max(reply.announced, reply.body.size())) +
                "\r\nConnection: close\r\n\r\n";
        const std::string out = head + reply.body;
        for (std::size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, LoopbackReply> replies_;
    std::thread thread_;
};
