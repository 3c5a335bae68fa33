/*
 * Loads one project and shows it as a header, optional notes and a grid of step cards. The
 * loader's changed signal drives show_state, which picks the loading, error or project page of one
 * stack; each successful load makes build replace the whole project page. A project_changed signal
 * for this id reloads. The grid and card pointers belong to the current page and are reset with
 * it, while place_cards spreads the cards over two or three columns after a build and on resize.
 */
#include "ui/projects/project_home_screen.h"

#include "ui/projects/project_dialogs.h"
#include "ui/projects/project_vocabulary.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/format.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel::ui::projects {

namespace {

// One row of the table in build, turned into one card. The badge joins count with unit when count
// is 1 and with units otherwise.
struct Step {
    const char* label;
    const char* description;
    std::int64_t count;
    const char* unit; // singular
    const char* units;
    bool done;
    // Last segment of the address the card opens, after "/projects/" and the project id.
    const char* page;
};

} // namespace

ProjectHomeScreen::ProjectHomeScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    states_ = new StateStack(this);
    loading_ = new LoadingIndicator(QStringLiteral("Loading project\u2026"), states_);
    error_ = new EmptyState("Couldn't load this project", {}, states_);
    error_->set_framed(true);
    connect(error_->set_action("Back to projects", "outline"), &QPushButton::clicked, this,
            [this] { context_.navigate("/projects"); });
    states_->addWidget(loading_);
    states_->addWidget(error_);
    col->addWidget(states_);
    col->addStretch(1);

    loader_ = context_.make_loader<store::ProjectDetail>(
        this, [id = project_id_.toStdString()](store::Store& s) { return s.get_project(id); });
    // Connected before the first reload below, so that no change of state is missed.
    connect(loader_, &LoaderBase::changed, this, &ProjectHomeScreen::show_state);
    connect(&context_, &AppContext::project_changed, this, [this](const QString& changed) {
        if (changed == project_id_) loader_->reload();
    });
    loader_->reload();
}

void ProjectHomeScreen::show_state() {
    if (loader_->loading()) {
        // Only the first load shows the indicator. Once a page exists, a reload leaves the current
        // view in place until the result is in.
        if (!page_) states_->setCurrentWidget(loading_);
        return;
    }
    if (loader_->failed()) {
        error_->set_description(loader_->error_code() == ErrorCode::ProjectNotFound
                                    ? "The project could not be found. It may have been deleted."
                                    : classify_error(loader_->error_code(), loader_->error()));
        // An earlier page_ is hidden, not destroyed; the next successful load replaces it.
        states_->setCurrentWidget(error_);
        return;
    }
    build(*loader_->data());
}

