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

MappingStatistics map_unguarded(store::Store& store, const std::string& project_id,
                                const RunControl& control) {
    report(control, Stage::Loading);
    const auto resources = store.list_resources(project_id);
    const auto inspections = store.list_project_inspections(project_id);
    check(control);
    const auto links = infer_relationships(resources, inspections, control.stop,
                                           [&](std::size_t done, std::size_t total) {
                                               report(control, Stage::Inferring, done, total);
                                           });
    check(control);
    report(control, Stage::StoringRelationships);
    replace_relationships(store.database(), project_id, resources, links);
    return statistics_of(links);
}

std::vector<store::Finding> findings_unguarded(store::Store& store, const std::string& project_id,
                                               const RunControl& control) {
    report(control, Stage::GeneratingFindings);
    const auto resources = store.list_resources(project_id);
    const auto relationships = store.list_project_relationships(project_id);
    const auto inspections = store.list_project_inspections(project_id);
    const auto findings = evaluate_findings(project_id, resources, relationships, inspections);
    check(control);
    return replace_findings(store.database(), project_id, findings);
}

} // namespace

MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const RunControl& control) {
    ProjectRunGuard guard(project_id);
    auto stats = map_unguarded(store, project_id, control);
    report(control, Stage::Done);
    return stats;
}

std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const RunControl& control) {
    ProjectRunGuard guard(project_id);
    auto findings = findings_unguarded(store, project_id, control);
    report(control, Stage::Done);
    return findings;
}

AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const RunControl& control) {
    ProjectRunGuard guard(project_id);
    AnalysisOutcome outcome;
    outcome.statistics = map_unguarded(store, project_id, control);
    outcome.findings = findings_unguarded(store, project_id, control);
    report(control, Stage::Done);
    return outcome;
}

} // namespace vantrel::analysis
