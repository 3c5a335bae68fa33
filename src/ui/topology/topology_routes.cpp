/*
 * Registers the topology page's path; a match builds a new screen for the project id taken from
 * that path.
 */
#include "ui/route_list.h"
#include "ui/shell/route_table.h"
#include "ui/topology/topology_screen.h"

namespace vantrel::ui {

void add_topology_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/topology",
        [](AppContext& c, const RouteMatch& m) {
            return new TopologyScreen(c, m.param("projectId"));
        },
        "Topology Draft");
}

} // namespace vantrel::ui
