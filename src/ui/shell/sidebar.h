// The fixed left column: logo and name, the navigation of the current mode (global or
// one project's), and the footer with Settings, the theme control and the local note.
#pragma once

#include "ui/shell/navigation.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class JobsIndicator;
class Theme;

class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(AppContext& context, Theme& theme, QWidget* parent = nullptr);

    // Follows the window's address: mode, project name and active items.
    void set_address(const QString& address);

    bool project_mode() const { return !project_id_.isEmpty(); }
    QString project_name() const; // "Project" until the name is read
    QStringList item_labels() const;
    QStringList active_labels() const;
    QPushButton* item_button(const QString& label) const;
    QPushButton* theme_button(const QString& label) const;
    JobsIndicator* jobs() const { return jobs_; }

signals:
    void navigate(const QString& address);

private:
    void rebuild();
    void refresh_active();
    void read_project_name();
    void sync_theme_buttons();
    QPushButton* make_nav_button(const NavItem& item);

    AppContext& context_;
    Theme& theme_;
    QString address_;
    QString project_id_;
    std::uint64_t name_read_ = 0;
    QVBoxLayout* nav_;
    QWidget* nav_host_;
    QLabel* project_box_ = nullptr;
    std::vector<std::pair<NavItem, QPushButton*>> items_;
    JobsIndicator* jobs_;
    QPushButton* settings_;
    std::vector<QPushButton*> theme_buttons_;
};

} // namespace vantrel::ui
