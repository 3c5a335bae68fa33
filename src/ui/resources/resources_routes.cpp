/*
 * Registers a project's resources path with a factory that builds a new screen for the matched
 * project id.
 */
#include "ui/resources/resources_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_resources_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/resources",
        [](AppContext& c, const RouteMatch& m) {
            return new ResourcesScreen(c, m.param("projectId"));
        },
        "Resources");
}

} // namespace vantrel::ui
