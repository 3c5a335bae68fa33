// Every address of the program with its screen's name. Each screen starts as a
// placeholder; the area that builds it replaces the entry in its add_<area>_routes.
#include "ui/route_list.h"
#include "ui/shell/route_table.h"
#include "ui/shell/screens.h"
#include "ui/widgets/page_header.h"

#include <QVBoxLayout>

namespace vantrel::ui {

// The result has no parent, so the caller takes ownership; layout and header belong to it. The
// stretch keeps the header at the top.
QWidget* make_placeholder_screen(const QString& title) {
    auto* screen = new QWidget;
    auto* col = new QVBoxLayout(screen);
    col->setContentsMargins(0, 0, 0, 0);
    auto* header = new PageHeader(title, screen);
    header->set_description("This screen is not available in this build yet.");
    col->addWidget(header);
    col->addStretch(1);
    return screen;
}

// Must run before the areas add their screens: run later, it would overwrite their factories with
// empty ones. An area must also spell the parameter "{projectId}" exactly. Under another name its
// pattern becomes a second entry with equal literals, and match keeps the earlier one, the
// placeholder.
void add_shell_routes(RouteTable& t) {
    const std::pair<const char*, const char*> kKnown[] = {
        {"/dashboard", "Dashboard"},
        {"/reports", "Reports"},
        {"/usage", "AI Usage"},
        {"/move-rules", "Move Rules"},
        {"/projects", "Projects"},
        {"/projects/new", "New Project"},
        {"/projects/{projectId}", "Project"},
        {"/projects/{projectId}/upload", "Upload Data"},
        {"/projects/{projectId}/resources", "Resources"},
        {"/projects/{projectId}/summary", "Summary"},
        {"/projects/{projectId}/migration", "Migration Assessment"},
        {"/projects/{projectId}/topology", "Topology Draft"},
        {"/projects/{projectId}/assistant", "AI Analyst"},
        {"/projects/{projectId}/documentation", "Documentation"},
        {"/projects/{projectId}/export", "Export"},
        {"/settings", "Settings"},
    };
    // The empty factory marks a known address without a screen; the title is kept for the
    // placeholder.
    for (const auto& [pattern, title] : kKnown)
        t.add(pattern, {}, title);
    // This screen belongs to the shell, so it gets its factory at once.
    t.add(
        "/getting-started",
        [](AppContext& c, const RouteMatch&) { return make_getting_started_screen(c); },
        "Getting Started");
}

} // namespace vantrel::ui
