/*
 * Builds a diagram from a parsed architecture model and the project's resources, joined by
 * lower-cased name. It first indexes the names, then settles which are hidden and which tier each
 * visible one belongs to, and from that emits the occupied tiers, the resource nodes and the
 * edges. Names and tiers the model mentions but the inputs don't have are skipped without an
 * error. Notes and warnings are collected along the way, with the draft warning last.
 */
#include "core/topology/architect_conversion.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/clock.h"
#include "core/text/strings.h"
#include "core/topology/resource_node.h"
#include "core/topology/style.h"

#include <unordered_map>
#include <unordered_set>

namespace vantrel::topology {

namespace {

std::string tier_node_id(const std::string& tier_id) {
    return "grp:" + tier_id;
}

Node tier_node(const std::string& id, const std::string& label, std::optional<double> layer) {
    Node n;
    n.id = tier_node_id(id);
    n.type = kContainerNode;
    n.data.label = label;
    n.data.container_type = "resource-group";
    n.data.resource_id = n.id;
    n.data.expanded = true;
    // A tier without a layer gets kNoLayer (99), as does the "Other" tier.
    n.data.layer = layer.value_or(kNoLayer);
    n.width = kTierWidth;
    n.height = kTierHeight;
    return n;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

} // namespace

Topology convert_architecture(const ArchitectureModel& model,
                              const std::vector<store::Resource>& resources) {
    Topology out;
    // Runs parallel to `resources`: keys[i] belongs to resources[i], and the later loops rely on
    // that.
    std::vector<std::string> keys; // lower-cased name of each resource
    keys.reserve(resources.size());
    std::unordered_map<std::string, std::size_t> index; // first resource of each name
    index.reserve(resources.size());
    std::vector<std::string> duplicates;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        keys.push_back(text::ascii_lower(resources[i].name));
        // try_emplace keeps the first index of a name. Each further resource with that name is
        // listed, so a name held by three resources appears twice in the warning.
        if (!index.try_emplace(keys.back(), i).second) duplicates.push_back(resources[i].name);
    }
    if (!duplicates.empty())
        out.warnings.push_back(
            "Duplicate resource names in the inventory (" + join(duplicates) +
            "). The AI references resources by name, so its connections and omissions were "
            "applied to the first match of each name. Review those nodes.");

    std::unordered_set<std::string> hidden;
    for (const auto& name : model.omit)
        if (std::string key = text::ascii_lower(name); index.count(key))
            hidden.insert(std::move(key));

    // The views here and in tier_of point into `model`, which outlives them.
    std::unordered_set<std::string_view> tier_ids;
    for (const auto& g : model.groups)
        tier_ids.insert(g.id);
    std::unordered_map<std::string, std::string_view> tier_of; // by lower-cased name
    for (const auto& a : model.assignments) {
        std::string key = text::ascii_lower(a.resource);
        // An assignment to an unknown tier is skipped, which leaves the resource to the catch-all
        // tier.
        if (!index.count(key) || hidden.count(key) || !tier_ids.count(a.group)) continue;
        // When a name is assigned more than once, the last valid assignment wins.
        tier_of[std::move(key)] = a.group;
    }
    auto tier_for = [&](const std::string& key) -> std::string_view {
        auto it = tier_of.find(key);
        return it == tier_of.end() ? std::string_view(kUnassignedTier) : it->second;
    };

    // Tiers with at least one visible resource. The others get no container, so no empty boxes are
    // drawn.
    std::unordered_set<std::string_view> occupied;
    for (const auto& key : keys)
        if (!hidden.count(key)) occupied.insert(tier_for(key));
    auto& nodes = out.document.nodes;
    for (const auto& g : model.groups)
        if (occupied.count(g.id)) nodes.push_back(tier_node(g.id, g.label, g.layer));
    // The catch-all container is added only when a visible resource has no valid assignment, and
    // it follows the model's own tiers.
    if (occupied.count(kUnassignedTier))
        nodes.push_back(tier_node(kUnassignedTier, kOtherTierLabel, std::nullopt));

    ingest::EffectiveTypes kinds;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (hidden.count(keys[i])) continue;
        Node n = resource_node(resources[i], kinds.of(resources[i].type));
        n.data.confidence = "inferred";
        // This must be built by the same tier_node_id as the container's id, or the node would
        // point to a parent that isn't there.
        n.parent_id = tier_node_id(std::string(tier_for(keys[i])));
        n.extent_parent = true;
        nodes.push_back(std::move(n));
    }

    std::size_t added = 0;
    for (const auto& c : model.connections) {
        const std::string from = text::ascii_lower(c.from), to = text::ascii_lower(c.to);
        auto source = index.find(from), target = index.find(to);
        // Both ends must be known, visible and different resources. "Web" to "web" finds the same
        // index twice and is dropped.
        if (source == index.end() || target == index.end() || source->second == target->second ||
            hidden.count(from) || hidden.count(to))
            continue;
        Edge e;
        // The counter moves only for edges that are kept, so ids have no gaps: if the first
        // connection is dropped, the second becomes "ai-edge-0".
        e.id = "ai-edge-" + std::to_string(added++);
        e.source = resources[source->second].id;
        e.target = resources[target->second].id;
        e.type = "smoothstep";
        e.animated = true;
        // A connection without a stated confidence counts as 0.5, and the style is computed from
        // that value, so it has to be set first.
        e.confidence = c.confidence.value_or(0.5);
        e.style = edge_style("inferred", e.confidence);
        // Without a label, the relationship type falls back to "connects to" while the drawn label
        // stays empty.
        e.relationship_type = c.label.value_or("connects to");
        e.evidence_type = "inferred";
        e.label = c.label.value_or("");
        out.document.edges.push_back(std::move(e));
    }

    for (const auto& p : model.patterns)
        out.assumptions.push_back({store::new_id(), "info", "Pattern: " + p, {}});
    for (const auto& a : model.assumptions)
        out.assumptions.push_back({store::new_id(), "warning", a, {}});

    if (const std::size_t n = hidden.size(); n > 0)
        out.warnings.push_back(std::to_string(n) + " secondary resource" + (n > 1 ? "s" : "") +
                               " hidden for clarity (NSGs, NICs, monitoring plumbing, etc.). They "
                               "remain in the project.");
    out.warnings.push_back(kAiDraftWarning);
    return out;
}

} // namespace vantrel::topology
