/*
 * Builds the upload screen and keeps three ways of adding data in step: a file import, an Azure
 * scan and a form for single resources. What is displayed comes from one loader, which is asked to
 * reload when a scan ends or when this project is reported as changed. An import runs as a job of
 * the application, so its messages are sent without using the screen, while follow_import
 * separately updates the drop zone of a screen that is still open. busy_ links the two sides: it
 * refuses new files and keeps reloaded data from overwriting the drop zone's text during an
 * import.
 */
#include "ui/ingest/upload_screen.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"

#include "core/ingest/import_inventory.h"
#include "core/ingest/pipeline.h"
#include "core/ingest/type_vocabulary.h"
#include "core/project_lock.h"
#include "core/store/store.h"
#include "ui/ingest/azure_connection_tab.h"
#include "ui/ingest/drop_zone.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// A button caption where "&" would mark a mnemonic and vanish: "Clear & Re-discover" stays
// as written.
QString mnemonic_safe(QString text) {
    // Qt draws a doubled ampersand as a single one and takes no shortcut key from it.
    return text.replace('&', QStringLiteral("&&"));
}

} // namespace

namespace {

// offer_files starts the job under this name and the constructor searches for it, so the two have
// to match for a reopened screen to find its import.
const QString kImportJob = QStringLiteral("import");

// What an import job hands back. A failed import is returned as a value with error set, not
// thrown, because an exception would lose the notices collected up to then. When error is empty,
// report is filled.
struct ImportRun {
    std::vector<std::pair<ingest::NoticeKind, std::string>> notices;
    std::optional<ingest::ImportReport> report;
    std::optional<std::string> error;
    bool refusal = false; // the error's text is shown as it stands
};

} // namespace

// Assembles the tabs and the list of sources, then starts the first load. The order matters in
// places: the Azure tab's signal is connected before resume, and the drop zone has to exist before
// a running import is followed.
UploadScreen::UploadScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    header_ = new PageHeader("Upload Data", this);
    header_->set_description(
        "Upload Azure environment data, connect directly, or add resources manually");
    rediscover_ = header_->add_action("Re-discover", "outline");
    // Stays hidden until show_data finds that the project has resources to clear.
    rediscover_->hide();
    connect(rediscover_, &QPushButton::clicked, this, &UploadScreen::ask_rediscover);
    col->addWidget(header_);

    tabs_ = new QTabWidget(this);
    tabs_->addTab(make_file_tab(), "File Upload");
    auto* azure = new AzureConnectionTab(context_, project_id_, this);
    // Clearing the project is blocked while a scan is writing to it. The loader is created further
    // down, which is fine because resume can only report true from within the constructor and that
    // branch does not use it.
    connect(azure, &AzureConnectionTab::discovery_running, this, [this](bool running) {
        rediscover_->setEnabled(!running);
        if (!running) loader_->reload();
    });
    azure->resume();
    tabs_->addTab(azure, "Azure Connection");
    tabs_->addTab(make_manual_tab(), "Manual Entry");
    // Types can be registered while another tab is open, so the choices are read again on each
    // change of tab.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { refill_type_choices(); });
    col->addWidget(tabs_);

    sources_card_ = style::make_card(this);
    auto* sources_col = new QVBoxLayout(sources_card_);
    sources_col->addWidget(style::make_label("Uploaded Sources", "heading", sources_card_));
    sources_list_ = new QVBoxLayout;
    sources_col->addLayout(sources_list_);
    sources_card_->hide();
    col->addWidget(sources_card_);
    col->addStretch(1);

    const std::string id = project_id_.toStdString();
    // The loading function captures the id alone and fills a fresh UploadData from the store it is
    // given, so it does not touch the screen.
    loader_ = context_.make_loader<UploadData>(this, [id](store::Store& s) {
        UploadData d;
        d.project = s.get_project(id);
        d.sources = s.list_data_sources(id);
        return d;
    });
    connect(loader_, &LoaderBase::changed, this, &UploadScreen::show_data);
    connect(&context_, &AppContext::project_changed, this, [this](const QString& changed) {
        if (changed == project_id_) loader_->reload();
    });
    // An import may still be running from an earlier visit. Following it before the first load
    // means busy_ is already set when show_data runs.
    if (const auto running = context_.jobs().find(project_id_, kImportJob))
        follow_import(running->id);
    loader_->reload();
}

