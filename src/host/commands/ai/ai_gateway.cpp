/*
 * Sends requests to an AI provider over HTTP and turns failures into the gateway's error texts.
 * generate and relay both get their address and headers from target and build a client tied to the
 * caller's stop token. generate builds the body itself, retries transient failures and reads the
 * reply into a result; relay posts the caller's body once and hands back the parsed JSON.
 */
#include "host/commands/ai/ai_gateway.h"

#include "core/error.h"
#include "core/task.h"
#include "host/commands/ai/ai_reply.h"

#include <condition_variable>
#include <mutex>
#include <ostream>

namespace vantrel::host::ai {

namespace {

// Prompts may carry scanned text that is not valid UTF-8; it is sent with replacement
// characters rather than failing the whole request.
std::string dump_body(const Json& body) {
    // Indent -1 writes compact JSON. The default error handler would throw on invalid UTF-8.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// Nobody notifies the condition variable and the predicate is always false, so the wait ends only
// on the timeout or on a stop request. The mutex is local because it guards no data; the wait
// merely needs a lock.
void real_retry_sleep(std::chrono::milliseconds wait, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, wait, [] { return false; });
}

std::string request_error(const http::TransportError& e) {
    if (e.timed_out()) return "The AI request timed out — try again";
    if (e.over_limit()) return e.what();
    return std::string("Request failed: ") + e.what();
}

// The stream is kept by reference and must outlive the gateway.
AiGateway::AiGateway(settings::AiEndpoints endpoints, http::Timeouts timeouts, RetrySleeper sleeper,
                     std::ostream& diagnostics)
    : endpoints_(std::move(endpoints)), timeouts_(timeouts), sleeper_(std::move(sleeper)),
      diagnostics_(diagnostics) {}

AiGateway::Target AiGateway::target(const std::string& provider_id,
                                    const std::string& api_key) const {
    const Provider p = provider_of(provider_id);
    // An empty base is refused here, before an address is built from it.
    const std::string base = settings::checked_ai_base(endpoints_, provider_id);
    if (base.empty())
        throw Error(std::string("The ") + provider_name(p) +
                    " endpoint has no base address; set it in Settings");
    // The lambda lets the address be parsed inside the initialiser while a parse failure still
    // becomes an Error naming the provider and the base.
    Target t{[&] {
                 try {
                     return http::Url::parse(settings::ai_endpoint_url(base, provider_path(p)));
                 } catch (const std::invalid_argument&) {
                     throw Error(std::string("The ") + provider_name(p) + " base address \"" +
                                 base + "\" is not an absolute address");
                 }
             }(),
             {}};
    // Anthropic takes the key in its own header and requires a version header; the other providers
    // use a bearer token.
    if (p == Provider::Anthropic) {
        t.headers = {{"x-api-key", api_key},
                     {"anthropic-version", "2023-06-01"},
                     {"content-type", "application/json"}};
    } else {
        // A local model server needs no key, and an empty bearer would only confuse it.
        if (p == Provider::OpenAi || !api_key.empty())
            t.headers.push_back({"Authorization", "Bearer " + api_key});
        t.headers.push_back({"Content-Type", "application/json"});
    }
    return t;
}

AiGenerateResult AiGateway::generate(const AiGenerateInput& input, std::stop_token stop) const {
    const std::string provider_id = input.provider.value_or("openai");
    const Provider p = provider_of(provider_id);
    const std::string model = input.model.value_or(default_model(p));
    // default_model is empty for a compatible endpoint, so without a configured model the call
    // ends here, before any request.
    if (model.empty())
        throw Error("The OpenAI-compatible endpoint needs a model name; set it in Settings");
    const Target t = target(provider_id, input.api_key);
    const std::string body =
        dump_body(generate_body(p, model, input.system_prompt, input.user_prompt));
    const http::Client client(kAiProvider, timeouts_, stop);
    http::Response reply;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // The wait grows linearly: one kRetryStep before the second attempt, two before the third.
        if (attempt > 1) sleeper_(kRetryStep * (attempt - 1), stop);
        // The sleeper returns early on a stop without saying so; without this test another request
        // would go out.
        if (stop.stop_requested()) throw Stopped();
        try {
            reply = client.post(t.url, t.headers, body);
        } catch (const http::TransportError& e) {
            // A stop surfaces as a transport error too. It must be told apart first, or it would
            // be retried or reported as a failure.
            if (e.stopped()) throw Stopped();
            const std::string message = request_error(e);
            // Any other transport error, timeouts included, is retried until the attempts run out.
            if (attempt == kMaxAttempts) throw Error(message, http::error_code(e));
            diagnostics_ << "Transient AI transport error (attempt " << attempt << "/"
                         << kMaxAttempts << "): " << message << std::endl;
            continue;
        }
        // Leaves the loop with the reply in hand, good or bad: a success, a failure not worth
        // repeating, or whatever the last attempt brought. The status check after the loop sorts
        // them.
        if (reply.ok() || attempt == kMaxAttempts ||
            !is_transient_provider_error(reply.status, reply.body))
            break;
        diagnostics_ << "Transient AI provider error (attempt " << attempt << "/" << kMaxAttempts
                     << "): " << reply.status << std::endl;
    }
    if (!reply.ok())
        throw Error(provider_api_error(provider_name(p), reply.status, reply.body),
                    error_code_for_status(reply.status));
    return read_generate_reply(p, reply.body, model);
}

Json AiGateway::relay(const ProviderRequest& request, std::stop_token stop) const {
    const Target t = target(request.provider, request.api_key);
    const http::Client client(kAiProvider, timeouts_, stop);
    http::Response reply;
    try {
        reply = client.post(t.url, t.headers, dump_body(request.body));
    } catch (const http::TransportError& e) {
        if (e.stopped()) throw Stopped();
        throw Error(request_error(e), http::error_code(e));
    }
    // No retry here, even for a transient status. The error text names the provider by the id from
    // the request, where generate uses the display name.
    if (!reply.ok())
        throw Error(provider_api_error(request.provider, reply.status, reply.body),
                    error_code_for_status(reply.status));
    try {
        return Json::parse(reply.body);
    } catch (const std::exception& e) {
        throw Error(http::excerpt(e.what())); // a parse error quotes what it read
    }
}

} // namespace vantrel::host::ai
