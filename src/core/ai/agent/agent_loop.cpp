/*
 * Alternates model turns and tool calls over one growing conversation until a reply asks for no
 * tool or the turns run out. `go` drives the loop: `turn` sends the conversation so far, and
 * `run_tools` appends the reply and its results for the next turn to read. Usage, steps and
 * iterations build up in the shared `result`, so `run_agent` can still report them when a run
 * fails partway.
 */
#include "core/ai/agent/agent_loop.h"

#include <map>

namespace vantrel::ai::agent {

namespace {

struct Run {
    const AgentEnvironment& env;
    const AgentRequest& request;
    // Points into `request.tools`, so that vector must outlive the run and stay unmoved.
    std::map<std::string, const Tool*, std::less<>> tools;
    std::vector<Message> conversation;
    LoopResult result;

    TurnResult turn(const std::string& system, std::optional<std::string> tool_choice) {
        // Checked before every turn, the final one included, so a stopped run starts no further
        // model call.
        env.control.throw_if_stopped();
        TurnRequest r{request.provider, request.model,  request.api_key,       system,
                      &conversation,    &request.tools, std::move(tool_choice)};
        try {
            TurnResult t =
                model_turn({env.host, env.control.stop, env.sleeper, env.diagnostics}, r);
            result.usage += t.usage;
            return t;
        } catch (const EmptyCompletionError& e) {
            // The provider billed the reply even though it was empty.
            result.usage += e.usage();
            throw;
        }
    }

    std::string execute(const ToolCall& call) const {
        auto it = tools.find(call.name);
        if (it == tools.end()) return "Error: unknown tool \"" + call.name + "\".";
        // A failing tool doesn't end the run: its error text becomes the result the model reads,
        // as with an unknown tool name.
        try {
            return it->second->execute(call.args);
        } catch (const std::exception& e) {
            return "Error executing " + call.name + ": " + e.what();
        }
    }

    void run_tools(const TurnResult& t) {
        // The assistant message must precede its tool results, which refer back to its calls by
        // id.
        Message assistant;
        assistant.role = Message::Role::Assistant;
        assistant.text = t.text;
        assistant.tool_calls = t.tool_calls;
        assistant.raw_content = t.raw_content;
        conversation.push_back(std::move(assistant));
        for (const ToolCall& call : t.tool_calls) {
            Step step{call.name, call.args, execute(call)};
            // Stores a copy, because `step.result` is moved into the conversation below. `on_step`
            // runs outside the catch in `execute`, so an exception from it ends the run.
            result.steps.push_back(step);
            if (request.on_step) request.on_step(step);
            Message tool;
            tool.role = Message::Role::Tool;
            tool.tool_call_id = call.id;
            tool.name = call.name;
            tool.result = std::move(step.result);
            conversation.push_back(std::move(tool));
        }
    }

    // Moves `result` out, so it must be the last use of this Run. Usage and steps are already in
    // place; `truncated` and `model` describe the last turn only.
    LoopResult finish(const TurnResult& t, std::string answer, int iterations) {
        result.answer = std::move(answer);
        result.iterations = iterations;
        result.truncated = t.truncated;
        result.model = t.model;
        return std::move(result);
    }

    LoopResult go() {
        for (const Tool& t : request.tools)
            tools.emplace(t.name, &t);
        Message user;
        user.text = request.user_prompt;
        conversation.push_back(std::move(user));
        for (int w = 0; w < request.max_iterations; ++w) {
            const TurnResult t = turn(request.system, std::nullopt);
            // Set only once the turn has succeeded: a failure in the third turn reports 2
            // iterations.
            result.iterations = w + 1;
            if (t.tool_calls.empty()) return finish(t, t.text, w + 1);
            run_tools(t);
        }
        // With a limit of 8 this is a ninth model call, yet 8 iterations are reported. With a
        // limit of 0 it is the only call. Tool calls in this reply are not run.
        const TurnResult t = turn(request.system + "\n\n" + kLimitSuffix, "none");
        return finish(t, t.text.empty() ? kNoFinalAnswer : t.text, request.max_iterations);
    }
};

} // namespace

LoopResult run_agent(const AgentEnvironment& env, const AgentRequest& request) {
    // Declared outside the try block so that the handler can still read the partial result.
    Run run{env, request, {}, {}, {}};
    try {
        return run.go();
    } catch (const std::exception& e) {
        const bool stopped = dynamic_cast<const Stopped*>(&e) != nullptr;
        throw AgentRunError(e.what(), run.result.usage, std::move(run.result.steps),
                            run.result.iterations, std::current_exception(), stopped);
    }
}

std::string cause_text(const AgentRunError& error) {
    // An exception_ptr can only be inspected by rethrowing it. A null cause falls through to the
    // run error's own text.
    try {
        if (error.cause()) std::rethrow_exception(error.cause());
    } catch (const std::exception& cause) {
        return cause.what();
    }
    return error.what();
}

ErrorCode cause_code(const AgentRunError& error) {
    try {
        if (error.cause()) std::rethrow_exception(error.cause());
    } catch (const std::exception& cause) {
        return error_code_of(cause);
    }
    return error_code_of(error);
}

} // namespace vantrel::ai::agent
