/*
 * Builds the Azure tab and runs its two kinds of work: short profile tasks through context_.run,
 * and the long scan as a job of the application that can outlive the tab. A task gets copies of
 * the form's values plus host and vault pointers, and widgets are touched in the callback that
 * receives its Outcome. The optional running_profile_ is the shared switch: it decides whether
 * progress is painted and whether Discover buttons are enabled, so it has to change before the
 * profile list is redrawn. A scan goes from discover, or from resume when one is already running,
 * into follow, which paints progress until the job ends and then shows the result.
 */
#include "ui/ingest/azure_connection_tab.h"

#include "core/error.h"
#include "core/ingest/type_vocabulary.h"
#include "core/project_lock.h"
#include "core/store/store.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/style.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// A hint at the expected shape, nothing more: the form checks that the two ID fields are filled,
// not that they look like this.
const char* kGuidPlaceholder = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

// "virtual-machine" -> "Virtual Machine"
QString chip_type(const std::string& key) {
    // Both separators become spaces before the split, and empty parts are dropped, so every word
    // has a first character and w[0] below is valid even for "sql--server", which gives "Sql
    // Server". Only that first letter changes: "vm" becomes "Vm", not "VM".
    QString text = qs(key);
    text.replace('_', ' ').replace('-', ' ');
    QStringList words = text.split(' ', Qt::SkipEmptyParts);
    for (QString& w : words)
        w[0] = w[0].toUpper();
    return words.join(' ');
}

// One decimal is kept, so 12345 ms reads "12.3s" and a scan of 40 ms reads "0.0s".
QString seconds_text(std::int64_t ms) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1) + "s";
}

// Together with the project id this names the scan among the running jobs. discover starts the job
// under it and resume looks it up, so both have to use the same string.
const QString kDiscoveryJob = QStringLiteral("discovery");

} // namespace

// Creates all widgets up front and hides the progress and result cards until there is something to
// show. The other methods use the widget pointers without null checks, so they must not run before
// this has finished; that is why the profiles are requested last.
AzureConnectionTab::AzureConnectionTab(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(make_form_card());
    col->addWidget(make_mode_card());

    auto* list_card = style::make_card(this);
    auto* list_col = new QVBoxLayout(list_card);
    list_col->addWidget(style::make_label("Saved Profiles", "heading", list_card));
    profile_list_ = new QVBoxLayout;
    list_col->addLayout(profile_list_);
    col->addWidget(list_card);

    progress_card_ = style::make_card(this);
    auto* pc = new QVBoxLayout(progress_card_);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(style::make_label("Discovery In Progress", "heading", progress_card_));
    deep_badge_ = new Badge("Deep Scan", BadgeLook::Info, progress_card_);
    title_row->addWidget(deep_badge_);
    title_row->addStretch(1);
    stop_ = style::make_button("Stop", "outline", progress_card_);
    connect(stop_, &QPushButton::clicked, this, &AzureConnectionTab::stop);
    title_row->addWidget(stop_);
    pc->addLayout(title_row);
    phase_ = new QLabel(progress_card_);
    subscription_ = style::make_label("", "muted", progress_card_);
    counters_ = new QLabel(progress_card_);
    inspection_ = new QLabel(progress_card_);
    bar_ = new QProgressBar(progress_card_);
    // The bar counts in thousandths, not in resources, so the range stays fixed while the number
    // of resources to inspect varies; show_progress scales to it.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    warnings_ = style::make_label("", "muted", progress_card_);
    warnings_->setWordWrap(true);
    for (QWidget* w : {static_cast<QWidget*>(phase_), static_cast<QWidget*>(subscription_),
                       static_cast<QWidget*>(counters_), static_cast<QWidget*>(inspection_),
                       static_cast<QWidget*>(bar_), static_cast<QWidget*>(warnings_)})
        pc->addWidget(w);
    progress_card_->hide();
    col->addWidget(progress_card_);

    result_card_ = style::make_card(this);
    result_body_ = new QVBoxLayout(result_card_);
    result_card_->hide();
    col->addWidget(result_card_);
    col->addStretch(1);

    reload_profiles();
}

