// "/projects/{projectId}/resources": figures, type distribution, relationships and
// findings summaries, and the searchable, filterable table of every resource with its
// detail panel. Everything is read and prepared off the UI thread.
#pragma once

#include "core/ingest/resource_overview.h"
#include "ui/resources/resource_detail_panel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class DistributionBars;
class EmptyState;
class PageHeader;
class ResourceTableModel;
template <class T> class DataLoader;

using ResourcesData = ingest::ResourcesView;

class ResourcesScreen : public QWidget {
    Q_OBJECT
public:
    ResourcesScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    ResourceTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    ResourceDetailPanel* detail() const { return detail_; }
    QLineEdit* search() const { return search_; }
    QComboBox* type_filter() const { return type_filter_; }
    // The figure shown on a tile: "Resources", "Resource Groups", "Relationships", "Findings".
    QString tile_value(const QString& title) const;
    // A click on a table row: selects it, or clears the selection when it is selected.
    void click_row(int row);
    // Clears the selection and hides the detail panel (its close button, Esc).
    void close_detail();
    // "Map Relationships" / "Re-map Relationships" in the header.
    QPushButton* map_button() const { return map_button_; }
    // "Export to Excel" in the header: the inventory workbook, saved where the user chooses.
    QPushButton* excel_button() const { return excel_button_; }
    // Writes the workbook to `path` off the UI thread (the click asks for the path first).
    void export_excel(const QString& path);
    bool exporting() const { return exporting_; }
    // Maps relationships, then generates findings, off the UI thread; reloads when done.
    void map_relationships();
    // The last run's note about name segments it did not match on; empty when none.
    QString common_segments_note() const { return common_segments_note_; }

private:
    void show_data();
    void apply_filter();
    QWidget* make_tile(const QString& title);
    void fill_relationships(const ResourcesData& d);
    void fill_findings(const ResourcesData& d);
    void add_common_segments_note();
    void update_map_button();
    // Keeps the map buttons off while the project's mapping job runs.
    void follow_mapping(quint64 job);

    AppContext& context_;
    QString project_id_;
    DataLoader<ResourcesData>* loader_;
    PageHeader* header_;
    QStackedWidget* states_;
    EmptyState* error_;
    QWidget* content_;
    std::map<QString, QLabel*> tiles_;
    DistributionBars* bars_;
    QVBoxLayout* relationships_;
    QVBoxLayout* findings_;
    QLabel* findings_count_;
    QLineEdit* search_;
    QComboBox* type_filter_;
    QComboBox* group_filter_;
    ResourceTableModel* model_;
    QTableView* table_;
    ResourceDetailPanel* detail_;
    std::string selected_;
    QString common_segments_note_;
    QPushButton* map_button_ = nullptr;
    QPushButton* card_map_button_ = nullptr;
    bool mapping_ = false;
    QPushButton* excel_button_ = nullptr;
    bool exporting_ = false;
};

} // namespace vantrel::ui
