/*
 * Maps "/dashboard" and "/reports" to factories that create a new screen on each call, using
 * neither the route match nor a parent.
 */
#include "ui/dashboard/dashboard_screen.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_dashboard_routes(RouteTable& t) {
    t.add("/dashboard",
          [](AppContext& c, const RouteMatch&) { return new dashboard::DashboardScreen(c); });
    t.add("/reports",
          [](AppContext& c, const RouteMatch&) { return new dashboard::ReportsScreen(c); });
}

} // namespace vantrel::ui
