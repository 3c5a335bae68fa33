#include "ui/topology/topology_screen.h"
#include "ui/widgets/format.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/inventory_generation.h"
#include "core/store/store.h"
#include "core/topology/collapsed.h"
#include "core/topology/diagram_export.h"
#include "core/topology/draft.h"
#include "core/topology/resource_node.h"
#include "core/topology/style.h"
#include "ui/resources/type_colours.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/save_file.h"
#include "ui/shell/toast_host.h"
#include "ui/topology/architect_button.h"
#include "ui/topology/topology_canvas.h"
#include "ui/topology/topology_scene.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/hover_action_delegate.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vantrel::ui {

namespace {

// Draws at twice the logical size for sharp edges on dense screens: 20 device pixels at ratio 2
// make a 10 by 10 icon, and the painter works in those logical units, so the dot is 6 wide with a
// margin of 2 on each side.
QIcon type_dot(const QColor& colour) {
    QPixmap pm(20, 20);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 6, 6));
    return QIcon(pm);
}

struct TopologyData {
    std::string project_name;
    std::int64_t generation = 0;
    std::optional<topology::Topology> saved;
    std::vector<store::Resource> resources;
};

constexpr const char* kBuildJob = "topology-build";

QPushButton* tool(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = style::make_button(text, "secondary", parent);
    b->setToolTip(tip);
    return b;
}

// Wrapping lets long names and messages grow downwards inside the fixed-width side panel.
QLabel* wrapped(const QString& text, const char* role, QWidget* parent) {
    auto* l = style::make_label(text, role, parent);
    l->setWordWrap(true);
    return l;
}

// A thin margin: a wide one shrinks the diagram below the size its names are drawn at.
constexpr double kFitPadding = 0.04;
// The hover delegate, the click handler and fill_palette() must agree on this column.
constexpr int kActionColumn = 1;
// Holds the resource id on resource rows. Group headings leave it unset, and the click handler
// tells them apart by that.
constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

TopologyScreen::TopologyScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    // The canvas takes whatever room the window has, so this screen fills the main area
    // instead of growing a page that scrolls.
    setProperty("fillsViewport", true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    header_ = new PageHeader("Topology Draft", this);
    col->addWidget(header_);

    states_ = new QStackedWidget(this);
    states_->addWidget(new LoadingIndicator("Loading topology…"));

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);

    scene_ = new TopologyScene(this);
    scene_->set_dark(dark());
    canvas_ = new TopologyCanvas(scene_);
    minimap_ = new TopologyMinimap(canvas_);
    left_ = make_left_panel();
    right_ = make_right_panel();
    body->addWidget(make_toolbar());

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(left_);
    row->addWidget(make_canvas_area(), 1);
    row->addWidget(right_);
    body->addLayout(row, 1);
    states_->addWidget(content);
    building_ = new QWidget;
    auto* building = new QVBoxLayout(building_);
    building->addStretch(1);
    building->addWidget(new LoadingIndicator("Building the diagram…"), 0, Qt::AlignHCenter);
    build_progress_ = style::make_label("", "muted", building_);
    building->addWidget(build_progress_, 0, Qt::AlignHCenter);
    build_stop_ = style::make_button("Stop", "secondary", building_);
    building->addWidget(build_stop_, 0, Qt::AlignHCenter);
    building->addStretch(2);
    connect(build_stop_, &QPushButton::clicked, this, [this] {
        if (build_job_) context_.jobs().stop(build_job_);
        show_build_progress();
    });
    connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 job) {
        if (job == build_job_) show_build_progress();
    });
    states_->addWidget(building_);
    col->addWidget(states_, 1);

    connect(scene_, &TopologyScene::document_changed, this, &TopologyScreen::mark_unsaved);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &TopologyScreen::show_details);
    connect(canvas_, &TopologyCanvas::delete_requested, this,
            [this] { scene_->delete_selection(); });
    connect(canvas_, &TopologyCanvas::group_toggle_requested, this,
            [this](const QString& id, bool expand) {
                set_container_expanded(id.toStdString(), expand);
            });
    load();
}

