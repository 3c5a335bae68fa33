// Relationship inference over one project's inventory: the inspection links and the
// pairwise rules, merged by candidate key. Pure computation; storing is the caller's.
#pragma once

#include "core/store/records.h"

#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

namespace vantrel::analysis {

// One merged link, its ends given as positions in the resource list it was inferred from.
using InferredLink = store::PositionalLink;

struct MappingStatistics {
    std::size_t total_relationships = 0;
    // Count per stored relationship type, in the order the types first occur.
    std::vector<std::pair<std::string, std::size_t>> by_type;
    std::size_t high = 0, medium = 0, low = 0;
};

MappingStatistics statistics_of(const std::vector<InferredLink>& links);
// The same figures over stored rows, for screens that show the mapped relationships.
MappingStatistics statistics_of(const std::vector<store::Relationship>& rows);

// Called with the number of resources whose pairs have been evaluated so far.
using InferenceProgress = std::function<void(std::size_t done, std::size_t total)>;

// `resources` in name order as the data layer lists them, `inspections` newest first.
// Returns the links in the order their keys were first added. Throws Cancelled when
// `stop` is requested.
std::vector<InferredLink> infer_relationships(const std::vector<store::Resource>& resources,
                                              const std::vector<store::Inspection>& inspections,
                                              std::stop_token stop = {},
                                              const InferenceProgress& progress = {});

} // namespace vantrel::analysis
