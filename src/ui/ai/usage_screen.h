// The AI Usage page: tokens per month with the month's breakdown by project, operation and
// model, read from the local usage ledger.
#pragma once

#include "core/store/records.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

namespace vantrel::ui {

class AppContext;
class EmptyState;
class PageHeader;
class StateStack;
template <class T> class DataLoader;

// "2025-03" -> "March 2025" in the user's locale; any other text as it is.
QString month_label(const QString& month);

struct UsageBreakdown {
    std::vector<store::UsageByProject> projects;
    std::vector<store::UsageByOperation> operations;
    std::vector<store::UsageByModel> models;
};

class UsageScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsageScreen(AppContext& context, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_months();
    void select_month();
    void show_breakdown();

    AppContext& context_;
    DataLoader<std::vector<store::UsageByMonth>>* months_;
    DataLoader<UsageBreakdown>* breakdown_;
    QString month_;

    PageHeader* header_;
    QComboBox* month_box_;
    StateStack* states_;
    EmptyState* error_;
    QLabel* tiles_[4];
    StateStack* breakdown_states_;
    EmptyState* breakdown_error_;
    QTableWidget* by_project_;
    QTableWidget* by_operation_;
    QTableWidget* by_model_;
};

} // namespace vantrel::ui
