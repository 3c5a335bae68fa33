// "/projects/{projectId}": the project's home with its five workflow steps.
#pragma once

#include "core/store/records.h"
#include "ui/async/data_loader.h"

#include <QString>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace vantrel::ui {
class AppContext;
class EmptyState;
} // namespace vantrel::ui

namespace vantrel::ui::projects {

class ProjectHomeScreen : public QWidget {
    Q_OBJECT
public:
    ProjectHomeScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // Exposes the loader through its base class; the reference is valid only as long as the loader
    // is.
    LoaderBase& loader() { return *loader_; }

private:
    void show_state();
    void build(const store::ProjectDetail& project);

    AppContext& context_;
    QString project_id_;
    // Created in the constructor with this screen passed to make_loader; show_state reads its
    // loading, failed and data states.
    DataLoader<store::ProjectDetail>* loader_;
    QStackedWidget* states_;
    QWidget* loading_;
    EmptyState* error_;
    // Null until the first successful load; show_state uses that to decide whether to show the
    // loading indicator.
    QWidget* page_ = nullptr;
};

} // namespace vantrel::ui::projects
