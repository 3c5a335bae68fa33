// Entry points of the resource analysis over the data layer: relationship mapping,
// findings generation, and both in a row as the resources screen runs them. Each run
// replaces its rows in one transaction and holds the project's run guard; progress and
// stopping let a worker thread drive it.
#pragma once

#include "core/analysis/relationship_inference.h"
#include "core/store/records.h"
#include "core/task.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::analysis {

// The phases a run reports through its control's progress, in order; while inferring it
// counts the resources evaluated.
inline constexpr const char* kLoadingPhase = "Loading resources...";
inline constexpr const char* kInferringPhase = "Inferring relationships...";
inline constexpr const char* kStoringPhase = "Storing relationships...";
inline constexpr const char* kFindingsPhase = "Generating findings...";
inline constexpr const char* kDonePhase = "Done";

// Infers and stores the project's relationships; returns the mapping statistics.
MappingStatistics map_relationships(store::Store& store, const std::string& project_id,
                                    const TaskControl& control = {});

// Evaluates the findings rules and stores them; returns the findings in rule order.
std::vector<store::Finding> generate_findings(store::Store& store, const std::string& project_id,
                                              const TaskControl& control = {});

struct AnalysisOutcome {
    MappingStatistics statistics;
    std::vector<store::Finding> findings;
};

// Mapping, then findings over the new relationships.
AnalysisOutcome map_and_generate(store::Store& store, const std::string& project_id,
                                 const TaskControl& control = {});

} // namespace vantrel::analysis
