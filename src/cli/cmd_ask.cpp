// ask: one question about a project answered by the AI analyst, with the provider and
// model the settings page stores and the key from the keychain. Each tool call the answer
// rests on is reported on standard error as it runs.
#include "cli/command.h"
#include "core/ai/agent/step_labels.h"
#include "core/ai/analyst.h"
#include "core/error.h"
#include "core/error_classifier.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <iostream>

namespace vantrel::cli {

namespace {

using ai::agent::Json;

Json as_json(const ai::agent::LoopResult& r) {
    Json steps = Json::array();
    for (const auto& s : r.steps)
        steps.push_back({{"name", s.name}, {"args", s.args}, {"result", s.result}});
    return Json{{"answer", r.answer},
                {"steps", std::move(steps)},
                {"iterations", r.iterations},
                {"usage",
                 {{"prompt_tokens", r.usage.prompt_tokens},
                  {"completion_tokens", r.usage.completion_tokens}}},
                {"truncated", r.truncated},
                {"model", r.model}};
}

// The message a user reads for a failed run: the classifier's, for the underlying failure.
std::string failure_message(const ai::agent::AgentRunError& e) {
    return classify_error(ai::agent::cause_code(e), ai::agent::cause_text(e),
                          ErrorContext::AiGeneration);
}

int ask(Context& c) {
    const std::string& project = c.args.word(1, "PROJECT");
    const std::string question(text::trim(c.args.word(2, "QUESTION")));
    if (question.empty()) throw Error("Missing argument: QUESTION");
    c.store.get_project(project); // "Project not found"
    const ai::AnalystCall call = ai::analyst_call(c.store.get_settings(), c.host());
    ai::AnalystOptions options;
    options.on_step = [](const ai::agent::Step& s) {
        std::cerr << s.name << ": " << ai::agent::step_label(s.name, s.args) << std::endl;
    };
    ai::agent::LoopResult result;
    try {
        result = ai::ask_analyst(c.store, c.host(), project, question, call, {}, options);
    } catch (const ai::agent::AgentRunError& e) {
        throw Error(failure_message(e), ai::agent::cause_code(e));
    }
    if (result.truncated) std::cerr << ai::kAnalystTruncated << '\n';
    if (c.json)
        c.out << as_json(result).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    else
        c.out << result.answer << '\n';
    return 0;
}

} // namespace

void add_ask_commands(std::vector<Command>& table) {
    table.push_back({"ask", "", "ask PROJECT QUESTION [--json]", ask});
}

} // namespace vantrel::cli
