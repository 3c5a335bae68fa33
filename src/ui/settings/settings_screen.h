// The settings page ("/settings"): updates, the AI provider with model and API key, the
// Azure cloud, the token usage teaser and the demo data loader.
#pragma once

#include "ui/shell/app_context.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QSpinBox;

namespace vantrel::ui {

class CompatibleEndpointField;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(AppContext& context, QWidget* parent = nullptr);

    // The open "Remove API Key" confirmation, if any (tests press its buttons).
    QDialog* remove_dialog() const { return remove_dialog_.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* make_updates_card();
    QWidget* make_ai_card();
    QWidget* make_cloud_card();
    QWidget* make_usage_card();
    QWidget* make_demo_card();
    QWidget* make_import_card();
    QWidget* make_move_rules_card();

    void load();
    void fill_models(const QString& selected_model);
    void refresh_key_display();
    void save_settings();
    void ask_remove_key();
    void remove_key();
    void save_cloud();
    void store_settings(std::map<std::string, std::string> values, const QString& saved);
    void save_import_limit();
    void save_docs_url();
    void refresh_cloud_fields();
    void show_usage();

    QString selected_provider() const;

    AppContext& context_;

    QComboBox* provider_ = nullptr;
    QComboBox* model_ = nullptr;
    CompatibleEndpointField* compatible_ = nullptr;
    QLabel* model_hint_ = nullptr;
    QLabel* current_key_ = nullptr;
    QPushButton* remove_key_ = nullptr;
    QLineEdit* key_field_ = nullptr;
    QLabel* mismatch_ = nullptr;
    QPushButton* save_ = nullptr;
    QPointer<QDialog> remove_dialog_;

    QComboBox* cloud_ = nullptr;
    QSpinBox* import_max_mb_ = nullptr;
    QCheckBox* update_on_start_ = nullptr;
    QSpinBox* ai_concurrency_ = nullptr;
    QLineEdit* docs_url_ = nullptr;
    QWidget* custom_fields_ = nullptr;
    QLineEdit* login_base_ = nullptr;
    QLineEdit* arm_base_ = nullptr;

    QLabel* usage_text_ = nullptr;
    QPushButton* usage_link_ = nullptr;
    DataLoader<std::vector<store::UsageByMonth>>* usage_loader_ = nullptr;

    QPushButton* demo_button_ = nullptr;

    // The stored API key as the page knows it: its last four characters and its provider.
    bool has_key_ = false;
    QString key_last4_;
    QString key_provider_;
};

} // namespace vantrel::ui
