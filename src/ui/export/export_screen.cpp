/*
 * Builds the export form for one project and turns its state into a rendered preview or a written
 * file. The form's values live partly in options_ and partly in the widgets, and options() merges
 * the two each time a preview or an export starts. Saving goes from start_export(), which asks for
 * a path, to export_to(), which hands the work to the application's job list, while a preview is
 * rendered through the context and shown in a dialog. Both share busy_ through set_busy(), so a
 * second action from this screen is turned away until the first one ends. The loader supplies the
 * text about the documentation and decides whether the two plain formats may be exported.
 */
#include "ui/export/export_screen.h"

#include "core/ai/report_templates.h"
#include "core/report/design_template.h"
#include "core/store/store.h"
#include "ui/export/pdf_preview.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/save_file.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Shared by swatch() and show_style(), so a swatch that is recoloured later keeps its border and
// rounding. The half-transparent grey border keeps a white swatch visible on a white background.
QString swatch_style(const QString& colour) {
    return QString("background:%1;border:1px solid rgba(128,128,128,0.45);border-radius:4px;")
        .arg(colour);
}

QLabel* swatch(const QString& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(18, 18);
    l->setStyleSheet(swatch_style(colour));
    return l;
}

// A picker tile: the template's swatches beside its name and description; the whole tile is
// the button, the current template's tile shows as checked.
QPushButton* style_tile(const report::DesignTemplate& t, bool current, QWidget* parent) {
    auto* tile = new QPushButton(parent);
    tile->setCheckable(true);
    tile->setChecked(current);
    // The accent reads on both themes.
    tile->setStyleSheet("QPushButton:checked { border: 2px solid #3b82f6; }");
    tile->setAccessibleName(qs(t.name));
    tile->setToolTip(qs(t.description));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(6);
    for (const auto& colour : t.swatch) {
        auto* s = swatch(qs(colour), tile);
        // The labels lie on top of the button and would otherwise take the click themselves.
        // Letting mouse events through makes the whole tile react, including hover and the
        // tooltip.
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(s);
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    for (auto* l : {style::make_label(qs(t.name), "strong", tile),
                    style::make_label(qs(t.description), "muted", tile)}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->addWidget(l);
    }
    row->addSpacing(6);
    row->addLayout(text, 1);
    // A push button computes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the tile would be as low as an empty button and cut off its
    // two lines of text.
    tile->setMinimumHeight(row->sizeHint().height());
    return tile;
}

// Hands the card's layout back through col, so the caller passes an empty pointer and then adds
// its own widgets below the heading and description. The returned frame still has to be put in a
// layout by the caller.
QFrame* card(QWidget* parent, const QString& title, const QString& description, QVBoxLayout*& col) {
    auto* c = style::make_card(parent);
    col = new QVBoxLayout(c);
    col->setContentsMargins(22, 18, 22, 18);
    col->setSpacing(12);
    col->addWidget(style::make_label(title, "heading", c));
    col->addWidget(style::make_label(description, "muted", c));
    return c;
}

} // namespace

// The project is read outside the try block, so its error reaches the caller, while errors from
// the documentation are absorbed below. content_name keeps its default when the section keys match
// no built-in template.
ExportViewData read_export_view(store::Store& store, const std::string& project_id) {
    ExportViewData d;
    d.project_name = store.get_project(project_id).name; // "Project not found"
    try {
        if (const auto docs = store.get_documentation(project_id)) {
            d.has_documentation = true;
            d.section_count = docs->sections.size();
            std::vector<std::string> keys;
            keys.reserve(docs->sections.size());
            for (const auto& s : docs->sections)
                keys.push_back(s.section_key);
            if (const auto* t = ai::template_of_sections(keys)) d.content_name = t->name;
        }
    } catch (const std::exception&) {
        // The flag is set before the sections are examined, so an exception in between would leave
        // it true. Resetting it makes the half-read documentation count as missing; section_count
        // may still hold a number and is only meaningful when the flag is true.
        d.has_documentation = false;
    }
    return d;
}

