// What the resources screen shows, read and computed without Qt, for the screen and the
// CLI's listings alike: the figures, the type distribution bars, the groups, the search /
// filter rule of the table, and one resource's details.
#pragma once

#include "core/store/records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::ingest {

struct TypeBar {
    std::string key, label, colour;
    std::int64_t count = 0;
    double fraction = 0; // of the bar area's width: count / largest count, at least 0.08
};

struct ResourceOverview {
    std::int64_t resources = 0;
    std::int64_t resource_groups = 0;  // distinct non-empty values, compared lower-cased
    std::vector<TypeBar> distribution; // most frequent first; equal counts in first-seen order
};

ResourceOverview overview_of(const std::vector<store::Resource>& resources);

struct ResourceFilter {
    std::string search;         // case-insensitive, in name, type, group, location, SKU
    std::string type;           // effective type key; empty for all
    std::string resource_group; // compared lower-cased; empty for all
};

// `effective_type` is the row's effective type (type_vocabulary.h), which the type filter
// compares and whose label the search also looks in.
bool matches(const store::Resource& r, const std::string& effective_type,
             const ResourceFilter& filter);

// The inventory as the table and the detail panel look things up in it.
struct ResourcesIndex {
    std::shared_ptr<const std::vector<store::Resource>> resources;
    std::unordered_map<std::string, std::size_t> by_id;
    std::vector<store::Finding> findings;
};

struct ResourcesView {
    std::shared_ptr<const ResourcesIndex> index;
    ResourceOverview overview;
    std::vector<store::Relationship> relationships;
    std::vector<std::string> groups; // for the filter, first-seen spelling, sorted
};

// Throws "Project not found" for a project that is gone.
ResourcesView read_resources_view(store::Store& store, const std::string& project_id);

// What the detail panel reads when a resource is selected.
struct ResourceDetail {
    std::vector<store::Relationship> relationships;
    std::optional<store::Inspection> inspection;
};

ResourceDetail read_resource_detail(store::Store& store, const std::string& resource_id);

// A relationship as seen from one of its ends. One arrow for both sides would read as the
// opposite claim on the target's side ("secures → kv" under the vault's ward), so the
// wording carries the direction: "type → other" from the source, "← type other" from the
// target, and "type ↔ other" from either end of a bidirectional link, which makes no claim
// of direction. A link from a resource to itself reads as outbound.
enum class LinkSide { Source, Target, Both };
struct RelationshipEnd {
    LinkSide side = LinkSide::Source;
    std::string other_id;
};
RelationshipEnd end_of(const store::Relationship& rel, const std::string& resource_id);

// The arrows around a relationship's type as one side reads it: `before` the type ("←"),
// `after` it, between the type and the other end ("→", "↔"). Empty when there is none.
struct LinkArrows {
    std::string before, after;
};
LinkArrows link_arrows(LinkSide side);
std::string relationship_line(const std::string& type, LinkSide side,
                              const std::string& other_name);

} // namespace vantrel::ingest
