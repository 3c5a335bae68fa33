// The "Migration Analysis Report" card of the migration view: the AI report as safe
// Markdown, folded after its first sections until the user asks for the whole report.
#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace vantrel::ui {

class AppContext;
class MarkdownView;

struct ReportFold {
    qsizetype cut = 0; // the folded view shows the text before this position
    int sections = 0;  // lines starting with "## "
};

// Where a long report folds: before the second line break followed by "## ", when at least
// two lines start with "## "; nothing when the whole report shows.
std::optional<ReportFold> report_fold(const QString& report);

class AnalysisCard : public QFrame {
    Q_OBJECT
public:
    AnalysisCard(AppContext& context, QWidget* parent = nullptr);

    // Shows a new report folded; hides the card for an empty one.
    void set_report(const QString& report);
    const QString& report() const { return report_; }
    // The Markdown on screen: the whole report or its folded part.
    const QString& shown_markdown() const { return shown_; }
    bool expanded() const { return expanded_; }
    QPushButton* toggle_button() const { return toggle_; }
    QPushButton* export_button() const { return export_; }

signals:
    void export_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_fold();

    QString report_, shown_;
    bool expanded_ = false;
    MarkdownView* view_;
    QWidget* fade_;
    QPushButton* toggle_;
    QPushButton* export_;
};

} // namespace vantrel::ui
