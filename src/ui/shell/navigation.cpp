/*
 * Supplies the sidebar's item lists and derives from an address which list applies and which items
 * are lit. Addresses are normalised before comparison, so a query or trailing slash makes no
 * difference.
 */
#include "ui/shell/navigation.h"

#include "ui/shell/route_table.h"

#include <QStringList>

namespace vantrel::ui {

// Items of one section must stay adjacent, because the sidebar writes a heading whenever the
// section changes.
std::vector<NavItem> global_navigation() {
    return {
        {"", "Getting Started", "/getting-started"},
        {"", "Dashboard", "/dashboard"},
        {"", "Projects", "/projects"},
        {"Library", "Reports", "/reports"},
        {"Library", "AI Usage", "/usage"},
        {"Library", "Move Rules", "/move-rules"},
    };
}

std::vector<NavItem> project_navigation(const QString& id) {
    const QString base = "/projects/" + id;
    // Exact, since the other items' addresses all continue this one.
    return {
        {"Workflow", "Overview", base, true},
        {"Workflow", "Upload Data", base + "/upload"},
        {"Workflow", "Resources", base + "/resources"},
        {"Workflow", "Summary", base + "/summary"},
        {"Workflow", "Documentation", base + "/documentation"},
        {"Workflow", "Export", base + "/export"},
        {"Analysis Tools", "AI Analyst", base + "/assistant"},
        {"Analysis Tools", "Topology Draft", base + "/topology"},
        {"Analysis Tools", "Migration Assessment", base + "/migration"},
    };
}

// "/projects/abc/upload?x=1" gives "abc"; "/projects" has one segment and gives nothing.
QString project_id_from_address(const QString& address) {
    const QStringList parts = RouteTable::normalise(address).split('/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts[0] != "projects" || parts[1] == "new") return {};
    return parts[1];
}

bool is_active(const NavItem& item, const QString& address) {
    const QString a = RouteTable::normalise(address);
    if (a == item.address) return true;
    // The added "/" keeps "/projects" from matching "/projects-old".
    return !item.exact && a.startsWith(item.address + "/");
}

} // namespace vantrel::ui