// Order matters in here: the check boxes and colour buttons take their start values from options_,
// the kept style is applied before show_style() draws it, and the loader is started last because
// show_data() writes to info_.
ExportScreen::ExportScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    auto* header = new PageHeader("Export Documentation", this);
    header->set_description("Generate professional reports and save to disk");
    col->addWidget(header);

    QVBoxLayout* pro = nullptr;
    col->addWidget(card(this, "Professional PDF Report",
                        "Template-based export with cover page, styling, and formatting", pro));
    info_ = new QLabel(this);
    info_->setWordWrap(true);
    info_->setTextFormat(Qt::RichText);
    // The link's own target is ignored. A click goes to this project's documentation route,
    // whatever the anchor in the text says.
    connect(info_, &QLabel::linkActivated, this, [this](const QString&) {
        context_.navigate("/projects/" + project_id_ + "/documentation");
    });
    pro->addWidget(info_);

    pro->addWidget(style::make_label("Visual style", "label", this));
    auto* style_row = new QHBoxLayout;
    // Three white placeholders are made once and recoloured by show_style() each time the style
    // changes, so this count is also the most colours the form can show for a template.
    for (int i = 0; i < 3; ++i) {
        swatches_.push_back(swatch("#ffffff", this));
        style_row->addWidget(swatches_.back());
    }
    auto* style_text = new QVBoxLayout;
    style_name_ = style::make_label("", "strong", this);
    style_description_ = style::make_label("", "muted", this);
    style_text->addWidget(style_name_);
    style_text->addWidget(style_description_);
    style_row->addLayout(style_text, 1);
    auto* change = style::make_button("Change style", "outline", this);
    connect(change, &QPushButton::clicked, this, &ExportScreen::choose_style);
    style_row->addWidget(change);
    pro->addLayout(style_row);

    auto* checks = new QHBoxLayout;
    cover_ = new QCheckBox("Cover Page", this);
    findings_ = new QCheckBox("Findings", this);
    appendix_ = new QCheckBox("Resource Appendix", this);
    compact_ = new QCheckBox("Compact Mode", this);
    cover_->setChecked(options_.include_cover_page);
    findings_->setChecked(options_.include_findings);
    appendix_->setChecked(options_.include_appendix);
    compact_->setChecked(options_.compact_mode);
    for (auto* c : {cover_, findings_, appendix_, compact_})
        checks->addWidget(c);
    checks->addStretch(1);
    pro->addLayout(checks);

    auto* toggle = style::make_button("Customization", "ghost", this);
    toggle->setCheckable(true);
    pro->addWidget(toggle, 0, Qt::AlignLeft);
    custom_ = new QWidget(this);
    auto* form = new QFormLayout(custom_);
    organization_ = new QLineEdit(custom_);
    organization_->setPlaceholderText("Your Company");
    form->addRow("Organization Name", organization_);
    footer_ = new QLineEdit(custom_);
    footer_->setPlaceholderText("Confidential - Internal Use Only");
    form->addRow("Footer Text", footer_);
    // Adds one colour row bound to a field of options_. The click handler keeps a reference to
    // that field, so target must live as long as the screen; a local string passed here would
    // dangle after the constructor returns.
    auto colour_row = [&](const QString& label, std::string& target) {
        auto* row = new QHBoxLayout;
        auto* button = new QPushButton(custom_);
        button->setFixedSize(32, 24);
        button->setStyleSheet(QString("background:%1;").arg(qs(target)));
        auto* hex = style::make_label(qs(target), "muted", custom_);
        connect(button, &QPushButton::clicked, this,
                [this, &target, button, hex] { pick_colour(target, button, hex); });
        row->addWidget(button);
        row->addWidget(hex);
        row->addStretch(1);
        form->addRow(label, row);
    };
    colour_row("Accent Color", options_.accent_color);
    colour_row("Font Color", options_.font_color);
    font_ = new QComboBox(custom_);
    // The empty item data reaches ExportOptions as an empty font_family, which is how the
    // template's own font is requested. The other items carry the family name as data, separate
    // from the label the user reads.
    font_->addItem("Template default", QString());
    font_->addItem("Sans-serif", "helvetica");
    font_->addItem("Serif", "times");
    font_->addItem("Monospace", "courier");
    form->addRow("Font Style", font_);
    auto* logo_row = new QHBoxLayout;
    logo_button_ = style::make_button("Upload Logo", "outline", custom_);
    remove_logo_ = style::make_button("Remove logo", "ghost", custom_);
    remove_logo_->hide();
    connect(logo_button_, &QPushButton::clicked, this, &ExportScreen::pick_logo);
    connect(remove_logo_, &QPushButton::clicked, this, [this] {
        // An empty logo_png stands for no logo, so clearing the bytes is enough; the button text
        // and the hidden remove button only mirror that state.
        options_.logo_png.clear();
        logo_button_->setText("Upload Logo");
        remove_logo_->hide();
    });
    logo_row->addWidget(logo_button_);
    logo_row->addWidget(remove_logo_);
    logo_row->addStretch(1);
    form->addRow("Logo", logo_row);
    // The panel starts hidden to match the unchecked toggle. From then on the toggled signal
    // drives its visibility, so the two stay in step.
    custom_->hide();
    connect(toggle, &QPushButton::toggled, custom_, &QWidget::setVisible);
    pro->addWidget(custom_);

    auto* actions = new QHBoxLayout;
    preview_button_ = style::make_button("Preview", "outline", this);
    pdf_button_ = style::make_button("Export Professional PDF", "primary", this);
    connect(preview_button_, &QPushButton::clicked, this, &ExportScreen::preview);
    connect(pdf_button_, &QPushButton::clicked, this,
            [this] { start_export(report::DocumentFormat::ReportPdf); });
    actions->addWidget(preview_button_);
    actions->addWidget(pdf_button_);
    actions->addStretch(1);
    pro->addLayout(actions);

    auto* plain_row = new QHBoxLayout;
    QVBoxLayout* simple = nullptr;
    plain_row->addWidget(card(this, "Simple PDF", "Basic PDF export (legacy)", simple), 1);
    simple_button_ = style::make_button("Save Simple PDF", "outline", this);
    connect(simple_button_, &QPushButton::clicked, this,
            [this] { start_export(report::DocumentFormat::SimplePdf); });
    simple->addWidget(simple_button_, 0, Qt::AlignLeft);
    QVBoxLayout* markdown = nullptr;
    plain_row->addWidget(card(this, "Markdown", "Markdown with table of contents", markdown), 1);
    markdown_button_ = style::make_button("Save Markdown", "outline", this);
    connect(markdown_button_, &QPushButton::clicked, this,
            [this] { start_export(report::DocumentFormat::Markdown); });
    markdown->addWidget(markdown_button_, 0, Qt::AlignLeft);
    col->addLayout(plain_row);
    col->addStretch(1);

    // An empty result means no style was kept for this project, and options_ then retains its
    // default template id.
    if (const QString kept = context_.report_style(project_id_); !kept.isEmpty())
        options_.template_id = kept.toStdString();
    show_style();

    // The id is copied into the reading function, so the read does not depend on the screen's
    // members.
    const std::string id = project_id_.toStdString();
    loader_ = context_.make_loader<ExportViewData>(
        this, [id](store::Store& s) { return read_export_view(s, id); });
    connect(loader_, &LoaderBase::changed, this, &ExportScreen::show_data);
    loader_->reload();
}

