#include "core/topology/builder.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/clock.h"
#include "core/topology/resource_node.h"
#include "core/topology/style.h"

#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::topology {

namespace {

constexpr const char* kUngroupedKey = "__ungrouped__";

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

enum Evidence : std::uint8_t { kAny = 1, kDirect = 2, kInferred = 4 };

struct Group {
    std::string id, label;
    std::optional<std::string> subscription;
};

} // namespace

std::string node_confidence(bool has_azure_id, bool any_relationship, bool direct, bool inferred) {
    if (!any_relationship) return "ambiguous";
    if (has_azure_id && direct) return "confirmed";
    if (inferred) return "inferred";
    return "ambiguous";
}

Topology build_deterministic(const std::vector<store::Resource>& resources,
                             const std::vector<store::Relationship>& relationships) {
    Topology out;
    std::unordered_map<std::string_view, std::uint8_t> evidence;
    evidence.reserve(resources.size());
    for (const auto& r : relationships) {
        std::uint8_t bits = kAny;
        if (r.evidence_type == "direct") bits |= kDirect;
        if (r.evidence_type == "inferred" || r.evidence_type == "name_pattern") bits |= kInferred;
        evidence[r.source_resource_id] |= bits;
        evidence[r.target_resource_id] |= bits;
    }

    // Subscription, resource group and management group rows are drawn as the boxes
    // themselves: a node of their own inside a box would show the same thing twice.
    ingest::EffectiveTypes kinds;
    std::vector<bool> container_row(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i)
        container_row[i] = ingest::is_container_row(kinds.of(resources[i].type), resources[i].type);

    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> group_index;
    std::vector<std::size_t> group_of(resources.size());
    std::size_t ungrouped = 0;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const auto& r = resources[i];
        if (container_row[i]) continue;
        const std::string trimmed = r.resource_group ? trim(*r.resource_group) : std::string();
        const std::string key = trimmed.empty() ? kUngroupedKey : lower(trimmed);
        if (trimmed.empty()) ++ungrouped;
        auto [it, fresh] = group_index.try_emplace(key, groups.size());
        if (fresh) {
            std::optional<std::string> sub;
            if (r.subscription) {
                std::string s = trim(*r.subscription);
                if (!s.empty()) sub = std::move(s);
            }
            groups.push_back({"rg:" + key, trimmed.empty() ? "Ungrouped" : trimmed, sub});
        }
        group_of[i] = it->second;
    }

    auto& nodes = out.document.nodes;
    nodes.reserve(groups.size() + resources.size());
    for (const Group& g : groups) {
        Node n;
        n.id = g.id;
        n.type = kContainerNode;
        n.data.label = g.label;
        n.data.container_type = "resource-group";
        n.data.resource_id = g.id;
        n.data.expanded = true;
        n.width = 550;
        n.height = 400;
        nodes.push_back(std::move(n));
        if (g.id != std::string("rg:") + kUngroupedKey && g.subscription)
            out.assumptions.push_back({store::new_id(),
                                       "info",
                                       "Resource group \"" + g.label +
                                           "\" grouped under subscription " + *g.subscription + ".",
                                       {g.id}});
    }

    std::unordered_set<std::string_view> node_ids;
    node_ids.reserve(resources.size());
    bool any_nsg = false, any_firewall = false;
    std::vector<std::string> vnet_ids;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (container_row[i]) continue;
        const auto& r = resources[i];
        const auto ev = evidence.find(r.id);
        const std::uint8_t bits = ev == evidence.end() ? 0 : ev->second;
        const std::string& kind = kinds.of(r.type);
        Node n = resource_node(r, kind);
        n.data.confidence = node_confidence(r.azure_resource_id && !r.azure_resource_id->empty(),
                                            bits & kAny, bits & kDirect, bits & kInferred);
        n.parent_id = groups[group_of[i]].id;
        n.extent_parent = true;
        nodes.push_back(std::move(n));
        node_ids.insert(r.id);
        any_nsg = any_nsg || kind == "nsg";
        any_firewall = any_firewall || kind == "firewall";
        if (kind == "vnet") vnet_ids.push_back(r.id);
    }

    if (ungrouped > 0)
        out.warnings.push_back(std::to_string(ungrouped) +
                               (ungrouped > 1 ? " resources" : " resource") +
                               " have no resource group and are shown under \"Ungrouped\"");

    const std::unordered_set<std::string_view> vnets(vnet_ids.begin(), vnet_ids.end());
    std::size_t peerings = 0;
    for (const auto& r : relationships) {
        if (r.relationship_type == "contains") continue;
        if (r.relationship_type == "peers_with" && vnets.count(r.source_resource_id) &&
            vnets.count(r.target_resource_id))
            ++peerings;
        if (!node_ids.count(r.source_resource_id) || !node_ids.count(r.target_resource_id))
            continue;
        Edge e;
        e.id = r.id;
        e.source = r.source_resource_id;
        e.target = r.target_resource_id;
        e.animated = r.evidence_type == "inferred";
        e.style = edge_style(r.evidence_type, r.confidence);
        e.relationship_type = r.relationship_type;
        e.evidence_type = r.evidence_type;
        e.confidence = r.confidence;
        e.label = r.relationship_type;
        out.document.edges.push_back(std::move(e));
    }

    if (!any_nsg)
        out.warnings.push_back(
            "No Network Security Groups found in source data, so the security posture may be "
            "incomplete");
    if (!any_firewall)
        out.warnings.push_back(
            "No Azure Firewall found, so the network perimeter may not be represented");
    if (vnet_ids.size() > 1 && peerings > 0)
        out.assumptions.push_back({store::new_id(), "info",
                                   "Possible hub-spoke topology inferred from " +
                                       std::to_string(peerings) + " VNet peering connection(s)",
                                   vnet_ids});
    return out;
}

} // namespace vantrel::topology
