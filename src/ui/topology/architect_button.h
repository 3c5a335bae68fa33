// The topology view's "AI Architect" action: the run as an application job with its tool
// steps as progress and a Stop, one run per project at a time. The draft is designed, laid
// out and saved by the job; the view shows it through `on_designed`.
#pragma once

#include "core/topology/builder.h"
#include "core/topology/layout.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace vantrel::ui {

class AppContext;

struct ArchitectRun {
    topology::Topology topology;
    std::int64_t generation = 0; // of the inventory it was designed from
    bool saved = false;          // false: auto-save failed, the draft is shown unsaved
};

class ArchitectButton : public QWidget {
    Q_OBJECT
public:
    ArchitectButton(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // Starts a run laid out in `direction`; ignored while one runs.
    void design(topology::Direction direction);
    void stop();
    bool running() const { return job_ != 0; }

    std::function<topology::Direction()> current_direction; // read on each press
    std::function<void(const ArchitectRun&)> on_designed;

private:
    void follow(quint64 job);
    void show_progress(quint64 job);
    void refresh();

    AppContext& context_;
    QString project_id_;
    quint64 job_ = 0;
    QPushButton* button_;
    QPushButton* stop_button_;
    QLabel* progress_;
};

} // namespace vantrel::ui
