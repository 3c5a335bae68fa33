// Entry points of the resource analysis over the data layer: relationship mapping,
// findings generation, and both in a row as the resources screen runs them. Each run
// replaces its rows in one transaction and holds the project's run guard; progress and
// stopping let a worker thread drive it.
#pragma once

#include "core/analysis/relationship_inference.h"
#include "core/store/records.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::analysis {

enum class Stage { Loading, Inferring, StoringRelationships, GeneratingFindings, Done };

struct RunProgress {
    Stage stage = Stage::Loading;
    std::size_t done = 0, total = 0; // resources evaluated while inferring, else 0 of 0
};

struct RunControl {
    std::stop_token stop;                             // checked between stages and rows
    std::function<void(const RunProgress&)> progress; // called on the running thread
};

// Infers and stores the project's relationships; returns the mapping statistics.
MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const RunControl& control = {});

// Evaluates the findings rules and stores them; returns the findings in rule order.
std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const RunControl& control = {});

struct AnalysisOutcome {
    MappingStatistics statistics;
    std::vector<store::Finding> findings;
};

// Mapping, then findings over the new relationships.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const RunControl& control = {});

} // namespace vantrel::analysis
