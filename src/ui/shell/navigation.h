// The sidebar's two navigation modes and the rule that decides which items are active.
#pragma once

#include <QString>

#include <vector>

namespace vantrel::ui {

struct NavItem {
    QString section; // empty for the unnamed first section
    QString label;
    QString address;
    bool exact = false; // active only on exactly this address
};

std::vector<NavItem> global_navigation();
std::vector<NavItem> project_navigation(const QString& project_id);

// The first segment after "/projects/", unless it is "new"; empty otherwise.
QString project_id_from_address(const QString& address);

// Active when the address equals the item's address or continues it with "/".
bool is_active(const NavItem& item, const QString& address);

} // namespace vantrel::ui
