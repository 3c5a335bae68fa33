#include "host/http/http_client.h"
#include "core/text/strings.h"

#include "core/settings/endpoints.h"
#include "core/text/numbers.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>

namespace vantrel::host::http {

namespace {

// curl_global_init has to run before other curl work. Url::parse and the Client constructor both
// call this, as either may come first, and the once_flag makes repeated calls harmless.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlText {
    char* p = nullptr;
    ~CurlText() { curl_free(p); }
};

// A part the URL lacks comes back as an empty string. The return copies the text before t's
// destructor hands curl's buffer to curl_free.
std::string get_part(CURLU* h, CURLUPart part, unsigned flags = 0) {
    CurlText t;
    if (curl_url_get(h, part, &t.p, flags) != CURLUE_OK || !t.p) return {};
    return t.p;
}

// Everything the callbacks of one transfer share: the reply as it builds up, the limits it
// is held to and why it was abandoned, if it was.
struct Transfer {
    using Clock = std::chrono::steady_clock;

    CURL* h = nullptr;
    const Peer* peer = nullptr;
    const Timeouts* timeouts = nullptr;
    const std::stop_token* stop = nullptr;
    Response* response = nullptr;
    const StreamSink* sink = nullptr; // null: the body goes into the Response

    bool head_seen = false, streaming = false;
    std::uint64_t body_bytes = 0, header_bytes = 0;
    // Bytes of the reply (head and body) and of the request body, for the stall watch.
    std::uint64_t received = 0;
    curl_off_t sent = 0;
    std::optional<Clock::time_point> window_start; // from the reply's first byte
    std::uint64_t window_bytes = 0;
    enum class Ended { No, TooLarge, HeadTooLarge, Stalled, ErrorBodyCut } ended = Ended::No;
    std::exception_ptr failure;

    int status() const {
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return static_cast<int>(code);
    }
    void arrived(std::size_t n) {
        received += n;
        if (!window_start) {
            window_start = Clock::now();
            window_bytes = received + static_cast<std::uint64_t>(sent);
        }
    }
    // Headers are complete once the first body byte arrives (or the transfer ends).
    void head() {
        if (head_seen) return;
        head_seen = true;
        response->status = status();
        streaming = sink && sink->on_head(*response);
    }
};

// The head of any reply, however many headers it has, stays within this.
constexpr std::uint64_t kMaxHeaderBytes = 1024 * 1024;

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->arrived(size * n);
    t->header_bytes += size * n;
    if (t->header_bytes > kMaxHeaderBytes) {
        t->ended = Transfer::Ended::HeadTooLarge;
        return 0;
    }
    auto& headers = t->response->headers;
    std::string line(data, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear(); // a new response begins (for example after "100 Continue")
        t->header_bytes = size * n;
    } else if (line.empty()) {
        // The head is complete: a body announced beyond the limit is not waited for.
        curl_off_t length = -1;
        curl_easy_getinfo(t->h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const int status = t->status();
        if (status >= 200 && status <= 299 && length > 0 &&
            static_cast<std::uint64_t>(length) > t->peer->max_reply_bytes) {
            t->ended = Transfer::Ended::TooLarge;
            return 0;
        }
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? "" : value.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        headers[text::ascii_lower(line.substr(0, colon))] = value;
    }
    return size * n;
}

size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * n;
    t->arrived(len);
    try {
        t->head();
        const int status = t->response->status;
        if (status < 200 || status > 299) {
            // An error reply is read only as far as a message can use it.
            std::string& body = t->response->body;
            const std::size_t room = kMaxErrorBodyBytes - std::min(body.size(), kMaxErrorBodyBytes);
            body.append(data, std::min(room, len));
            if (len > room) {
                t->ended = Transfer::Ended::ErrorBodyCut;
                return 0;
            }
            return len;
        }
        t->body_bytes += len;
        if (t->body_bytes > t->peer->max_reply_bytes) {
            t->ended = Transfer::Ended::TooLarge;
            return 0;
        }
        if (t->streaming)
            t->sink->on_chunk(std::string_view(data, len));
        else
            t->response->body.append(data, len);
    } catch (...) {
        t->failure = std::current_exception();
        return 0; // a short count makes curl abandon the transfer
    }
    return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop->stop_requested()) return 1;
    t->sent = ulnow;
    if (!t->window_start) return 0;
    // Windows of `stall_window` one after the other: each must bring its share of bytes.
    const auto now = Transfer::Clock::now();
    const auto window = t->timeouts->stall_window;
    if (window.count() <= 0 || now - *t->window_start < window) return 0;
    const std::uint64_t moved = t->received + static_cast<std::uint64_t>(t->sent);
    const auto seconds = std::chrono::duration<double>(now - *t->window_start).count();
    if (static_cast<double>(moved - t->window_bytes) <
        seconds * static_cast<double>(t->timeouts->min_bytes_per_second)) {
        t->ended = Transfer::Ended::Stalled;
        return 1;
    }
    t->window_start = now;
    t->window_bytes = moved;
    return 0;
}