// The card is made without a parent; adding it to the tab widget gives it one. The size limit is
// read here for display, and a failure to read it does not keep the screen from opening.
QWidget* UploadScreen::make_file_tab() {
    auto* card = style::make_card();
    auto* col = new QVBoxLayout(card);
    col->setAlignment(Qt::AlignTop);
    col->addWidget(style::make_label("Upload File", "heading", card));
    drop_zone_ = new DropZone(card);
    try {
        drop_zone_->set_max_mb(ingest::import_max_mb(context_.store()));
    } catch (const std::exception&) {
        // The zone keeps the default figure; offering a file reads the setting again and
        // reports a failure then.
    }
    connect(drop_zone_, &DropZone::files_offered, this, &UploadScreen::offer_files);
    col->addWidget(drop_zone_);
    return card;
}

// Builds the form for a single resource, with name and type required. The handlers connected here
// can run before the Add button exists, which is why update_add_button checks for it; the call at
// the end sets the button's first state.
QWidget* UploadScreen::make_manual_tab() {
    auto* card = style::make_card();
    auto* col = new QVBoxLayout(card);
    col->setAlignment(Qt::AlignTop);
    col->addWidget(style::make_label("Add Resource Manually", "heading", card));
    auto* form = new QFormLayout;
    auto field = [&](const char* placeholder) {
        auto* edit = new QLineEdit(card);
        edit->setPlaceholderText(placeholder);
        // textChanged, unlike textEdited, also fires when the code clears a field, so the button
        // follows the form after a successful add too.
        connect(edit, &QLineEdit::textChanged, this, &UploadScreen::update_add_button);
        return edit;
    };
    name_ = field("e.g. vm-web-prod-01");
    type_ = new QComboBox(card);
    type_->setPlaceholderText("Select type");
    refill_type_choices();
    connect(type_, &QComboBox::currentIndexChanged, this, &UploadScreen::update_add_button);
    group_ = field("e.g. rg-prod-eastus");
    subscription_ = field("e.g. contoso-sub-prod");
    location_ = field("e.g. eastus");
    sku_ = field("e.g. Standard_D4s_v3");
    form->addRow("Resource Name *", name_);
    form->addRow("Resource Type *", type_);
    form->addRow("Resource Group", group_);
    form->addRow("Subscription", subscription_);
    form->addRow("Location", location_);
    form->addRow("SKU / Size", sku_);
    col->addLayout(form);
    add_ = style::make_button("Add Resource", "primary", card);
    connect(add_, &QPushButton::clicked, this, &UploadScreen::add_resource);
    col->addWidget(add_, 0, Qt::AlignLeft);
    update_add_button();
    return card;
}

// The built-in types and those registered by imports since the program started.
void UploadScreen::refill_type_choices() {
    if (!type_) return;
    // The selection is remembered by its key, because positions can shift when new types join the
    // list. A key that is no longer offered makes findData return -1, which leaves nothing
    // selected.
    const QString current = type_->currentData().toString();
    // Without the blocker, emptying and refilling the box would report selection changes in the
    // middle of the rebuild.
    const QSignalBlocker block(type_);
    type_->clear();
    for (const auto& choice : ingest::type_choices())
        type_->addItem(qs(choice.label), qs(choice.key));
    type_->setCurrentIndex(current.isEmpty() ? -1 : type_->findData(current));
}

void UploadScreen::update_add_button() {
    if (!add_) return;
    // A name of nothing but spaces does not count, and an index of -1 means that no type is
    // chosen. add_resource relies on this enabled state as its own check.
    add_->setEnabled(!adding_ && !name_->text().trimmed().isEmpty() && type_->currentIndex() >= 0);
    add_->setText(adding_ ? "Adding..." : "Add Resource");
}

