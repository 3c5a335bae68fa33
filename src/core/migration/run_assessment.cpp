#include "core/migration/run_assessment.h"

#include "core/migration/assessment_json.h"
#include "core/migration/catalogue.h"
#include "core/settings/move_support_docs.h"
#include "core/store/store.h"

namespace vantrel::migration {

AssessmentRun run_assessment(store::Store& store, const std::string& project_id,
                             const AssessmentInput& input, const TaskControl& control) {
    store.get_project(project_id);
    control.report("Loading resources...");
    const auto resources = store.list_resources(project_id);
    const auto relationships = store.list_project_relationships(project_id);
    const std::string docs_base = settings::move_support_docs_url(store.get_settings());
    control.throw_if_stopped();

    control.report("Assessing resources...", 0, resources.size());
    AssessmentRun run;
    run.result = assess(resources, relationships, input, catalogue(), docs_base);
    control.throw_if_stopped();

    const auto& s = run.result.summary;
    store::NewAssessment row;
    row.project_id = project_id;
    row.scenario = run.result.scenario;
    row.scope = run.result.scope;
    row.total_resources = s.total;
    row.supported_count = s.supported + s.supported_with_prereqs + s.conditional;
    row.blocked_count = s.not_supported + s.requires_recreation;
    row.unknown_count = s.unknown;
    row.complexity = run.result.complexity;
    row.assessment_data = to_json_text(run.result);
    run.row = store.add_assessment(row);
    return run;
}

} // namespace vantrel::migration
