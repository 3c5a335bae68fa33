// What the resources screen shows of relationships and findings: the mapping toast, the
// relationship card's badges, a resource's links and findings, the findings' order.
#pragma once

#include "core/analysis/relationship_inference.h"
#include "core/store/records.h"

#include <string>
#include <vector>

namespace vantrel::analysis {

struct MappingToast {
    bool information = false; // an information toast rather than a success toast
    std::string text;
};

MappingToast mapping_toast(const MappingStatistics& stats);

// "Name segments shared by many resources were not used for name matching: prod, weu, …"
// with at most ten segments, most frequent first, and "…" when more were set aside; empty
// when every segment was used.
std::string common_segments_note(const MappingStatistics& stats);

// "High" from 0.8, "Medium" from 0.5, else "Low".
std::string confidence_label(double confidence);

// The relationships card's badges: "<h> high confidence", "<m> medium", "<l> low", then
// one "<type with underscores as spaces>: <count>" per type.
std::vector<std::string> relationship_badges(const MappingStatistics& stats);

struct ResourceLink {
    std::string relationship_type;
    std::string other_id, other_name;
    bool outgoing = true; // the resource is the link's source
    double confidence = 1.0;
};

// The links of one resource whose other end is among `resources`, in the given order.
std::vector<ResourceLink> links_of_resource(const std::vector<store::Relationship>& touching,
                                            const std::vector<store::Resource>& resources,
                                            const std::string& resource_id);

// Findings whose resource list names the resource (lists that do not parse name nothing).
std::vector<store::Finding> findings_of_resource(const std::vector<store::Finding>& findings,
                                                 const std::string& resource_id);

// Severity order, unknown severities last, equal severities in their given order.
void sort_by_severity(std::vector<store::Finding>& findings);

} // namespace vantrel::analysis
