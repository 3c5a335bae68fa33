// The provider formats of the AI gateway: which interface a provider id means, the
// generation request body, the reading of a reply, and the error texts the screens and the
// agent's retry rule recognise. Pure functions, so the fuzzer and the tables test them
// without a network.
#pragma once

#include "core/host/models.h"
#include "core/settings/ai_settings.h"

#include <chrono>
#include <string>

namespace vantrel::host::ai {

enum class Provider { OpenAi, Anthropic, Compatible };

// Exactly "anthropic" is Anthropic and exactly "openai-compatible" the private endpoint;
// every other text, an empty one included, is OpenAI.
Provider provider_of(const std::string& id);
// "OpenAI", "Anthropic" or "OpenAI-compatible": the name the error texts give.
const char* provider_name(Provider p);
// The interface path under the provider's base address.
const char* provider_path(Provider p);
// Empty for the private endpoint, whose model the user names.
std::string default_model(Provider p);

inline constexpr int kMaxOutputTokens = 8192;
inline constexpr int kMaxAttempts = 3;
inline constexpr std::chrono::milliseconds kRetryStep{1200};

using settings::is_reasoning_model;

Json generate_body(Provider p, const std::string& model, const std::string& system_prompt,
                   const std::string& user_prompt);

// 429, 5xx, or a 401 whose body says "insufficient permissions".
bool is_transient_provider_error(int status, const std::string& body);

// "{provider} API error {status} ({code}): {message}", the code part only when the body
// names one.
std::string provider_api_error(const std::string& provider, int status, const std::string& body);

// "The model returned no text ({label}: {reason}) — try again or adjust the request".
std::string empty_response_error(const std::string& label, const std::string& reason);

// Reads a successful generation reply. Throws vantrel::Error with the JSON reader's
// description for a body that is not JSON, and with the token-budget or no-text message
// when the answer holds no text.
AiGenerateResult read_generate_reply(Provider p, const std::string& body,
                                     const std::string& requested_model);

} // namespace vantrel::host::ai
