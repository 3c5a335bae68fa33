#include "core/migration/run_assessment.h"

#include "core/migration/assessment_json.h"
#include "core/migration/catalogue.h"
#include "core/settings/move_support_docs.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/inventory_scan.h"
#include "core/store/store.h"

#include <algorithm>
#include <cstdint>

namespace vantrel::migration {

namespace {

// What the run keeps of a stored row: its Azure type is read from the row's texts while
// the database still holds them, so the texts themselves are never copied.
struct ReadRow {
    std::string id, name, type;
    std::optional<std::string> azure_type;
    std::int64_t position = 0;
};

// The project's resources in scope, and the order to add them in: the store's name order
// (equal names as stored), sorted here so the database's sorter never carries the rows'
// long texts.
struct ReadRows {
    std::vector<ReadRow> rows;
    std::vector<std::uint32_t> order;
};

ReadRows read_rows(store::Store& store, const std::string& project_id, const Assessor& assessor) {
    ReadRows out;
    store::visit_resource_texts(
        store.database(), project_id, [&](const store::ResourceTextView& row) {
            if (!assessor.in_scope(row.resource_group)) return;
            out.rows.push_back({std::string(row.id), std::string(row.name), std::string(row.type),
                                assessment_azure_type(row.type, row.raw_data, row.properties),
                                row.position});
        });
    out.order.resize(out.rows.size());
    for (std::uint32_t i = 0; i < out.order.size(); ++i)
        out.order[i] = i;
    std::sort(out.order.begin(), out.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const ReadRow& x = out.rows[a];
        const ReadRow& y = out.rows[b];
        const int c = x.name.compare(y.name);
        return c != 0 ? c < 0 : x.position < y.position;
    });
    return out;
}

} // namespace

AssessmentRun run_assessment(store::Store& store, const std::string& project_id,
                             const AssessmentInput& input, const TaskControl& control) {
    store.get_project(project_id);
    control.report("Loading resources...");
    const std::string docs_base = settings::move_support_docs_url(store.get_settings());
    Assessor assessor(input, catalogue(), docs_base);
    ReadRows read = read_rows(store, project_id, assessor);
    control.throw_if_stopped();

    control.report("Assessing resources...", 0, read.rows.size());
    assessor.reserve(read.rows.size());
    for (std::uint32_t i : read.order) {
        ReadRow& row = read.rows[i];
        assessor.add_resource(std::move(row.id), std::move(row.name), std::move(row.type),
                              std::move(row.azure_type));
    }
    read = {};
    store::visit_relationship_links(
        store.database(), project_id, [&](const store::RelationshipLinkView& link) {
            assessor.add_relationship(link.source_resource_id, link.target_resource_id,
                                      link.relationship_type, link.confidence);
        });
    AssessmentRun run;
    run.result = assessor.finish();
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
    // Tens of megabytes for a large project: the copy into the database file follows on
    // a background thread instead of holding up the run.
    store::DeferredCheckpoint checkpoint(store.database());
    run.row = store.add_assessment(row);
    return run;
}

} // namespace vantrel::migration
