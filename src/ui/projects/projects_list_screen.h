// "/projects": one card per project, newest change first, with duplicate and delete.
#pragma once

#include "core/store/records.h"
#include "ui/async/data_loader.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QStackedWidget;

namespace vantrel::ui {
class AppContext;
class EmptyState;
class PageHeader;
} // namespace vantrel::ui

namespace vantrel::ui::projects {

class ProjectsListScreen : public QWidget {
    Q_OBJECT
public:
    ProjectsListScreen(AppContext& context, QWidget* parent = nullptr);

    LoaderBase& loader() { return *loader_; }
    // Cards are added a batch per event loop turn, so a long list never freezes the window.
    int card_count() const { return cards_built_; }

private:
    void show_state();
    void build_next_batch();
    QWidget* make_card(const store::ProjectListEntry& project);

    AppContext& context_;
    DataLoader<std::vector<store::ProjectListEntry>>* loader_;
    QStackedWidget* states_;
    QWidget* loading_;
    EmptyState* error_;
    EmptyState* empty_;
    QWidget* grid_host_;
    QGridLayout* grid_;
    std::vector<store::ProjectListEntry> rows_;
    int cards_built_ = 0;
    QTimer batch_timer_;
};

} // namespace vantrel::ui::projects
