/*
 * Shows AI token usage for a chosen month as four totals and three tables. Two loaders work in
 * turn: months_ brings the list of months with their totals, show_months() fills the month box
 * from it, and select_month() sets the totals and gives breakdown_ a read for that month, whose
 * result show_breakdown() writes into the tables. The outer stack follows months_ and the inner
 * one breakdown_, so the totals stay in view while the tables load or fail. month_ keeps the
 * choice when the months are loaded again.
 */
#include "ui/ai/usage_screen.h"

#include "core/ai/usage_labels.h"
#include "core/store/store.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/load_states.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Indexes into states_, in the order the constructor adds its pages.
enum Page { kLoading, kError, kEmpty, kContent };
// The same for breakdown_states_, which sits inside the content page and has no empty page of its
// own.
enum BreakdownPage { kBreakdownLoading, kBreakdownError, kBreakdownTables };

QString number(std::int64_t n) {
    return QLocale().toString(static_cast<qlonglong>(n));
}

// A table for reading only, without selection or focus. Its vertical scroll bar is off, so fill()
// has to give it the height of all its rows or the lower ones would be cut off.
QTableWidget* make_table(const QStringList& columns) {
    auto* t = new QTableWidget(0, static_cast<int>(columns.size()));
    t->setHorizontalHeaderLabels(columns);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return t;
}

// Rows of texts; number columns (all but the first `text_columns`) align right.
void fill(QTableWidget* t, const std::vector<QStringList>& rows, int text_columns) {
    // Fewer rows than last time drops the surplus ones with their items; setItem() below replaces
    // what is left, and the table owns the items.
    t->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c >= text_columns) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(r, c, item);
        }
    }
    // Header, both frame edges and each row: a header of 30, a frame of 1 and three rows of 30
    // give 30 + 2 + 90 = 122.
    int height = t->horizontalHeader()->height() + 2 * t->frameWidth();
    for (int r = 0; r < t->rowCount(); ++r)
        height += t->rowHeight(r);
    t->setFixedHeight(height);
}

// Adding the table to the card's layout makes the card its parent, so the card owns it from here
// on.
QWidget* table_card(const QString& title, QTableWidget* table) {
    auto* card = style::make_card();
    auto* col = new QVBoxLayout(card);
    col->addWidget(style::make_label(title, "heading", card));
    col->addWidget(table);
    return card;
}

} // namespace

// Turns "2024-03" into "March 2024", with the month's name in the user's language. Text that is
// not two numbers joined by a hyphen, or has a month outside 1 to 12, such as "2024-13", comes
// back unchanged.
QString month_label(const QString& month) {
    const QStringList parts = month.split('-');
    // Both flags stay false unless the text splits into exactly two parts, so the one test below
    // covers a wrong shape as well as parts that are no numbers.
    bool year_ok = false, month_ok = false;
    const int year = parts.size() == 2 ? parts[0].toInt(&year_ok) : 0;
    const int m = parts.size() == 2 ? parts[1].toInt(&month_ok) : 0;
    if (!year_ok || !month_ok || m < 1 || m > 12) return month;
    return QLocale().standaloneMonthName(m, QLocale::LongFormat) + " " + QString::number(year);
}

UsageScreen::UsageScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    header_ = new PageHeader("AI Usage", this);
    header_->set_description(
        "Token consumption for every AI operation, recorded locally on this device");
    month_box_ = new QComboBox(header_);
    month_box_->setAccessibleName("Month");
    // Hidden until show_months() has at least one month to offer.
    month_box_->hide();
    header_->add_action_widget(month_box_);
    col->addWidget(header_);

    states_ = new StateStack(this);
    error_ = add_load_states(states_, "Loading usage…", "Couldn't load usage data",
                             [this] { months_->reload(); });
    states_->addWidget(new EmptyState(
        "No AI usage recorded yet",
        "Tokens from summaries, documentation, migration analysis, the AI Analyst, and the "
        "topology architect will appear here after your first AI call."));

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    auto* tiles = new QHBoxLayout;
    // select_month() writes to tiles_ by index, so these titles must keep the order total, calls,
    // prompt, completion.
    const char* tile_titles[] = {"Total Tokens", "AI Calls", "Prompt Tokens", "Completion Tokens"};
    for (int i = 0; i < 4; ++i) {
        auto* tile = style::make_card(content);
        auto* tile_col = new QVBoxLayout(tile);
        tile_col->addWidget(style::make_label(tile_titles[i], "muted", tile));
        tiles_[i] = style::make_label("0", "figure", tile);
        tile_col->addWidget(tiles_[i]);
        tiles->addWidget(tile, 1);
    }
    body->addLayout(tiles);

    breakdown_states_ = new StateStack(content);
    // Retrying here reloads the tables alone and leaves the list of months as it is.
    breakdown_error_ =
        add_load_states(breakdown_states_, "Loading breakdown…", "Couldn't load the breakdown",
                        [this] { breakdown_->reload(); });
    auto* tables = new QWidget;
    auto* tables_col = new QVBoxLayout(tables);
    tables_col->setContentsMargins(0, 0, 0, 0);
    tables_col->setSpacing(16);
    by_project_ = make_table({"Project", "Calls", "Tokens"});
    by_operation_ = make_table({"Operation", "Calls", "Tokens"});
    by_model_ = make_table({"Provider", "Model", "Calls", "Prompt", "Completion", "Total"});
    tables_col->addWidget(table_card("By Project", by_project_));
    tables_col->addWidget(table_card("By Operation", by_operation_));
    tables_col->addWidget(table_card("By Model", by_model_));
    QLabel* note = style::make_label("Token costs are billed by your AI provider under your own "
                                     "API key. Check your provider's dashboard for exact billing.",
                                     "muted", tables);
    note->setWordWrap(true);
    tables_col->addWidget(note);
    breakdown_states_->addWidget(tables);
    body->addWidget(breakdown_states_);
    states_->addWidget(content);
    col->addWidget(states_);
    col->addStretch(1);

    months_ = context_.make_loader<std::vector<store::UsageByMonth>>(
        this, [](store::Store& s) { return s.usage_by_month(); });
    connect(months_, &LoaderBase::changed, this, &UsageScreen::show_months);
    // No month is known yet, so this read only returns an empty breakdown; select_month() replaces
    // it with one for the chosen month.
    breakdown_ =
        context_.make_loader<UsageBreakdown>(this, [](store::Store&) { return UsageBreakdown{}; });
    connect(breakdown_, &LoaderBase::changed, this, &UsageScreen::show_breakdown);
    connect(month_box_, &QComboBox::currentIndexChanged, this, &UsageScreen::select_month);
    // Comes last, when the handlers are connected and the widgets they fill exist.
    months_->reload();
}

