// The one HTTP client of the program: every outbound call goes through it, with fixed
// timeouts, redirects never followed and HTTPS only (plain HTTP only to loopback peers).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::host::http {

struct Timeouts {
    std::chrono::milliseconds connect{20'000};
    std::chrono::milliseconds overall{240'000};
};

struct Response {
    int status = 0;
    std::string body;
    // Header names lower-cased; a repeated header keeps its last value.
    std::map<std::string, std::string> headers;

    bool ok() const { return status >= 200 && status <= 299; }
    const std::string* header(const std::string& lower_name) const;
};

// A request that could not be sent or whose reply could not be read.
class TransportError : public std::runtime_error {
public:
    TransportError(const std::string& what, bool timed_out, bool stopped = false)
        : std::runtime_error(what), timed_out_(timed_out), stopped_(stopped) {}
    bool timed_out() const { return timed_out_; }
    // The transfer was abandoned because the caller's stop token fired.
    bool stopped() const { return stopped_; }

private:
    bool timed_out_;
    bool stopped_;
};

// An absolute URL parsed once; the request goes to exactly the parsed form, so the host a
// caller checked is the host connected to.
class Url {
public:
    // Throws std::invalid_argument when the text is not an absolute URL.
    static Url parse(const std::string& text);
    Url(Url&&) noexcept;
    Url& operator=(Url&&) noexcept;
    ~Url();

    const std::string& scheme() const { return scheme_; }
    // Lower-cased; IPv6 literals keep their brackets. Empty when the URL has none.
    const std::string& host() const { return host_; }
    // The port the request goes to: the explicit one, else the scheme's default; 0 for a
    // scheme without a known default.
    int port() const { return port_; }
    // The normalised serialised form.
    const std::string& text() const { return text_; }

private:
    Url() = default;
    friend class Client;
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string scheme_, host_, text_;
    int port_ = 0;
};

bool is_loopback_host(const std::string& lower_host);

// "401 Unauthorized": the status number and its standard reason phrase.
std::string status_text(int status);

using Headers = std::vector<std::pair<std::string, std::string>>;

// A reply delivered as it arrives, for bodies too large to hold in memory. `on_head` sees
// the status and headers (body still empty) before the first chunk and answers whether
// the body goes to `on_chunk` (true) or into the Response as usual (false). An exception
// from either abandons the transfer and leaves get_streamed with it.
struct StreamSink {
    std::function<bool(const Response& head)> on_head;
    std::function<void(std::string_view chunk)> on_chunk;
};

class Client {
public:
    // A stop request on `stop` abandons a transfer in flight (within about a second) and
    // refuses to start a new one.
    explicit Client(Timeouts timeouts = {}, std::stop_token stop = {});

    // Both throw TransportError when nothing usable came back, and refuse (as a
    // TransportError) any scheme but https, or http to a loopback host.
    Response get(const Url& url, const Headers& headers) const;
    Response post(const Url& url, const Headers& headers, const std::string& body) const;
    // A GET whose body goes to `sink`; the Response holds status and headers, and the body
    // only when on_head declined it.
    Response get_streamed(const Url& url, const Headers& headers, const StreamSink& sink) const;

private:
    Response send(const Url& url, const Headers& headers, const std::string* body,
                  const StreamSink* sink = nullptr) const;
    Timeouts timeouts_;
    std::stop_token stop_;
};

} // namespace vantrel::host::http
