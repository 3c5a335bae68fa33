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

// A name segment set aside for the name-pattern rule, with the number of names it occurs
// in (each name counted once).
struct CommonSegment {
    std::string text;
    std::size_t names = 0;
    bool operator==(const CommonSegment&) const = default;
};

struct MappingStatistics {
    std::size_t total_relationships = 0;
    // Count per stored relationship type, in the order the types first occur.
    std::vector<std::pair<std::string, std::size_t>> by_type;
    std::size_t high = 0, medium = 0, low = 0;
    // Segments the name-pattern rule did not use, most frequent first; empty when none was.
    std::vector<CommonSegment> common_name_segments;
};

MappingStatistics statistics_of(const std::vector<InferredLink>& links);
// The same figures over stored rows, for screens that show the mapped relationships.
MappingStatistics statistics_of(const std::vector<store::Relationship>& rows);

// Called with the number of resources whose pairs have been evaluated so far.
using InferenceProgress = std::function<void(std::size_t done, std::size_t total)>;

// Under a naming convention every resource of a workload, an environment or a region
// shares that segment with all the others, and the name-pattern rule would link them all
// pairwise: noise that grows with the square of the inventory. A segment is therefore
// common, and not used for name matching, when more names than this threshold contain it:
// 50, or the square root of the number of resources when that is larger. A segment kept
// then yields at most about as many pairs as the inventory has resources, and inventories
// where no segment occurs in more than 50 names map exactly as the rule reads.
std::size_t common_segment_threshold(std::size_t resources);

// `resources` in name order as the data layer lists them, `inspections` newest first.
// Returns the links in the order their keys were first added; `common_segments`, when
// given, receives the segments set aside, most frequent first (ties in text order).
// Throws Cancelled when `stop` is requested.
std::vector<InferredLink> infer_relationships(const std::vector<store::Resource>& resources,
                                              const std::vector<store::Inspection>& inspections,
                                              std::stop_token stop = {},
                                              const InferenceProgress& progress = {},
                                              std::vector<CommonSegment>* common_segments = {});

} // namespace vantrel::analysis