QWidget* TopologyScreen::make_canvas_area() {
    auto* area = new QFrame;
    area->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(canvas_, 0, 0);
    auto* zoom = new QWidget;
    auto* zoom_row = new QHBoxLayout(zoom);
    zoom_row->setContentsMargins(8, 8, 8, 8);
    auto* zoom_in = tool("+", "Zoom in", zoom);
    auto* zoom_out = tool("−", "Zoom out", zoom);
    auto* zoom_fit = tool("⤢", "Fit view", zoom);
    minimap_button_ = tool("▣", "Hide minimap", zoom);
    minimap_button_->setCheckable(true);
    minimap_button_->setChecked(true);
    for (auto* b : {zoom_in, zoom_out, zoom_fit, minimap_button_}) {
        b->setFixedSize(30, 30);
        b->setStyleSheet("QPushButton { padding: 0px; font-size: 16px; }");
        zoom_row->addWidget(b);
    }
    connect(zoom_in, &QPushButton::clicked, this, [this] { canvas_->animate_zoom_by(1.2); });
    connect(zoom_out, &QPushButton::clicked, this, [this] { canvas_->animate_zoom_by(1 / 1.2); });
    connect(zoom_fit, &QPushButton::clicked, this, [this] { canvas_->fit(kFitPadding); });
    connect(minimap_button_, &QPushButton::toggled, this, [this](bool shown) {
        minimap_->setVisible(shown);
        minimap_button_->setToolTip(shown ? "Hide minimap" : "Show minimap");
        if (shown) minimap_->refit();
    });
    // The zoom buttons keep the bottom left corner; the minimap sits in the top right one,
    // where it covers neither them nor the middle of the diagram.
    grid->addWidget(zoom, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    auto* map_frame = new QWidget;
    auto* map_row = new QHBoxLayout(map_frame);
    map_row->setContentsMargins(8, 8, 8, 8);
    map_row->addWidget(minimap_);
    grid->addWidget(map_frame, 0, 0, Qt::AlignRight | Qt::AlignTop);
    return area;
}

QWidget* TopologyScreen::make_right_panel() {
    auto* scroll = new QScrollArea;
    scroll->setFixedWidth(260);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    // Transparent without a style sheet of its own, so it keeps the theme's palette.
    scroll->viewport()->setAutoFillBackground(false);
    details_ = new QWidget;
    details_layout_ = new QVBoxLayout(details_);
    details_layout_->setAlignment(Qt::AlignTop);
    scroll->setWidget(details_);
    return scroll;
}

void TopologyScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (panels_placed_) return;
    panels_placed_ = true;
    // The side panels open where the canvas keeps most of the width beside them; on a
    // smaller window they start folded away, a click on their toolbar button away.
    const int room = width();
    resources_button_->setChecked(room >= 1100);
    details_button_->setChecked(room >= 1400);
}

TopologyScreen::~TopologyScreen() {
    // Tearing down the scene emits selection changes; this screen is no longer there to
    // show them.
    scene_->disconnect(this);
    canvas_->disconnect(this);
}

// Follows a theme switch while the page is open; the scene keeps its own colours and does not pick
// up the widget palette by itself.
void TopologyScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        scene_->set_dark(dark());
}

// The theme sets its palette on the top-level window; the style sheet may give this
// screen's own palette other colours.
bool TopologyScreen::dark() const {
    // Lightness runs from 0 to 255, so the lower half counts as dark: a window colour of lightness
    // 30 gives true, one of 240 gives false.
    return window()->palette().color(QPalette::Window).lightness() < 128;
}

