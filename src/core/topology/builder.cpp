/*
 * Builds the diagram straight from stored resources and relationships, without a model.
 * build_deterministic first gathers the evidence at each resource, then sorts the resources into
 * groups, emits containers and nodes, and last the edges whose two ends have nodes. The Gaps value
 * is filled during these passes and read by the functions that add warnings and notes, so each of
 * those runs after the pass that fills its part. The helpers in the build namespace hold no state
 * and work on single items.
 */
#include "core/topology/builder.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/clock.h"
#include "core/text/strings.h"
#include "core/topology/resource_node.h"
#include "core/topology/style.h"

#include <unordered_map>
#include <unordered_set>

namespace vantrel::topology {

namespace {

// Key shared by all resources without a group name, which puts them in one container.
constexpr const char* kUngroupedKey = "__ungrouped__";

struct Group {
    build::GroupName name;
    std::optional<std::string> subscription;
};

} // namespace

// The order of the tests decides. Direct evidence with an Azure id wins over inferred evidence;
// direct evidence without an id doesn't confirm, and gives "ambiguous" unless inferred evidence is
// there too.
std::string node_confidence(bool has_azure_id, bool any_relationship, bool direct, bool inferred) {
    if (!any_relationship) return "ambiguous";
    if (has_azure_id && direct) return "confirmed";
    if (inferred) return "inferred";
    return "ambiguous";
}

namespace build {

std::uint8_t evidence_bits(std::string_view evidence_type) {
    // kAny is set for every type, unknown ones included, so a relationship is noticed even when
    // its evidence says little: "direct" gives 3, "name_pattern" 5, anything unlisted 1.
    std::uint8_t bits = kAny;
    if (evidence_type == "direct") bits |= kDirect;
    if (evidence_type == "inferred" || evidence_type == "name_pattern") bits |= kInferred;
    return bits;
}

GroupName group_name(std::string_view resource_group) {
    std::string trimmed(text::trim(resource_group));
    if (trimmed.empty())
        return {kUngroupedKey, std::string("rg:") + kUngroupedKey, "Ungrouped", true};
    // Names that differ only in ASCII case or outer white space share a container: " Prod-RG "
    // gives key "prod-rg", id "rg:prod-rg" and label "Prod-RG".
    std::string key = text::ascii_lower(trimmed);
    return {key, "rg:" + key, std::move(trimmed), false};
}

Node group_container(const GroupName& group) {
    Node n;
    n.id = group.id;
    n.type = kContainerNode;
    n.data.label = group.label;
    n.data.container_type = "resource-group";
    n.data.resource_id = group.id;
    n.data.expanded = true;
    n.width = 550;
    n.height = 400;
    return n;
}

void note_subscription(Topology& out, const GroupName& group, const std::string& subscription) {
    // The ungrouped container can mix resources of several subscriptions, so a note naming one
    // would mislead.
    if (group.ungrouped || subscription.empty()) return;
    out.assumptions.push_back(
        {store::new_id(),
         "info",
         "Resource group \"" + group.label + "\" grouped under subscription " + subscription + ".",
         {group.id}});
}

Edge relationship_edge(std::string id, std::string source, std::string target,
                       std::string relationship_type, std::string evidence_type,
                       double confidence) {
    Edge e;
    e.id = std::move(id);
    e.source = std::move(source);
    e.target = std::move(target);
    // The comparison and the style read evidence_type, and the label copies relationship_type,
    // before the moves below empty both.
    e.animated = evidence_type == "inferred";
    e.style = edge_style(evidence_type, confidence);
    e.label = relationship_type;
    e.relationship_type = std::move(relationship_type);
    e.evidence_type = std::move(evidence_type);
    e.confidence = confidence;
    return e;
}

void add_ungrouped_warning(Topology& out, std::size_t ungrouped) {
    if (ungrouped > 0)
        out.warnings.push_back(std::to_string(ungrouped) +
                               (ungrouped > 1 ? " resources" : " resource") +
                               " have no resource group and are shown under \"Ungrouped\"");
}

void add_gap_notes(Topology& out, const Gaps& gaps) {
    if (!gaps.any_nsg)
        out.warnings.push_back(
            "No Network Security Groups found in source data, so the security posture may be "
            "incomplete");
    if (!gaps.any_firewall)
        out.warnings.push_back(
            "No Azure Firewall found, so the network perimeter may not be represented");
    // Needs at least two virtual networks and one peering between known ones. The note is attached
    // to all the networks found, whether or not they are peered.
    if (gaps.vnet_ids.size() > 1 && gaps.peerings > 0)
        out.assumptions.push_back({store::new_id(), "info",
                                   "Possible hub-spoke topology inferred from " +
                                       std::to_string(gaps.peerings) +
                                       " VNet peering connection(s)",
                                   gaps.vnet_ids});
}

} // namespace build

Topology build_deterministic(const std::vector<store::Resource>& resources,
                             const std::vector<store::Relationship>& relationships) {
    Topology out;
    // The keys are views into `relationships`, which must stay unchanged while the map is in use.
    std::unordered_map<std::string_view, std::uint8_t> evidence;
    evidence.reserve(resources.size());
    for (const auto& r : relationships) {
        const std::uint8_t bits = build::evidence_bits(r.evidence_type);
        // Both ends collect the bits, and so do "contains" relationships, which get no edge later
        // but still count towards a node's confidence.
        evidence[r.source_resource_id] |= bits;
        evidence[r.target_resource_id] |= bits;
    }

    // Subscription, resource group and management group rows are drawn as the boxes
    // themselves: a node of their own inside a box would show the same thing twice.
    ingest::EffectiveTypes kinds;
    // Worked out once, since the grouping pass and the node pass must skip the same rows.
    std::vector<bool> container_row(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i)
        container_row[i] = ingest::is_container_row(kinds.of(resources[i].type), resources[i].type);

    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> group_index;
    // Container rows keep the default 0 here; it is not a real group for them, and the node pass
    // skips them before reading it.
    std::vector<std::size_t> group_of(resources.size());
    build::Gaps gaps;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const auto& r = resources[i];
        if (container_row[i]) continue;
        build::GroupName name = build::group_name(r.resource_group.value_or(""));
        if (name.ungrouped) ++gaps.ungrouped;
        // The stored value is the index the new group is about to take, so the push_back below
        // must follow whenever `fresh` is true.
        auto [it, fresh] = group_index.try_emplace(name.key, groups.size());
        if (fresh) {
            // The first resource of a group settles its label and subscription. With "Prod" before
            // "prod", the box reads "Prod", and a subscription found only on the second resource
            // is not used.
            std::optional<std::string> sub;
            if (r.subscription) {
                std::string s(text::trim(*r.subscription));
                if (!s.empty()) sub = std::move(s);
            }
            groups.push_back({std::move(name), sub});
        }
        group_of[i] = it->second;
    }

