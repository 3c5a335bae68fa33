// The deterministic first draft of a project's diagram: one container per resource group,
// one node per resource with its confidence, one edge per drawable relationship, and the
// notes and warnings that say what the inventory leaves open. Positions are all 0,0.
#pragma once

#include "core/store/records.h"
#include "core/topology/document.h"

#include <string>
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

} // namespace vantrel::topology
