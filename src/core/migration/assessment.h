// The assessment engine: classifies every resource of a project (or of one resource group)
// for a move scenario with the move-support catalogue, groups the resources that must move
// together by union-find over strong relationships, and rates how hard the move is.
#pragma once

#include "core/store/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::migration {

class Catalogue;

inline constexpr std::string_view kDifferentSubscription = "different_subscription";
inline constexpr std::string_view kSameSubDifferentRg = "same_sub_different_rg";

// Relationships of these types, at this confidence or above, make resources move together.
inline constexpr std::string_view kStrongRelationshipTypes[] = {
    "attached_to", "contains", "depends_on", "hosted_on", "member_of", "uses"}; // sorted
inline constexpr double kGroupingConfidence = 0.7;

struct AssessedResource {
    std::string resource_id, resource_name, resource_type;
    std::optional<std::string> azure_type;
    std::string classification;
    std::vector<std::string> prerequisites, limitations;
    std::optional<std::string> dependency_group_id;
    std::vector<std::string> manual_review_notes;
    std::string documentation_url;
};

struct DependencyGroup {
    std::string id, reason;
    std::vector<std::string> resource_ids, resource_names;
};

struct AssessmentSummary {
    std::int64_t total = 0, supported = 0, supported_with_prereqs = 0, conditional = 0,
                 not_supported = 0, requires_recreation = 0, unknown = 0;
};

struct AssessmentResult {
    std::string scenario;
    std::optional<std::string> scope;
    std::vector<AssessedResource> resources; // the project's resources in name order
    std::vector<DependencyGroup> dependency_groups;
    std::vector<AssessedResource> blockers; // copies, in resources order
    std::string complexity;                 // LOW, MEDIUM, HIGH, VERY_HIGH
    AssessmentSummary summary;
};

struct AssessmentInput {
    std::string scenario = std::string(kDifferentSubscription); // anything else: subscription
    std::optional<std::string> scope; // a resource-group name, compared case-insensitively
};

// The Azure type a row is looked up by: from its raw data or properties, else the first
// Azure type the normalised type table lists for its `type`; nothing otherwise.
std::optional<std::string> assessment_azure_type(const store::Resource& row);

// "LOW" ... "VERY_HIGH" from the summary and the number of dependency groups.
std::string complexity_of(const AssessmentSummary& summary, std::size_t groups);

// `resources` in the store's name order, `relationships` in the store's order (which
// decides group numbering and member order). `docs_base` is the move-support page address.
AssessmentResult assess(const std::vector<store::Resource>& resources,
                        const std::vector<store::Relationship>& relationships,
                        const AssessmentInput& input, const Catalogue& catalogue,
                        std::string_view docs_base);

} // namespace vantrel::migration