QWidget* TopologyScreen::make_toolbar() {
    auto* bar = new QWidget;
    // Wraps on a narrow window instead of pushing the page wider than the window.
    auto* row = new FlowLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* layout_button = tool("Auto Layout", "Lay out the diagram again", bar);
    connect(layout_button, &QPushButton::clicked, this, &TopologyScreen::auto_layout);
    auto* fit = tool("Fit", "Zoom to Fit", bar);
    connect(fit, &QPushButton::clicked, this, [this] { canvas_->fit(kFitPadding); });
    direction_button_ = tool("TB", "Switch to Left-Right", bar);
    connect(direction_button_, &QPushButton::clicked, this, &TopologyScreen::toggle_direction);
    resources_button_ = tool("Resources", "Show or hide the resource list", bar);
    details_button_ = tool("Details", "Show or hide the details and notes", bar);
    for (auto [button, panel] : {std::pair{resources_button_, left_}, {details_button_, right_}}) {
        button->setCheckable(true);
        panel->setVisible(false);
        connect(button, &QPushButton::toggled, this, [this, panel](bool shown) {
            panel->setVisible(shown);
            update_expand_button();
            fit_later(60);
        });
    }
    expand_button_ = tool("Expand", "Expand canvas (hide side panels)", bar);
    connect(expand_button_, &QPushButton::clicked, this, [this] {
        set_panels_visible(!resources_button_->isChecked() && !details_button_->isChecked());
    });
    auto* export_button = tool("Export", "Export the diagram", bar);
    auto* menu = new QMenu(export_button);
    struct Export {
        const char* text;
        render::ExportFormat format;
    };
    for (const Export& e : {Export{"Export PNG", render::ExportFormat::Png},
                            Export{"Export PDF", render::ExportFormat::Pdf},
                            Export{"Save Architecture JSON", render::ExportFormat::Json},
                            Export{"Export SVG", render::ExportFormat::Svg},
                            Export{"Export a draw.io diagram", render::ExportFormat::Drawio}}) {
        const auto format = e.format;
        menu->addAction(e.text, this, [this, format] { export_diagram(format); });
    }
    export_button->setMenu(menu);
    for (auto* b : {layout_button, fit, direction_button_, resources_button_, details_button_,
                    expand_button_, export_button})
        row->addWidget(b);
    architect_ = new ArchitectButton(context_, project_id_, bar);
    architect_->current_direction = [this] { return direction_; };
    architect_->on_designed = [this](const ArchitectRun& run) { show_designed(run); };
    row->addWidget(architect_);
    save_button_ = style::make_button("Saved", "primary", this);
    save_button_->setToolTip(
        "Saves this diagram locally so it's restored next time you open this project.");
    connect(save_button_, &QPushButton::clicked, this, &TopologyScreen::save);
    header_->add_action_widget(save_button_);
    update_save_button();
    update_expand_button();
    return bar;
}

void TopologyScreen::update_expand_button() {
    const bool expanded = !resources_button_->isChecked() && !details_button_->isChecked();
    expand_button_->setText(expanded ? "Collapse" : "Expand");
    expand_button_->setToolTip(expanded ? "Show side panels" : "Expand canvas (hide side panels)");
}

QWidget* TopologyScreen::make_left_panel() {
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(240);
    auto* col = new QVBoxLayout(panel);
    col->addWidget(style::make_label("Resources", "heading", panel));
    palette_caption_ = style::make_label("0 total, 0 on canvas", "small", panel);
    col->addWidget(palette_caption_);
    search_ = new QLineEdit(panel);
    search_->setPlaceholderText("Search resources...");
    search_->setClearButtonEnabled(true);
    col->addWidget(search_);
    palette_ = new QTreeWidget(panel);
    palette_->setColumnCount(2);
    palette_->setHeaderHidden(true);
    palette_->setRootIsDecorated(false);
    palette_->setIndentation(8);
    palette_->header()->setStretchLastSection(false);
    palette_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    palette_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    palette_->setMouseTracking(true);
    palette_->viewport()->setAttribute(Qt::WA_Hover);
    palette_->setItemDelegate(new HoverActionDelegate(kActionColumn, palette_));
    palette_->setFrameShape(QFrame::NoFrame);
    QPalette see_through = palette_->palette();
    see_through.setColor(QPalette::Base, Qt::transparent);
    palette_->setPalette(see_through);
    col->addWidget(palette_, 1);
    connect(search_, &QLineEdit::textChanged, this, &TopologyScreen::fill_palette);
    connect(palette_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const QString id = item->data(0, kIdRole).toString();
        if (id.isEmpty() || column != kActionColumn) return;
        if (scene_->node(id.toStdString()))
            focus_on_canvas(id.toStdString());
        else
            add_to_canvas(id.toStdString());
    });
    return panel;
}