// Starts from nothing on every load, so no widget has to be updated in place and no value of the
// previous load can linger.
void ProjectHomeScreen::build(const store::ProjectDetail& p) {
    if (page_) {
        // removeWidget takes the page out of the stack without deleting it, so the deletion is
        // asked for separately. It is deferred to the event loop, which lets events under way in
        // the old page finish.
        states_->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = new QWidget(states_);
    auto* col = new QVBoxLayout(page_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);

    const QString name = qs(p.name);
    auto* header = new PageHeader(name, page_);
    header->set_eyebrow(project_type_label(qs(p.project_type)) + QStringLiteral(" \u00b7 ") +
                        qs(p.cloud_provider).toUpper());
    header->add_title_widget(make_status_badge(qs(p.status), header));
    if (p.client_name) header->set_description(qs(p.client_name));
    auto* duplicate = header->add_action("Duplicate", "outline");
    connect(duplicate, &QPushButton::clicked, this, [this, name] {
        // The dialog's parent is the screen and not page_, so a reload that replaces the page does
        // not destroy an open dialog.
        auto* dialog = new DuplicateDialog(context_, project_id_, name, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    col->addWidget(header);

    // Notes that are present but empty get no card, just like absent ones.
    if (p.notes && !p.notes->empty()) {
        auto* notes = style::make_card(page_);
        auto* inner = new QVBoxLayout(notes);
        inner->setContentsMargins(20, 16, 20, 16);
        inner->addWidget(style::make_label("Notes", "fieldLabel", notes));
        auto* text = style::make_label(qs(p.notes), "muted", notes);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(text);
        col->addWidget(notes);
    }

    // Counted steps are done from the first item on: one data source gives "1 source" and the Done
    // badge, none gives "0 sources" without it. The two yes-or-no steps use 1 or 0 as count and
    // the same word for both forms, so they read "1 generated" or "0 generated".
    const Step steps[] = {
        {"Upload Data", "Upload CSV, JSON, or Excel files with Azure resource data",
         p.datasource_count, "source", "sources", p.datasource_count > 0, "upload"},
        {"View Resources", "Review parsed and classified Azure resources", p.resource_count,
         "resource", "resources", p.resource_count > 0, "resources"},
        {"AI Summary", "Generate an AI-powered environment analysis", p.has_summary ? 1 : 0,
         "generated", "generated", p.has_summary, "summary"},
        {"Documentation", "Generate and edit technical documentation", p.has_documentation ? 1 : 0,
         "generated", "generated", p.has_documentation, "documentation"},
        {"Export", "Export documentation as PDF or Markdown", p.export_count, "export", "exports",
         p.export_count > 0, "export"},
    };
    grid_ = new QGridLayout;
    grid_->setSpacing(16);
    // The old pointers refer to children of the page now due for deletion, so place_cards must not
    // see them again.
    cards_.clear();
    // Zero matches neither two nor three columns, which forces place_cards to lay out the new
    // cards even if the width has not changed.
    columns_ = 0;
    int i = 0;
    for (const auto& s : steps) {
        auto* card = style::make_card(page_);
        card->setObjectName("stepCard");
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(20, 18, 20, 16);
        inner->setSpacing(8);
        auto* top = new QHBoxLayout;
        auto* number = style::make_label(QString::number(i + 1), "stepNumber", card);
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        top->addWidget(number);
        top->addWidget(style::make_label(s.label, "heading", card), 1);
        if (s.done) {
            auto* done = new Badge(QStringLiteral("\u2713 Done"), BadgeLook::Success, card);
            done->setAccessibleName("Done");
            top->addWidget(done);
        }
        inner->addLayout(top);
        auto* d = style::make_label(s.description, "muted", card);
        d->setWordWrap(true);
        inner->addWidget(d);
        inner->addStretch(1);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(
            new Badge(QStringLiteral("%1 %2").arg(s.count).arg(s.count == 1 ? s.unit : s.units),
                      BadgeLook::Outline, card));
        bottom->addStretch(1);
        auto* open = style::make_button(QStringLiteral("Open \u2192"), "link", card);
        // The visible text is the same on each card; the accessible name tells them apart, as in
        // "Open Export".
        open->setAccessibleName(QStringLiteral("Open %1").arg(s.label));
        // The page is copied into the lambda because the steps array is gone once build returns.
        connect(open, &QPushButton::clicked, this, [this, page = QString(s.page)] {
            context_.navigate("/projects/" + project_id_ + "/" + page);
        });
        bottom->addWidget(open);
        inner->addLayout(bottom);
        cards_.push_back(card);
        ++i;
    }
    col->addLayout(grid_);
    // Until now the cards have a parent but no cell in the grid; this gives them one without
    // waiting for a resize.
    place_cards();
    states_->addWidget(page_);
    states_->setCurrentWidget(page_);
}

void ProjectHomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_cards();
}

void ProjectHomeScreen::place_cards() {
    // Resize events can arrive before the first successful load, when there is no grid yet.
    if (!grid_ || cards_.empty()) return;
    // A width of 900 gives three columns, 899 gives two.
    const int columns = width() >= 900 ? 3 : 2;
    if (columns == columns_) return;
    columns_ = columns;
    for (auto* card : cards_)
        grid_->removeWidget(card);
    // Cards fill row by row: the fifth, i = 4, lands in row 1, column 1 with three columns and in
    // row 2, column 0 with two.
    for (int i = 0; i < static_cast<int>(cards_.size()); ++i)
        grid_->addWidget(cards_[i], i / columns, i % columns);
    // Goes over three columns even when two are used, so the third loses its stretch and leaves no
    // empty strip after narrowing.
    for (int c = 0; c < 3; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace vantrel::ui::projects
