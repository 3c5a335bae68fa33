// The providers' native tool-calling formats: request bodies built from the neutral
// conversation and replies parsed back into one model turn. Pure functions; the host only
// adds the endpoint and the key.
#pragma once

#include "core/ai/agent/conversation.h"

namespace vantrel::ai::agent {

inline constexpr const char* kAnthropicProvider = "anthropic";

// Anthropic's body for provider "anthropic", OpenAI's for every other provider.
Json request_body(const TurnRequest& request);

// The turn a reply holds. Throws EmptyCompletionError (with the reply's usage) when it has
// neither text nor tool calls.
TurnResult parse_reply(const std::string& provider, const Json& reply,
                       const std::string& requested_model);

} // namespace vantrel::ai::agent