// Creates the input fields and the two buttons that read them. The test result box is made after
// the handlers that hide it, which works because they look up test_box_ when the user types, not
// when they are connected.
QWidget* AzureConnectionTab::make_form_card() {
    auto* card = style::make_card(this);
    auto* col = new QVBoxLayout(card);
    col->addWidget(style::make_label("New Connection Profile", "heading", card));
    auto* form = new QFormLayout;
    auto field = [&](const char* placeholder) {
        auto* edit = new QLineEdit(card);
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    name_ = field("e.g. Production Azure");
    tenant_ = field(kGuidPlaceholder);
    client_ = field(kGuidPlaceholder);
    secret_ = field("Enter client secret");
    secret_->setEchoMode(QLineEdit::Password);
    form->addRow("Profile Name", name_);
    form->addRow("Tenant ID", tenant_);
    form->addRow("Client ID (App Registration)", client_);
    form->addRow("Client Secret", secret_);
    col->addLayout(form);
    col->addWidget(style::make_label("Stored in the operating system's secure credential vault. "
                                     "Never saved in the database.",
                                     "muted", card));
    // A test is valid only for the credentials it was made with.
    for (QLineEdit* e : {tenant_, client_, secret_})
        connect(e, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from typing and not from clear() or setText(), so save_profile has
            // to forget the memo itself when it empties the form. The profile name is left out of
            // this loop because a new name does not change what was tested.
            memo_.forget();
            test_box_->hide();
        });
    test_box_ = new QLabel(card);
    test_box_->setWordWrap(true);
    test_box_->hide();
    col->addWidget(test_box_);
    auto* buttons = new QHBoxLayout;
    test_ = style::make_button("Test Connection", "outline", card);
    save_ = style::make_button("Save Profile", "primary", card);
    connect(test_, &QPushButton::clicked, this, &AzureConnectionTab::test_form);
    connect(save_, &QPushButton::clicked, this, &AzureConnectionTab::save_profile);
    buttons->addWidget(test_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    col->addLayout(buttons);
    return card;
}

// Makes the two scan modes exclusive through one button group, with Quick Scan as the default. The
// choice is read once, when discover starts, so switching it during a scan does not affect that
// scan.
QWidget* AzureConnectionTab::make_mode_card() {
    auto* card = style::make_card(this);
    auto* col = new QVBoxLayout(card);
    col->addWidget(style::make_label("Scan Mode", "heading", card));
    auto* group = new QButtonGroup(card);
    auto choice = [&](const char* label, const char* text) {
        auto* radio = new QRadioButton(label, card);
        group->addButton(radio);
        col->addWidget(radio);
        auto* description = style::make_label(text, "muted", card);
        description->setWordWrap(true);
        col->addWidget(description);
        return radio;
    };
    quick_ =
        choice("Quick Scan",
               "Inventory only: lists all resources with basic metadata. Fast and lightweight.");
    deep_ = choice("Deep Scan", "Inventory + configuration inspection for supported resource "
                                "types. Captures networking rules, VM details, storage settings, "
                                "and more.");
    quick_->setChecked(true);
    auto* note = style::make_label(
        "Deep Scan results appear as Configuration highlights and a Deeply inspected badge in "
        "the resource detail panel, and produce richer relationships & findings. Quick Scan lists "
        "resources with basic metadata only.",
        "muted", card);
    note->setWordWrap(true);
    col->addWidget(note);
    return card;
}

// Reads the profiles again and redraws the list. The host and vault pointers are taken here,
// before the task starts, so the task itself does not have to reach into the tab. If the read
// fails, the previous list stays on screen next to the error toast.
void AzureConnectionTab::reload_profiles() {
    host::Host* h = &context_.host();
    settings::SecretVault* vault = &context_.vault();
    context_.run<std::vector<settings::ConnectionProfile>>(
        this,
        [h, vault](store::Store& s) {
            return settings::ConnectionProfiles(s.database(), *h, *vault).list();
        },
        [this](Outcome<std::vector<settings::ConnectionProfile>> o) {
            if (!o.ok()) {
                context_.toasts().error(classify_error(o.code, o.error));
                return;
            }
            profiles_ = std::move(*o.value);
            show_profiles();
        });
}

// Rebuilds all rows from profiles_ and running_profile_. Nothing updates a row in place, so
// whoever changes either of the two has to call this afterwards, or the badges and the Discover
// buttons go stale.
void AzureConnectionTab::show_profiles() {
    clear_layout(profile_list_);
    if (profiles_.empty()) {
        profile_list_->addWidget(
            style::make_label("No connection profiles saved yet. Create one above.", "muted"));
        return;
    }
    for (const settings::ConnectionProfile& p : profiles_) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* text = new QVBoxLayout;
        auto* name_row = new QHBoxLayout;
        name_row->addWidget(new QLabel(qs(p.name), row));
        const std::string result = p.last_test_result.value_or("");
        // Any stored value other than the two words tested here, and a profile with no result at
        // all, shows as "Untested".
        name_row->addWidget(result == "success"  ? new Badge("Connected", BadgeLook::Success, row)
                            : result == "failed" ? new Badge("Failed", BadgeLook::Destructive, row)
                                                 : new Badge("Untested", BadgeLook::Outline, row));
        // After resume, running_profile_ holds an empty string: no row with a real id gets the
        // badge then, while the Discover buttons below are still disabled.
        if (running_profile_ && *running_profile_ == qs(p.id))
            name_row->addWidget(new Badge("Discovering…", BadgeLook::Warning, row));
        name_row->addStretch(1);
        text->addLayout(name_row);
        text->addWidget(style::make_label("Tenant: " + qs(p.tenant_id.value_or("")), "muted", row));
        line->addLayout(text, 1);
        // The click handlers outlive this loop and profiles_ may be replaced before a click, so
        // they hold copies: the id for Test and Discover, the whole profile for Delete, whose
        // question needs the name too.
        const QString id = qs(p.id);
        auto* test = style::make_button("Test", "outline", row);
        auto* discover_button = style::make_button("Discover", "primary", row);
        discover_button->setEnabled(!discovering());
        auto* remove = style::make_button("Delete", "ghost", row);
        remove->setToolTip("Delete profile");
        connect(test, &QPushButton::clicked, this, [this, id] { test_profile(id); });
        connect(discover_button, &QPushButton::clicked, this, [this, id] { discover(id); });
        connect(remove, &QPushButton::clicked, this, [this, p] { ask_delete(p); });
        line->addWidget(test);
        line->addWidget(discover_button);
        line->addWidget(remove);
        profile_list_->addWidget(row);
    }
}