// Runs at each change of months_. Error and loading pages appear only while there is no list at
// all; an empty list gets the empty page and hides the month box.
void UsageScreen::show_months() {
    const auto& months = months_->data();
    if (!months) {
        if (months_->failed()) {
            error_->set_description(classify_error(months_->error_code(), months_->error()));
            states_->setCurrentIndex(kError);
        } else {
            states_->setCurrentIndex(kLoading);
        }
        return;
    }
    month_box_->setVisible(!months->empty());
    if (months->empty()) {
        states_->setCurrentIndex(kEmpty);
        return;
    }
    {
        // clear() and the first addItem() change the current index, and each change would call
        // select_month() on a half-filled box, overwriting month_ and setting needless reads.
        QSignalBlocker block(month_box_);
        const QString keep = month_;
        month_box_->clear();
        // Each item shows the readable label but carries the raw month, which select_month()
        // compares with the list and passes to the store.
        for (const auto& m : *months)
            month_box_->addItem(month_label(qs(m.month)), qs(m.month));
        // Returns -1 on the first fill or when the month is gone, and the first entry is then
        // chosen. With "2024-02" kept and the list "2024-03", "2024-02", the index is 1 and the
        // choice survives.
        const int index = month_box_->findData(keep);
        month_box_->setCurrentIndex(index < 0 ? 0 : index);
    }
    states_->setCurrentIndex(kContent);
    // Called by hand because the signal was blocked, and needed even if the month is the same, as
    // its totals may have changed.
    select_month();
}

// Runs when the user picks a month and after each refill of the box. The totals come from the list
// already loaded; only the tables need a new read.
void UsageScreen::select_month() {
    const auto& months = months_->data();
    if (!months || months->empty()) return;
    month_ = month_box_->currentData().toString();
    for (const auto& m : *months) {
        if (qs(m.month) != month_) continue;
        tiles_[0]->setText(number(m.total_tokens));
        tiles_[1]->setText(number(m.calls));
        tiles_[2]->setText(number(m.prompt_tokens));
        tiles_[3]->setText(number(m.completion_tokens));
    }
    // The read holds its own copy of the month, so a later choice cannot alter it.
    const std::string month = month_.toStdString();
    breakdown_->set_read([month](store::Store& s) {
        return UsageBreakdown{s.usage_by_project(month), s.usage_by_operation(month),
                              s.usage_by_model(month)};
    });
}

// Loading is tested even when data is present, so that the rows of the previous month are not
// shown under the new one.
void UsageScreen::show_breakdown() {
    const auto& breakdown = breakdown_->data();
    if (breakdown_->loading() || !breakdown) {
        if (breakdown_->failed()) {
            breakdown_error_->set_description(
                classify_error(breakdown_->error_code(), breakdown_->error()));
            breakdown_states_->setCurrentIndex(kBreakdownError);
        } else {
            breakdown_states_->setCurrentIndex(kBreakdownLoading);
        }
        return;
    }
    std::vector<QStringList> rows;
    for (const auto& p : breakdown->projects)
        rows.push_back({p.project_name ? qs(*p.project_name) : QString("Unassigned"),
                        number(p.calls), number(p.total_tokens)});
    fill(by_project_, rows, 1);
    rows.clear();
    for (const auto& o : breakdown->operations)
        rows.push_back(
            {qs(ai::operation_display_name(o.operation)), number(o.calls), number(o.total_tokens)});
    fill(by_operation_, rows, 1);
    rows.clear();
    for (const auto& m : breakdown->models)
        rows.push_back({qs(ai::provider_display_name(m.provider)),
                        m.model ? qs(*m.model) : QString("Unknown"), number(m.calls),
                        number(m.prompt_tokens), number(m.completion_tokens),
                        number(m.total_tokens)});
    // Provider and model are both text, so right alignment starts at the third column here and at
    // the second in the other two tables.
    fill(by_model_, rows, 2);
    breakdown_states_->setCurrentIndex(kBreakdownTables);
}

// The height is fitted again after each resize, as the note under the tables wraps onto more lines
// when the page narrows.
void UsageScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_height_to_width(this);
}

} // namespace vantrel::ui
