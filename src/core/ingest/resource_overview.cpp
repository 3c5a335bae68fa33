/*
 * Computes what is shown about a project's resources: counts and type bars, the table's filter
 * rule, and the wording of relationships. read_resources_view loads the rows once, derives the
 * overview and the group list from them, and then shares the same rows through the index. A
 * relationship is worded in two steps: end_of decides which side the resource is on, and
 * relationship_line puts the arrows for that side around the type.
 */
#include "core/ingest/resource_overview.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::ingest {

namespace {

// `needle` must already be lower-case, as only the value is folded here. A missing value never
// matches.
bool contains_folded(const std::optional<std::string>& value, const std::string& needle) {
    return value && text::ascii_lower(*value).find(needle) != std::string::npos;
}

} // namespace

ResourceOverview overview_of(const std::vector<store::Resource>& resources) {
    ResourceOverview out;
    out.resources = static_cast<std::int64_t>(resources.size());
    std::unordered_set<std::string> groups;
    std::unordered_map<std::string, std::size_t> index;
    EffectiveTypes effective;
    for (const store::Resource& r : resources) {
        if (r.resource_group && !r.resource_group->empty())
            groups.insert(text::ascii_lower(*r.resource_group));
        const std::string& type = effective.of(r.type);
        // The map holds each type's position in the distribution; a new type gets the current
        // size, which is where its bar is appended next. These positions hold only until the sort
        // below.
        auto [it, inserted] = index.try_emplace(type, out.distribution.size());
        if (inserted) {
            const TypeDisplay d = type_display_or_other(type);
            out.distribution.push_back(TypeBar{type, d.label, d.colour, 0, 0});
        }
        ++out.distribution[it->second].count;
    }
    out.resource_groups = static_cast<std::int64_t>(groups.size());
    std::stable_sort(out.distribution.begin(), out.distribution.end(),
                     [](const TypeBar& a, const TypeBar& b) { return a.count > b.count; });
    if (!out.distribution.empty()) {
        // After the sort the first bar has the largest count, at least 1, so the division is
        // sound. With a largest count of 200, a count of 50 gives 0.25, while 4 gives 0.02 and is
        // raised to 0.08.
        const double largest = static_cast<double>(out.distribution.front().count);
        for (TypeBar& bar : out.distribution)
            bar.fraction = std::max(0.08, static_cast<double>(bar.count) / largest);
    }
    return out;
}

// The type, group and search conditions must all hold, and an empty one lets every row through.
// The type key is compared exactly, without folding case.
bool matches(const store::Resource& r, const std::string& effective_type,
             const ResourceFilter& filter) {
    if (!filter.type.empty() && effective_type != filter.type) return false;
    // A row without a group fails as soon as a group is asked for.
    if (!filter.resource_group.empty() &&
        (!r.resource_group ||
         text::ascii_lower(*r.resource_group) != text::ascii_lower(filter.resource_group)))
        return false;
    // A search of spaces alone is trimmed to nothing and so does not filter.
    const std::string needle = text::ascii_lower(text::trim(filter.search));
    if (needle.empty()) return true;
    return contains_folded(r.name, needle) || contains_folded(r.type, needle) ||
           contains_folded(effective_type, needle) ||
           contains_folded(type_display_or_other(effective_type).label, needle) ||
           contains_folded(r.resource_group, needle) || contains_folded(r.location, needle) ||
           contains_folded(r.sku, needle);
}

ResourcesView read_resources_view(store::Store& s, const std::string& project) {
    s.get_project(project); // "Project not found" for a deleted project
    auto index = std::make_shared<ResourcesIndex>();
    auto resources = std::make_shared<std::vector<store::Resource>>(s.list_resources(project));
    index->by_id.reserve(resources->size());
    // by_id stores positions in the vector, so the rows must not be reordered or removed
    // afterwards; the index shares them as const.
    for (std::size_t i = 0; i < resources->size(); ++i)
        index->by_id.emplace((*resources)[i].id, i);
    index->findings = s.list_findings(project);
    ResourcesView d;
    d.overview = overview_of(*resources);
    // Uses the same folding as overview_of, so the list has as many entries as the group figure:
    // "RG-App" followed by "rg-app" leaves just "RG-App".
    std::unordered_set<std::string> seen;
    for (const auto& r : *resources)
        if (r.resource_group && !r.resource_group->empty() &&
            seen.insert(text::ascii_lower(*r.resource_group)).second)
            d.groups.push_back(*r.resource_group);
    // Plain byte order, in which "Zeta" comes before "alpha".
    std::sort(d.groups.begin(), d.groups.end());
    // `resources` is null after this move, so everything derived from the rows has to be computed
    // above.
    index->resources = std::move(resources);
    d.index = std::move(index);
    d.relationships = s.list_project_relationships(project);
    return d;
}

ResourceDetail read_resource_detail(store::Store& s, const std::string& resource_id) {
    ResourceDetail d;
    d.relationships = s.list_resource_relationships(resource_id);
    d.inspection = s.latest_inspection(resource_id);
    return d;
}

// `resource_id` must be one of the two ends; any other id would be treated as the target.
RelationshipEnd end_of(const store::Relationship& rel, const std::string& resource_id) {
    const bool source = rel.source_resource_id == resource_id;
    const std::string& other = source ? rel.target_resource_id : rel.source_resource_id;
    if (rel.direction == "bidirectional") return {LinkSide::Both, other};
    return {source ? LinkSide::Source : LinkSide::Target, other};
}

LinkArrows link_arrows(LinkSide side) {
    switch (side) {
    case LinkSide::Source:
        return {"", "→"};
    case LinkSide::Target:
        return {"←", ""};
    case LinkSide::Both:
        return {"", "↔"};
    }
    return {};
}

// For type "secures", the source side gives "secures → kv" and the target side "← secures app"; an
// absent arrow leaves no extra space.
std::string relationship_line(const std::string& type, LinkSide side,
                              const std::string& other_name) {
    const auto [before, after] = link_arrows(side);
    std::string line;
    if (!before.empty()) line.append(before).append(" ");
    line += type;
    line += " ";
    if (!after.empty()) line.append(after).append(" ");
    return line + other_name;
}

} // namespace vantrel::ingest