void TopologyScreen::load() {
    const std::string id = project_id_.toStdString();
    // The saved draft only: building one from the inventory is a job of its own, which
    // outlives this screen and is found again when the screen reopens.
    context_.run<TopologyData>(
        this,
        [id](store::Store& s) {
            TopologyData d;
            d.project_name = s.get_project(id).name;
            d.generation = store::inventory_generation(s.database(), id);
            d.saved = topology::load_draft(s, id);
            d.resources = s.list_resource_fields(id); // the palette: no raw data
            return d;
        },
        [this](Outcome<TopologyData> outcome) {
            if (!outcome.ok()) {
                if (outcome.code == ErrorCode::ProjectNotFound) {
                    context_.navigate("/projects");
                    return;
                }
                context_.toasts().error("Failed to load topology data");
                states_->setCurrentIndex(1);
                loaded_ = true;
                return;
            }
            auto& d = *outcome.value;
            project_name_ = qs(d.project_name);
            generation_ = d.generation;
            resources_ = std::move(d.resources);
            if (const auto running = context_.jobs().find(project_id_, kBuildJob)) {
                follow_build(running->id);
                return;
            }
            if (!d.saved) {
                start_build();
                return;
            }
            assumptions_ = std::move(d.saved->assumptions);
            warnings_ = std::move(d.saved->warnings);
            scene_->load(d.saved->document);
            set_unsaved(false);
            show_loaded();
        });
}

void TopologyScreen::start_build() {
    const std::string id = project_id_.toStdString();
    const quint64 job = context_.jobs().start<topology::Topology>(
        project_id_, kBuildJob, "Building the diagram",
        [id](store::Store& s, const TaskControl& control) {
            return topology::build_and_layout(s, id, topology::Direction::TopBottom, control);
        },
        [&context = context_](const Outcome<topology::Topology>& outcome) {
            if (outcome.stopped)
                context.toasts().info("Diagram build stopped");
            else if (!outcome.ok())
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::General));
        });
    if (job) follow_build(job);
}

void TopologyScreen::set_container_expanded(const std::string& container_id, bool expanded) {
    if (!loaded_ || build_job_) return;
    topology::Topology current{scene_->document(), assumptions_, warnings_};
    const std::string id = project_id_.toStdString();
    const quint64 job = context_.jobs().start<topology::Topology>(
        project_id_, kBuildJob,
        expanded ? "Expanding a resource group" : "Collapsing a resource group",
        [id, current = std::move(current), container_id, expanded,
         direction = direction_](store::Store& s, const TaskControl& control) {
            return topology::set_container_expanded(s, id, current, container_id, expanded,
                                                    direction, control);
        },
        [&context = context_](const Outcome<topology::Topology>& outcome) {
            if (!outcome.ok() && !outcome.stopped)
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::General));
        });
    if (!job) return;
    focus_after_build_ = container_id;
    follow_build(job);
}

void TopologyScreen::follow_build(quint64 job) {
    build_job_ = job;
    build_stop_->setEnabled(true);
    build_stop_->setText("Stop");
    states_->setCurrentIndex(2);
    show_build_progress();
    context_.jobs().watch<topology::Topology>(
        job, this, [this](const Outcome<topology::Topology>& outcome) {
            build_job_ = 0;
            const auto focus = std::exchange(focus_after_build_, std::nullopt);
            if (outcome.ok()) {
                show_built(*outcome.value, focus);
                return;
            }
            // Stopped or failed: what was shown before stays; a first build leaves an
            // empty canvas to work on.
            states_->setCurrentIndex(1);
            if (!loaded_) show_loaded();
        });
}

void TopologyScreen::show_build_progress() {
    const auto state = context_.jobs().state(build_job_);
    if (!state) return;
    build_progress_->setText(qs(state->progress.phase));
    if (state->stopping) {
        build_stop_->setEnabled(false);
        build_stop_->setText("Stopping...");
    }
}

void TopologyScreen::show_built(topology::Topology t, const std::optional<std::string>& focus) {
    assumptions_ = std::move(t.assumptions);
    warnings_ = std::move(t.warnings);
    scene_->load(t.document);
    set_unsaved(true);
    if (!loaded_ || !focus) {
        show_loaded();
        return;
    }
    states_->setCurrentIndex(1);
    fill_palette();
    show_details();
    minimap_->refit();
    // The group the user opened or closed stays in view.
    if (auto* item = scene_->node(*focus)) {
        scene_->clearSelection();
        item->setSelected(true);
        QTimer::singleShot(0, this, [this, id = *focus] {
            if (auto* node = scene_->node(id)) canvas_->centerOn(node);
        });
    }
}