// Puts the verdict on the first line and the message under it. The box is hidden at first and
// again after an edit, so it has to be shown on each call.
void AzureConnectionTab::set_test_box(bool success, const QString& message) {
    test_box_->setText((success ? "Connection successful\n" : "Connection failed\n") + message);
    test_box_->setProperty("role", success ? "success" : "destructive");
    test_box_->show();
}

// Tests what is typed in the form without saving it. The IDs are trimmed but the secret is taken
// exactly as entered, since a space could belong to it. save_profile reads the three fields in the
// same way, which lets it find this test's result in the memo.
void AzureConnectionTab::test_form() {
    const std::string tenant = tenant_->text().trimmed().toStdString();
    const std::string client = client_->text().trimmed().toStdString();
    const std::string secret = secret_->text().toStdString();
    if (tenant.empty() || client.empty() || secret.empty()) {
        context_.toasts().error("Fill in Tenant ID, Client ID, and Client Secret to test");
        return;
    }
    test_->setEnabled(false);
    host::Host* h = &context_.host();
    context_.run<host::AzureTestResult>(
        this,
        [h, tenant, client, secret](store::Store&) {
            return h->azure_test_connection(tenant, client, secret);
        },
        [this, tenant, client, secret](Outcome<host::AzureTestResult> o) {
            test_->setEnabled(true);
            host::AzureTestResult r;
            if (o.ok()) {
                r = *o.value;
            } else {
                // A call that failed outright is given a message here, so the memo, the box and
                // the toast below treat it like a test that ran and was refused.
                r.message = o.error.isEmpty() ? "Test failed" : o.error.toStdString();
            }
            // The values remembered are the copies that were tested, not the current text of the
            // fields, which the user may have edited while the test was running.
            memo_.remember(tenant, client, secret, r);
            set_test_box(r.success, qs(r.message));
            if (r.success)
                context_.toasts().success(qs(r.message));
            else
                context_.toasts().error(qs(r.message));
        });
}

