/*
 * Maps the list, new-project and project home paths to factories that build a fresh screen on each
 * call; the home screen also gets the id that the route matched for {projectId}.
 */
#include "ui/projects/new_project_screen.h"
#include "ui/projects/project_home_screen.h"
#include "ui/projects/projects_list_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_projects_routes(RouteTable& t) {
    t.add("/projects",
          [](AppContext& c, const RouteMatch&) { return new projects::ProjectsListScreen(c); });
    t.add("/projects/new",
          [](AppContext& c, const RouteMatch&) { return new projects::NewProjectScreen(c); });
    t.add("/projects/{projectId}", [](AppContext& c, const RouteMatch& m) {
        return new projects::ProjectHomeScreen(c, m.param("projectId"));
    });
}

} // namespace vantrel::ui