// Brings the screen in line with the loader. During a load, after a failure or without data it
// returns early and leaves what was shown before.
void UploadScreen::show_data() {
    if (loader_->loading()) return;
    if (loader_->failed()) {
        context_.toasts().error(classify_error(loader_->error_code(), loader_->error()));
        return;
    }
    if (!loader_->data()) return;
    const UploadData& d = *loader_->data();
    rediscover_->setVisible(d.project.resource_count > 0);
    // The drop zone names the file the project's data came from, also when the screen is
    // opened again later: the newest parsed file import (sources come newest first).
    for (const store::DataSource& s : d.sources) {
        const bool file = s.source_type == "csv" || s.source_type == "json" ||
                          s.source_type == "xlsx" || s.source_type == "xls";
        // Failed imports, nameless sources and sources that are not files are passed over, so the
        // zone does not name a file whose data never arrived.
        if (!file || s.status != "parsed" || !s.file_name) continue;
        // During an import the zone shows that import's progress and is left alone; the search
        // ends here either way, since older files do not matter.
        if (!busy_) drop_zone_->set_uploaded(qs(*s.file_name));
        break;
    }
    clear_layout(sources_list_);
    for (const store::DataSource& s : d.sources) {
        auto* row = new QWidget(sources_card_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* text = new QVBoxLayout;
        text->addWidget(new QLabel(qs(s.file_name.value_or("")), row));
        text->addWidget(style::make_label(qs(s.source_type).toUpper() + " · " +
                                              QString::number(s.record_count.value_or(0)) +
                                              " resources parsed",
                                          "muted", row));
        line->addLayout(text, 1);
        line->addWidget(new Badge(
            qs(s.status), s.status == "parsed" ? BadgeLook::Success : BadgeLook::Outline, row));
        sources_list_->addWidget(row);
    }
    sources_card_->setVisible(!d.sources.empty());
}

// Checks the offered files and starts an import of the accepted one. Problems found in the check
// are reported at once and leave the screen idle, while problems in the import itself come back
// through the job.
void UploadScreen::offer_files(const QStringList& paths) {
    if (busy_) return;
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(path.toStdString());
    // The picker's rules need only the files' sizes: checked at once, before going busy.
    ingest::Pick pick;
    try {
        pick = ingest::pick_offered_files(context_.store(), context_.host(), files);
    } catch (const std::exception& e) {
        context_.toasts().error(QString::fromUtf8(e.what()));
        return;
    }
    // The limit was just read again for the check, so the zone's text is brought up to date with
    // the figure that was really applied.
    drop_zone_->set_max_mb(pick.max_mb);
    // Rejected files are reported even if another file was accepted and its import goes ahead.
    for (const std::string& rejection : pick.rejections)
        context_.toasts().error(qs(rejection));
    if (!pick.accepted) return;

    const std::string project = project_id_.toStdString();
    const ingest::PickedFile file = *pick.accepted;
    host::Host* host = &context_.host();
    // The application's job: its toasts and its news land when the user has moved on.
    const quint64 job = context_.jobs().start<ImportRun>(
        project_id_, kImportJob, "Import of " + qs(file.name),
        [project, file, host](store::Store& s, const TaskControl& control) {
            // The notices are kept even when the import then fails: a user reads both.
            ImportRun run;
            // Handlers are tried in order, so the general one has to be last. A stop is passed on
            // so that the job ends as stopped and not as failed; a refusal is marked so that its
            // wording is kept; other errors are kept as plain text.
            try {
                run.report = ingest::import_picked_file(
                    s, *host, project, file,
                    [&](ingest::NoticeKind kind, const std::string& text) {
                        run.notices.emplace_back(kind, text);
                    },
                    control);
            } catch (const Stopped&) {
                throw;
            } catch (const Refusal& e) {
                run.error = e.what();
                run.refusal = true;
            } catch (const std::exception& e) {
                run.error = e.what();
            }
            return run;
        },
        [&context = context_, project_id = project_id_](const Outcome<ImportRun>& outcome) {
            // A stop is checked before ok(), since it is no error to the user. The check after it
            // covers failures outside the import's own try block, as those inside arrive in
            // run.error.
            if (outcome.stopped) {
                context.toasts().info("Import stopped");
                return;
            }
            if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::FileUpload));
                return;
            }
            const ImportRun& run = *outcome.value;
            // Notices come first and the final verdict after them, also when the import failed.
            for (const auto& [kind, text] : run.notices) {
                if (kind == ingest::NoticeKind::Error)
                    context.toasts().error(qs(text));
                else if (kind == ingest::NoticeKind::Warning)
                    context.toasts().warning(qs(text));
                else
                    context.toasts().info(qs(text));
            }
            if (run.error) {
                // A refusal is already worded for the user and is shown as it is, while other
                // errors go through the classifier.
                context.toasts().error(
                    run.refusal ? qs(*run.error)
                                : classify_error(qs(*run.error), ErrorContext::FileUpload));
                return;
            }
            context.toasts().success(qs(run.report->message));
            context.announce_project_changed(project_id);
        });
    // Zero means that no job was started, so there is nothing to follow and the zone stays idle.
    if (job) follow_import(job);
}

