// The sidebar's list of long actions that run: hidden while none does, "N tasks running"
// otherwise, opening a menu with each one's progress and its Stop.
#pragma once

#include <QToolButton>

class QMenu;

namespace vantrel::ui {

class JobRunner;

class JobsIndicator : public QToolButton {
    Q_OBJECT
public:
    JobsIndicator(JobRunner& jobs, QWidget* parent = nullptr);

    // One line per running job, as the menu shows them.
    QStringList lines() const;

private:
    void refresh();
    void fill_menu();

    JobRunner& jobs_;
    QMenu* menu_;
};

} // namespace vantrel::ui
