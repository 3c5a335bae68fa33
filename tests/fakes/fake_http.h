// HTTP peers for tests: a cpp-httplib server on 127.0.0.1 that records every request, and
// a bare listener that only counts the connections made to it.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

struct SeenRequest {
    std::string method, target, path; // bodies are only read inside a route's handler
    httplib::Headers headers;
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

class FakeHttpServer {
public:
    // `threads`: the server's worker count when a test needs more requests served at once
    // than the library's default; 0 keeps the default.
    explicit FakeHttpServer(std::size_t threads = 0) {
        if (threads > 0)
            server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        // Recorded before the handler runs, so the client never sees a reply to a
        // request the fake has not logged yet.
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.target, req.path, req.headers});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("fake server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server that is already running.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeHttpServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Routes are registered before the first request; httplib matches them as regexes.
    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<SeenRequest> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> seen_;
};

// Listens on 127.0.0.1 and never answers; connections() counts what arrived.
class ConnectionTrap {
public:
    ConnectionTrap() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("trap could not listen");
        port_ = ntohs(addr.sin_port);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~ConnectionTrap() { ::close(fd_); }
    int port() const { return port_; }
    int connections() {
        int n = 0;
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n)
            ::close(c);
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace vantrel::testing