// Marks the screen busy until the job ends, for an import just started as well as for one found
// running. It sends no toasts, because the callback given at the start does that.
void UploadScreen::follow_import(quint64 job) {
    busy_ = true;
    drop_zone_->set_busy(true);
    context_.jobs().watch<ImportRun>(job, this, [this](const Outcome<ImportRun>& outcome) {
        busy_ = false;
        drop_zone_->set_busy(false);
        // A job can end well and still carry a failed import, so both levels are checked before
        // the report is read. After a failure the zone is no longer busy and no new file name is
        // set.
        if (!outcome.ok() || outcome.value->error) return;
        drop_zone_->set_uploaded(qs(outcome.value->report->data_source.file_name.value_or("")));
        // The import may have brought types that the manual form did not offer before.
        refill_type_choices();
    });
}

// Adds the resource described in the form. The button's enabled state stands for the required
// fields, so a call that does not come from a click is held to the same rules.
void UploadScreen::add_resource() {
    if (adding_ || !add_->isEnabled()) return;
    ingest::ManualResource input;
    input.name = name_->text().toStdString();
    // The stored key is sent, not the label the user sees.
    input.type = type_->currentData().toString().toStdString();
    input.resource_group = group_->text().toStdString();
    input.subscription = subscription_->text().toStdString();
    input.location = location_->text().toStdString();
    input.sku = sku_->text().toStdString();
    adding_ = true;
    update_add_button();
    const std::string project = project_id_.toStdString();
    context_.run_change<bool>(
        this, project_id_,
        [project, input](store::Store& s) {
            ingest::add_manual_resource(s, project, input);
            return true;
        },
        [this](Outcome<bool> outcome) {
            // Reset before the fields are cleared, because each clear() runs update_add_button,
            // which would otherwise still show "Adding...". On failure the entries are kept so
            // that the user can try again.
            adding_ = false;
            if (outcome.ok()) {
                context_.toasts().success("Resource added");
                for (QLineEdit* e : {name_, group_, subscription_, location_, sku_})
                    e->clear();
                type_->setCurrentIndex(-1);
            } else {
                ToastOptions o;
                o.description = outcome.error;
                context_.toasts().error("Failed to add resource", o);
            }
            update_add_button();
        });
}

// Asks before everything found for the project is deleted. The box opens without blocking and
// deletes itself when closed, so the work starts from its click handler, and only for the
// confirming button.
void UploadScreen::ask_rediscover() {
    auto* box = new QMessageBox(QMessageBox::Warning, "Clear project data?",
                                "This deletes all discovered resources, documentation, "
                                "findings, and topology for this project. Continue?",
                                QMessageBox::NoButton, this);
    box->addButton("Cancel", QMessageBox::RejectRole);
    auto* confirm =
        box->addButton(mnemonic_safe("Clear & Re-discover"), QMessageBox::DestructiveRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* b) {
        if (b == confirm) clear_project_data();
    });
    box->open();
}

// Deletes the data and stops there: no scan or import follows, which is why the toast asks for a
// new source.
void UploadScreen::clear_project_data() {
    const std::string project = project_id_.toStdString();
    context_.run_change<bool>(
        this, project_id_,
        [project](store::Store& s) {
            // The qualified name is needed, as the plain one would mean this method.
            ingest::clear_project_data(s, project);
            return true;
        },
        [this](Outcome<bool> outcome) {
            if (!outcome.ok()) {
                context_.toasts().error(classify_error(outcome.code, outcome.error));
                return;
            }
            context_.toasts().success("Project data cleared. Upload a new source to re-discover.");
        });
}

} // namespace vantrel::ui
