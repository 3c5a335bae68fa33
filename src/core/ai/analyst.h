// The AI analyst: one question about a project answered by the agent tool loop over the
// project tool set, with its token usage recorded whether the run succeeds or not. The
// assistant page runs it on a worker and the CLI directly.
#pragma once

#include "core/ai/agent/agent_loop.h"
#include "core/ai/ai_call.h"
#include "core/host/host.h"
#include "core/task.h"

#include <functional>
#include <map>
#include <string>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai {

inline constexpr const char* kAnalystOperation = "ai_analyst";
inline constexpr const char* kAnalystNoKey = "Configure your AI API key in Settings first";
inline constexpr const char* kAnalystTruncated =
    "The response was cut off. Consider asking a narrower question";

// The base text and the role text, as the model reads them.
const std::string& analyst_system_prompt();

using AnalystCall = AgentCall;

// agent_call with kAnalystNoKey.
AnalystCall analyst_call(const std::map<std::string, std::string>& settings, host::Host& host);

struct AnalystOptions {
    std::function<void(const agent::Step&)> on_step;
    agent::TurnSleeper sleeper = agent::real_turn_sleep;
    std::ostream* diagnostics = nullptr;
};

// Every question is answered on its own: nothing of earlier questions is sent. Throws
// agent::AgentRunError after recording the tokens the run had used.
agent::LoopResult ask_analyst(store::Store& store, host::Host& host, const std::string& project_id,
                              const std::string& question, const AnalystCall& call,
                              const TaskControl& control, const AnalystOptions& options = {});

} // namespace vantrel::ai