// Creates a profile from the form. saving_ rejects a second call while the first is under way;
// disabling the button would not be enough, because this method is public and can be called
// without a click.
void AzureConnectionTab::save_profile() {
    if (saving_) return;
    settings::NewProfile input;
    input.name = name_->text().trimmed().toStdString();
    input.tenant_id = tenant_->text().trimmed().toStdString();
    input.client_id = client_->text().trimmed().toStdString();
    input.client_secret = secret_->text().toStdString();
    if (input.name.empty() || input.tenant_id.empty() || input.client_id.empty() ||
        input.client_secret.empty()) {
        context_.toasts().error("All fields are required");
        return;
    }
    // Hands over the result of an earlier form test, looked up by exactly the credentials being
    // saved. A save without a test is allowed as well.
    input.test_result = memo_.result_for(input.tenant_id, input.client_id, input.client_secret);
    saving_ = true;
    save_->setEnabled(false);
    save_->setText("Saving...");
    host::Host* h = &context_.host();
    settings::SecretVault* vault = &context_.vault();
    context_.run<settings::ConnectionProfile>(
        this,
        [h, vault, input](store::Store& s) {
            return settings::ConnectionProfiles(s.database(), *h, *vault).create(input);
        },
        [this](Outcome<settings::ConnectionProfile> o) {
            // The button and the flag are restored before the outcome is checked, so a failed save
            // leaves the fields filled in and can be repeated.
            saving_ = false;
            save_->setEnabled(true);
            save_->setText("Save Profile");
            if (!o.ok()) {
                context_.toasts().error(o.error.isEmpty() ? "Failed to save" : o.error);
                return;
            }
            context_.toasts().success("Connection profile saved");
            for (QLineEdit* e : {name_, tenant_, client_, secret_})
                e->clear();
            // Clearing the fields does not emit textEdited, so the memo and the result box of the
            // saved credentials are reset by hand.
            memo_.forget();
            test_box_->hide();
            // The returned profile goes to the top of the list held in memory, which spares
            // another read of the store.
            profiles_.insert(profiles_.begin(), *o.value);
            show_profiles();
        });
}

// Tests a saved profile. The row passes just the id, and the task loads the profile afresh, so the
// test uses what is stored now and not what the list showed.
void AzureConnectionTab::test_profile(const QString& profile_id) {
    host::Host* h = &context_.host();
    settings::SecretVault* vault = &context_.vault();
    const std::string id = profile_id.toStdString();
    context_.run<host::AzureTestResult>(
        this,
        [h, vault, id](store::Store& s) {
            settings::ConnectionProfiles profiles(s.database(), *h, *vault);
            const auto p = profiles.get(id);
            // The profile may have been deleted since the row was drawn; the error ends the task
            // before a missing profile is dereferenced.
            if (!p) throw Error("Connection profile not found");
            return profiles.test(*p);
        },
        [this](Outcome<host::AzureTestResult> o) {
            // Three endings are told apart: the task failed and its error is classified as a
            // sign-in problem, the connection was accepted, or the test ran and was refused with a
            // message of its own.
            if (!o.ok())
                context_.toasts().error(classify_error(o.code, o.error, ErrorContext::AzureAuth));
            else if (o.value->success)
                context_.toasts().success(qs(o.value->message));
            else
                context_.toasts().error(qs(o.value->message));
            // The badges come from last_test_result in the stored profiles, so the list is read
            // again whichever way the test ended.
            reload_profiles();
        });
}

