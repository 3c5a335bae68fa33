/*
 * Turns a project's inventory into a draft architecture diagram designed by a model.
 * design_architecture runs the agent loop over the project tools, records the tokens, then parses
 * the JSON answer and converts it against the stored resources. design_draft wraps it for the
 * front ends: it notes the inventory generation, reports each tool step as progress, translates
 * loop failures into user-facing errors and lays out the nodes. Nothing but token usage is written
 * to the store here; the draft is returned to the caller.
 */
#include "core/ai/architect.h"

#include "core/ai/agent/project_tools.h"
#include "core/ai/agent/step_labels.h"
#include "core/error_classifier.h"
#include "core/store/inventory_generation.h"
#include "core/store/store.h"
#include "core/topology/architect_conversion.h"

namespace vantrel::ai {

namespace {

// The answer goes straight to topology::parse_architecture_model, so a change to the JSON shape
// asked for here needs a matching change in the parser. Several groups may share a layer: Data and
// Integration are both 2 in the suggested order.
constexpr const char* kSystem =
    R"(You are a senior Azure solutions architect producing a CLEAN, DRAFT architecture diagram for an environment you are seeing for the first time. The goal is a readable, whiteboard-style diagram a human can grasp at a glance, NOT an exhaustive inventory of every resource.

Process:
1. Call list_resource_types and list_resources to see the REAL resources. Only ever reference resources returned by the tools. Never invent names.
2. Decide what MATTERS on an architecture diagram. Show the primary application, data, integration, identity, and monitoring components. Aim for roughly 8–15 visible nodes.
3. HIDE the secondary "plumbing" that clutters a diagram: Network Security Groups, Network Interfaces, Network Watchers, Smart Detection / alert rules, route tables, and similar low-level resources. Put their EXACT names in the "omit" list so they are not drawn.
4. Group the remaining (visible) resources into logical tiers. For EACH group set a "layer" number describing the top-to-bottom architecture flow (0 = top). Conventional layering: Presentation/Web = 0, Application/API = 1, Data = 2, Integration = 2, Identity & Security = 3, Monitoring & Ops = 3. This is your call as the architect: order the tiers the way the architecture actually flows.
5. Propose ALL the meaningful connections. This is the most important part. A real architecture has clear data/control flow: web → API, API → database, API → storage, apps → key vault, apps → monitoring, etc. Don't be sparse. Use EXACT names, confidence 0–1, only between real resources.
6. Note recognized patterns and any assumptions a reviewer should know.

Respond with ONLY a single JSON object (no markdown fences, no prose) of EXACTLY this shape:
{
  "groups": [{ "id": "tier-web", "label": "Presentation / Web", "layer": 0 }],
  "assignments": [{ "resource": "<exact name>", "group": "<group id>" }],
  "omit": ["<exact name of a plumbing resource to hide>"],
  "connections": [{ "from": "<exact name>", "to": "<exact name>", "label": "uses", "confidence": 0.6 }],
  "patterns": ["n-tier web application"],
  "assumptions": ["Database connection inferred from naming"]
}
Assign every NON-omitted resource to a group, give every group a layer, and draw the connections. Keep it clean and readable.
In every label, pattern, and assumption you write: do not use em dashes (—). Use commas, colons, or separate sentences instead.)";

} // namespace

const std::string& architect_system_prompt() {
    static const std::string prompt = kSystem;
    return prompt;
}

topology::Topology design_architecture(store::Store& store, host::Host& host,
                                       const std::string& project_id, const AgentCall& call,
                                       const TaskControl& control,
                                       const ArchitectOptions& options) {
    // Read once before the loop and used again for the conversion, so the answer is matched
    // against this list and not against a later state of the store.
    const auto resources = store.list_resources(project_id);
    // Thrown before the model is called, so an empty project costs no tokens.
    if (resources.empty()) throw Error(kNothingToDesign);
    agent::AgentRequest request{call.provider,
                                call.model,
                                call.api_key,
                                architect_system_prompt(),
                                kArchitectUserPrompt,
                                agent::project_tool_set(store, project_id),
                                kArchitectMaxIterations,
                                options.on_step};
    // Shared by the success and failure paths. Both book the requested model, unlike ask_analyst,
    // which prefers the name the host reports.
    auto record = [&](const agent::Usage& usage) {
        store.record_token_usage({project_id, kArchitectOperation, call.provider, call.model,
                                  usage.prompt_tokens, usage.completion_tokens});
    };
    // Declared outside the try so that the handler covers the loop alone. Recording, parsing and
    // conversion run after it, and their errors cannot lead to a second usage record.
    agent::LoopResult result;
    try {
        result = agent::run_agent({host, control, options.sleeper, options.diagnostics}, request);
    } catch (const agent::AgentRunError& e) {
        // The provider billed every answered turn, also of a run that failed or was stopped.
        record(e.usage());
        throw;
    }
    // Before the answer is read: a rejected answer was billed all the same.
    record(result.usage);
    return topology::convert_architecture(topology::parse_architecture_model(result.answer),
                                          resources);
}

// Only AgentRunError is translated here. The error for a project without resources and the one for
// an unreadable answer pass through with their own text.
ArchitectDraft design_draft(store::Store& store, host::Host& host, const std::string& project_id,
                            const AgentCall& call, topology::Direction direction,
                            const TaskControl& control, const ArchitectOptions& options) {
    ArchitectDraft out;
    // Taken before the resources are read, so the number is never newer than the inventory the
    // draft is based on. A caller can compare it with the current generation to notice a change
    // made meanwhile.
    out.generation = store::inventory_generation(store.database(), project_id);
    control.report("Designing the architecture...");
    // A copy, because the caller's options are const and on_step is replaced below. The sleeper
    // and the diagnostics stream carry over.
    ArchitectOptions reporting = options;
    std::size_t steps = 0;
    reporting.on_step = [&](const agent::Step& step) {
        // The count is raised before it is reported, so the first step shows as 1. It is sent
        // without a total, as the number of steps is not known in advance.
        control.report(step.name + ": " + agent::step_label(step.name, step.args), ++steps);
        // The caller's own callback still runs, after the progress report. An empty std::function
        // would throw when called, hence the test.
        if (options.on_step) options.on_step(step);
    };
    try {
        out.topology = design_architecture(store, host, project_id, call, control, reporting);
    } catch (const agent::AgentRunError& e) {
        // Tested before classification, so that a stop by the user reaches the front end as
        // Stopped and not as a failed generation.
        if (e.stopped()) throw Stopped(kArchitectStopped);
        // The code of the underlying cause serves twice: it guides the classifier's text and
        // travels on the new Error, so callers can still branch on it.
        const ErrorCode code = agent::cause_code(e);
        throw Error(classify_error(code, agent::cause_text(e), ErrorContext::AiGeneration), code);
    }
    control.report("Laying out the draft...");
    // Positions the nodes in place, and only once a valid model has been converted.
    topology::layout(out.topology.document.nodes, direction);
    return out;
}

} // namespace vantrel::ai