// Runs on each change of the loader. A failure shows a toast and leaves the current text in place,
// and a change that brings no data yet is ignored.
void ExportScreen::show_data() {
    if (loader_->failed()) {
        context_.toasts().error(
            classify_error(loader_->error_code(), loader_->error(), ErrorContext::General));
        return;
    }
    if (!loader_->data()) return;
    const auto& d = *loader_->data();
    // The accent reads on both themes, where the palette's link colour does not.
    const QString link = "<a href=\"documentation\" style=\"color:#3b82f6\">Documentation page</a>";
    if (d.has_documentation) {
        // The label shows rich text, so the content name is escaped to keep characters such as <
        // from being taken as markup. The last call fills %3 and %4 together: a count of 1 gives
        // "1 section", a count of 5 gives "5 sections".
        info_->setText(QString("Content: %1 · %2 %3. The visual style changes how it looks, not "
                               "what it says. For a different audience (e.g. an executive "
                               "version), regenerate on the %4.")
                           .arg(qs(d.content_name).toHtmlEscaped())
                           .arg(d.section_count)
                           .arg(d.section_count == 1 ? "section" : "sections", link));
    } else {
        info_->setText("No documentation generated yet. Create it on the " + link +
                       " before exporting.");
    }
}

QString ExportScreen::info_text() const {
    return info_->text();
}

