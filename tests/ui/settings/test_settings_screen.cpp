// The settings page as a user sees it: AI provider, model and key with their toasts, the
// key mismatch warning, removing the key, the cloud card, usage and demo data.
#include "core/settings/secret_vault.h"
#include "host/native_host.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/wheel_rule.h"
#include "ui/ui_harness.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

class SettingsPage : public ::testing::Test {
protected:
    UiHarness ui;
    host::secrets::MemorySecretStore& secrets = ui.secrets();

    void open() { ui.open("/settings"); }
    QComboBox* combo(const char* name) {
        for (auto* c : ui.screen()->findChildren<QComboBox*>())
            if (c->accessibleName() == name) return c;
        return nullptr;
    }
    template <class W> W* named(const QString& name) {
        for (auto* w : ui.screen()->findChildren<W*>())
            if (w->accessibleName() == name) return w;
        return nullptr;
    }
    QLineEdit* key_field() {
        for (auto* e : ui.screen()->findChildren<QLineEdit*>())
            if (e->accessibleName() == "API Key") return e;
        return nullptr;
    }
    QPushButton* button(const QString& text) {
        return find_by_text<QPushButton>(ui.screen(), text);
    }
    QString last_toast() {
        const auto shown = ui.toasts().shown();
        return shown.empty() ? QString() : shown.back().title;
    }
    QString warning() {
        auto* w = ui.screen()->findChild<QLabel*>("keyMismatchWarning");
        return w && w->isVisibleTo(ui.screen()) ? w->text() : QString();
    }
};

// The stored default, not the catalogue's first (most expensive) entry: Save on a fresh
// profile must not switch the user's model.
TEST_F(SettingsPage, AFreshInstallationShowsOpenAiWithItsDefaultModelAndNoKey) {
    open();
    EXPECT_EQ(combo("AI Provider")->currentText(), "OpenAI");
    EXPECT_EQ(combo("Model")->currentText(), "GPT-5.6 Terra");
    EXPECT_EQ(combo("Model")->currentData(), "gpt-5.6-terra");
    EXPECT_TRUE(label_texts(ui.screen()).contains("Balanced, recommended"));
    EXPECT_EQ(key_field()->placeholderText(), "sk-...");
    EXPECT_EQ(button("Remove key"), nullptr);
    EXPECT_TRUE(label_texts(ui.screen())
                    .contains("No AI usage recorded yet. Tokens from summaries, documentation, "
                              "migration analysis, the "
                              "AI Analyst, and the topology architect will appear here."));
    save_screenshot(&ui.window(), "settings_fresh");
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(ui.store().get_settings().at("ai_model"), "gpt-5.6-terra");
}

// The rule the program installs on the application: turning the wheel over the page leaves
// the pickers alone until one is clicked.
TEST_F(SettingsPage, TheWheelChangesOnlyAFocusedPicker) {
    ui::WheelRule rule;
    qApp->installEventFilter(&rule);
    open();
    QComboBox* provider = combo("AI Provider");
    QSpinBox* spin = nullptr;
    for (auto* s : ui.screen()->findChildren<QSpinBox*>())
        if (s->isVisibleTo(ui.screen())) spin = s;
    ASSERT_TRUE(provider && spin);
    const int spin_value = spin->value();
    auto turn = [](QWidget* w, int delta) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent wheel(at, w->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    };
    ui.window().activateWindow();
    key_field()->setFocus();
    for (int delta : {-120, 120, -120, -120}) {
        turn(provider, delta);
        turn(spin, delta);
    }
    EXPECT_EQ(provider->currentText(), "OpenAI");
    EXPECT_EQ(combo("Model")->currentText(), "GPT-5.6 Terra");
    EXPECT_EQ(spin->value(), spin_value);
    EXPECT_EQ(provider->focusPolicy(), Qt::StrongFocus); // the wheel never hands it focus

    provider->setFocus();
    ASSERT_TRUE(wait_until([&] { return provider->hasFocus(); }));
    turn(provider, -120);
    EXPECT_EQ(provider->currentText(), "Anthropic (Claude)");
    qApp->removeEventFilter(&rule);
}

