#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_dashboard_routes(RouteTable&) {}

} // namespace vantrel::ui
