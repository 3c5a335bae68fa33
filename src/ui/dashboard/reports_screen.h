// "/reports": every file exported from any project, searchable by file, project and client
// name, with the file's path one click from the clipboard or the file manager.
#pragma once

#include "core/store/records.h"
#include "ui/async/data_loader.h"
#include "ui/shell/reveal_file.h"

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;

namespace vantrel::ui {
class AppContext;
class EmptyState;
} // namespace vantrel::ui

namespace vantrel::ui::dashboard {

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(AppContext& context, QWidget* parent = nullptr);

    LoaderBase& loader() { return *loader_; }
    QLineEdit* search() const { return search_; }
    QTableWidget* table() const { return table_; }
    QLabel* count() const { return count_; }
    // The file manager call; tests hand in their own.
    void set_reveal(RevealFile reveal) { reveal_ = std::move(reveal); }

private:
    void show_state();
    void fill_table();
    QWidget* actions_for(const store::ExportEntry& entry);

    AppContext& context_;
    DataLoader<std::vector<store::ExportEntry>>* loader_;
    RevealFile reveal_ = reveal_file;
    QStackedWidget* states_;
    QWidget* loading_;
    EmptyState* error_;
    EmptyState* empty_;
    QWidget* list_;
    QLineEdit* search_;
    QLabel* count_;
    QStackedWidget* results_;
    QTableWidget* table_;
    EmptyState* no_match_;
};

} // namespace vantrel::ui::dashboard
