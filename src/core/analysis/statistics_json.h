// JSON form of the mapping statistics: totalRelationships, byType, byConfidence, and
// commonNameSegments ({segment, names}, most frequent first) when segments were set aside.
#pragma once

#include "core/analysis/relationship_inference.h"

#include <nlohmann/json.hpp>

namespace vantrel::analysis {

nlohmann::ordered_json to_json(const MappingStatistics& stats);

} // namespace vantrel::analysis
