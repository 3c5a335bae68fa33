// The one list of screen areas: each area adds its routes in its own add_<area>_routes.
//
// Adding a screen: in src/ui/<area>/<area>_routes.cpp define
//   void add_<area>_routes(RouteTable& t) {
//       t.add("/projects/{projectId}/resources", [](AppContext& c, const RouteMatch& m) {
//           return new ResourcesScreen(c, m.param("projectId"));
//       });
//   }
// declare it below and call it in add_all_routes. The factory's widget is the screen: the
// shell shows it under the sidebar (centred, at most 1400 px wide, scrolled; set the
// property "fillsViewport" to true to fill the area and scroll by itself) and deletes it
// when the address changes. Read data with context.make_loader<T>(this, read) and show
// failures with context.toasts().error(classify_error(text, context)).
#pragma once

namespace vantrel::ui {

class RouteTable;

// Every address the program knows, first with placeholder screens, then each area's own.
void add_all_routes(RouteTable& table);

void add_shell_routes(RouteTable& table);
void add_projects_routes(RouteTable& table);
void add_dashboard_routes(RouteTable& table);
void add_settings_routes(RouteTable& table);
void add_ingest_routes(RouteTable& table);
void add_resources_routes(RouteTable& table);
void add_migration_routes(RouteTable& table);
void add_topology_routes(RouteTable& table);
void add_export_routes(RouteTable& table);

void add_ai_routes(RouteTable& table);

} // namespace vantrel::ui
