// The one HTTP client of the program: every outbound call goes through it, with fixed
// timeouts, redirects never followed and HTTPS only (plain HTTP only to loopback peers).
#pragma once

#include "core/error.h"

#include <chrono>
#include <cstdint>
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
    // Once a reply has begun, a peer that sends fewer than `min_bytes_per_second` on
    // average over `stall_window` is given up on. Waiting for the first byte (a model may
    // think for minutes) is bounded by `overall` alone.
    std::chrono::milliseconds stall_window{30'000};
    std::uint64_t min_bytes_per_second = 1;
};

// Who answers a request and how much of a successful reply the program will hold from it.
struct Peer {
    std::string name; // "The AI provider": the limit messages begin with it
    std::uint64_t max_reply_bytes;
};

// The body kept of a reply with a status outside 200-299: enough for any error document a
// service writes; the rest is not read.
inline constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;

// A reply body short enough for a message or a diagnostic line: at most `max_bytes`, cut
// at a character boundary, with "…" when something was left out.
std::string excerpt(std::string_view body, std::size_t max_bytes = 300);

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
    enum class Kind {
        Failed,  // the peer could not be reached or the connection broke
        Refused, // this client will not send the request (scheme, forbidden address)
        TimedOut,
        Stopped,  // the caller's stop token fired
        TooLarge, // "<peer>'s reply exceeded N MB"
        Stalled,  // "<peer> stopped sending data"
    };
    TransportError(const std::string& what, Kind kind) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }
    bool timed_out() const { return kind_ == Kind::TimedOut; }
    bool stopped() const { return kind_ == Kind::Stopped; }
    // A limit of the reply was passed; the message names the peer and stands on its own.
    bool over_limit() const { return kind_ == Kind::TooLarge || kind_ == Kind::Stalled; }

private:
    Kind kind_;
};

// What kind of failure a transport error is, for the vantrel::Error it becomes.
ErrorCode error_code(const TransportError& e);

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
    // refuses to start a new one. A successful reply (streamed or not) larger than the
    // peer's limit, announced or as it arrives, ends the transfer with TooLarge; an error
    // reply's body is kept to kMaxErrorBodyBytes and returned with its status.
    explicit Client(Peer peer, Timeouts timeouts = {}, std::stop_token stop = {});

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
    Peer peer_;
    Timeouts timeouts_;
    std::stop_token stop_;
};

} // namespace vantrel::host::http