// Asks before deleting. open() returns at once instead of waiting for an answer, so the deletion
// happens in the click handler, and the box deletes itself when closed. The id is copied because
// the profile passed in may be gone by the time of the click.
void AzureConnectionTab::ask_delete(const settings::ConnectionProfile& profile) {
    auto* box = new QMessageBox(QMessageBox::Warning, "Delete Connection Profile",
                                "Are you sure you want to delete \"" + qs(profile.name) +
                                    "\"? Its stored credentials will no longer be available. "
                                    "This cannot be undone.",
                                QMessageBox::NoButton, this);
    box->addButton("Cancel", QMessageBox::RejectRole);
    auto* confirm = box->addButton("Delete", QMessageBox::DestructiveRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const std::string id = profile.id;
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, id](QAbstractButton* b) {
        // Anything but the Delete button leaves the profile alone. Cancel has the reject role,
        // which also makes it the button for Escape.
        if (b != confirm) return;
        host::Host* h = &context_.host();
        settings::SecretVault* vault = &context_.vault();
        context_.run<bool>(
            this,
            [h, vault, id](store::Store& s) {
                settings::ConnectionProfiles(s.database(), *h, *vault).remove(id);
                return true;
            },
            [this](Outcome<bool> o) {
                if (!o.ok()) {
                    context_.toasts().error(o.error);
                    return;
                }
                context_.toasts().success("Profile deleted");
                reload_profiles();
            });
    });
    box->open();
}

// Starts a scan of the profile in the chosen mode, one at a time for this tab. The whole display
// is switched to "running" before the job is requested and switched back if the request is turned
// down.
void AzureConnectionTab::discover(const QString& profile_id) {
    if (discovering()) return;
    // Set first, because show_progress returns without painting while discovering() is false, and
    // show_profiles takes the badge and the disabled buttons from it.
    running_profile_ = profile_id;
    result_.reset();
    result_card_->hide();
    discovery::ScanOptions options;
    options.project_id = project_id_.toStdString();
    options.profile_id = profile_id.toStdString();
    options.mode = deep_->isChecked() ? "deep" : "quick";
    // A made-up first report overwrites the counters, warnings and bar state of the previous scan,
    // which would otherwise stay visible until the new scan reports.
    discovery::DiscoveryProgress first;
    first.phase = "Starting scan...";
    first.scanMode = options.mode;
    show_progress(first);
    // The previous scan may have left the button disabled and reading "Stopping...".
    stop_->setEnabled(true);
    stop_->setText("Stop");
    progress_card_->show();
    show_profiles();
    emit discovery_running(true);

    host::Host* h = &context_.host();
    // The application's job: it goes on, and its toast and news land, when the user leaves.
    const quint64 job = context_.jobs().start<discovery::ScanResult>(
        project_id_, kDiscoveryJob, options.mode == "deep" ? "Deep scan" : "Quick scan",
        [h, options](store::Store& s, const TaskControl& control) {
            return discovery::run_scan(s, *h, options, control);
        },
        [&context = context_, project_id = project_id_](const Outcome<discovery::ScanResult>& o) {
            if (o.ok()) {
                context.toasts().success(qs(discovery::scan_summary(*o.value)));
                context.announce_project_changed(project_id);
            } else if (o.stopped) {
                context.toasts().info(o.error);
            } else {
                context.toasts().error(
                    classify_error(o.code, o.error, ErrorContext::AzureDiscovery));
            }
        });
    if (job == 0) { // a scan of this project is running already
        // Takes back the running state set above. The reset has to come before show_profiles, or
        // the Discover buttons would be drawn disabled, and the false signal balances the true one
        // already sent.
        running_profile_.reset();
        progress_card_->hide();
        show_profiles();
        emit discovery_running(false);
        return;
    }
    follow(job);
}

// Picks up a scan that is running for this project without starting one. It does nothing when
// there is none or when this tab already follows it, so a repeated call does not connect twice.
void AzureConnectionTab::resume() {
    const auto running = context_.jobs().find(project_id_, kDiscoveryJob);
    if (!running || job_ == running->id) return;
    // An empty string still counts as a value, so discovering() becomes true although the profile
    // is not known here.
    running_profile_ = QString(); // started by an earlier view of this project
    // Stop may have been pressed in the earlier view; the button then shows the pending request
    // instead of offering it again.
    stop_->setEnabled(!running->stopping);
    stop_->setText(running->stopping ? "Stopping..." : "Stop");
    progress_card_->show();
    show_profiles();
    emit discovery_running(true);
    follow(running->id);
}

