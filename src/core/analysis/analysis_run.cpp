#include "core/analysis/analysis_run.h"

#include "core/analysis/cancelled.h"
#include "core/analysis/findings_rules.h"
#include "core/project_lock.h"
#include "core/store/analysis_write.h"
#include "core/store/busy.h"
#include "core/store/page_cache.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

#include <functional>
#include <future>
#include <optional>

namespace vantrel::analysis {

namespace {

void report(const TaskControl& control, const char* phase, std::size_t done = 0,
            std::size_t total = 0) {
    control.report(phase, done, total);
}

void check(const TaskControl& control) {
    if (control.stop.stop_requested()) throw Cancelled();
}

struct Inventory {
    std::vector<store::Resource> resources;
    std::vector<store::Inspection> inspections;
    std::int64_t read_at_version = 0;
};

// Resources and inspections from one snapshot, with the version it was taken at.
Inventory load(store::Store& store, const std::string& project_id) {
    store::Savepoint snapshot(store.database(), store::Savepoint::Kind::Read);
    Inventory inv;
    inv.read_at_version = store::data_version(store.database());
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

// Infers and stores the project's relationships and, when `findings` is given, evaluates
// the findings over the new links and stores them in the same transaction: either both
// replace their previous rows or neither does, and both are checked against the inventory
// they were computed from.
MappingStatistics map_inventory(store::Store& store, const std::string& project_id,
                                const Inventory& inv, const TaskControl& control,
                                std::vector<store::Finding>* findings = nullptr) {
    check(control);
    // Removing the previous rows takes as long as a good part of the inference, and the
    // two share nothing, so the inference (memory only) runs on a side thread while this
    // thread, which owns the connection, begins the write and removes them.
    report(control, kInferringPhase, 0, inv.resources.size());
    std::vector<CommonSegment> common;
    auto inferring = std::async(std::launch::async, [&] {
        return infer_relationships(
            inv.resources, inv.inspections, control.stop,
            [&](std::size_t done, std::size_t total) {
                report(control, kInferringPhase, done, total);
            },
            &common);
    });
    std::optional<store::RelationshipWrite> write;
    try {
        write.emplace(store.database(), project_id);
    } catch (...) {
        inferring.wait(); // the inference reads `inv`, which the caller owns
        throw;
    }
    const auto links = inferring.get();
    check(control);
    report(control, kStoringPhase);
    std::vector<store::NewFinding> evaluated;
    std::future<void> side;
    if (findings) {
        // The findings read the relationships just written; their confidences are taken
        // from the links instead of being read back, which is the same list in the same
        // order, and they are evaluated while the relationships are being written.
        side = std::async(std::launch::async, [&] {
            evaluated = evaluate_findings(project_id, inv.resources, confidences_of(links),
                                          inv.inspections);
        });
    }
    try {
        write->insert(inv.resources, links, inv.read_at_version);
    } catch (...) {
        if (side.valid()) side.wait();
        throw;
    }
    if (findings) {
        side.get();
        check(control);
        report(control, kFindingsPhase);
        *findings = write->replace_findings(evaluated);
    }
    write->commit();
    auto statistics = statistics_of(links);
    statistics.common_name_segments = std::move(common);
    return statistics;
}

} // namespace

MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const TaskControl& control) {
    return store::refuse_when_busy([&] {
        ProjectLock guard(project_id, store.database().getFilename());
        store::ScopedPageCache cache(store.database());
        report(control, kLoadingPhase);
        auto statistics = map_inventory(store, project_id, load(store, project_id), control);
        report(control, kDonePhase);
        return statistics;
    });
}

std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const TaskControl& control) {
    return store::refuse_when_busy([&] {
        ProjectLock guard(project_id, store.database().getFilename());
        store::ScopedPageCache cache(store.database());
        report(control, kFindingsPhase);
        const Inventory inv = load(store, project_id);
        std::vector<double> confidences;
        for (const store::Relationship& r : store.list_project_relationships(project_id))
            confidences.push_back(r.confidence);
        const auto evaluated =
            evaluate_findings(project_id, inv.resources, confidences, inv.inspections);
        check(control);
        auto findings = store::replace_findings(store.database(), project_id, evaluated);
        report(control, kDonePhase);
        return findings;
    });
}

// Mapping, then findings over the new relationships, stored together.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const TaskControl& control) {
    return store::refuse_when_busy([&] {
        ProjectLock guard(project_id, store.database().getFilename());
        store::ScopedPageCache cache(store.database());
        report(control, kLoadingPhase);
        const Inventory inv = load(store, project_id);
        AnalysisOutcome outcome;
        outcome.statistics = map_inventory(store, project_id, inv, control, &outcome.findings);
        report(control, kDonePhase);
        return outcome;
    });
}

} // namespace vantrel::analysis
