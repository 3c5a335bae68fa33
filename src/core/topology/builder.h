// The deterministic first draft of a project's diagram: one container per resource group,
// one node per resource with its confidence, one edge per drawable relationship, and the
// notes and warnings that say what the inventory leaves open. Positions are all 0,0.
#pragma once

#include "core/store/records.h"
#include "core/topology/document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::topology {

struct Topology {
    Document document;
    std::vector<Note> assumptions;
    std::vector<std::string> warnings;
};

// `resources` ordered by name; `relationships` in the store's order.
Topology build_deterministic(const std::vector<store::Resource>& resources,
                             const std::vector<store::Relationship>& relationships);

// The confidence a resource node gets from its relationships' evidence.
std::string node_confidence(bool has_azure_id, bool any_relationship, bool direct, bool inferred);

// The parts of a diagram both builders share.
namespace build {

// Evidence a resource's relationships carry, as bits.
enum Evidence : std::uint8_t { kAny = 1, kDirect = 2, kInferred = 4 };
std::uint8_t evidence_bits(std::string_view evidence_type);

// A resource group's container: key (lower-case trimmed name, or the ungrouped key), id
// "rg:<key>" and label (the trimmed name, or "Ungrouped").
struct GroupName {
    std::string key, id, label;
    bool ungrouped = false;
};
GroupName group_name(std::string_view resource_group);

Node group_container(const GroupName& group);
// "Resource group "<label>" grouped under subscription <s>." for a named group with one.
void note_subscription(Topology& out, const GroupName& group, const std::string& subscription);

Edge relationship_edge(std::string id, std::string source, std::string target,
                       std::string relationship_type, std::string evidence_type, double confidence);

// What the inventory leaves open: ungrouped resources, no NSG, no firewall, hub-spoke.
struct Gaps {
    std::size_t ungrouped = 0, peerings = 0;
    bool any_nsg = false, any_firewall = false;
    std::vector<std::string> vnet_ids;
};
void add_ungrouped_warning(Topology& out, std::size_t ungrouped);
void add_gap_notes(Topology& out, const Gaps& gaps);

} // namespace build

} // namespace vantrel::topology