// Sets loaded_ before filling the list and the details, since both return early without it.
void TopologyScreen::show_loaded() {
    header_->set_eyebrow(project_name_);
    // Checked again because dark() reads the top-level window, which may not yet have been the
    // final one when the constructor asked.
    scene_->set_dark(dark());
    states_->setCurrentIndex(1);
    loaded_ = true;
    fill_palette();
    show_details();
    minimap_->refit();
    fit_later(0);
}

void TopologyScreen::fit_later(int ms) {
    QTimer::singleShot(ms, this, [this] {
        canvas_->fit(kFitPadding);
        minimap_->refit();
    });
}

// The AI architect's draft replaces the canvas, laid out already; it was saved unless
// `run.saved` says otherwise.
void TopologyScreen::show_designed(const ArchitectRun& run) {
    if (!loaded_) return; // the load under way reads the saved draft
    generation_ = run.generation;
    assumptions_ = run.topology.assumptions;
    warnings_ = run.topology.warnings;
    scene_->load(run.topology.document);
    set_unsaved(!run.saved);
    fill_palette();
    show_details();
    fit_later(50);
}

void TopologyScreen::mark_unsaved() {
    set_unsaved(true);
    fill_palette(); // "on canvas" and the row actions follow adds and deletes
}

void TopologyScreen::set_unsaved(bool unsaved) {
    unsaved_ = unsaved;
    update_save_button();
}

// A running save takes precedence over the unsaved flag: the button reads "Saving..." and is
// disabled even with changes pending. Otherwise it can be clicked exactly when unsaved_ is set.
void TopologyScreen::update_save_button() {
    if (saving_)
        save_button_->setText("Saving...");
    else
        save_button_->setText(unsaved_ ? "Save changes" : "Saved");
    save_button_->setEnabled(!saving_ && unsaved_);
}

void TopologyScreen::save() {
    if (saving_ || !loaded_) return;
    saving_ = true;
    update_save_button();
    topology::Topology t{scene_->document(), assumptions_, warnings_};
    const std::string id = project_id_.toStdString();
    context_.run<int>(
        this,
        [id, t = std::move(t), generation = generation_](store::Store& s) {
            topology::save_draft(s, id, t, generation);
            return 0;
        },
        [this](Outcome<int> outcome) {
            saving_ = false;
            if (outcome.ok()) {
                unsaved_ = false;
                context_.toasts().success("Topology draft saved");
            } else {
                // A refusal (the inventory was replaced, the database busy) says why.
                context_.toasts().error(outcome.refusal ? outcome.error
                                                        : "Failed to save topology draft");
            }
            update_save_button();
        });
}

// Takes the document out of the scene, changes the node positions and loads it back. Loading
// replaces the items, so pointers to nodes or edges must not be kept across this call.
void TopologyScreen::auto_layout() {
    auto doc = scene_->document();
    topology::layout(doc.nodes, direction_);
    scene_->load(doc);
    mark_unsaved();
    // The panel may still describe an item that was just replaced, so it is built again from the
    // present selection.
    show_details();
    fit_later(50);
}

// Lays the diagram out again at once, which also replaces positions the user had dragged.
void TopologyScreen::toggle_direction() {
    direction_ = direction_ == topology::Direction::TopBottom ? topology::Direction::LeftRight
                                                              : topology::Direction::TopBottom;
    const bool lr = direction_ == topology::Direction::LeftRight;
    direction_button_->setText(lr ? "LR" : "TB");
    direction_button_->setToolTip(lr ? "Switch to Top-Bottom" : "Switch to Left-Right");
    auto_layout();
}

void TopologyScreen::set_panels_visible(bool visible) {
    resources_button_->setChecked(visible);
    details_button_->setChecked(visible);
}

void TopologyScreen::add_to_canvas(const std::string& resource_id) {
    auto it = std::find_if(resources_.begin(), resources_.end(),
                           [&](const store::Resource& r) { return r.id == resource_id; });
    if (it == resources_.end() || scene_->node(resource_id)) return;
    topology::Node n = topology::resource_node(*it, ingest::effective_type(it->type));
    n.x = 200;
    n.y = 200;
    n.data.confidence = "ambiguous";
    scene_->add_node(std::move(n));
}

