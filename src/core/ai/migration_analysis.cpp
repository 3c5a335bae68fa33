/*
 * Runs one AI call over a project's newest assessment and writes the answer back onto that same
 * row. Data goes from the store through the parser and prompt builder to the host, then back to
 * the store. The lookups, the parse and the key check come before the call, so a failure there
 * costs no tokens.
 */
#include "core/ai/migration_analysis.h"

#include "core/ai/ai_call.h"
#include "core/ai/migration_prompt.h"
#include "core/error.h"
#include "core/migration/assessment_json.h"
#include "core/migration/migration_csv.h"
#include "core/store/store.h"

namespace vantrel::ai {

MigrationAnalysisRun generate_migration_analysis(store::Store& store, host::Host& host,
                                                 const std::string& project_id,
                                                 const TaskControl& control) {
    const store::Project project = store.get_project(project_id);
    control.report("Reading the assessment...");
    const auto latest = store.latest_assessment(project_id);
    const auto result = latest ? migration::parse_assessment(latest->assessment_data)
                               : std::optional<migration::AssessmentResult>();
    // Stored data that does not parse ends in the same error as no assessment at all. Past this
    // line `latest` holds a value, which the later uses of `latest->id` rely on.
    if (!result) throw Error(std::string(migration::kNoAssessment));
    const AiCallSettings call = ai_call_settings(store.get_settings(), host, kMigrationNoApiKey);

    host::AiGenerateInput input;
    input.system_prompt = kMigrationSystemPrompt;
    input.user_prompt = migration_user_prompt(project.name, *result);
    input.provider = call.provider;
    input.model = call.model;
    input.api_key = call.api_key;
    control.throw_if_stopped(kMigrationAnalysisStopped);
    control.report("Analyzing the assessment with AI...");
    host::AiGenerateResult answer;
    try {
        answer = host.generate_ai_text(input, control.stop);
    } catch (const Stopped&) {
        // Rethrown with this operation's own text, so a stop during the call reads the same as one
        // caught by the checks around it.
        throw Stopped(kMigrationAnalysisStopped);
    }
    // Billed by the provider whatever happens next, so counted before a late Stop.
    store.record_token_usage({project_id, kMigrationAnalysisOperation, call.provider, answer.model,
                              answer.prompt_tokens, answer.completion_tokens});
    control.throw_if_stopped(kMigrationAnalysisStopped);
    store.save_ai_analysis(project_id, latest->id, answer.text);
    return {latest->id, answer.text, answer.truncated};
}

} // namespace vantrel::ai
