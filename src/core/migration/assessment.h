// The assessment engine: classifies every resource of a project (or of one resource group)
// for a move scenario with the move-support catalogue, groups the resources that must move
// together by union-find over strong relationships, and rates how hard the move is.
#pragma once

#include "core/migration/shared_texts.h"
#include "core/store/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::migration {

class Catalogue;
struct MoveRule;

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
    SharedTexts prerequisites, limitations;
    std::optional<std::string> dependency_group_id;
    SharedTexts manual_review_notes;
    std::string documentation_url;
};

struct DependencyGroup {
    std::string id, reason;
    std::vector<std::string> resource_ids, resource_names;
};

// The captions of the summary's figures, on screen and on the command line.
inline constexpr const char* kTotalLabel = "Total Resources";
inline constexpr const char* kMovableLabel = "Movable (incl. conditional)";
inline constexpr const char* kBlockedLabel = "Blocked / Recreate";

struct AssessmentSummary {
    std::int64_t total = 0, supported = 0, supported_with_prereqs = 0, conditional = 0,
                 not_supported = 0, requires_recreation = 0, unknown = 0;

    // What moves, conditions and prerequisites included (kMovableLabel).
    std::int64_t movable() const { return supported + supported_with_prereqs + conditional; }
    // What cannot move as it is (kBlockedLabel).
    std::int64_t blocked() const { return not_supported + requires_recreation; }
};

struct AssessmentResult {
    std::string scenario;
    std::optional<std::string> scope;
    std::vector<AssessedResource> resources; // the project's resources in name order
    std::vector<DependencyGroup> dependency_groups;
    std::vector<AssessedResource> blockers; // copies, in resources order
    std::string complexity;                 // LOW, MEDIUM, HIGH, VERY_HIGH
    AssessmentSummary summary;
    // Subscriptions, resource groups and management groups in scope: they hold what moves
    // but do not move themselves, so they are left out of everything above.
    std::int64_t excluded_containers = 0;
};

// "N containers (subscriptions and resource groups) are not moved themselves and were left
// out.", for a result that left any out; empty otherwise.
std::string excluded_containers_line(std::int64_t count);

struct AssessmentInput {
    std::string scenario = std::string(kDifferentSubscription); // anything else: subscription
    std::optional<std::string> scope; // a resource-group name, compared case-insensitively
};

// How a row takes part in an assessment: the Azure type it is looked up by (from its raw
// data or properties, else the portal type name it was written with, else its normalised
// type's own Azure type; nothing otherwise), and
// whether it is a container rather than a resource that moves.
struct AssessmentType {
    std::optional<std::string> azure_type;
    bool container = false;
};
AssessmentType assessment_type(const store::Resource& row);
AssessmentType assessment_type(std::string_view type, std::optional<std::string_view> raw_data,
                               std::optional<std::string_view> properties);

// The Azure type a normalised type stands for when a row names nothing more precise: for a
// normalised type that several Azure types share, the one that is that kind itself.
std::optional<std::string_view> fallback_azure_type(std::string_view normalised_type);

// "LOW" ... "VERY_HIGH" from the summary and the number of dependency groups.
std::string complexity_of(const AssessmentSummary& summary, std::size_t groups);

// Builds an assessment from rows handed over one at a time, so that a run over a whole
// project never holds its stored rows: first the resources in the store's name order, then
// the relationships in the store's order. assess() below is this over two lists.
class Assessor {
public:
    Assessor(const AssessmentInput& input, const Catalogue& catalogue, std::string_view docs_base);

    void reserve(std::size_t resources) { result_.resources.reserve(resources); }
    // False for a row outside the scope; such rows are not added.
    bool in_scope(std::optional<std::string_view> resource_group) const;
    // A container row in scope: counted, never classified.
    void add_excluded_containers(std::int64_t count) { result_.excluded_containers += count; }
    void add_resource(std::string id, std::string name, std::string type,
                      std::optional<std::string> azure_type);

    // The texts shared by the resources one rule (or one unknown type) applies to, made
    // once per cache: one cache for each thread that classifies rows.
    struct RuleTexts {
        SharedTexts prerequisites, limitations, notes;
        std::string documentation_url;
    };
    struct TextCache {
        std::unordered_map<const MoveRule*, RuleTexts> rules;
        std::unordered_map<std::string, SharedTexts> unknown;  // by the type named
        std::unordered_map<std::string, SharedTexts> children; // by the child's Azure type
    };
    // add_resource in two steps, so that rows can be classified on several threads (each
    // with its own cache) and then added at once, in the store's name order.
    AssessedResource classify(std::string id, std::string name, std::string type,
                              std::optional<std::string> azure_type, TextCache& cache) const;
    void add_resources(std::vector<AssessedResource> classified);
    // Whether a relationship of this type and confidence can group anything at all.
    static bool groups_by(std::string_view type, double confidence);
    // Relationships whose ends were not both added are passed over.
    void add_relationship(std::string_view source_id, std::string_view target_id,
                          std::string_view type, double confidence);
    // The same with both ends named by the order they were added in (from 0), for a caller
    // that matched the ids itself.
    void add_link(std::size_t source, std::size_t target, std::string_view type, double confidence);
    AssessmentResult finish();

private:
    void index_resources();

    AssessmentResult result_;
    const Catalogue& catalogue_;
    std::string docs_base_, scope_;
    bool to_resource_group_ = false;
    bool indexed_ = false;
    std::unordered_map<std::string_view, std::size_t> index_of_; // resource id -> position
    struct Link {
        std::size_t source, target;
        int type_bit; // position in kStrongRelationshipTypes
    };
    std::vector<Link> links_; // the grouping ones, in the order given
    TextCache texts_;
};

// `resources` in the store's name order, `relationships` in the store's order (which
// decides group numbering and member order). `docs_base` is the move-support page address.
AssessmentResult assess(const std::vector<store::Resource>& resources,
                        const std::vector<store::Relationship>& relationships,
                        const AssessmentInput& input, const Catalogue& catalogue,
                        std::string_view docs_base);

} // namespace vantrel::migration