TEST_F(SettingsPage, SavesProviderModelAndKeyWithTheToasts) {
    ui.store().set_setting("ai_provider", "anthropic");
    ui.store().set_setting("ai_model", "gpt-5.5"); // not an Anthropic model
    open();
    EXPECT_EQ(combo("Model")->currentText(), "Claude Sonnet 5"); // Anthropic's default
    combo("Model")->setCurrentIndex(combo("Model")->findData("claude-opus-4-8"));
    key_field()->setText("  sk-ant-fake-key-WXYZ  ");
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Settings saved");
    EXPECT_EQ(secrets.items().at("ai_api_key"), "sk-ant-fake-key-WXYZ");
    EXPECT_EQ(ui.store().get_settings().at("ai_model"), "claude-opus-4-8");
    // The key went to the secret store only: not into the database or its log.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(ui.db().path().string() + suffix, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(bytes.find("fake-key-WXYZ"), std::string::npos) << suffix;
    }
    EXPECT_EQ(key_field()->text(), "");
    EXPECT_TRUE(label_texts(ui.screen()).contains("Current key: ••••WXYZ"));
    EXPECT_EQ(key_field()->placeholderText(), "Enter a new key to replace the stored one");

    button("Save Settings")->click(); // empty field: the stored key is kept

    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Settings saved. Your existing API key (••••WXYZ) was kept. Use "
                            "\"Remove key\" to delete it.");
    EXPECT_EQ(secrets.items().at("ai_api_key"), "sk-ant-fake-key-WXYZ");

    secrets.fail_writes = "The user declined";
    combo("AI Provider")->setCurrentIndex(0);
    key_field()->setText("sk-new");
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(),
              "Failed to save settings: Failed to store secret securely: The user declined");
    EXPECT_EQ(ui.store().get_settings().at("ai_provider"), "openai"); // done before the key failed
    save_screenshot(&ui.window(), "settings_saved");
}

TEST_F(SettingsPage, SavesAPrivateEndpointWithAFreeModelName) {
    secrets.set("ai_api_key", "sk-ant-api03-1234");
    open();
    auto* base = [&]() -> QLineEdit* {
        for (auto* e : ui.screen()->findChildren<QLineEdit*>())
            if (e->accessibleName() == "Endpoint base URL") return e;
        return nullptr;
    }();
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->isVisibleTo(ui.screen()));
    combo("AI Provider")
        ->setCurrentIndex(combo("AI Provider")->findText("OpenAI-compatible endpoint"));
    EXPECT_TRUE(base->isVisibleTo(ui.screen()));
    EXPECT_TRUE(combo("Model")->isEditable());
    EXPECT_EQ(combo("Model")->currentText(), ""); // named freely: no catalogue default
    EXPECT_EQ(warning(), "");                     // any key may serve a private endpoint

    combo("Model")->setEditText(" llama-3.1-8b ");
    base->setText("http://10.0.0.5:8080"); // plain HTTP off this machine
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(),
              "Failed to save settings: The endpoint must use https unless it is on this machine");
    EXPECT_EQ(ui.store().get_settings().count("ai_compatible_base"), 0u);

    base->setText("http://127.0.0.1:11434/v1");
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    const auto stored = ui.store().get_settings();
    EXPECT_EQ(stored.at("ai_provider"), "openai-compatible");
    EXPECT_EQ(stored.at("ai_model"), "llama-3.1-8b");
    EXPECT_EQ(stored.at("ai_compatible_base"), "http://127.0.0.1:11434/v1");

    ui.open("/dashboard");
    open(); // read back as stored
    EXPECT_EQ(combo("Model")->currentText(), "llama-3.1-8b");
    save_screenshot(&ui.window(), "settings_private_endpoint");
}

