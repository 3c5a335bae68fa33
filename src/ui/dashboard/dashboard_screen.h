// "/dashboard": three workspace figures and the five most recently changed projects.
#pragma once

#include "core/store/records.h"
#include "ui/async/data_loader.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::ui {
class AppContext;
class EmptyState;
} // namespace vantrel::ui

namespace vantrel::ui::dashboard {

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(AppContext& context, QWidget* parent = nullptr);

    LoaderBase& loader() { return *loader_; }
    // The figure shown under a card's caption ("Total Projects", ...).
    QString figure(const QString& caption) const;

private:
    void show_state();
    void fill_recent(const std::vector<store::ProjectListEntry>& projects);

    AppContext& context_;
    DataLoader<store::DashboardStats>* loader_;
    std::vector<std::pair<QString, QLabel*>> figures_;
    QStackedWidget* states_;
    QWidget* loading_;
    EmptyState* error_;
    EmptyState* empty_;
    QWidget* list_ = nullptr;
};

} // namespace vantrel::ui::dashboard