// A host name may resolve to what a base address may not be written as: the cloud
// metadata services (169.254.169.254, fd00:ec2::254) and the rest of link-local space
// hand out the machine's own credentials, so no request of ours goes there.
bool forbidden_address(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
        return b[0] == 169 && b[1] == 254;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(address);
        const auto* b = in->sin6_addr.s6_addr;
        static constexpr unsigned char kMetadata[16] = {0xfd, 0x00, 0x0e, 0xc2, 0, 0, 0,    0,
                                                        0,    0,    0,    0,    0, 0, 0x02, 0x54};
        const bool mapped_v4 = std::all_of(b, b + 10, [](unsigned char c) { return c == 0; }) &&
                               b[10] == 0xff && b[11] == 0xff;
        return (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) || std::equal(b, b + 16, kMetadata) ||
               (mapped_v4 && b[12] == 169 && b[13] == 254);
    }
    return false;
}

curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    if (forbidden_address(&address->addr)) {
        *static_cast<bool*>(user) = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::string megabytes(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB);
    return text::general(static_cast<double>(bytes) / kMiB, 2);
}

// Owns the handle and the header list. curl does not copy the list, so it has to live until the
// transfer is over.
struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* list = nullptr;
    ~Easy() {
        curl_slist_free_all(list);
        if (h) curl_easy_cleanup(h);
    }
};

} // namespace

struct Url::Handle {
    CURLU* h = curl_url();
    ~Handle() {
        if (h) curl_url_cleanup(h);
    }
};

// These members are defaulted here because destroying the handle needs the complete Handle type,
// which the lines above define.
Url::Url(Url&&) noexcept = default;
Url& Url::operator=(Url&&) noexcept = default;
Url::~Url() = default;

