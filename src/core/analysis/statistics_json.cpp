#include "core/analysis/statistics_json.h"

namespace vantrel::analysis {

nlohmann::ordered_json to_json(const MappingStatistics& stats) {
    nlohmann::ordered_json by_type = nlohmann::ordered_json::object();
    for (const auto& [type, count] : stats.by_type)
        by_type[type] = count;
    return {{"totalRelationships", stats.total_relationships},
            {"byType", by_type},
            {"byConfidence", {{"high", stats.high}, {"medium", stats.medium}, {"low", stats.low}}}};
}

} // namespace vantrel::analysis