void TopologyScreen::focus_on_canvas(const std::string& resource_id) {
    if (auto* item = scene_->node(resource_id)) {
        // show_details() describes the first selected node it meets, so an older selection left in
        // place could be shown instead of this one.
        scene_->clearSelection();
        item->setSelected(true);
        canvas_->centerOn(item);
    }
}

// Removes one assumption; warnings have no such action. The notes are part of what save() writes,
// so this counts as a change, but it does not touch the scene and therefore calls set_unsaved()
// itself. The resource list is unaffected and is not rebuilt.
void TopologyScreen::dismiss_note(const std::string& note_id) {
    auto it = std::find_if(assumptions_.begin(), assumptions_.end(),
                           [&](const topology::Note& n) { return n.id == note_id; });
    if (it == assumptions_.end()) return;
    assumptions_.erase(it);
    set_unsaved(true);
    show_details();
}

// Asks for the path first and leaves exporting_ to export_to(), so a cancelled dialog has no state
// to undo.
void TopologyScreen::export_diagram(render::ExportFormat format) {
    if (exporting_ || !loaded_) return;
    const auto target = render::export_target(format);
    const auto path = choose_save_path(this, target.default_name, target.filter);
    if (!path) return; // cancelled: no message
    export_to(format, *path);
}

void TopologyScreen::export_to(render::ExportFormat format, const QString& path) {
    const auto target = render::export_target(format);
    // A large diagram takes seconds to draw: the application's job, so its toast lands
    // when the user has moved on. The export of the canvas as it stands, saved or not.
    const quint64 job = context_.jobs().start<topology::DiagramExport>(
        project_id_, "topology-export", "Diagram export",
        [format, path = path.toStdString(), dark = dark(), doc = scene_->document(),
         id = project_id_.toStdString(),
         &host = context_.host()](store::Store& s, const TaskControl& control) {
            render::DiagramFiles files;
            return topology::export_diagram(s, host, files, id, format, path, doc, dark, control);
        },
        [&context = context_, target,
         project = project_id_](const Outcome<topology::DiagramExport>& outcome) {
            if (outcome.ok()) {
                context.toasts().success(target.done_toast);
                context.announce_project_changed(project); // the export history grew
            } else if (outcome.stopped) {
                context.toasts().info("Diagram export stopped");
            } else {
                qWarning("Topology export failed: %s", qPrintable(outcome.error));
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
            }
        });
    if (!job) return; // an export of this project's diagram is still being written
    exporting_ = true;
    context_.jobs().watch<topology::DiagramExport>(
        job, this, [this](const Outcome<topology::DiagramExport>&) { exporting_ = false; });
}

