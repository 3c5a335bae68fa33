// The move-support catalogue: for an Azure resource type, whether it can move to another
// resource group and to another subscription, and what must happen first. Built once from
// the hand-curated rules and the embedded snapshot of Microsoft's published table; a
// curated rule replaces the snapshot row of its type.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::migration {

inline constexpr std::string_view kSourceCurated = "curated";
inline constexpr std::string_view kSourceMatrix = "microsoft-matrix";

struct MoveSupport {
    std::string resource_group; // to another resource group of the same subscription
    std::string subscription;   // to another subscription
};

struct MoveRule {
    std::string azure_type; // lower case, unique in the catalogue
    std::string display_name;
    MoveSupport move_support;
    std::vector<std::string> prerequisites, limitations, dependency_notes;
    std::string anchor; // the documentation page's section: the namespace without "."
    std::string confidence_level = "documented";
    std::string last_reviewed; // YYYY-MM-DD
    std::string source;        // kSourceCurated or kSourceMatrix
};

// The documentation page (a setting) followed by "#" and the rule's anchor.
std::string documentation_url(const MoveRule& rule, std::string_view docs_base);

// "microsoft.compute/virtualmachines" -> "microsoftcompute".
std::string anchor_of(std::string_view azure_type);

class Catalogue {
public:
    // Builds from a snapshot document ({"generatedAt": ..., "rows": [{"azureType",
    // "resourceGroupMove", "subscriptionMove"}, ...]}) and curated rules in their order.
    // Throws vantrel::Error when the snapshot is not such a document.
    Catalogue(std::string_view snapshot_json, std::vector<MoveRule> curated);
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The rule of exactly this type, compared lower-cased; no parent, child or fuzzy match.
    const MoveRule* find(std::string_view azure_type) const;

    // Curated rules in their order, then the snapshot's remaining rows in its order.
    const std::vector<const MoveRule*>& rules() const { return order_; }

    std::size_t curated_count() const { return curated_count_; }
    std::size_t matrix_count() const { return order_.size() - curated_count_; }

private:
    std::vector<MoveRule> rules_; // snapshot order; curated types absent from it appended
    std::unordered_map<std::string, std::size_t> by_type_;
    std::vector<const MoveRule*> order_;
    std::size_t curated_count_ = 0;
};

// The program's catalogue over the embedded snapshot, built on first use.
const Catalogue& catalogue();

// The 34 hand-curated rules in their display order.
std::vector<MoveRule> curated_rules();

} // namespace vantrel::migration
