// The project's AI environment summary: the stored briefing with its distribution tiles and
// section cards, and generating it anew on a worker, which the user can stop.
#pragma once

#include "core/store/records.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class EmptyState;
class PageHeader;
class StateStack;
class Spinner;
template <class T> class DataLoader;

struct SummaryPageData {
    store::ProjectDetail project;
    std::optional<store::Summary> summary;
};

class SummaryScreen : public QWidget {
    Q_OBJECT
public:
    SummaryScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    void generate();
    void stop();
    bool busy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void on_loaded();
    void refresh();
    void follow(quint64 job);
    void show_summary(const store::Summary& summary);

    AppContext& context_;
    QString project_id_;
    DataLoader<SummaryPageData>* loader_;
    std::optional<store::ProjectDetail> project_;
    std::optional<store::Summary> summary_;
    bool busy_ = false;
    quint64 job_ = 0; // the running generation this page follows

    PageHeader* header_;
    QPushButton* action_;
    QPushButton* stop_button_;
    Spinner* spinner_;
    StateStack* states_;
    EmptyState* error_;
    EmptyState* empty_;
    QWidget* busy_state_;
    QWidget* content_;
    QVBoxLayout* cards_;
};

} // namespace vantrel::ui
