/*
 * Sends single HTTP requests through libcurl and parses URLs with curl's own parser, so the host
 * that is checked is the one that is requested. get, post and get_streamed all end in
 * Client::send, which accepts only HTTPS or loopback HTTP, creates a fresh easy handle, runs the
 * transfer on the calling thread and returns a Response. Meanwhile curl calls back into the
 * functions here to collect headers and body, feed a StreamSink or notice a stop request. An HTTP
 * error status is an ordinary Response; a request that is refused, stopped or broken off throws
 * TransportError.
 */
#include "host/http/http_client.h"

#include "core/settings/endpoints.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>

namespace vantrel::host::http {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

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

size_t on_body(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// curl passes one complete header line per call. "Content-Type: text/html" is stored under
// content-type with the value text/html; a repeated name keeps the last value, and the blank line
// that ends the headers has no colon and is skipped.
size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(user);
    std::string line(data, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear(); // a new response begins (for example after "100 Continue")
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? "" : value.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        (*headers)[lower(line.substr(0, colon))] = value;
    }
    return size * n;
}

// Shared between send and on_stream_body for one streamed transfer. failure holds an exception
// thrown by the sink, since it must not unwind through curl's C code; send rethrows it once curl
// has returned.
struct StreamState {
    CURL* h = nullptr;
    Response* response = nullptr;
    const StreamSink* sink = nullptr;
    bool head_seen = false, streaming = false;
    std::exception_ptr failure;

    // Headers are complete once the first body byte arrives (or the transfer ends).
    void head() {
        if (head_seen) return;
        head_seen = true;
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // send sets the status only after the transfer, so on_head needs it filled in here.
        response->status = static_cast<int>(status);
        streaming = sink->on_head(*response);
    }
};

size_t on_stream_body(char* data, size_t size, size_t n, void* user) {
    auto* state = static_cast<StreamState*>(user);
    try {
        state->head();
        // The answer of on_head decides where the bytes go: to the sink, or into response.body, as
        // with an error page.
        if (state->streaming)
            state->sink->on_chunk(std::string_view(data, size * n));
        else
            state->response->body.append(data, size * n);
    } catch (...) {
        state->failure = std::current_exception();
        return 0; // a short count makes curl abandon the transfer
    }
    return size * n;
}

// A non-zero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which send reports
// as stopped. curl also calls this while no data moves, so a stalled transfer can be stopped too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(user)->stop_requested() ? 1 : 0;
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
    // CURLU_NON_SUPPORT_SCHEME lets a scheme unknown to curl parse; the HTTPS checks refuse it
    // later with a message of their own.
    if (curl_url_set(h, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        throw std::invalid_argument("not an absolute URL");
    url.scheme_ = lower(get_part(h, CURLUPART_SCHEME));
    url.host_ = lower(get_part(h, CURLUPART_HOST));
    // Host names compare case-insensitively; the request uses the lower-case form checked.
    if (!url.host_.empty() && curl_url_set(h, CURLUPART_HOST, url.host_.c_str(), 0) != CURLUE_OK)
        throw std::invalid_argument("not an absolute URL");
    url.text_ = get_part(h, CURLUPART_URL);
    // With CURLU_DEFAULT_PORT an https URL without a port gives 443; a scheme without a known
    // default gives an empty string and so port 0.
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

Client::Client(Timeouts timeouts, std::stop_token stop)
    : timeouts_(timeouts), stop_(std::move(stop)) {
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

Response Client::send(const Url& url, const Headers& headers, const std::string* body,
                      const StreamSink* sink) const {
    const bool loopback = is_loopback_host(url.host());
    if (url.scheme() != "https" && !(url.scheme() == "http" && loopback))
        throw TransportError("refusing to send a request to " + url.scheme() + "://" + url.host() +
                                 " (only HTTPS is allowed)",
                             false);
    if (stop_.stop_requested()) throw TransportError("the request was stopped", false, true);
    Easy easy;
    // No fallback to a client with default settings: without a handle there is no request.
    if (!easy.h) throw TransportError("could not create an HTTP client", false);
    CURL* h = easy.h;
    Response response;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_CURLU, url.handle_->h);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as a plain 3xx response, since its target would not have passed the
    // scheme check above.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which matters when requests run on several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // curl reads 0 as its own default here, and as no limit at all for the overall timeout.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.overall.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    StreamState stream{h, &response, sink};
    if (sink) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_stream_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &stream);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);
    // A token that can never be stopped needs no polling. Without NOPROGRESS set to 0 curl would
    // not call on_progress.
    if (stop_.stop_possible()) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop_);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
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
        // curl keeps this pointer without copying the bytes, which holds because body outlives the
        // blocking call below. The explicit size lets the body be empty or contain NUL bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(h);
    // Checked before rc: a throwing sink also shows up as a curl write error, which would hide the
    // real exception.
    if (stream.failure) std::rethrow_exception(stream.failure);
    if (rc != CURLE_OK) {
        const std::string text = error[0] ? error : curl_easy_strerror(rc);
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            throw TransportError("the request was stopped", false, true);
        throw TransportError(text, rc == CURLE_OPERATION_TIMEDOUT);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (sink) stream.head(); // an empty body still shows its head
    return response;
}

} // namespace vantrel::host::http
