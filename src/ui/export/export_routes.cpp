/*
 * Registers a project's export address; the projectId taken from the path tells each new
 * ExportScreen which project it serves.
 */
#include "ui/export/export_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_export_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/export",
        [](AppContext& c, const RouteMatch& m) {
            return new ExportScreen(c, m.param("projectId"));
        },
        "Export");
}

} // namespace vantrel::ui
