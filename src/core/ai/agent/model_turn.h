// One model turn: the body built once, sent through the host's single-attempt relay with
// this path's retry policy, and the reply parsed.
#pragma once

#include "core/ai/agent/conversation.h"
#include "core/host/host.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <stop_token>
#include <string>

namespace vantrel::ai::agent {

inline constexpr int kTurnAttempts = 3;
inline constexpr std::chrono::milliseconds kTurnRetryStep{1200};

// Waits between attempts, returning early when `stop` fires; tests inject one that records.
using TurnSleeper = std::function<void(std::chrono::milliseconds, std::stop_token)>;
void real_turn_sleep(std::chrono::milliseconds wait, std::stop_token stop);

// A host failure text worth another attempt: throttling, a 5xx status, an overloaded or
// timed-out provider.
bool is_transient_failure(const std::string& message);

struct TurnContext {
    host::Host& host;
    std::stop_token stop;
    TurnSleeper sleeper = real_turn_sleep;
    std::ostream* diagnostics = nullptr; // the retry lines; standard error when null
};

// Throws EmptyCompletionError, vantrel::Stopped, or vantrel::Error with the host's text.
TurnResult model_turn(const TurnContext& context, const TurnRequest& request);

} // namespace vantrel::ai::agent