TEST_F(SettingsPage, WarnsWhenTheStoredKeyBelongsToTheOtherProvider) {
    secrets.set("ai_api_key", "sk-ant-api03-1234");
    open(); // provider openai, key detected as Anthropic's
    EXPECT_EQ(warning(), "The stored API key (••••1234) was saved for Anthropic (Claude). Enter a "
                         "OpenAI key before using AI features, or remove the old key.");
    save_screenshot(&ui.window(), "settings_key_mismatch");
    key_field()->setText("sk-typing");
    EXPECT_EQ(warning(), "");
    key_field()->clear();
    combo("AI Provider")->setCurrentIndex(1);
    EXPECT_EQ(combo("Model")->currentText(), "Claude Sonnet 5"); // the new provider's default
    EXPECT_EQ(warning(), "");
}

TEST_F(SettingsPage, AKeyWithoutAKnownPrefixCountsForTheProviderStoredAtOpening) {
    ui.store().set_setting("ai_provider", "anthropic");
    secrets.set("ai_api_key", "custom-gateway-key-9876");
    open();
    EXPECT_EQ(warning(), "");
    combo("AI Provider")->setCurrentIndex(0);
    EXPECT_EQ(warning(), "The stored API key (••••9876) was saved for Anthropic (Claude). Enter a "
                         "OpenAI key before using AI features, or remove the old key.");
}

TEST_F(SettingsPage, RemovingTheKeyAsksFirstAndReportsTheOutcome) {
    secrets.set("ai_api_key", "sk-proj-abcd");
    open();
    auto* screen = ui.screen()->findChild<ui::SettingsScreen*>();
    if (!screen) screen = qobject_cast<ui::SettingsScreen*>(ui.screen());
    ASSERT_NE(screen, nullptr);

    button("Remove key")->click();

    ui.settle(); // the writes run off the UI thread
    ASSERT_NE(screen->remove_dialog(), nullptr);
    EXPECT_TRUE(label_texts(screen->remove_dialog())
                    .contains("This deletes the stored key (••••abcd) from your operating system's "
                              "secure credential "
                              "vault. AI features won't work until you save a new key."));
    save_screenshot(screen->remove_dialog(), "settings_remove_key_dialog");
    find_by_text<QPushButton>(screen->remove_dialog(), "Cancel")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_TRUE(wait_until([&] { return screen->remove_dialog() == nullptr; }));
    EXPECT_TRUE(secrets.items().count("ai_api_key"));

    secrets.fail_deletes = "Keychain locked";
    button("Remove key")->click();
    ui.settle(); // the writes run off the UI thread
    find_by_text<QPushButton>(screen->remove_dialog(), "Remove key")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Couldn't remove the API key from secure storage: Failed to delete "
                            "secret securely: Keychain locked");

    secrets.fail_deletes.clear();
    ASSERT_TRUE(wait_until([&] { return screen->remove_dialog() == nullptr; }));
    button("Remove key")->click();
    ui.settle(); // the writes run off the UI thread
    find_by_text<QPushButton>(screen->remove_dialog(), "Remove key")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "API key removed from secure storage");
    EXPECT_FALSE(secrets.items().count("ai_api_key"));
    EXPECT_EQ(button("Remove key"), nullptr);
    EXPECT_EQ(key_field()->placeholderText(), "sk-...");
}

