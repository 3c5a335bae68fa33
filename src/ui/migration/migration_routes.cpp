/*
 * Registers the migration assessment and move rules pages, each with a path pattern, a factory for
 * its screen and a title. Only the assessment page takes a project id, read from the path.
 */
#include "ui/migration/migration_screen.h"
#include "ui/migration/move_rules_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_migration_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/migration",
        [](AppContext& c, const RouteMatch& m) {
            return new MigrationScreen(c, m.param("projectId"));
        },
        "Migration Assessment");
    t.add(
        "/move-rules", [](AppContext& c, const RouteMatch&) { return new MoveRulesScreen(c); },
        "Move Rules");
}

} // namespace vantrel::ui
