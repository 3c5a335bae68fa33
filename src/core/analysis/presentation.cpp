/*
 * Turns relationship statistics, stored links and stored findings into the texts and rows a
 * resource view shows. The functions share no state and keep nothing between calls. Those that
 * take statistics only format counts gathered elsewhere, while the two per-resource functions
 * filter the lists they are given and keep the input order. Labels and sorting rest on
 * confidence_band and severity_rank, so changing a limit or rank there changes the output here
 * too.
 */
#include "core/analysis/presentation.h"

#include "core/analysis/findings_rules.h"
#include "core/analysis/relationship_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace vantrel::analysis {

MappingToast mapping_toast(const MappingStatistics& stats) {
    if (stats.total_relationships == 0)
        return {true, "No relationships inferred. Deep Scan captures cross-resource references "
                      "that improve mapping."};
    return {false, "Mapped " + std::to_string(stats.total_relationships) +
                       " relationships. Select a resource to see its connections."};
}

std::string common_segments_note(const MappingStatistics& stats) {
    // With twelve segments the first ten are listed and the ellipsis follows; with exactly ten
    // there is no ellipsis. The order is taken from the statistics and not sorted again here.
    constexpr std::size_t kShown = 10;
    const auto& common = stats.common_name_segments;
    if (common.empty()) return {};
    std::string out = "Name segments shared by many resources were not used for name matching: ";
    for (std::size_t i = 0; i < common.size() && i < kShown; ++i) {
        if (i) out += ", ";
        out += common[i].text;
    }
    if (common.size() > kShown) out += ", …";
    return out;
}

std::string confidence_label(double confidence) {
    switch (confidence_band(confidence)) {
    case ConfidenceBand::High:
        return "High";
    case ConfidenceBand::Medium:
        return "Medium";
    case ConfidenceBand::Low:
        return "Low";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on that path
    // too.
    return "Low";
}

std::vector<std::string> relationship_badges(const MappingStatistics& stats) {
    std::vector<std::string> out = {std::to_string(stats.high) + " high confidence",
                                    std::to_string(stats.medium) + " medium",
                                    std::to_string(stats.low) + " low"};
    for (const auto& [type, count] : stats.by_type) {
        std::string label = type;
        std::replace(label.begin(), label.end(), '_', ' ');
        out.push_back(label + ": " + std::to_string(count));
    }
    return out;
}

std::vector<ResourceLink> links_of_resource(const std::vector<store::Relationship>& touching,
                                            const std::vector<store::Resource>& resources,
                                            const std::string& resource_id) {
    std::unordered_map<std::string, const store::Resource*> by_id;
    // The map points into resources. If an id repeats, emplace keeps the first row.
    for (const auto& r : resources)
        by_id.emplace(r.id, &r);
    std::vector<ResourceLink> out;
    for (const auto& rel : touching) {
        // A link from the resource to itself counts as outgoing, as the source end is tested
        // first.
        const bool outgoing = rel.source_resource_id == resource_id;
        if (!outgoing && rel.target_resource_id != resource_id) continue;
        const std::string& other = outgoing ? rel.target_resource_id : rel.source_resource_id;
        auto it = by_id.find(other);
        if (it == by_id.end()) continue;
        out.push_back({rel.relationship_type, other, it->second->name, outgoing, rel.confidence});
    }
    return out;
}

std::vector<store::Finding> findings_of_resource(const std::vector<store::Finding>& findings,
                                                 const std::string& resource_id) {
    std::vector<store::Finding> out;
    for (const auto& f : findings) {
        if (!f.resource_ids) continue;
        // With exceptions turned off, bad JSON yields a discarded value, which fails the array
        // test below.
        const auto ids = nlohmann::json::parse(*f.resource_ids, nullptr, false);
        if (!ids.is_array()) continue;
        for (const auto& id : ids) {
            if (id.is_string() && id.get_ref<const std::string&>() == resource_id) {
                out.push_back(f);
                // One hit is enough; going on would add the finding twice when its list repeats
                // the id.
                break;
            }
        }
    }
    return out;
}

void sort_by_severity(std::vector<store::Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const store::Finding& a, const store::Finding& b) {
                         return severity_rank(a.severity) < severity_rank(b.severity);
                     });
}

} // namespace vantrel::analysis
