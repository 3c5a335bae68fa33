// "/projects/{projectId}/migration": runs a move assessment for a scenario and scope and
// shows the latest result: figures, blockers, dependency groups and the classification of
// every resource. Reads and runs happen off the UI thread.
#pragma once

#include "core/migration/assessment.h"
#include "core/store/records.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace vantrel::store {
class Store;
}

namespace vantrel::ui {

class AnalysisCard;
class AppContext;
class Badge;
class ClassificationTableModel;
class PageHeader;
class Spinner;
template <class T> class DataLoader;

using AssessmentShown = std::shared_ptr<const migration::AssessmentResult>;

struct MigrationData {
    std::size_t resource_count = 0;
    std::vector<std::string> scopes; // distinct non-empty groups, first seen in name order
    std::shared_ptr<const migration::AssessmentResult> result; // the latest, when readable
    std::optional<std::string> report;                         // its AI report
    std::string project_name;
};

// Reads what the view shows on opening. Throws the store's errors.
MigrationData read_migration(store::Store& store, const std::string& project_id);

class MigrationScreen : public QWidget {
    Q_OBJECT
public:
    MigrationScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    QComboBox* scenario() const { return scenario_; }
    QComboBox* scope() const { return scope_; }
    QPushButton* run_button() const { return run_button_; }
    QPushButton* stop_button() const { return stop_button_; }
    ClassificationTableModel* table_model() const { return model_; }
    QTableView* table() const { return table_; }
    QWidget* results() const { return results_; }
    // The figure above a caption: "Total Resources", "Movable (incl. conditional)",
    // "Blocked / Recreate"; for the complexity card, the badge's text.
    QString figure(const QString& caption) const;
    QString complexity() const;
    QString unknown_line() const;
    // Empty and hidden when the result left no container out.
    QString containers_line() const;

    void run_assessment();
    // Saves the shown assessment to a path already chosen (the dialog is the button's).
    void export_csv(const QString& path);
    QPushButton* csv_button() const { return csv_button_; }
    bool exporting() const { return exporting_; }

    // "AI Migration Analysis": a job of its own, stopped with analysis_stop_button().
    void run_analysis();
    // Saves the shown report as PDF to a path already chosen.
    void export_pdf(const QString& path);
    QPushButton* analysis_button() const { return analysis_button_; }
    QPushButton* analysis_stop_button() const { return analysis_stop_; }
    AnalysisCard* analysis_card() const { return analysis_card_; }

private:
    void show_data();
    void show_result(std::shared_ptr<const migration::AssessmentResult> result);
    void fill_blockers(const migration::AssessmentResult& result);
    void fill_groups(const migration::AssessmentResult& result);
    void update_run_button();
    // Shows the running assessment `job` and its result when it ends.
    void follow(quint64 job);
    void show_progress();
    void follow_analysis(quint64 job);
    void update_analysis_button();
    QString project_name() const;

    AppContext& context_;
    QString project_id_;
    DataLoader<MigrationData>* loader_;
    PageHeader* header_;
    QWidget* loading_;
    QWidget* body_;
    QComboBox* scenario_;
    QComboBox* scope_;
    QPushButton* run_button_;
    Spinner* spinner_;
    QWidget* results_;
    std::vector<std::pair<QString, QLabel*>> figures_;
    Badge* complexity_;
    QLabel* unknown_;
    QLabel* containers_; // how many containers the result left out, when any
    QWidget* blockers_card_;
    QLabel* blockers_title_;
    QVBoxLayout* blockers_;
    QWidget* groups_card_;
    QLabel* groups_title_;
    QVBoxLayout* groups_;
    ClassificationTableModel* model_;
    QTableView* table_;
    std::shared_ptr<const migration::AssessmentResult> shown_;
    QPushButton* stop_button_;
    QLabel* progress_;
    quint64 job_ = 0; // the running assessment, when there is one
    bool exporting_ = false;
    QPushButton* csv_button_ = nullptr;
    QPushButton* analysis_button_ = nullptr;
    QPushButton* analysis_stop_ = nullptr;
    AnalysisCard* analysis_card_ = nullptr;
    quint64 analysis_job_ = 0;
    QString previous_report_; // put back when a new analysis fails
};

} // namespace vantrel::ui
