/*
 * Mirrors the job runner in a tool button and its menu. Every started, finished or progressed
 * signal leads to a refresh that reads the whole job list again, so no copy of it is kept here to
 * fall out of step. Clicking a Stop entry goes back to the runner by job id.
 */
#include "ui/shell/jobs_indicator.h"

#include "ui/async/job_runner.h"

#include <QMenu>

namespace vantrel::ui {

namespace {

QString line_of(const JobState& job) {
    QString line = job.title;
    if (job.stopping)
        line += QStringLiteral(": stopping...");
    else if (!job.progress.phase.empty())
        line += QStringLiteral(": ") + QString::fromStdString(job.progress.phase);
    // A total of 0 shows no percentage, which also avoids dividing by zero; 3 done of 4 gives
    // "(75%)".
    if (!job.stopping && job.progress.total > 0)
        line += QStringLiteral(" (%1%)").arg(job.progress.done * 100 / job.progress.total);
    return line;
}

} // namespace

JobsIndicator::JobsIndicator(JobRunner& jobs, QWidget* parent)
    : QToolButton(parent), jobs_(jobs), menu_(new QMenu(this)) {
    setObjectName("jobsIndicator");
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &JobsIndicator::fill_menu);
    connect(&jobs_, &JobRunner::started, this, &JobsIndicator::refresh);
    connect(&jobs_, &JobRunner::finished, this, &JobsIndicator::refresh);
    connect(&jobs_, &JobRunner::progressed, this, &JobsIndicator::refresh);
    // Sets the first state, hidden or not, before any signal arrives.
    refresh();
}

QStringList JobsIndicator::lines() const {
    QStringList out;
    for (const auto& job : jobs_.jobs())
        out << line_of(job);
    return out;
}

void JobsIndicator::refresh() {
    const auto running = jobs_.jobs();
    setVisible(!running.empty());
    setText(running.size() == 1 ? tr("1 task running")
                                : tr("%1 tasks running").arg(running.size()));
    setToolTip(lines().join('\n'));
    // aboutToShow fires only on opening, so a menu already open is rebuilt here.
    if (menu_->isVisible()) fill_menu();
}

void JobsIndicator::fill_menu() {
    menu_->clear();
    for (const auto& job : jobs_.jobs()) {
        auto* info = menu_->addAction(line_of(job));
        info->setEnabled(false);
        auto* stop = menu_->addAction(tr("Stop %1").arg(job.title));
        stop->setEnabled(!job.stopping);
        // Captures the id by value, because `job` is gone by the time the entry is clicked.
        connect(stop, &QAction::triggered, this, [this, id = job.id] { jobs_.stop(id); });
    }
}

} // namespace vantrel::ui
