// The AI topology architect: the model inspects the project through the read-only project
// tools and answers with a small architecture model, which becomes a tiered draft diagram.
// Its token usage is recorded as "architect" whatever the answer turns out to be.
#pragma once

#include "core/ai/agent/agent_loop.h"
#include "core/ai/ai_call.h"
#include "core/host/host.h"
#include "core/task.h"
#include "core/topology/builder.h"
#include "core/topology/layout.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai {

inline constexpr const char* kArchitectOperation = "architect";
inline constexpr const char* kArchitectNoKey = "Configure your AI API key in Settings first";
inline constexpr const char* kArchitectUserPrompt =
    "Produce the architecture model for this environment as a single JSON object.";
inline constexpr const char* kNothingToDesign =
    "No resources to design an architecture from. Run a discovery first.";
inline constexpr const char* kArchitectStopped = "AI architecture design stopped";
inline constexpr int kArchitectMaxIterations = 10;

const std::string& architect_system_prompt();

struct ArchitectOptions {
    std::function<void(const agent::Step&)> on_step;
    agent::TurnSleeper sleeper = agent::real_turn_sleep;
    std::ostream* diagnostics = nullptr;
};

// The unlaid draft. Throws vantrel::Error(kNothingToDesign) for a project without
// resources, agent::AgentRunError when the loop fails (its tokens recorded first), and
// "Could not parse the AI architecture model: {reason}" for an answer that is no valid
// model (its tokens recorded too).
topology::Topology design_architecture(store::Store& store, host::Host& host,
                                       const std::string& project_id, const AgentCall& call,
                                       const TaskControl& control,
                                       const ArchitectOptions& options = {});

struct ArchitectDraft {
    topology::Topology topology;
    std::int64_t generation = 0; // of the inventory it was designed from
};

// What both front ends run: design_architecture, each tool step reported as progress, the
// result laid out in `direction`. A stopped loop throws Stopped(kArchitectStopped); any
// other loop failure vantrel::Error with the classifier's "ai_generation" text of its cause.
ArchitectDraft design_draft(store::Store& store, host::Host& host, const std::string& project_id,
                            const AgentCall& call, topology::Direction direction,
                            const TaskControl& control, const ArchitectOptions& options = {});

} // namespace vantrel::ai