// Rebuilds the whole list from resources_, the search text and what is on the canvas. The caption
// counts all resources whatever the search, and "on canvas" counts resources that have a node, so
// containers without a matching resource are left out.
void TopologyScreen::fill_palette() {
    if (!loaded_) return;
    std::size_t on_canvas = 0;
    for (const auto& r : resources_)
        if (scene_->node(r.id)) ++on_canvas;
    palette_caption_->setText(
        QStringLiteral("%1 total, %2 on canvas").arg(resources_.size()).arg(on_canvas));
    const QString needle = search_->text().trimmed().toLower();
    // Groups are keyed by effective type, so different raw types that map to the same one share a
    // heading. The pointers refer into resources_, which must not change until the rows are built.
    std::map<std::string, std::vector<const store::Resource*>> groups;
    ingest::EffectiveTypes effective;
    for (const auto& r : resources_) {
        const std::string& type = effective.of(r.type);
        // A row is kept if the search text occurs in its name, raw type, effective type or
        // resource group; an empty search keeps all rows.
        if (!needle.isEmpty() && !qs(r.name).toLower().contains(needle) &&
            !qs(r.type).toLower().contains(needle) && !qs(type).contains(needle) &&
            !qs(r.resource_group.value_or("")).toLower().contains(needle))
            continue;
        groups[type].push_back(&r);
    }
    std::vector<std::pair<std::string, std::vector<const store::Resource*>>> ordered(groups.begin(),
                                                                                     groups.end());
    // Largest group first. The map delivers the types in alphabetical order and a stable sort
    // keeps that for equal sizes: a with 2, b with 5 and c with 2 come out as b, a, c.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    palette_->setUpdatesEnabled(false);
    palette_->clear();
    for (const auto& [type, rows] : ordered) {
        const auto display = ingest::type_display_or_other(type);
        auto* head = new QTreeWidgetItem(palette_);
        head->setText(0, QStringLiteral("%1 (%2)").arg(qs(display.label)).arg(rows.size()));
        // Takes effect only on an item that is already in a tree, which the constructor call above
        // saw to.
        head->setFirstColumnSpanned(true);
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        // The type's colour marks the group; its text keeps the readable text colour (light
        // green or amber letters on a white panel cannot be read).
        head->setIcon(0, type_dot(type_colour(display.colour)));
        // Enabled but not selectable, so a heading cannot become the selected row.
        head->setFlags(Qt::ItemIsEnabled);
        for (const auto* r : rows) {
            auto* item = new QTreeWidgetItem(head);
            item->setText(0, qs(r->name));
            item->setToolTip(0, qs(r->name));
            item->setData(0, kIdRole, qs(r->id));
            const bool placed = scene_->node(r->id) != nullptr;
            item->setText(kActionColumn, placed ? "Focus on canvas" : "Add to canvas");
            item->setForeground(kActionColumn, palette_->palette().color(QPalette::Link));
        }
        // The rebuild starts from new items, so groups the user had closed are open again
        // afterwards.
        head->setExpanded(true);
    }
    palette_->setUpdatesEnabled(true);
}

