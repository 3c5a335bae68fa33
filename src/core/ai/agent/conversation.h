// The agent tool loop's own vocabulary: tools, the provider-neutral conversation, one
// model turn's request and result, the steps a run reports and its two failures.
#pragma once

#include "core/error.h"
#include "core/host/models.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::ai::agent {

using Json = host::Json;

struct Tool {
    std::string name, description;
    Json input_schema;                               // a JSON Schema object
    std::function<std::string(const Json&)> execute; // arguments object -> result text
};

struct ToolCall {
    std::string id, name;
    Json args = Json::object();
};

struct Message {
    enum class Role { User, Assistant, Tool } role = Role::User;
    std::string text;                 // user and assistant
    std::vector<ToolCall> tool_calls; // assistant
    Json raw_content = Json::array(); // assistant, Anthropic only: the reply's blocks as received
    std::string tool_call_id, name;   // tool
    std::string result;               // tool
};

struct Usage {
    std::int64_t prompt_tokens = 0, completion_tokens = 0;
    Usage& operator+=(const Usage& o) {
        prompt_tokens += o.prompt_tokens;
        completion_tokens += o.completion_tokens;
        return *this;
    }
};

inline constexpr int kDefaultMaxTokens = 8192;

struct TurnRequest {
    std::string provider, model, api_key, system;
    const std::vector<Message>* messages = nullptr;
    const std::vector<Tool>* tools = nullptr;
    std::optional<std::string> tool_choice; // absent, or "none" to forbid tool use
    int max_tokens = kDefaultMaxTokens;
};

struct TurnResult {
    std::string text;
    std::vector<ToolCall> tool_calls;
    std::string stop_reason;
    bool truncated = false;
    std::string model;
    Usage usage;
    Json raw_content = Json::array(); // Anthropic only
};

struct Step {
    std::string name;
    Json args;
    std::string result;
};

struct LoopResult {
    std::string answer;
    std::vector<Step> steps;
    int iterations = 0;
    Usage usage;
    bool truncated = false;
    std::string model;
};

// A reply with neither text nor tool calls; never retried.
class EmptyCompletionError : public Error {
public:
    EmptyCompletionError(const std::string& message, Usage usage) : Error(message), usage_(usage) {}
    const Usage& usage() const { return usage_; }

private:
    Usage usage_;
};

// Any failure of a run, with what the run had done by then. `cause()` is the underlying
// failure (a host error text, an EmptyCompletionError, or vantrel::Stopped).
class AgentRunError : public Error {
public:
    AgentRunError(const std::string& message, Usage usage, std::vector<Step> steps, int iterations,
                  std::exception_ptr cause, bool stopped)
        : Error(message), usage_(usage), steps_(std::move(steps)), iterations_(iterations),
          cause_(std::move(cause)), stopped_(stopped) {}
    const Usage& usage() const { return usage_; }
    const std::vector<Step>& steps() const { return steps_; }
    int iterations() const { return iterations_; }
    const std::exception_ptr& cause() const { return cause_; }
    bool stopped() const { return stopped_; } // the user stopped the run

private:
    Usage usage_;
    std::vector<Step> steps_;
    int iterations_ = 0;
    std::exception_ptr cause_;
    bool stopped_ = false;
};

} // namespace vantrel::ai::agent
