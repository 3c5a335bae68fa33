#include "core/analysis/statistics_json.h"

namespace vantrel::analysis {

nlohmann::ordered_json to_json(const MappingStatistics& stats) {
    nlohmann::ordered_json by_type = nlohmann::ordered_json::object();
    for (const auto& [type, count] : stats.by_type)
        by_type[type] = count;
    nlohmann::ordered_json out = {
        {"totalRelationships", stats.total_relationships},
        {"byType", by_type},
        {"byConfidence", {{"high", stats.high}, {"medium", stats.medium}, {"low", stats.low}}}};
    // Only present when the name-pattern rule set segments aside, so that runs where it
    // did not keep their familiar form.
    if (!stats.common_name_segments.empty()) {
        auto& common = out["commonNameSegments"] = nlohmann::ordered_json::array();
        for (const CommonSegment& s : stats.common_name_segments)
            common.push_back({{"segment", s.text}, {"names", s.names}});
    }
    return out;
}

} // namespace vantrel::analysis
