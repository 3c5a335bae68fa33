// A resource as a node of any diagram, drafted from the inventory or by the AI architect:
// its label, type, icon and the fields the details panel shows. Confidence and parent are
// the caller's.
#pragma once

#include "core/store/records.h"
#include "core/topology/document.h"

#include <string>

namespace vantrel::topology {

// `normalised_type` is the resource's effective type (it picks the icon).
Node resource_node(const store::Resource& resource, const std::string& normalised_type);

} // namespace vantrel::topology
