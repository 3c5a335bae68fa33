// The agent tool loop: the model investigates through read-only tools, turn by turn, until
// it answers in plain text or the iteration limit forces a final answer.
#pragma once

#include "core/ai/agent/conversation.h"
#include "core/ai/agent/model_turn.h"
#include "core/task.h"

#include <functional>
#include <string>
#include <vector>

namespace vantrel::ai::agent {

inline constexpr int kDefaultMaxIterations = 8;
inline constexpr const char* kLimitSuffix =
    "You have reached the investigation limit. Give your best final answer now using what "
    "you've gathered.";
inline constexpr const char* kNoFinalAnswer =
    "(Reached the investigation step limit without a final answer.)";

struct AgentRequest {
    std::string provider, model, api_key, system, user_prompt;
    std::vector<Tool> tools;
    int max_iterations = kDefaultMaxIterations;
    std::function<void(const Step&)> on_step; // once per executed tool call, in order
};

struct AgentEnvironment {
    host::Host& host;
    const TaskControl& control; // Stop ends the run between turns and aborts the call in flight
    TurnSleeper sleeper = real_turn_sleep;
    std::ostream* diagnostics = nullptr;
};

// Throws AgentRunError, whatever failed (a stop included).
LoopResult run_agent(const AgentEnvironment& env, const AgentRequest& request);

// The text and the code of a failed run's underlying failure (the run error's own when it
// has no cause): what the error classifier reads.
std::string cause_text(const AgentRunError& error);
ErrorCode cause_code(const AgentRunError& error);

} // namespace vantrel::ai::agent
