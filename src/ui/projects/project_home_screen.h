// "/projects/{projectId}": the project's home with its five workflow steps.
#pragma once

#include "core/store/records.h"
#include "ui/async/data_loader.h"

#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_state();
    void build(const store::ProjectDetail& project);
    // Three cards a row where they fit, two on a narrow window.
    void place_cards();

    AppContext& context_;
    QString project_id_;
    DataLoader<store::ProjectDetail>* loader_;
    QStackedWidget* states_;
    QWidget* loading_;
    EmptyState* error_;
    QWidget* page_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> cards_;
    int columns_ = 0;
};

} // namespace vantrel::ui::projects