    auto& nodes = out.document.nodes;
    nodes.reserve(groups.size() + resources.size());
    // Containers go in before the resource nodes, so a parent precedes its children in the list.
    for (const Group& g : groups) {
        nodes.push_back(build::group_container(g.name));
        if (g.subscription) build::note_subscription(out, g.name, *g.subscription);
    }

    std::unordered_set<std::string_view> node_ids;
    node_ids.reserve(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (container_row[i]) continue;
        const auto& r = resources[i];
        const auto ev = evidence.find(r.id);
        // A resource in no relationship has no entry and gets 0, which node_confidence turns into
        // "ambiguous".
        const std::uint8_t bits = ev == evidence.end() ? 0 : ev->second;
        const std::string& kind = kinds.of(r.type);
        Node n = resource_node(r, kind);
        n.data.confidence =
            node_confidence(r.azure_resource_id && !r.azure_resource_id->empty(),
                            bits & build::kAny, bits & build::kDirect, bits & build::kInferred);
        n.parent_id = groups[group_of[i]].name.id;
        n.extent_parent = true;
        nodes.push_back(std::move(n));
        // Records which resources were drawn; the edge pass tests both ends against it.
        node_ids.insert(r.id);
        gaps.any_nsg = gaps.any_nsg || kind == "nsg";
        gaps.any_firewall = gaps.any_firewall || kind == "firewall";
        if (kind == "vnet") gaps.vnet_ids.push_back(r.id);
    }

    build::add_ungrouped_warning(out, gaps.ungrouped);

    // The set holds views into gaps.vnet_ids, so it is built once that list is complete; adding to
    // the list later could leave the views dangling.
    const std::unordered_set<std::string_view> vnets(gaps.vnet_ids.begin(), gaps.vnet_ids.end());
    for (const auto& r : relationships) {
        if (r.relationship_type == "contains") continue;
        // Counted only when both ends are virtual networks in the inventory, so a peering with an
        // outside network doesn't suggest a hub-spoke layout.
        if (r.relationship_type == "peers_with" && vnets.count(r.source_resource_id) &&
            vnets.count(r.target_resource_id))
            ++gaps.peerings;
        // Drops edges to container rows, which have no node, and to ids missing from `resources`.
        if (!node_ids.count(r.source_resource_id) || !node_ids.count(r.target_resource_id))
            continue;
        out.document.edges.push_back(
            build::relationship_edge(r.id, r.source_resource_id, r.target_resource_id,
                                     r.relationship_type, r.evidence_type, r.confidence));
    }

    // Has to follow the edge loop, where the peerings are counted.
    build::add_gap_notes(out, gaps);
    return out;
}

} // namespace vantrel::topology