TEST_F(SettingsPage, TheCloudCardStoresOnlyUsableEndpoints) {
    open();
    combo("Azure Cloud")->setCurrentIndex(combo("Azure Cloud")->findData("custom"));
    button("Save Cloud Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_TRUE(last_toast().startsWith("Failed to save settings: "));
    EXPECT_EQ(ui.store().get_settings().count("azure_cloud"), 0u);

    auto fields = ui.screen()->findChildren<QLineEdit*>();
    for (auto* f : fields) {
        if (f->placeholderText() == "https://login.example.com")
            f->setText("http://127.0.0.1:8443");
        if (f->placeholderText() == "https://management.example.com")
            f->setText("http://127.0.0.1:8444");
    }
    button("Save Cloud Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Cloud settings saved");
    const auto stored = ui.store().get_settings();
    EXPECT_EQ(stored.at("azure_cloud"), "custom");
    EXPECT_EQ(stored.at("azure_arm_base"), "http://127.0.0.1:8444");
}

// An import in another process holds the write lock for seconds; saving a setting then
// must not freeze the window, and the setting is stored once the lock is free.
TEST_F(SettingsPage, ASaveWhileTheDatabaseIsBusyDoesNotHoldTheWindow) {
    open();
    SQLite::Database blocker(ui.db().path(), SQLite::OPEN_READWRITE, 5000);
    blocker.exec("BEGIN IMMEDIATE");
    const auto began = std::chrono::steady_clock::now();
    button("Save Import Settings")->click();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    blocker.exec("COMMIT");
    ui.settle();
    EXPECT_EQ(last_toast(), "Import settings saved");
    EXPECT_EQ(ui.store().get_settings().at("import_max_mb"), "10");
}

TEST_F(SettingsPage, TheImportCardStoresTheFileSizeLimit) {
    open();
    QSpinBox* limit = nullptr;
    for (auto* s : ui.screen()->findChildren<QSpinBox*>()) {
        if (s->accessibleName() == "Maximum file size") limit = s;
    }
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->value(), 10);
    EXPECT_EQ(limit->maximum(), 1024);
    EXPECT_EQ(limit->minimum(), 1);
    limit->setValue(64);
    button("Save Import Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Import settings saved");
    EXPECT_EQ(ui.store().get_settings().at("import_max_mb"), "64");
    save_screenshot(&ui.window(), "settings_import_card");

    open();
    limit = nullptr;
    for (auto* s : ui.screen()->findChildren<QSpinBox*>()) {
        if (s->accessibleName() == "Maximum file size") limit = s;
    }
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->value(), 64);
}

TEST_F(SettingsPage, SectionsAtOnceAndTheDocsAddressAreStoredAndShownAgain) {
    open();
    QSpinBox* at_once = named<QSpinBox>("Sections written at once");
    ASSERT_TRUE(at_once);
    EXPECT_EQ(at_once->value(), 3);
    EXPECT_EQ(at_once->maximum(), 6);
    at_once->setValue(1);
    button("Save Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(ui.store().get_settings().at("ai_concurrency"), "1");

    QLineEdit* docs = named<QLineEdit>("Move-support documentation address");
    ASSERT_TRUE(docs);
    EXPECT_TRUE(docs->text().startsWith("https://learn.microsoft.com/"));
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "docs.example.com"}) {
        docs->setText(refused);
        button("Save Move Rules Settings")->click();
        ui.settle(); // the writes run off the UI thread
        EXPECT_TRUE(last_toast().startsWith("Failed to save settings: ")) << refused;
        EXPECT_EQ(ui.store().get_settings().count("move_support_docs_url"), 0u) << refused;
    }
    docs->setText("https://docs.example.com/move");
    button("Save Move Rules Settings")->click();
    ui.settle(); // the writes run off the UI thread
    EXPECT_EQ(last_toast(), "Move rules settings saved");
    save_screenshot(ui.screen(), "settings_whole_page");

    open();
    EXPECT_EQ(named<QSpinBox>("Sections written at once")->value(), 1);
    EXPECT_EQ(named<QLineEdit>("Move-support documentation address")->text(),
              "https://docs.example.com/move");
}

TEST_F(SettingsPage, UsageTeaserAndDemoData) {
    ui.store().record_token_usage(
        {std::nullopt, "summary", std::string("openai"), std::string("gpt-5.6-terra"), 12000, 345});
    open();
    const QString month = QString::fromStdString(ui.store().usage_by_month().front().month);
    EXPECT_TRUE(label_texts(ui.screen())
                    .contains(QString("This month (%1): %2 tokens across 1 call.")
                                  .arg(month, QLocale().toString(12345))));

    button("Load Demo Data")->click();

    ui.settle(); // the writes run off the UI thread
    ASSERT_TRUE(wait_until([&] { return last_toast() == "Loaded 27 demo resources"; }));
    button("Load Demo Data")->click();
    ui.settle(); // the writes run off the UI thread
    ASSERT_TRUE(wait_until([&] { return last_toast() == "Demo data already loaded"; }));
    save_screenshot(&ui.window(), "settings_usage_demo");
}

} // namespace
