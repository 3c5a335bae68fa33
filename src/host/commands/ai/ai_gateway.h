// The AI gateway: one-shot generations with their retry policy and the single-attempt
// relay of a caller-built body. Stateless between calls; every call builds its own HTTP
// client, and the key goes only to the configured base address of its provider.
#pragma once

#include "core/host/models.h"
#include "core/settings/ai_endpoints.h"
#include "host/http/http_client.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <stop_token>

namespace vantrel::host::ai {

// Waits between attempts, returning early when `stop` fires; tests inject one that only
// records.
using RetrySleeper = std::function<void(std::chrono::milliseconds, std::stop_token)>;
void real_retry_sleep(std::chrono::milliseconds wait, std::stop_token stop);

// An answer of the longest output a request asks for is a few hundred kilobytes.
inline const http::Peer kAiProvider{"The AI provider", 16 * 1024 * 1024};

// "The AI request timed out — try again", the limit's own message ("The AI provider's
// reply exceeded 16 MB", "The AI provider stopped sending data"), or "Request failed:
// {description}".
std::string request_error(const http::TransportError& e);

class AiGateway {
public:
    // Diagnostic lines (one per retried attempt) go to `diagnostics`.
    AiGateway(settings::AiEndpoints endpoints, http::Timeouts timeouts, RetrySleeper sleeper,
              std::ostream& diagnostics);

    // Throws vantrel::Stopped when `stop` fires, vantrel::Error with the gateway's texts
    // otherwise.
    AiGenerateResult generate(const AiGenerateInput& input, std::stop_token stop) const;
    Json relay(const ProviderRequest& request, std::stop_token stop) const;

private:
    struct Target {
        http::Url url;
        http::Headers headers;
    };
    Target target(const std::string& provider_id, const std::string& api_key) const;

    settings::AiEndpoints endpoints_;
    http::Timeouts timeouts_;
    RetrySleeper sleeper_;
    std::ostream& diagnostics_;
};

} // namespace vantrel::host::ai
