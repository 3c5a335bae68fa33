/*
 * Builds the settings page as a column of cards, fills them from the stored settings, and writes
 * changes back. The make_..._card() methods create and connect the widgets, and load() then reads
 * the settings into them, so it can run only after the cards exist. Saving goes the other way:
 * widget values are collected on the UI thread, checked where a check exists, and handed to a
 * worker through context_.run(), whose second function reports the outcome in a toast. The API key
 * goes to the secret vault instead of the settings table. The page keeps only three facts about
 * the stored key (has_key_, key_last4_, key_provider_), and refresh_key_display() draws them
 * whenever they, the provider or the typed key change.
 */
#include "ui/settings/settings_screen.h"
#include "ui/shell/update_flow.h"
#include "ui/widgets/format.h"

#include "core/build_config.h"
#include "core/error.h"
#include "core/settings/ai_concurrency.h"
#include "core/settings/ai_endpoints.h"
#include "core/settings/ai_settings.h"
#include "core/settings/cloud.h"
#include "core/settings/import_limit.h"
#include "core/settings/known_settings.h"
#include "core/settings/move_support_docs.h"
#include "core/settings/secret_vault.h"
#include "core/settings/update_check.h"
#include "ui/settings/compatible_endpoint_field.h"
#include "ui/shell/demo_project.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace vantrel::ui {

namespace {

// Stands for the hidden part of a stored key wherever one is shown: a key ending in 9abc appears
// as these four dots followed by 9abc.
const QString kDots = QStringLiteral("\u2022\u2022\u2022\u2022");

// An id that find_provider() doesn't know is shown as it stands, so a message naming it never has
// a gap.
QString provider_label(const QString& id) {
    const auto* p = settings::find_provider(id.toStdString());
    return p ? QString::fromUtf8(p->label) : id;
}

// A card with a heading and an optional description line; the caller fills the layout and
// places the card (the layout's parent widget).
QVBoxLayout* card(const QString& heading, const QString& description = {}) {
    // The frame has no parent yet. Each make_..._card() returns it through c->parentWidget(), and
    // adding it to the page layout gives it its parent and owner.
    QFrame* frame = style::make_card();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(style::make_label(heading, "heading"));
    if (!description.isEmpty()) {
        QLabel* d = style::make_label(description, "muted");
        d->setWordWrap(true);
        layout->addWidget(d);
    }
    return layout;
}

// Inputs and buttons keep their natural height when the page is short of room.
void keep_heights(QWidget* root) {
    // findChildren() searches all levels, so inputs nested in rows and in the custom cloud form
    // are covered, but only those that exist at the time of the call.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QSpinBox*>(w) || qobject_cast<QPushButton*>(w)) {
            // The size hint depends on the style sheet, which is applied on polishing. Without
            // this, the hint could be taken from the unstyled widget.
            w->ensurePolished();
            // The floor is 34 px: a hint of 28 becomes 34, while a hint of 40 stays 40.
            w->setMinimumHeight(std::max(w->sizeHint().height(), 34));
        }
    }
}

} // namespace

// The order matters: keep_heights() finds only widgets already placed under this page, and load()
// writes to widgets from several cards and reloads the loader made by the usage card. A new card
// belongs before both calls.
SettingsScreen::SettingsScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);
    auto* header = new PageHeader(tr("Settings"));
    header->set_description(tr("Configure your AI provider and preferences"));
    page->addWidget(header);
    page->addWidget(make_updates_card());
    page->addWidget(make_ai_card());
    page->addWidget(make_usage_card());
    page->addWidget(make_demo_card());
    page->addWidget(make_cloud_card());
    page->addWidget(make_import_card());
    page->addWidget(make_move_rules_card());
    page->addStretch(1);
    keep_heights(this);
    load();
}

// Wrapped labels need more lines as the page narrows, so the height is fitted again after every
// resize.
void SettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_height_to_width(this);
}

