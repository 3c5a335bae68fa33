/*
 * Shows a report as Markdown, cut short while folded, with a fade over the cut and a button that
 * switches between the two states. set_report() takes the text and resets the fold; show_fold()
 * then derives what is visible from report_ and expanded_, so a change to either field has to be
 * followed by a call to it. An event filter on the view keeps the fade at the view's bottom edge.
 */
#include "ui/migration/analysis_card.h"

#include "ui/ai/markdown_view.h"
#include "ui/widgets/style.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// The bottom of the folded report fades into the card, so it reads as cut, not ended.
class Fade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The application's palette is the theme's (the card's surface colour); the view's
        // own is fixed by its style sheet and misses a theme change.
        QColor end = QGuiApplication::palette().color(QPalette::Button);
        QColor start = end;
        // Same colour at zero alpha, so the opacity changes down the strip while the hue stays.
        start.setAlpha(0);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, start);
        g.setColorAt(1, end);
        p.fillRect(rect(), g);
    }
};

constexpr int kFadeHeight = 64;

} // namespace

std::optional<ReportFold> report_fold(const QString& report) {
    // A heading at position 0 has no line break before it, so it is counted apart and cannot be
    // the cut. "Intro\n## A\n## B" has 2 sections and folds before B; "## A\n## B" also has 2 but
    // a single "\n## ", so it shows whole.
    int sections = report.startsWith(QLatin1String("## ")) ? 1 : 0;
    sections += static_cast<int>(report.count(QLatin1String("\n## ")));
    if (sections < 2) return std::nullopt;
    const qsizetype first = report.indexOf(QLatin1String("\n## "));
    const qsizetype second = report.indexOf(QLatin1String("\n## "), first + 1);
    if (second < 0) return std::nullopt;
    return ReportFold{second, sections};
}

AnalysisCard::AnalysisCard(AppContext& context, QWidget* parent) : QFrame(parent) {
    setProperty("card", true);
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 18, 22, 18);
    col->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(style::make_label("Migration Analysis Report", "heading", this), 1);
    export_ = style::make_button("Export PDF", "outline", this);
    connect(export_, &QPushButton::clicked, this, &AnalysisCard::export_requested);
    top->addWidget(export_);
    col->addLayout(top);
    view_ = new MarkdownView(context, {}, this);
    view_->installEventFilter(this);
    col->addWidget(view_);
    // A child of the view but in no layout, so it lies over the text and gets its geometry from
    // eventFilter(). Mouse events pass through it to the text below.
    fade_ = new Fade(view_);
    fade_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_->hide();
    toggle_ = style::make_button("", "ghost", this);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        show_fold();
    });
    col->addWidget(toggle_, 0, Qt::AlignHCenter);
    hide();
}

void AnalysisCard::set_report(const QString& report) {
    if (report == report_ && !report.isEmpty()) return; // a reload keeps the reader's fold
    report_ = report;
    expanded_ = false;
    setVisible(!report_.isEmpty());
    show_fold();
}

void AnalysisCard::show_fold() {
    const auto fold = report_fold(report_);
    const bool folded = fold && !expanded_;
    shown_ = folded ? report_.left(fold->cut) : report_;
    view_->set_markdown(shown_);
    fade_->setVisible(folded);
    toggle_->setVisible(fold.has_value());
    if (fold)
        toggle_->setText(expanded_ ? QStringLiteral("Collapse report")
                                   : QString("Show full report (%1 sections)").arg(fold->sections));
}

bool AnalysisCard::eventFilter(QObject* watched, QEvent* event) {
    // The view already has its new size when this event arrives. A view 200 high puts the fade at
    // 136; one 40 high gets a fade of 40 from the top instead of one starting at -24.
    if (watched == view_ && event->type() == QEvent::Resize)
        fade_->setGeometry(0, std::max(0, view_->height() - kFadeHeight), view_->width(),
                           std::min(kFadeHeight, view_->height()));
    return QFrame::eventFilter(watched, event);
}

} // namespace vantrel::ui
