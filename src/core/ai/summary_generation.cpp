/*
 * Makes a project's summary with one AI call: the inventory is read and counted, sent as a prompt,
 * and the answer is split into sections and saved as one row. Control runs straight down on the
 * calling thread, with a stop checked just before and just after the call. The inventory
 * generation taken at the start is carried to the final write, which is made conditional on it.
 */
#include "core/ai/summary_generation.h"

#include "core/ai/ai_call.h"
#include "core/ai/summary_prompt.h"
#include "core/store/inventory_generation.h"
#include "core/store/store.h"

namespace vantrel::ai {

SummaryRun generate_summary(store::Store& store, host::Host& host, const std::string& project_id,
                            const TaskControl& control) {
    const store::Project project = store.get_project(project_id);
    // Read before the resources: taken after them, it could already include a change that the rows
    // in the prompt do not show.
    const std::int64_t generation = store::inventory_generation(store.database(), project_id);
    const AiCallSettings call = ai_call_settings(store.get_settings(), host);
    control.report("Reading the inventory...");
    const std::vector<store::Resource> resources = store.list_resources(project_id);
    const TypeCounts counts = type_counts(resources);

    host::AiGenerateInput input;
    input.system_prompt = kSummarySystemPrompt;
    input.user_prompt = summary_user_prompt(project, resources);
    input.provider = call.provider;
    input.model = call.model;
    input.api_key = call.api_key;
    control.throw_if_stopped(kSummaryStopped);
    control.report("Analyzing your environment with AI...");
    host::AiGenerateResult result;
    try {
        result = host.generate_ai_text(input, control.stop);
    } catch (const Stopped&) {
        // A stop raised inside the call leaves with this run's own text, as the header promises.
        throw Stopped(kSummaryStopped);
    }

    // The provider has billed the call by now, so it is counted even if the user stops.
    store.record_token_usage({project_id, kSummaryOperation, call.provider, result.model,
                              result.prompt_tokens, result.completion_tokens});
    control.throw_if_stopped(kSummaryStopped);

    store::SummaryInput row = summary_from_answer(project_id, result.text, counts);
    row.model_used = model_used(result.model, call);
    return {store::write_if_unchanged(store.database(), project_id, generation, "the summary",
                                      [&] { return store.save_summary(row); }),
            result.truncated};
}

} // namespace vantrel::ai
