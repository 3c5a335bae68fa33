// "/projects/{projectId}/topology": the project's architecture diagram. Opens the saved
// draft or a first one built from the inventory; the user rearranges, extends, annotates,
// re-lays out, saves and exports it. Loading, saving and exports run off the UI thread.
#pragma once

#include "core/store/records.h"
#include "core/topology/builder.h"
#include "core/topology/layout.h"
#include "render/diagram_export.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class ArchitectButton;
struct ArchitectRun;
class PageHeader;
class TopologyCanvas;
class TopologyMinimap;
class TopologyScene;

class TopologyScreen : public QWidget {
    Q_OBJECT
public:
    TopologyScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);
    ~TopologyScreen() override;

    TopologyScene* scene() const { return scene_; }
    TopologyCanvas* canvas() const { return canvas_; }
    QTreeWidget* resource_list() const { return palette_; }
    QWidget* details() const { return details_; }
    bool loaded() const { return loaded_; }
    bool unsaved() const { return unsaved_; }
    bool busy() const { return saving_ || exporting_ || build_job_ != 0; }
    // The job building or re-building (expanding, collapsing) the diagram; 0 when none runs.
    quint64 build_job() const { return build_job_; }
    const std::vector<topology::Note>& assumptions() const { return assumptions_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    topology::Direction direction() const { return direction_; }
    ArchitectButton* architect() const { return architect_; }

    void save();
    void auto_layout();
    void toggle_direction();
    void add_to_canvas(const std::string& resource_id);
    void focus_on_canvas(const std::string& resource_id);
    void dismiss_note(const std::string& note_id);
    // Shows a collapsed resource group's resources, or collapses an expanded one, rebuilt
    // from the inventory as a job.
    void set_container_expanded(const std::string& container_id, bool expanded);
    // Asks for a path, then writes the file.
    void export_diagram(render::ExportFormat format);
    // Writes the file to `path` without asking.
    void export_to(render::ExportFormat format, const QString& path);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void start_build();
    void follow_build(quint64 job);
    void show_build_progress();
    void show_built(topology::Topology topology, const std::optional<std::string>& focus);
    void show_loaded();
    void mark_unsaved();
    void set_unsaved(bool unsaved);
    void update_save_button();
    void fill_palette();
    void show_details();
    void set_panels_visible(bool visible);
    void fit_later(int ms);
    void show_designed(const ArchitectRun& run);
    bool dark() const;
    QWidget* make_toolbar();
    QWidget* make_left_panel();
    QWidget* make_right_panel();
    QWidget* make_canvas_area();
    void update_expand_button();

    AppContext& context_;
    QString project_id_;
    QString project_name_;
    std::int64_t generation_ = 0; // of the inventory the diagram was opened from
    std::vector<store::Resource> resources_;
    std::vector<topology::Note> assumptions_;
    std::vector<std::string> warnings_;
    topology::Direction direction_ = topology::Direction::TopBottom;
    bool loaded_ = false, unsaved_ = false, saving_ = false, exporting_ = false;
    bool panels_placed_ = false;
    quint64 build_job_ = 0;
    std::optional<std::string> focus_after_build_;
    // An optional without a value means that no id is held, which is different from holding an
    // empty string.
    std::optional<std::string> selected_node_, selected_edge_;

    PageHeader* header_;
    QStackedWidget* states_;
    QWidget* building_;
    QLabel* build_progress_;
    QPushButton* build_stop_;
    TopologyScene* scene_;
    TopologyCanvas* canvas_;
    TopologyMinimap* minimap_;
    QWidget* left_;
    QWidget* right_;
    QWidget* details_;
    QVBoxLayout* details_layout_;
    QLabel* palette_caption_;
    QLineEdit* search_;
    QTreeWidget* palette_;
    QPushButton* save_button_;
    QPushButton* expand_button_;
    QPushButton* direction_button_;
    ArchitectButton* architect_;
    QPushButton* resources_button_;
    QPushButton* details_button_;
    QPushButton* minimap_button_;
};

} // namespace vantrel::ui