// Ties the tab to one job: progress reports repaint the card, and the end of the job puts the tab
// back to idle. Both discover and resume finish here, after running_profile_ has been set.
void AzureConnectionTab::follow(quint64 job) {
    job_ = job;
    progress_connection_ =
        connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 id) {
            const auto state = context_.jobs().state(id);
            // The job runner is shared by the application, so reports of other jobs, such as a
            // file import, arrive here too and are dropped by their id. A job whose state can no
            // longer be found is skipped as well.
            if (id != job_ || !state) return;
            // The pointer form of any_cast gives null when the detail holds another type, where
            // the reference form would throw.
            if (const auto* p =
                    std::any_cast<discovery::DiscoveryProgress>(&state->progress.detail))
                show_progress(*p);
        });
    context_.jobs().watch<discovery::ScanResult>(job, this,
                                                 [this](const Outcome<discovery::ScanResult>& o) {
                                                     // Progress is cut off first, then the state is
                                                     // cleared, and only then is the list redrawn with
                                                     // Discover enabled. The signal goes last, so its
                                                     // listeners find discovering() already false.
                                                     disconnect(progress_connection_);
                                                     job_ = 0;
                                                     running_profile_.reset();
                                                     progress_card_->hide();
                                                     // A scan that failed or was stopped shows no result
                                                     // card; the toast for it comes from the callback
                                                     // given when the job was started.
                                                     if (o.ok()) {
                                                         result_ = *o.value;
                                                         show_result();
                                                     }
                                                     show_profiles();
                                                     emit discovery_running(false);
                                                 });
}

// Sends a request and does not wait for it. The card stays up with the button disabled until the
// job really ends and the callback in follow hides it.
void AzureConnectionTab::stop() {
    if (!job_ || !discovering()) return;
    context_.jobs().stop(job_);
    stop_->setEnabled(false);
    stop_->setText("Stopping...");
}

// Paints one progress report in full; nothing is carried over from the report before, so a label
// that does not apply is hidden and not left with old text. Reports are ignored once the scan is
// no longer marked as running.
void AzureConnectionTab::show_progress(const discovery::DiscoveryProgress& p) {
    if (!discovering()) return;
    const bool deep = p.scanMode == "deep";
    const bool inspecting = p.inspectionPhase;
    // A check mark once complete; the running states read from the phase text itself.
    phase_->setText((p.phase == "Complete" ? "✓ " : "") + qs(p.phase));
    deep_badge_->setVisible(deep);
    subscription_->setVisible(!p.subscription.empty() && p.phase != "Complete" && !inspecting);
    subscription_->setText("Subscription: " + qs(p.subscription));
    QString counters = "Discovered: " + QString::number(p.discovered) +
                       "    Imported: " + QString::number(p.imported);
    // Skipped and error counts are mentioned when there are any, so a smooth scan shows two
    // figures.
    if (p.skipped > 0) counters += "    Skipped: " + QString::number(p.skipped);
    if (p.errors > 0) counters += "    Errors: " + QString::number(p.errors);
    counters_->setText(counters);
    // The section appears as soon as inspection begins, even with the total still at zero, and a
    // known total keeps it visible after that phase.
    const bool deep_section = deep && (inspecting || p.totalToInspect > 0);
    inspection_->setVisible(deep_section);
    if (deep_section) {
        QString text = "Deep Inspection\nInspected: " + QString::number(p.inspected);
        if (p.totalToInspect > 0) text += "    Total: " + QString::number(p.totalToInspect);
        if (p.inspectionSkipped > 0) text += "    Skipped: " + QString::number(p.inspectionSkipped);
        if (p.inspectionFailed > 0) text += "    Failed: " + QString::number(p.inspectionFailed);
        inspection_->setText(text);
    }
    bar_->setVisible(deep && inspecting && p.totalToInspect > 0);
    // The check prevents a division by zero. Failed inspections count as done: 30 inspected and 10
    // failed of 80 give 1000 * 40 / 80 = 500, half the bar. Multiplying before dividing keeps
    // integer counts from being cut to zero.
    if (p.totalToInspect > 0)
        bar_->setValue(
            static_cast<int>(1000 * (p.inspected + p.inspectionFailed) / p.totalToInspect));
    // Shows the ten newest warnings and counts the rest: with 13, the loop runs over indexes 3 to
    // 12 and the last line says "...and 3 more warnings". The size is unsigned, so n - 10 is
    // computed only when n is above 10 and cannot wrap around.
    QStringList shown;
    const std::size_t n = p.warnings.size();
    for (std::size_t i = n > 10 ? n - 10 : 0; i < n; ++i)
        shown << qs(p.warnings[i]);
    if (n > 10) shown << "...and " + QString::number(n - 10) + " more warnings";
    warnings_->setText(shown.join('\n'));
    warnings_->setVisible(n > 0);
}

