#include "ui/route_list.h"

#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_all_routes(RouteTable& table) {
    add_shell_routes(table); // placeholders first: an area's own entry replaces its placeholder
    add_projects_routes(table);
    add_dashboard_routes(table);
    add_settings_routes(table);
    add_ingest_routes(table);
    add_resources_routes(table);
    add_migration_routes(table);
    add_topology_routes(table);
    add_export_routes(table);

    add_ai_routes(table);
}

} // namespace vantrel::ui