// Starts from a copy of options_, which holds the template id, the colours and the logo because
// their handlers write there directly. The check boxes, text fields and font are read from the
// widgets only now, so options_ itself never follows later edits to them. Text is trimmed, so a
// field with only spaces counts as empty.
report::ExportOptions ExportScreen::options() const {
    report::ExportOptions o = options_;
    o.include_cover_page = cover_->isChecked();
    o.include_findings = findings_->isChecked();
    o.include_appendix = appendix_->isChecked();
    o.compact_mode = compact_->isChecked();
    o.organization_name = organization_->text().trimmed().toStdString();
    o.footer_text = footer_->text().trimmed().toStdString();
    o.font_family = font_->currentData().toString().toStdString();
    return o;
}

void ExportScreen::choose_style() {
    QDialog dialog(this);
    dialog.setWindowTitle("Choose a visual style");
    dialog.setMinimumWidth(940);
    // The resolved id is used rather than the stored one, so the tile to mark and the comparison
    // after the dialog both refer to the template that is really in effect, even if the stored id
    // is empty.
    const std::string current = report::resolve_template(options_.template_id).id;
    auto* col = new QVBoxLayout(&dialog);
    for (const std::string& group : report::template_groups()) {
        // Holds pointers to the templates, and the click handlers keep them until the dialog ends.
        // design_templates() must therefore return a reference to storage that outlives the
        // dialog, not a temporary list.
        std::vector<const report::DesignTemplate*> in_group;
        for (const auto& t : report::design_templates())
            if (t.group == group) in_group.push_back(&t);
        if (in_group.empty()) continue;
        col->addWidget(style::make_label(qs(group), "label", &dialog));
        // Two tiles a row keep fourteen looks on one screen.
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        for (std::size_t i = 0; i < in_group.size(); ++i) {
            const auto* t = in_group[i];
            auto* tile = style_tile(*t, t->id == current, &dialog);
            // A click applies the style at once: it is stored in the options, kept for the
            // project, drawn in the form, and the dialog closes. Closing the dialog in another way
            // changes nothing.
            connect(tile, &QPushButton::clicked, &dialog, [this, t, &dialog] {
                options_.template_id = t->id;
                context_.set_report_style(project_id_, qs(t->id));
                show_style();
                dialog.accept();
            });
            // Fills the grid row by row: index 2 lands in row 1, column 0, and index 3 in row 1,
            // column 1.
            grid->addWidget(tile, static_cast<int>(i / 2), static_cast<int>(i % 2));
        }
        col->addLayout(grid);
    }
    // Blocks until the dialog closes, which is what allows the dialog to live on the stack and the
    // handlers to hold a reference to it.
    dialog.exec();
    // Once the user has looked at a preview, a new look shows at once.
    if (previewed_ && report::resolve_template(options_.template_id).id != current) preview();
}

void ExportScreen::show_style() {
    const auto& t = report::resolve_template(options_.template_id);
    // Runs over the form's labels, not the template's colours. With three labels, a template with
    // two colours leaves the third white, and a fourth colour would not be shown.
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setStyleSheet(
            swatch_style(i < t.swatch.size() ? qs(t.swatch[i]) : "#ffffff"));
    style_name_->setText(qs(t.name) + "  ·  " + qs(t.group));
    style_description_->setText(qs(t.description));
}

