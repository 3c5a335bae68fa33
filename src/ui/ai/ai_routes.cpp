/*
 * Registers the AI pages by giving the route table, for each one, a path pattern, a factory that
 * builds the screen from the context and the matched path, and a title.
 */
#include "ui/ai/assistant_screen.h"
#include "ui/ai/documentation_screen.h"
#include "ui/ai/summary_screen.h"
#include "ui/ai/usage_screen.h"
#include "ui/route_list.h"
#include "ui/shell/route_table.h"

namespace vantrel::ui {

void add_ai_routes(RouteTable& t) {
    t.add(
        "/projects/{projectId}/summary",
        [](AppContext& c, const RouteMatch& m) {
            // The name passed to param() has to match the placeholder in the pattern above. No
            // parent widget is given here, so the factory's caller has to take charge of the new
            // screen.
            return new SummaryScreen(c, m.param("projectId"));
        },
        "Summary");
    t.add(
        "/projects/{projectId}/documentation",
        [](AppContext& c, const RouteMatch& m) {
            return new DocumentationScreen(c, m.param("projectId"));
        },
        "Documentation");
    t.add(
        "/projects/{projectId}/assistant",
        [](AppContext& c, const RouteMatch& m) {
            return new AssistantScreen(c, m.param("projectId"));
        },
        "AI Analyst");
    t.add(
        "/usage", [](AppContext& c, const RouteMatch&) { return new UsageScreen(c); }, "AI Usage");
}

} // namespace vantrel::ui
