// The relationship rules evaluated literally: every ordered pair, every rule, properties
// parsed per evaluation, candidates keyed by text. Slow on purpose; the fast engine must
// produce exactly its rows.
#pragma once

#include "core/store/records.h"

#include <string>
#include <vector>

namespace vantrel::testing {

struct ReferenceLink {
    std::string source_id, target_id, relationship_type, direction, evidence_type;
    double confidence = 0;
    std::string details_json; // the evidence_details column as it would be stored
};

// `common_segments`, when given, receives the segments the name-pattern rule set aside,
// most frequent first, as "<segment>:<names>".
std::vector<ReferenceLink> reference_inference(const std::vector<store::Resource>& resources,
                                               const std::vector<store::Inspection>& inspections,
                                               std::vector<std::string>* common_segments = {});

} // namespace vantrel::testing