// target is a field of options_, so the next call to options() picks up the new colour without
// further work. The button and the hex label are updated here because nothing else redraws them.
void ExportScreen::pick_colour(std::string& target, QPushButton* button, QLabel* hex) {
    const QColor chosen = QColorDialog::getColor(QColor(qs(target)), this);
    // Cancelling the colour dialog returns an invalid colour, and the old value stays.
    if (!chosen.isValid()) return;
    // name() gives the form #rrggbb, so pure red is stored as "#ff0000", in the same notation the
    // style sheet and the label use.
    target = chosen.name().toStdString();
    button->setStyleSheet(QString("background:%1;").arg(chosen.name()));
    hex->setText(chosen.name());
}

void ExportScreen::pick_logo() {
    const QString file = QFileDialog::getOpenFileName(
        this, "Logo", QString(), "Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg)");
    if (file.isEmpty()) return;
    // Decoding the file proves that it is an image before the options change, so an unreadable
    // file leaves the previous logo in place.
    const QImage image(file);
    if (image.isNull()) {
        context_.toasts().error("The logo could not be read as an image.");
        return;
    }
    // The image is encoded again as PNG whatever its source format, since logo_png holds PNG data.
    // The buffer writes straight into the byte array.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    options_.logo_png.assign(png.constData(), static_cast<std::size_t>(png.size()));
    logo_button_->setText("Change Logo");
    remove_logo_->show();
}

// The single place where busy_ changes. A button in running disables all four and puts the text on
// that one; a null pointer enables them again and restores each label, and the text is then unused
// because no button matches. The labels repeat those set in the constructor, so a change to one
// must be made in both places.
void ExportScreen::set_busy(QPushButton* running, const QString& text) {
    busy_ = running != nullptr;
    for (auto* b : {preview_button_, pdf_button_, simple_button_, markdown_button_})
        b->setEnabled(!busy_);
    preview_button_->setText(running == preview_button_ ? text : "Preview");
    pdf_button_->setText(running == pdf_button_ ? text : "Export Professional PDF");
    simple_button_->setText(running == simple_button_ ? text : "Save Simple PDF");
    markdown_button_->setText(running == markdown_button_ ? text : "Save Markdown");
}

void ExportScreen::start_export(report::DocumentFormat format) {
    if (busy_) return;
    // Data that has not arrived yet counts as no documentation, so the simple PDF and Markdown are
    // refused until the loader has delivered. The professional report is let through without this
    // check.
    const bool has_docs = loader_->data() && loader_->data()->has_documentation;
    if (format != report::DocumentFormat::ReportPdf && !has_docs) {
        context_.toasts().error("No documentation found. Generate documentation first.");
        return;
    }
    // Picks the suggested file name and the dialog filter for the format. Any format other than
    // Markdown and the simple PDF falls through to the report's values.
    const auto [name, filter] =
        format == report::DocumentFormat::Markdown
            ? std::pair<QString, QString>{"documentation.md", "Markdown (*.md)"}
        : format == report::DocumentFormat::SimplePdf
            ? std::pair<QString, QString>{"documentation.pdf", "PDF (*.pdf)"}
            : std::pair<QString, QString>{"report.pdf", "PDF (*.pdf)"};
    const auto path = choose_save_path(this, name, filter);
    if (!path) return; // cancelled: nothing is sent, nothing is shown
    export_to(format, *path);
}

