#include "core/analysis/analysis_run.h"

#include "core/analysis/analysis_writer.h"
#include "core/analysis/cancelled.h"
#include "core/analysis/findings_rules.h"
#include "core/analysis/run_lock.h"
#include "core/store/store.h"

namespace vantrel::analysis {

namespace {

void report(const RunControl& control, Stage stage, std::size_t done = 0, std::size_t total = 0) {
    if (control.progress) control.progress(RunProgress{stage, done, total});
}

void check(const RunControl& control) {
    if (control.stop.stop_requested()) throw Cancelled();
}

struct Inventory {
    std::vector<store::Resource> resources;
    std::vector<store::Inspection> inspections;
};

Inventory load(store::Store& store, const std::string& project_id) {
    return {store.list_resources(project_id), store.list_project_inspections(project_id)};
}

struct Mapped {
    MappingStatistics statistics;
    std::vector<store::Relationship> rows;
};

Mapped map_inventory(store::Store& store, const std::string& project_id, const Inventory& inv,
                     const RunControl& control) {
    check(control);
    const auto links = infer_relationships(inv.resources, inv.inspections, control.stop,
                                           [&](std::size_t done, std::size_t total) {
                                               report(control, Stage::Inferring, done, total);
                                           });
    check(control);
    report(control, Stage::StoringRelationships);
    Mapped out;
    out.rows = replace_relationships(store.database(), project_id, inv.resources, links);
    out.statistics = statistics_of(links);
    return out;
}

std::vector<store::Finding> store_findings(store::Store& store, const std::string& project_id,
                                           const Inventory& inv,
                                           const std::vector<store::Relationship>& relationships,
                                           const RunControl& control) {
    const auto findings =
        evaluate_findings(project_id, inv.resources, relationships, inv.inspections);
    check(control);
    return replace_findings(store.database(), project_id, findings);
}

} // namespace

MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const RunControl& control) {
    ProjectRunGuard guard(project_id);
    report(control, Stage::Loading);
    auto mapped = map_inventory(store, project_id, load(store, project_id), control);
    report(control, Stage::Done);
    return mapped.statistics;
}

std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const RunControl& control) {
    ProjectRunGuard guard(project_id);
    report(control, Stage::GeneratingFindings);
    const Inventory inv = load(store, project_id);
    const auto relationships = store.list_project_relationships(project_id);
    auto findings = store_findings(store, project_id, inv, relationships, control);
    report(control, Stage::Done);
    return findings;
}

// The findings read the relationships just written; they are taken from the write
// instead of being read back, which is the same list in the same order.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const RunControl& control) {
    ProjectRunGuard guard(project_id);
    report(control, Stage::Loading);
    const Inventory inv = load(store, project_id);
    Mapped mapped = map_inventory(store, project_id, inv, control);
    report(control, Stage::GeneratingFindings);
    AnalysisOutcome outcome;
    outcome.statistics = std::move(mapped.statistics);
    outcome.findings = store_findings(store, project_id, inv, mapped.rows, control);
    report(control, Stage::Done);
    return outcome;
}

} // namespace vantrel::analysis