QWidget* SettingsScreen::make_updates_card() {
    QVBoxLayout* c = card(tr("Updates"));
    auto* row = new QHBoxLayout;
    row->addWidget(style::make_label(tr("Installed version"), "small"));
    row->addStretch(1);
    const QString version = QString::fromStdString(context_.host().app_version());
    row->addWidget(style::make_label(version.isEmpty() ? tr("Unknown") : version, "muted"));
    c->addLayout(row);
    // Says what actually happens in this build: what one check sends, or that none is made.
    const bool configured = context_.host().updates_configured();
    auto* about = style::make_label(
        configured ? tr("A check asks the update host for its latest version: it sends an "
                        "ordinary web request with this computer's network address and nothing "
                        "about your projects. New versions are only announced, and updates are "
                        "signed.")
                   : tr("This build has no update host: it never checks for updates and sends "
                        "nothing."),
        "muted");
    about->setWordWrap(true);
    c->addWidget(about);
    update_on_start_ = new QCheckBox(tr("Check for updates when Vantrel starts"));
    // Without an update host the box stays visible but can't be changed, and load() leaves it
    // unticked whatever is stored.
    update_on_start_->setEnabled(configured);
    update_on_start_->setChecked(false);
    // Uses clicked and not toggled: clicked comes only from the user, so the setChecked() call in
    // load() doesn't write the setting straight back.
    connect(update_on_start_, &QCheckBox::clicked, this, [this](bool on) {
        store_settings({{settings::kUpdateCheckOnStartKey, on ? "true" : "false"}},
                       tr("Update settings saved"));
    });
    c->addWidget(update_on_start_);
    auto* check = style::make_button(tr("Check for updates"), "secondary");
    check->setObjectName("check-for-updates");
    connect(check, &QPushButton::clicked, this, [this, check] {
        // Off until the check reports back, so a second click can't start another check meanwhile.
        check->setEnabled(false);
        check->setText(tr("Checking..."));
        // The screen, and the button with it, may be deleted while the check runs. The callback
        // therefore holds a guarded pointer and does not capture this.
        QPointer<QPushButton> button(check);
        UpdateFlow::of(context_).manual_check([button] {
            if (!button) return;
            button->setEnabled(true);
            button->setText(tr("Check for updates"));
        });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addStretch(1);
    c->addLayout(buttons);
    return c->parentWidget();
}

QWidget* SettingsScreen::make_ai_card() {
    QVBoxLayout* c = card(tr("AI Configuration"));

    c->addWidget(style::make_label(tr("AI Provider"), "small"));
    provider_ = new QComboBox;
    // The label is what the user sees and the id is the item's data. Lookups and saving use the
    // id, so labels can be reworded without touching stored settings.
    for (const auto& p : settings::kProviders)
        provider_->addItem(QString::fromUtf8(p.label), p.id);
    provider_->setAccessibleName(tr("AI Provider"));
    c->addWidget(provider_);

    c->addWidget(style::make_label(tr("Model"), "small"));
    model_ = new QComboBox;
    model_->setAccessibleName(tr("Model"));
    c->addWidget(model_);
    model_hint_ = style::make_label({}, "muted");
    c->addWidget(model_hint_);
    compatible_ = new CompatibleEndpointField(c->parentWidget());
    c->addWidget(compatible_);

    auto* key_row = new QHBoxLayout;
    key_row->addWidget(style::make_label(tr("API Key"), "small"));
    key_row->addStretch(1);
    current_key_ = style::make_label({}, "muted");
    key_row->addWidget(current_key_);
    remove_key_ = style::make_button(tr("Remove key"), "ghost");
    key_row->addWidget(remove_key_);
    c->addLayout(key_row);

    key_field_ = new QLineEdit;
    key_field_->setEchoMode(QLineEdit::Password);
    key_field_->setAccessibleName(tr("API Key"));
    c->addWidget(key_field_);
    // Starts empty; refresh_key_display() decides whether it shows and writes its text.
    mismatch_ = style::make_label({}, "small");
    mismatch_->setObjectName("keyMismatchWarning");
    mismatch_->setStyleSheet("color: #d97706;"); // amber, readable on light and dark cards
    mismatch_->setWordWrap(true);
    c->addWidget(mismatch_);
    QLabel* note = style::make_label(tr("Your API key is stored in the operating system's secure "
                                        "credential vault and is only sent to the selected AI "
                                        "provider."),
                                     "muted");
    note->setWordWrap(true);
    c->addWidget(note);

    c->addWidget(style::make_label(tr("Sections written at once"), "small"));
    ai_concurrency_ = new QSpinBox;
    ai_concurrency_->setRange(1, settings::kMaxAiConcurrency);
    ai_concurrency_->setAccessibleName(tr("Sections written at once"));
    ai_concurrency_->setValue(settings::kDefaultAiConcurrency);
    ai_concurrency_->setMinimumWidth(96);
    QLabel* concurrency_hint =
        style::make_label(tr("How many documentation sections are requested from the AI provider "
                             "at the same time. Lower it if the provider limits your request "
                             "rate."),
                          "muted");
    concurrency_hint->setWordWrap(true);
    auto* concurrency_row = new QHBoxLayout;
    concurrency_row->addWidget(ai_concurrency_);
    concurrency_row->addStretch(1);
    c->addLayout(concurrency_row);
    c->addWidget(concurrency_hint);

    save_ = style::make_button(tr("Save Settings"), "primary");
    auto* actions = new QHBoxLayout;
    actions->addWidget(save_);
    actions->addStretch(1);
    c->addLayout(actions);

    // Connected only after the items are added and the other widgets exist. Adding the first item
    // moves the index from -1 to 0, which would otherwise run this handler while model_ is still
    // unset.
    connect(provider_, &QComboBox::currentIndexChanged, this, [this] {
        // A new provider starts at its default model, as an unset one does.
        fill_models(qs(settings::default_model(selected_provider().toStdString())));
        // load() changes the provider with signals blocked, so it has to repeat this visibility
        // rule itself. Keep the two in step.
        compatible_->setVisible(selected_provider() == settings::kCompatibleProvider);
        refresh_key_display();
    });
    // Covers a choice made by the user. fill_models() blocks this signal and sets the hint on its
    // own.
    connect(model_, &QComboBox::currentIndexChanged, this,
            [this] { model_hint_->setText(model_->currentData(Qt::ToolTipRole).toString()); });
    // Typing a new key hides the warning about the stored one, and emptying the field brings it
    // back.
    connect(key_field_, &QLineEdit::textChanged, this, [this] { refresh_key_display(); });
    connect(save_, &QPushButton::clicked, this, [this] { save_settings(); });
    connect(remove_key_, &QPushButton::clicked, this, [this] { ask_remove_key(); });
    return c->parentWidget();
}

QWidget* SettingsScreen::make_cloud_card() {
    QVBoxLayout* c = card(tr("Azure Cloud"),
                          tr("The Azure cloud that connection tests and discovery sign in to."));
    cloud_ = new QComboBox;
    cloud_->setAccessibleName(tr("Azure Cloud"));
    for (const auto& cloud : settings::kClouds)
        cloud_->addItem(QString::fromUtf8(cloud.label), cloud.value);
    c->addWidget(cloud_);
    // The two address rows sit in one widget so that refresh_cloud_fields() can show or hide them
    // together.
    custom_fields_ = new QWidget;
    auto* form = new QFormLayout(custom_fields_);
    form->setContentsMargins(0, 0, 0, 0);
    login_base_ = new QLineEdit;
    login_base_->setPlaceholderText("https://login.example.com");
    arm_base_ = new QLineEdit;
    arm_base_->setPlaceholderText("https://management.example.com");
    form->addRow(tr("Sign-in address"), login_base_);
    form->addRow(tr("Resource Manager address"), arm_base_);
    c->addWidget(custom_fields_);
    QPushButton* save = style::make_button(tr("Save Cloud Settings"), "secondary");
    auto* actions = new QHBoxLayout;
    actions->addWidget(save);
    actions->addStretch(1);
    c->addLayout(actions);
    // Connected after the list is filled, since the handler uses custom_fields_, which is created
    // after the items are added.
    connect(cloud_, &QComboBox::currentIndexChanged, this, [this] { refresh_cloud_fields(); });
    connect(save, &QPushButton::clicked, this, [this] { save_cloud(); });
    return c->parentWidget();
}

QWidget* SettingsScreen::make_import_card() {
    QVBoxLayout* c =
        card(tr("File Import"),
             tr("The largest inventory file the upload page and the command line accept. About "
                "30,000 resources fill 10 MB of CSV."));
    c->addWidget(style::make_label(tr("Maximum file size"), "small"));
    import_max_mb_ = new QSpinBox;
    import_max_mb_->setRange(1, settings::kLargestImportMaxMb);
    import_max_mb_->setSuffix(tr(" MB"));
    import_max_mb_->setAccessibleName(tr("Maximum file size"));
    import_max_mb_->setValue(settings::kDefaultImportMaxMb);
    auto* row = new QHBoxLayout;
    row->addWidget(import_max_mb_);
    QPushButton* save = style::make_button(tr("Save Import Settings"), "secondary");
    row->addWidget(save);
    row->addStretch(1);
    c->addLayout(row);
    connect(save, &QPushButton::clicked, this, [this] { save_import_limit(); });
    return c->parentWidget();
}

QWidget* SettingsScreen::make_move_rules_card() {
    QVBoxLayout* c =
        card(tr("Move Rules"),
             tr("Where the move rules link to for the full move-support documentation, "
                "for example a mirror or another language."));
    c->addWidget(style::make_label(tr("Move-support documentation address"), "small"));
    docs_url_ = new QLineEdit;
    docs_url_->setAccessibleName(tr("Move-support documentation address"));
    docs_url_->setPlaceholderText(QString::fromUtf8(settings::kDefaultMoveSupportDocsUrl));
    c->addWidget(docs_url_);
    QPushButton* save = style::make_button(tr("Save Move Rules Settings"), "secondary");
    QPushButton* reset = style::make_button(tr("Use default"), "ghost");
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addWidget(reset);
    row->addStretch(1);
    c->addLayout(row);
    connect(save, &QPushButton::clicked, this, [this] { save_docs_url(); });
    // Goes through the same check and write as a typed address. The default is stored as an
    // ordinary value; the setting is not cleared.
    connect(reset, &QPushButton::clicked, this, [this] {
        docs_url_->setText(QString::fromUtf8(settings::kDefaultMoveSupportDocsUrl));
        save_docs_url();
    });
    return c->parentWidget();
}

QWidget* SettingsScreen::make_usage_card() {
    QVBoxLayout* c = card(tr("Token Usage"));
    usage_text_ = style::make_label({}, "muted");
    usage_text_->setWordWrap(true);
    c->addWidget(usage_text_);
    usage_link_ = style::make_button(tr("View full usage"), "link");
    auto* row = new QHBoxLayout;
    row->addWidget(usage_link_);
    row->addStretch(1);
    c->addLayout(row);
    connect(usage_link_, &QPushButton::clicked, this, [this] { context_.navigate("/usage"); });
    usage_loader_ = context_.make_loader<std::vector<store::UsageByMonth>>(
        this, [](store::Store& s) { return s.usage_by_month(); });
    // Connected before load() calls reload(), so the result of the first read reaches
    // show_usage().
    connect(usage_loader_, &LoaderBase::changed, this, [this] { show_usage(); });
    return c->parentWidget();
}

QWidget* SettingsScreen::make_demo_card() {
    QVBoxLayout* c = card(tr("Demo Data"),
                          tr("Load a sample Contoso Azure environment with 27 resources to explore "
                             "the app without importing your own data."));
    demo_button_ = style::make_button(tr("Load Demo Data"), "secondary");
    auto* row = new QHBoxLayout;
    row->addWidget(demo_button_);
    row->addStretch(1);
    c->addLayout(row);
    connect(demo_button_, &QPushButton::clicked, this,
            [this] { load_demo_project(context_, demo_button_); });
    return c->parentWidget();
}

// Fills the page in two steps: the settings are read at once, while the key facts come later from
// a worker. Until they arrive the page is drawn with the key facts it already has.
void SettingsScreen::load() {
    // If the read fails this map stays empty. The error is shown and everything below carries on
    // as if nothing had been stored, so the page still opens with its defaults.
    std::map<std::string, std::string> stored;
    try {
        stored = context_.store().get_settings();
    } catch (const std::exception& e) {
        context_.toasts().error(tr("Failed to load settings: %1").arg(QString::fromUtf8(e.what())));
    }
    const QString provider = qs(settings::provider_setting(stored));
    const int index = provider_->findData(provider);
    {
        // Blocked because the provider handler would fill in that provider's default model. The
        // stored model is put in right after this block.
        QSignalBlocker block(provider_);
        // A stored provider that is not in the list gives -1, and the first entry is shown
        // instead.
        provider_->setCurrentIndex(index < 0 ? 0 : index);
    }
    fill_models(qs(settings::model_for_page(stored)));
    compatible_->load(stored);
    compatible_->setVisible(selected_provider() == settings::kCompatibleProvider);

    // A keychain read can wait on the user's permission prompt: never on the UI thread. The
    // key itself stays on the worker; only its last four characters and provider come back.
    struct KeyFacts {
        bool stored = false;
        QString last4, provider;
    };
    // Taken here so that the worker captures just the vault and not the screen, which may be
    // closed before the read ends. The vault has to outlive the job.
    settings::SecretVault* vault = &context_.vault();
    context_.run<KeyFacts>(
        this,
        [vault](store::Store&) {
            KeyFacts facts;
            try {
                if (const auto key = vault->api_key()) {
                    facts.stored = true;
                    facts.last4 = qs(*key).right(4);
                    if (const auto detected = settings::detect_key_provider(*key))
                        facts.provider = qs(*detected);
                }
            } catch (const std::exception& e) {
                // The page carries on as if no key were stored.
                std::cerr << "Couldn't read the stored API key from secure storage: " << e.what()
                          << '\n';
            }
            // When api_key() throws, this still returns normally with stored false, so the
            // callback treats an unreadable vault like an empty one.
            return facts;
        },
        [this](Outcome<KeyFacts> outcome) {
            // A failed job leaves the key facts as they were.
            if (!outcome.ok()) return;
            has_key_ = outcome.value->stored;
            key_last4_ = outcome.value->last4;
            // A stored key whose provider can't be detected is put down to the provider selected
            // now. It therefore causes no warning at first, but does once the user switches to
            // another provider that isn't the compatible one.
            key_provider_ = outcome.value->provider.isEmpty() && has_key_ ? selected_provider()
                                                                          : outcome.value->provider;
            refresh_key_display();
        });
    // Draws the key row without waiting for the vault; the callback above draws it again with the
    // facts.
    refresh_key_display();

    // A setting that was never stored reads as an empty string, the same as one stored empty.
    auto value = [&](const char* k) {
        auto it = stored.find(k);
        return it == stored.end() ? QString() : qs(it->second);
    };
    const QString cloud = value(settings::kAzureCloudKey);
    // With no cloud stored, "public" is looked up. A stored value missing from the list falls back
    // to the first entry.
    const int cloud_index = cloud_->findData(cloud.isEmpty() ? QStringLiteral("public") : cloud);
    cloud_->setCurrentIndex(cloud_index < 0 ? 0 : cloud_index);
    login_base_->setText(value(settings::kAzureLoginBaseKey));
    arm_base_->setText(value(settings::kAzureArmBaseKey));
    // Called directly because setCurrentIndex() emits nothing when the index is already the
    // current one, and the address rows would then keep their initial visibility.
    refresh_cloud_fields();
    import_max_mb_->setValue(settings::import_max_mb(stored));
    // Ticked only when this build can check and the setting is on. A stored "true" shows as off in
    // a build without an update host.
    update_on_start_->setChecked(context_.host().updates_configured() &&
                                 settings::update_check_on_start(stored));
    ai_concurrency_->setValue(settings::ai_concurrency(stored));
    docs_url_->setText(qs(settings::move_support_docs_url(stored)));

    usage_loader_->reload();
}

QString SettingsScreen::selected_provider() const {
    return provider_->currentData().toString();
}

// Rebuilds the model list for the selected provider, so the provider must be set first. If
// selected_model is not in a non-empty list, the first model is selected. If the provider has no
// list, the box becomes editable and holds selected_model as text.
void SettingsScreen::fill_models(const QString& selected_model) {
    // clear() and the first addItem() both change the current index. Blocking them avoids passing
    // updates of the hint, which is set once at the end.
    QSignalBlocker block(model_);
    model_->clear();
    const auto models = settings::models_for(selected_provider().toStdString());
    // A provider without a catalogue takes any model name the user types.
    model_->setEditable(models.empty());
    for (const auto& m : models) {
        model_->addItem(QString::fromUtf8(m.label), m.id);
        const int i = model_->count() - 1;
        model_->setItemData(i, QString::fromUtf8(m.hint), Qt::ToolTipRole);
    }
    const int index = model_->findData(selected_model);
    model_->setCurrentIndex(index < 0 ? 0 : index);
    // Needs the setEditable() call above, as a box that isn't editable has no text field to fill.
    if (models.empty()) model_->setEditText(selected_model);
    // With no list there is no current item, its data is empty, and the hint is cleared.
    model_hint_->setText(model_->currentData(Qt::ToolTipRole).toString());
}

// Draws the key row from the three key facts, the selected provider and the key field, and changes
// none of the facts, so it can be called at any time. Example: a key of provider A is stored and B
// is chosen with the field empty, so the warning shows. It goes away on typing a character, on
// returning to A, or on choosing the compatible endpoint.
void SettingsScreen::refresh_key_display() {
    current_key_->setVisible(has_key_);
    remove_key_->setVisible(has_key_);
    if (has_key_) {
        // Both values go into one arg() call, which fills the places in a single pass. Chained
        // calls would treat a percent sign and digit inside the key's ending as another place.
        current_key_->setText(tr("Current key: %1%2").arg(kDots, key_last4_));
        key_field_->setPlaceholderText(tr("Enter a new key to replace the stored one"));
    } else {
        const auto* p = settings::find_provider(selected_provider().toStdString());
        key_field_->setPlaceholderText(p ? QString::fromUtf8(p->key_placeholder) : QString());
    }
    // A private endpoint accepts any key, so no key is the wrong one for it.
    const bool mismatch =
        has_key_ && !key_provider_.isEmpty() && key_provider_ != selected_provider() &&
        selected_provider() != settings::kCompatibleProvider && key_field_->text().isEmpty();
    mismatch_->setVisible(mismatch);
    if (mismatch) {
        mismatch_->setText(tr("The stored API key (%1%2) was saved for %3. Enter a %4 key before "
                              "using AI features, or remove the old key.")
                               .arg(kDots, key_last4_, provider_label(key_provider_),
                                    provider_label(selected_provider())));
    }
}

// Reads every widget on the UI thread, then writes on a worker. The settings go first and the key
// last, and the button stays off until the outcome is back, so two saves from it can't overlap.
void SettingsScreen::save_settings() {
    save_->setEnabled(false);
    save_->setText(tr("Saving..."));
    const bool compatible = selected_provider() == settings::kCompatibleProvider;
    // An editable box holds a model name typed by the user, which is trimmed. Otherwise the id
    // behind the chosen label is stored, not the label.
    std::vector<std::pair<std::string, std::string>> values{
        {settings::kAiProviderKey, selected_provider().toStdString()},
        {settings::kAiModelKey,
         (model_->isEditable() ? model_->currentText().trimmed() : model_->currentData().toString())
             .toStdString()}};
    try {
        // setting() throws on an unusable address. Nothing has been sent to the worker by then, so
        // the handler only has to report it and restore the button.
        if (compatible) values.push_back(compatible_->setting());
    } catch (const std::exception& e) {
        // Refused before anything is stored.
        context_.toasts().error(tr("Failed to save settings: %1").arg(QString::fromUtf8(e.what())));
        save_->setText(tr("Save Settings"));
        save_->setEnabled(true);
        return;
    }
    values.emplace_back(settings::kAiConcurrencyKey, std::to_string(ai_concurrency_->value()));
    // An empty or blank field means "keep the stored key"; it never deletes one. Deleting goes
    // through ask_remove_key().
    const QString key = key_field_->text().trimmed();
    // The database may wait for another process's write and the keychain for the user's
    // permission: neither on the UI thread.
    context_.run<bool>(
        this,
        [values, key = key.toStdString(), vault = &context_.vault()](store::Store& s) {
            // A setting that fails to store throws out of the worker function, so the key is not
            // written after it.
            for (const auto& [k, v] : values)
                s.set_setting(k, v);
            if (!key.empty()) vault->set_api_key(key);
            return true;
        },
        [this, stored = !key.isEmpty(), last4 = key.right(4),
         detected = settings::detect_key_provider(key.toStdString()),
         provider = selected_provider()](Outcome<bool> outcome) {
            save_->setText(tr("Save Settings"));
            save_->setEnabled(true);
            if (!outcome.ok()) {
                // Steps already done stay done: a failed key write keeps the new provider
                // and model.
                context_.toasts().error(tr("Failed to save settings: %1").arg(outcome.error));
                // The key facts are unchanged and the typed key stays in the field, so the user
                // can try again without entering it anew.
                refresh_key_display();
                return;
            }
            // The facts come from values captured at the click, not from reading the vault again,
            // so editing the field or switching provider during the save doesn't affect them.
            if (stored) {
                key_field_->clear();
                has_key_ = true;
                key_last4_ = last4;
                // A key of no recognised form counts as belonging to the provider that was
                // selected at the click, in line with the rule in load().
                key_provider_ = detected ? qs(*detected) : provider;
                context_.toasts().success(tr("Settings saved"));
            } else if (has_key_) {
                context_.toasts().success(
                    tr("Settings saved. Your existing API key (%1%2) was kept. Use \"Remove "
                       "key\" to delete it.")
                        .arg(kDots, key_last4_));
            } else {
                context_.toasts().success(tr("Settings saved"));
            }
            // Needed even though clear() above already caused a refresh through textChanged: that
            // one ran before the new key facts were set.
            refresh_key_display();
        });
}

void SettingsScreen::ask_remove_key() {
    // Only one dialog at a time. Nothing here resets remove_dialog_, so this test relies on the
    // pointer becoming null when WA_DeleteOnClose deletes the dialog.
    if (remove_dialog_) return;
    auto* dialog = new QDialog(this);
    remove_dialog_ = dialog;
    dialog->setWindowTitle(tr("Remove API Key"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(style::make_label(tr("Remove API Key"), "heading"));
    QLabel* text = style::make_label(
        tr("This deletes the stored key (%1%2) from your operating system's secure credential "
           "vault. AI features won't work until you save a new key.")
            .arg(kDots, key_last4_),
        "muted");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = style::make_button(tr("Cancel"), "outline");
    QPushButton* confirm = style::make_button(tr("Remove key"), "destructive");
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog stays open while the worker runs, and remove_key() closes it when the outcome
    // arrives.
    connect(confirm, &QPushButton::clicked, this, [this, confirm] {
        confirm->setEnabled(false);
        confirm->setText(tr("Removing..."));
        remove_key();
    });
    // open() returns at once, so the dialog must live on the heap and the answer comes through the
    // button signals.
    dialog->open();
}

// Deletes the key from the vault on a worker and forgets the key facts only once that has
// succeeded. After a failure the page still shows the key as stored, and the user can ask again.
void SettingsScreen::remove_key() {
    context_.run<bool>(
        this,
        [vault = &context_.vault()](store::Store&) {
            vault->remove_api_key();
            return true;
        },
        [this](Outcome<bool> outcome) {
            if (outcome.ok()) {
                // Reset before key_field_ is cleared, because clearing typed text runs
                // refresh_key_display() through textChanged.
                has_key_ = false;
                key_last4_.clear();
                key_provider_.clear();
                key_field_->clear();
                // The user may have pressed Cancel while the removal was running. That closes the
                // dialog but doesn't stop the job, so the dialog may be gone here.
                if (remove_dialog_) remove_dialog_->accept();
                context_.toasts().success(tr("API key removed from secure storage"));
            } else {
                if (remove_dialog_) remove_dialog_->reject();
                context_.toasts().error(
                    tr("Couldn't remove the API key from secure storage: %1").arg(outcome.error));
            }
            refresh_key_display();
        });
}

// Single settings written on a worker: the database may be held by another process's
// import for seconds.
void SettingsScreen::store_settings(std::map<std::string, std::string> values,
                                    const QString& saved) {
    // Both arguments outlive the call: the values are moved into the worker function, and the
    // message is copied into the callback although it came in as a reference. The callback only
    // shows a toast, so callers check the values before calling.
    context_.run<bool>(
        this,
        [values = std::move(values)](store::Store& s) {
            for (const auto& [k, v] : values)
                s.set_setting(k, v);
            return true;
        },
        [this, saved](Outcome<bool> outcome) {
            if (outcome.ok())
                context_.toasts().success(saved);
            else
                context_.toasts().error(tr("Failed to save settings: %1").arg(outcome.error));
        });
}

// Only the visibility changes. Addresses already typed stay in the fields while another cloud is
// selected.
void SettingsScreen::refresh_cloud_fields() {
    custom_fields_->setVisible(cloud_->currentData().toString() == "custom");
}

void SettingsScreen::save_cloud() {
    const std::string cloud = cloud_->currentData().toString().toStdString();
    std::map<std::string, std::string> values{{settings::kAzureCloudKey, cloud}};
    // The addresses are written only for the custom cloud. Choosing another cloud leaves the
    // stored ones alone, so load() can still fill them in and they are there when the user goes
    // back to "custom".
    if (cloud == "custom") {
        values[settings::kAzureLoginBaseKey] = login_base_->text().trimmed().toStdString();
        values[settings::kAzureArmBaseKey] = arm_base_->text().trimmed().toStdString();
    }
    try {
        // Called only for its exception; the result is not used. It sees just the values about to
        // be stored.
        settings::cloud_endpoints(values); // refuses unusable addresses before storing any
    } catch (const std::exception& e) {
        context_.toasts().error(tr("Failed to save settings: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    store_settings(std::move(values), tr("Cloud settings saved"));
}

// Handles three cases in turn: no data, which shows the error after a failed read and otherwise a
// blank line; data without entries; and data whose first entry is shown.
void SettingsScreen::show_usage() {
    const auto& usage = usage_loader_->data();
    if (!usage) {
        usage_text_->setText(usage_loader_->failed() ? usage_loader_->error() : QString());
        return;
    }
    // Must come before front(), which is undefined on an empty vector.
    if (usage->empty()) {
        usage_text_->setText(tr("No AI usage recorded yet. Tokens from summaries, documentation, "
                                "migration analysis, the AI Analyst, and the topology architect "
                                "will appear here."));
        return;
    }
    const store::UsageByMonth& month = usage->front();
    // The token total is grouped by the user's locale, and the noun follows the call count:
    // 1234567 tokens in 1 call reads "1,234,567 tokens across 1 call" in US English. The cast
    // selects one of the toString() overloads for integers.
    usage_text_->setText(
        tr("This month (%1): %2 tokens across %3 %4.")
            .arg(qs(month.month), QLocale().toString(static_cast<qlonglong>(month.total_tokens)),
                 QString::number(month.calls), month.calls == 1 ? tr("call") : tr("calls")));
}

void SettingsScreen::save_import_limit() {
    const std::string value = std::to_string(import_max_mb_->value());
    try {
        // The value returned is dropped; the call is there to throw on a number the setting
        // doesn't accept. The spin box limits the range as well, and the number is stored as plain
        // text without the " MB" suffix.
        settings::parse_import_max_mb(value);
    } catch (const std::exception& e) {
        context_.toasts().error(tr("Failed to save settings: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    store_settings({{settings::kImportMaxMbKey, value}}, tr("Import settings saved"));
}

void SettingsScreen::save_docs_url() {
    const std::string value = docs_url_->text().trimmed().toStdString();
    try {
        // The current settings are read inside the try as well, so a failed read is reported like
        // a refused address, and nothing is stored in either case.
        settings::check_setting(settings::kMoveSupportDocsUrlKey, value,
                                context_.store().get_settings());
    } catch (const std::exception& e) {
        context_.toasts().error(tr("Failed to save settings: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    store_settings({{settings::kMoveSupportDocsUrlKey, value}}, tr("Move rules settings saved"));
}

} // namespace vantrel::ui