void ExportScreen::export_to(report::DocumentFormat format, const QString& path) {
    // Checked again because this method can be called without start_export(), and because an
    // action could have begun while the save dialog was open.
    if (busy_) return;
    QPushButton* button = format == report::DocumentFormat::Markdown    ? markdown_button_
                          : format == report::DocumentFormat::SimplePdf ? simple_button_
                                                                        : pdf_button_;
    // The job receives copies of the id, the path and the options as they stand now, so edits made
    // in the form during the export do not affect the file. Neither of its two functions captures
    // the screen; they hold only the context, the host and values, which is why they can finish
    // after the screen is gone.
    const std::string project = project_id_.toStdString();
    // The application's job: a long report is still written, and its toasts land, when
    // the user has moved on; the sidebar's list offers its Stop.
    const quint64 job = context_.jobs().start<report::ExportOutcome>(
        project_id_, "export", "Documentation export",
        [project, format, path = path.toStdString(), options = options(),
         &host = context_.host()](store::Store& s, const TaskControl& control) {
            return report::export_documentation(s, host, project, format, path, options, control);
        },
        [&context = context_, format,
         project_id = project_id_](const Outcome<report::ExportOutcome>& outcome) {
            // A stop is tested before failure, so a user who ended the export sees a neutral
            // notice instead of an error.
            if (outcome.stopped) {
                context.toasts().info("Export stopped");
                return;
            }
            if (!outcome.ok()) {
                qWarning("Export failed: %s", qPrintable(outcome.error));
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
                return;
            }
            // The value is read only after the failure check has passed. Warnings do not prevent
            // success, so they are shown first and the success message follows.
            for (const auto& w : outcome.value->warnings)
                context.toasts().warning(qs(w));
            context.toasts().success(
                format == report::DocumentFormat::ReportPdf   ? "Professional PDF exported"
                : format == report::DocumentFormat::SimplePdf ? "Simple PDF exported"
                                                              : "Markdown exported");
            context.announce_project_changed(project_id);
        });
    if (!job) return; // an export of this project is still being written
    // Set only after the job was accepted; a refused export thus leaves the buttons enabled and
    // unchanged.
    set_busy(button, "Exporting...");
    // This second callback belongs to the screen and does nothing but end the busy state, whatever
    // the outcome. The messages come from the job's own callback, so they are not shown twice.
    context_.jobs().watch<report::ExportOutcome>(
        job, this, [this](const Outcome<report::ExportOutcome>&) { set_busy(nullptr, {}); });
}

// Renders with the current options without asking for a path or writing a file. Like the
// professional export, it does not ask the loader whether documentation exists.
void ExportScreen::preview() {
    if (busy_) return;
    set_busy(preview_button_, "Rendering...");
    const std::string project = project_id_.toStdString();
    using Preview = std::pair<QByteArray, std::vector<std::string>>;
    context_.run<Preview>(
        this,
        [project, options = options()](store::Store& s) {
            std::vector<std::string> warnings;
            const std::string bytes = report::preview_report_pdf(s, project, options, warnings);
            // The byte array makes its own copy of the rendered bytes, so it stays valid after the
            // local string is gone. The pair carries the warnings along with it.
            return Preview{QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                           std::move(warnings)};
        },
        [this](Outcome<Preview> outcome) {
            // Done before the outcome is examined, so a failed rendering also frees the buttons.
            // It also has to precede the dialog, whose Save button calls start_export() and would
            // be ignored while busy_ is set.
            set_busy(nullptr, {});
            if (!outcome.ok()) {
                qWarning("Preview failed: %s", qPrintable(outcome.error));
                context_.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
                return;
            }
            for (const auto& w : outcome.value->second)
                context_.toasts().warning(qs(w));
            show_preview(outcome.value->first);
        });
}

// Setting previewed_ makes choose_style() render again after a change of style, and it stays set
// once the dialog is closed. Deleting preview_ is harmless when no dialog is open, because the
// pointer is then null.
void ExportScreen::show_preview(const QByteArray& bytes) {
    previewed_ = true;
    // A new preview replaces the previous one and releases it.
    delete preview_;
    // Save writes what the preview shows: the same report, through the usual export.
    preview_ = make_pdf_preview(this, "Report Preview", bytes,
                                [this] { start_export(report::DocumentFormat::ReportPdf); });
    connect(preview_, &QDialog::finished, this, [this] {
        // The dialog is still emitting its own signal here, so it is deleted later from the event
        // loop. Clearing the pointer keeps the next show_preview() from deleting it a second time.
        preview_->deleteLater();
        preview_ = nullptr;
    });
    // open() returns at once, unlike exec(), so the dialog has to live on the heap and be tracked
    // through preview_.
    preview_->open();
}

} // namespace vantrel::ui
