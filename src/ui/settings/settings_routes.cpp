/*
 * Maps the settings address to a factory for a new SettingsScreen; the route match goes unused.
 */
#include "ui/route_list.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_settings_routes(RouteTable& table) {
    table.add("/settings",
              [](AppContext& context, const RouteMatch&) { return new SettingsScreen(context); });
}

} // namespace vantrel::ui
