#include "core/analysis/analysis_run.h"

#include "core/analysis/analysis_writer.h"
#include "core/analysis/cancelled.h"
#include "core/analysis/findings_rules.h"
#include "core/analysis/run_lock.h"
#include "core/store/page_cache.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"

#include <future>
#include <optional>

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
    std::int64_t read_at_version = 0;
};

// Resources and inspections from one snapshot, with the version it was taken at.
Inventory load(store::Store& store, const std::string& project_id) {
    store::Savepoint snapshot(store.database());
    Inventory inv;
    inv.read_at_version = data_version(store.database());
    inv.resources = store.list_resource_outlines(project_id);
    inv.inspections = store.list_project_inspections(project_id);
    snapshot.commit();
    return inv;
}

struct Mapped {
    MappingStatistics statistics;
    std::vector<double> confidences; // of the stored rows, in their order
};

Mapped map_inventory(store::Store& store, const std::string& project_id, const Inventory& inv,
                     const RunControl& control) {
    check(control);
    // Removing the previous rows takes as long as a good part of the inference, and the
    // two share nothing, so the removal runs beside it. The write is declared first: the
    // removal's future waits for it to finish before an uncommitted write rolls back.
    std::optional<RelationshipWrite> write;
    auto removing =
        std::async(std::launch::async, [&] { write.emplace(store.database(), project_id); });
    const auto links = infer_relationships(inv.resources, inv.inspections, control.stop,
                                           [&](std::size_t done, std::size_t total) {
                                               report(control, Stage::Inferring, done, total);
                                           });
    check(control);
    report(control, Stage::StoringRelationships);
    removing.get();
    write->insert(inv.resources, links, inv.read_at_version);
    write->commit();
    Mapped out;
    out.statistics = statistics_of(links);
    out.confidences.reserve(links.size());
    for (const InferredLink& link : links)
        out.confidences.push_back(link.confidence);
    return out;
}

std::vector<store::Finding> store_findings(store::Store& store, const std::string& project_id,
                                           const Inventory& inv,
                                           const std::vector<double>& confidences,
                                           const RunControl& control) {
    const auto findings =
        evaluate_findings(project_id, inv.resources, confidences, inv.inspections);
    check(control);
    return replace_findings(store.database(), project_id, findings);
}

} // namespace

MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const RunControl& control) {
    ProjectRunGuard guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::Loading);
    auto mapped = map_inventory(store, project_id, load(store, project_id), control);
    report(control, Stage::Done);
    return mapped.statistics;
}

std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const RunControl& control) {
    ProjectRunGuard guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::GeneratingFindings);
    const Inventory inv = load(store, project_id);
    std::vector<double> confidences;
    for (const store::Relationship& r : store.list_project_relationships(project_id))
        confidences.push_back(r.confidence);
    auto findings = store_findings(store, project_id, inv, confidences, control);
    report(control, Stage::Done);
    return findings;
}

// The findings read the relationships just written; their confidences are taken from the
// links instead of being read back, which is the same list in the same order.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const RunControl& control) {
    ProjectRunGuard guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::Loading);
    const Inventory inv = load(store, project_id);
    Mapped mapped = map_inventory(store, project_id, inv, control);
    report(control, Stage::GeneratingFindings);
    AnalysisOutcome outcome;
    outcome.statistics = std::move(mapped.statistics);
    outcome.findings = store_findings(store, project_id, inv, mapped.confidences, control);
    report(control, Stage::Done);
    return outcome;
}

} // namespace vantrel::analysis
