/*
 * Copies an inventory resource into a diagram node: the resource id also becomes the node id, and
 * the normalised type only picks the icon.
 */
#include "core/topology/resource_node.h"

#include "core/topology/style.h"

namespace vantrel::topology {

namespace {

// Folds an empty string into no value, so readers of the node test for one case.
std::optional<std::string> present(const store::OptText& v) {
    if (v && !v->empty()) return v;
    return std::nullopt;
}

} // namespace

Node resource_node(const store::Resource& r, const std::string& normalised_type) {
    Node n;
    n.id = r.id;
    n.data.label = r.name;
    n.data.resource_type = r.type;
    n.data.resource_id = r.id;
    n.data.icon_path = icon_path(normalised_type);
    n.data.location = present(r.location);
    n.data.sku = present(r.sku);
    n.data.subscription = present(r.subscription);
    n.data.resource_group = present(r.resource_group);
    return n;
}

} // namespace vantrel::topology