// Rebuilds the result card from result_, clearing the old content first so that a second scan does
// not add to it. Without a result the card's visibility is left as it was.
void AzureConnectionTab::show_result() {
    clear_layout(result_body_);
    if (!result_) return;
    const discovery::ScanResult& r = *result_;
    const bool deep = r.scanMode == "deep";
    auto* card = result_card_;
    result_body_->addWidget(style::make_label(
        QString(deep ? "Deep Scan" : "Quick Scan") + " Complete", "heading", card));
    result_body_->addWidget(style::make_label(seconds_text(r.durationMs), "muted", card));
    QString totals = "Discovered " + QString::number(r.totalDiscovered) + "    Imported " +
                     QString::number(r.totalImported);
    if (deep) {
        totals += "    Inspected " + QString::number(r.totalInspected);
        // With 12 skipped and 3 failed this reads "Inventory only / failed 12 / 3 failed"; without
        // failures the text ends after 12.
        QString skipped = QString::number(r.totalInspectionSkipped);
        if (r.totalInspectionFailed > 0)
            skipped += " / " + QString::number(r.totalInspectionFailed) + " failed";
        totals += "    Inventory only / failed " + skipped;
    }
    result_body_->addWidget(new QLabel(totals, card));
    // One non-empty map is enough to show the section, and then both lines are printed, the other
    // one with its title alone.
    if (deep && (!r.inspectedTypes.empty() || !r.skippedTypes.empty())) {
        result_body_->addWidget(style::make_label("Deep inspection coverage", "heading", card));
        // Turns a map of counts into one wrapped line, in the order of the type keys:
        // "virtual-machine" with 3 becomes "Virtual Machine ×3".
        auto chips = [&](const char* title, const std::map<std::string, std::int64_t>& counts) {
            QStringList parts;
            for (const auto& [type, count] : counts)
                parts << chip_type(type) + " ×" + QString::number(count);
            auto* label = new QLabel(QString(title) + " " + parts.join("   "), card);
            label->setWordWrap(true);
            result_body_->addWidget(label);
        };
        chips("Inspected:", r.inspectedTypes);
        chips("Inventory only:", r.skippedTypes);
        auto* note = style::make_label(
            "“Inventory only” types don’t have a deep-scan inspector yet: basic metadata is "
            "captured, but not detailed configuration.",
            "muted", card);
        note->setWordWrap(true);
        result_body_->addWidget(note);
    }
    if (!r.warnings.empty())
        result_body_->addWidget(style::make_label(
            QString::number(r.warnings.size()) + " warning(s) during scan", "muted", card));
    auto* links = new QHBoxLayout;
    const QString base = "/projects/" + project_id_;
    const std::pair<const char*, QString> targets[] = {
        {"View Resources", base + "/resources"},
        {"Migration Assessment", base + "/migration"},
        {"Generate Report", base + "/documentation"}};
    // Each button copies its address, since the array is gone by the time it is clicked.
    for (const auto& [label, address] : targets) {
        auto* b = style::make_button(label, "outline", card);
        connect(b, &QPushButton::clicked, this, [this, address] { context_.navigate(address); });
        links->addWidget(b);
    }
    links->addStretch(1);
    result_body_->addLayout(links);
    result_card_->show();
}

} // namespace vantrel::ui
