// The upload screen's "Azure Connection" tab: the connection profile form, the scan mode,
// the saved profiles with their Test, Discover and delete actions, live progress of a
// running discovery with its Stop button, and the last scan's result. All network work and
// the scan itself run off the UI thread.
#pragma once

#include "core/discovery/scan.h"
#include "core/settings/connection_profiles.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;

class AzureConnectionTab : public QWidget {
    Q_OBJECT
public:
    AzureConnectionTab(AppContext& context, QString project_id, QWidget* parent = nullptr);

    void reload_profiles();
    void test_form();
    void save_profile();
    void test_profile(const QString& profile_id);
    void discover(const QString& profile_id);
    void stop();
    // Shows the project's scan when one runs that an earlier view started; called once the
    // screen listens to discovery_running.
    void resume();

    bool discovering() const { return running_profile_.has_value(); }
    QLineEdit* name_field() const { return name_; }
    QLineEdit* tenant_field() const { return tenant_; }
    QLineEdit* client_field() const { return client_; }
    QLineEdit* secret_field() const { return secret_; }
    QRadioButton* deep_choice() const { return deep_; }
    QWidget* progress_card() const { return progress_card_; }
    QWidget* result_card() const { return result_card_; }
    QPushButton* stop_button() const { return stop_; }

signals:
    // A discovery started (true) or ended (false); the screen reloads its data at the end.
    void discovery_running(bool running);

private:
    QWidget* make_form_card();
    QWidget* make_mode_card();
    void show_profiles();
    void show_progress(const discovery::DiscoveryProgress& p);
    void show_result();
    void follow(quint64 job);
    void ask_delete(const settings::ConnectionProfile& profile);
    void set_test_box(bool success, const QString& message);

    AppContext& context_;
    QString project_id_;
    std::vector<settings::ConnectionProfile> profiles_;
    settings::TestMemo memo_;
    std::optional<QString> running_profile_;
    quint64 job_ = 0; // the scan this tab follows
    QMetaObject::Connection progress_connection_;
    std::optional<discovery::ScanResult> result_;
    bool saving_ = false;

    QLineEdit *name_, *tenant_, *client_, *secret_;
    QPushButton *test_, *save_;
    QLabel* test_box_;
    QRadioButton *quick_, *deep_;
    QVBoxLayout* profile_list_;
    QWidget* progress_card_;
    QLabel *phase_, *subscription_, *counters_, *inspection_, *warnings_;
    QLabel* deep_badge_;
    QProgressBar* bar_;
    QPushButton* stop_;
    QWidget* result_card_;
    QVBoxLayout* result_body_;
};

} // namespace vantrel::ui