Url Url::parse(const std::string& text) {
    global_init();
    Url url;
    url.handle_ = std::make_unique<Handle>();
    CURLU* h = url.handle_->h;
    if (!h) throw std::invalid_argument("out of memory");
    if (curl_url_set(h, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        throw std::invalid_argument("not an absolute URL");
    url.scheme_ = text::ascii_lower(get_part(h, CURLUPART_SCHEME));
    url.host_ = text::ascii_lower(get_part(h, CURLUPART_HOST));
    // Host names compare case-insensitively; the request uses the lower-case form checked.
    if (!url.host_.empty() && curl_url_set(h, CURLUPART_HOST, url.host_.c_str(), 0) != CURLUE_OK)
        throw std::invalid_argument("not an absolute URL");
    url.text_ = get_part(h, CURLUPART_URL);
    const std::string port = get_part(h, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    url.port_ = port.empty() ? 0 : std::stoi(port); // the parser allows digits only
    if (url.scheme_.empty() || url.text_.empty())
        throw std::invalid_argument("not an absolute URL");
    return url;
}

// on_header stores names in lower case, so asking for "Content-Length" would find nothing. The
// pointer leads into this Response and must not outlive it.
const std::string* Response::header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? nullptr : &it->second;
}

bool is_loopback_host(const std::string& host) {
    // The same rule the endpoint settings are checked by, on the parser's normalised host.
    return host == "::1" || settings::is_loopback_host(host);
}

std::string status_text(int status) {
    static const std::map<int, const char*> kReasons = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    // 404 gives "404 Not Found"; a code outside the table, such as 599, gives just "599".
    auto it = kReasons.find(status);
    std::string out = std::to_string(status);
    if (it != kReasons.end()) out += std::string(" ") + it->second;
    return out;
}

std::string excerpt(std::string_view body, std::size_t max_bytes) {
    if (body.size() <= max_bytes) return std::string(body);
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
        --end;
    return std::string(body.substr(0, end)) + "\u2026";
}

Client::Client(Peer peer, Timeouts timeouts, std::stop_token stop)
    : peer_(std::move(peer)), timeouts_(timeouts), stop_(std::move(stop)) {
    global_init();
}

Response Client::get(const Url& url, const Headers& headers) const {
    return send(url, headers, nullptr);
}

Response Client::post(const Url& url, const Headers& headers, const std::string& body) const {
    return send(url, headers, &body);
}

Response Client::get_streamed(const Url& url, const Headers& headers,
                              const StreamSink& sink) const {
    return send(url, headers, nullptr, &sink);
}

ErrorCode error_code(const TransportError& e) {
    switch (e.kind()) {
    case TransportError::Kind::Failed:
        return ErrorCode::Network;
    case TransportError::Kind::TimedOut:
        return ErrorCode::Timeout;
    case TransportError::Kind::Stopped:
        return ErrorCode::Stopped;
    case TransportError::Kind::Refused:
    case TransportError::Kind::TooLarge:
    case TransportError::Kind::Stalled:
        break; // the message names the peer and the limit
    }
    return ErrorCode::General;
}

Response Client::send(const Url& url, const Headers& headers, const std::string* body,
                      const StreamSink* sink) const {
    using Kind = TransportError::Kind;
    const bool loopback = is_loopback_host(url.host());
    if (url.scheme() != "https" && !(url.scheme() == "http" && loopback))
        throw TransportError("refusing to send a request to " + url.scheme() + "://" + url.host() +
                                 " (only HTTPS is allowed)",
                             Kind::Refused);
    if (stop_.stop_requested()) throw TransportError("the request was stopped", Kind::Stopped);
    Easy easy;
    // No fallback to a client with default settings: without a handle there is no request.
    if (!easy.h) throw TransportError("could not create an HTTP client", Kind::Failed);
    CURL* h = easy.h;
    Response response;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_CURLU, url.handle_->h);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.overall.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    Transfer transfer{h, &peer_, &timeouts_, &stop_, &response, sink};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    // Called about once a second even while nothing arrives: the stop token and the stall
    // watch are looked at there.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    bool forbidden = false;
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &forbidden);
    // Proxies come from the system (the usual proxy environment variables); a loopback
    // peer is always reached directly.
    if (loopback) curl_easy_setopt(h, CURLOPT_PROXY, "");
    for (const auto& [name, value] : headers)
        easy.list = curl_slist_append(easy.list, (name + ": " + value).c_str());
    // Without this curl may wait for "100 Continue" before sending a body.
    easy.list = curl_slist_append(easy.list, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.list);
    if (body) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(h);
    if (transfer.failure) std::rethrow_exception(transfer.failure);
    switch (transfer.ended) {
    case Transfer::Ended::TooLarge:
        throw TransportError(peer_.name + "'s reply exceeded " + megabytes(peer_.max_reply_bytes) +
                                 " MB",
                             Kind::TooLarge);
    case Transfer::Ended::HeadTooLarge:
        throw TransportError(peer_.name + "'s reply headers exceeded " +
                                 megabytes(kMaxHeaderBytes) + " MB",
                             Kind::TooLarge);
    case Transfer::Ended::Stalled:
        throw TransportError(peer_.name + " stopped sending data", Kind::Stalled);
    case Transfer::Ended::ErrorBodyCut:
        response.status = transfer.status();
        return response; // the status and the start of its body are all a message uses
    case Transfer::Ended::No:
        break;
    }
    if (rc != CURLE_OK) {
        const std::string text = error[0] ? error : curl_easy_strerror(rc);
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            throw TransportError("the request was stopped", Kind::Stopped);
        // Only when no other address of the host could be reached instead.
        if (forbidden && rc == CURLE_COULDNT_CONNECT)
            throw TransportError("refusing to connect to " + url.host() +
                                     ": a link-local or cloud metadata address",
                                 Kind::Refused);
        throw TransportError(text, rc == CURLE_OPERATION_TIMEDOUT ? Kind::TimedOut : Kind::Failed);
    }
    response.status = transfer.status();
    if (sink) transfer.head(); // an empty body still shows its head
    return response;
}

} // namespace vantrel::host::http
