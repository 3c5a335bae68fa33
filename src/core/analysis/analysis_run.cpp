#include "core/analysis/analysis_run.h"

#include "core/analysis/analysis_writer.h"
#include "core/analysis/cancelled.h"
#include "core/analysis/findings_rules.h"
#include "core/project_lock.h"
#include "core/store/page_cache.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"

#include <functional>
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

std::vector<double> confidences_of(const std::vector<InferredLink>& links) {
    std::vector<double> out;
    out.reserve(links.size());
    for (const InferredLink& link : links)
        out.push_back(link.confidence);
    return out;
}

// Work that needs the new links but not the database, run beside their write.
using BesideWrite = std::function<void(const std::vector<InferredLink>&)>;

MappingStatistics map_inventory(store::Store& store, const std::string& project_id,
                                const Inventory& inv, const RunControl& control,
                                const BesideWrite& beside = {}) {
    check(control);
    // Removing the previous rows takes as long as a good part of the inference, and the
    // two share nothing, so the removal runs beside it. The connection is handed to the
    // removal's thread and not touched here until removing.get(); inference reads only
    // memory. The write is declared first: the removal's future waits for it to finish
    // before an uncommitted write rolls back.
    std::optional<RelationshipWrite> write;
    auto removing =
        std::async(std::launch::async, [&] { write.emplace(store.database(), project_id); });
    report(control, Stage::Inferring, 0, inv.resources.size());
    std::vector<CommonSegment> common;
    const auto links = infer_relationships(
        inv.resources, inv.inspections, control.stop,
        [&](std::size_t done, std::size_t total) {
            report(control, Stage::Inferring, done, total);
        },
        &common);
    check(control);
    report(control, Stage::StoringRelationships);
    std::future<void> side;
    if (beside) side = std::async(std::launch::async, [&] { beside(links); });
    removing.get();
    write->insert(inv.resources, links, inv.read_at_version);
    write->commit();
    if (side.valid()) side.get();
    auto statistics = statistics_of(links);
    statistics.common_name_segments = std::move(common);
    return statistics;
}

std::vector<store::Finding> store_findings(store::Store& store, const std::string& project_id,
                                           const std::vector<store::NewFinding>& findings,
                                           const RunControl& control) {
    check(control);
    return replace_findings(store.database(), project_id, findings);
}

} // namespace

MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const RunControl& control) {
    ProjectLock guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::Loading);
    auto statistics = map_inventory(store, project_id, load(store, project_id), control);
    report(control, Stage::Done);
    return statistics;
}

std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const RunControl& control) {
    ProjectLock guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::GeneratingFindings);
    const Inventory inv = load(store, project_id);
    std::vector<double> confidences;
    for (const store::Relationship& r : store.list_project_relationships(project_id))
        confidences.push_back(r.confidence);
    auto findings = store_findings(
        store, project_id,
        evaluate_findings(project_id, inv.resources, confidences, inv.inspections), control);
    report(control, Stage::Done);
    return findings;
}

// The findings read the relationships just written; their confidences are taken from the
// links instead of being read back, which is the same list in the same order, and they
// are evaluated while the relationships are being written.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const RunControl& control) {
    ProjectLock guard(project_id);
    store::ScopedPageCache cache(store.database());
    report(control, Stage::Loading);
    const Inventory inv = load(store, project_id);
    std::vector<store::NewFinding> findings;
    AnalysisOutcome outcome;
    outcome.statistics =
        map_inventory(store, project_id, inv, control, [&](const std::vector<InferredLink>& links) {
            findings = evaluate_findings(project_id, inv.resources, confidences_of(links),
                                         inv.inspections);
        });
    report(control, Stage::GeneratingFindings);
    outcome.findings = store_findings(store, project_id, findings, control);
    report(control, Stage::Done);
    return outcome;
}

} // namespace vantrel::analysis