void TopologyScreen::show_details() {
    clear_layout(details_layout_);
    selected_node_.reset();
    selected_edge_.reset();
    if (!loaded_) return;
    const auto selected = scene_->selectedItems();
    for (auto* item : selected)
        if (item->type() == NodeItem::Type) {
            selected_node_ = static_cast<NodeItem*>(item)->node().id;
            break;
        }
    if (!selected_node_)
        for (auto* item : selected)
            if (item->type() == EdgeItem::Type) {
                selected_edge_ = static_cast<EdgeItem*>(item)->edge().id;
                break;
            }

    auto* d = details_;
    auto* layout = details_layout_;
    auto row = [&](const QString& key, const QString& value) {
        auto* line = new QHBoxLayout;
        line->addWidget(style::make_label(key, "small", d));
        line->addStretch(1);
        auto* v = new QLabel(value, d);
        v->setWordWrap(true);
        v->setAlignment(Qt::AlignRight);
        line->addWidget(v);
        layout->addLayout(line);
    };
    auto label_of = [&](const std::string& id) {
        auto* n = scene_->node(id);
        return n ? qs(n->node().data.label) : qs(id);
    };

    if (selected_node_) {
        const auto& node = scene_->node(*selected_node_)->node();
        layout->addWidget(wrapped(qs(node.data.label), "heading", d));
        if (node.is_container()) {
            QString type = qs(node.data.container_type.value_or("resource-group"));
            const int dash = type.indexOf('-');
            if (dash >= 0) type[dash] = ' ';
            layout->addWidget(style::make_label(type, "muted", d));
            if (!node.data.aggregate) {
                layout->addWidget(
                    wrapped("Container node. Child resources are rendered inside this boundary.",
                            "small", d));
                return;
            }
            const auto lines = topology::aggregate_lines(*node.data.aggregate);
            for (const auto& line : lines)
                layout->addWidget(wrapped(qs(line), "small", d));
            const bool collapsed = node.is_collapsed();
            auto* toggle =
                style::make_button(collapsed ? "Expand group" : "Collapse group", "secondary", d);
            toggle->setEnabled(build_job_ == 0);
            const std::string id = node.id;
            connect(toggle, &QPushButton::clicked, this, [this, id, collapsed] {
                QTimer::singleShot(
                    0, this, [this, id, collapsed] { set_container_expanded(id, collapsed); });
            });
            layout->addWidget(toggle, 0, Qt::AlignLeft);
            return;
        }
        const auto display = ingest::effective_display(node.data.resource_type.value_or(""));
        auto* badge = new QLabel(qs(display.label), d);
        const QColor c = type_colour(display.colour);
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: "
                           "8px; padding: 1px 8px; }")
                .arg(c.name()));
        auto* badge_row = new QHBoxLayout;
        badge_row->addWidget(badge);
        badge_row->addStretch(1);
        layout->addLayout(badge_row);
        layout->addWidget(style::make_label("Details", "fieldLabel", d));
        const std::pair<const char*, const std::optional<std::string>*> fields[] = {
            {"Location", &node.data.location},
            {"SKU", &node.data.sku},
            {"Resource Group", &node.data.resource_group},
            {"Subscription", &node.data.subscription}};
        for (const auto& [key, value] : fields)
            if (*value && !(*value)->empty()) row(key, qs(**value));
        layout->addWidget(style::make_label("Confidence", "fieldLabel", d));
        auto* confidence = new QComboBox(d);
        confidence->addItem("Confirmed", "confirmed");
        confidence->addItem("Inferred", "inferred");
        confidence->addItem("Ambiguous", "ambiguous");
        const int at = confidence->findData(qs(node.data.confidence.value_or("ambiguous")));
        confidence->setCurrentIndex(at < 0 ? 2 : at);
        const std::string id = node.id;
        connect(confidence, &QComboBox::activated, this, [this, confidence, id](int index) {
            scene_->set_confidence(id, confidence->itemData(index).toString().toStdString());
        });
        layout->addWidget(confidence);
        const auto& touching = scene_->node(id)->edges;
        layout->addWidget(style::make_label(
            QStringLiteral("Relationships (%1)").arg(touching.size()), "fieldLabel", d));
        for (auto* e : touching) {
            const bool outgoing = e->edge().source == id;
            const std::string& other = outgoing ? e->edge().target : e->edge().source;
            layout->addWidget(
                wrapped(QStringLiteral("%1 %2 (%3)")
                            .arg(outgoing ? "→" : "←", label_of(other),
                                 qs(topology::relationship_caption(e->edge().relationship_type))),
                        "small", d));
        }
        return;
    }
    if (selected_edge_) {
        const EdgeItem* edge = nullptr;
        for (auto* e : scene_->edges())
            if (e->edge().id == *selected_edge_) edge = e;
        if (!edge) return;
        const auto& e = edge->edge();
        layout->addWidget(style::make_label("Connection", "heading", d));
        row("From", label_of(e.source));
        row("To", label_of(e.target));
        row("Type", qs(topology::relationship_caption(e.relationship_type)));
        if (e.count) row("Relationships", QString::number(*e.count));
        row("Evidence", qs(e.evidence_type));
        row("Confidence", QStringLiteral("%1%").arg(std::lround(e.confidence * 100)));
        return;
    }

    layout->addWidget(style::make_label("Topology Notes", "heading", d));
    layout->addWidget(style::make_label("Select a node or edge for details", "small", d));
    if (warnings_.empty() && assumptions_.empty()) {
        layout->addWidget(wrapped("No warnings or assumptions to show.", "muted", d));
        return;
    }
    if (!warnings_.empty()) {
        layout->addWidget(style::make_label(QStringLiteral("Warnings (%1)").arg(warnings_.size()),
                                            "fieldLabel", d));
        for (const auto& w : warnings_)
            layout->addWidget(wrapped("⚠ " + qs(w), "small", d));
    }
    if (!assumptions_.empty()) {
        layout->addWidget(style::make_label(
            QStringLiteral("Assumptions (%1)").arg(assumptions_.size()), "fieldLabel", d));
        for (const auto& note : assumptions_) {
            auto* line = new QVBoxLayout;
            line->setSpacing(2);
            const QString icon = note.severity == "error"     ? "⛔"
                                 : note.severity == "warning" ? "⚠"
                                                              : "•";
            line->addWidget(wrapped(icon + " " + qs(note.message), "small", d));
            auto* dismiss = style::make_button("Dismiss", "ghost", d);
            const std::string note_id = note.id;
            connect(dismiss, &QPushButton::clicked, this, [this, note_id] {
                // After this slot returns: dismissing rebuilds the panel and its button.
                QTimer::singleShot(0, this, [this, note_id] { dismiss_note(note_id); });
            });
            line->addWidget(dismiss, 0, Qt::AlignRight);
            layout->addLayout(line);
        }
    }
}

} // namespace vantrel::ui
