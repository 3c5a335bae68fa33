/*
 * Builds the card for one curated rule from top to bottom: name and badge, resource type, support
 * for both kinds of move, prose columns, then a footer with the documentation link and review
 * date. Small helpers make the pieces, and each widget is given a parent inside the card, so
 * deleting the card frees them all. Opening the link is left to the callback the caller passes in.
 */
#include "ui/migration/rule_views.h"
#include "ui/widgets/format.h"

#include "ui/migration/migration_badges.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/style.h"

#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Mouse selection lets the user copy the type string from the card.
QLabel* mono(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// "Subscription [Supported]  Resource group [Supported]"
void add_support(QHBoxLayout* row, const migration::MoveRule& rule, QWidget* parent) {
    row->addWidget(style::make_label("Subscription", "small", parent));
    row->addWidget(make_classification_badge(rule.move_support.subscription, parent));
    row->addSpacing(8);
    row->addWidget(style::make_label("Resource group", "small", parent));
    row->addWidget(make_classification_badge(rule.move_support.resource_group, parent));
}

// The callback and address are captured by value because the click comes long after the references
// passed in may have ended. Whatever the callback itself captures must outlive the button.
QPushButton* learn_link(const QString& url, const OpenLink& open, QWidget* parent) {
    auto* link = style::make_button("Microsoft Learn", "link", parent);
    link->setToolTip(url);
    link->setCursor(Qt::PointingHandCursor);
    QObject::connect(link, &QPushButton::clicked, link, [open, url] { open(url); });
    return link;
}

// A heading with one bulleted, wrapping line per text. An empty list gives the heading alone.
QWidget* text_column(const char* title, const std::vector<std::string>& texts, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* heading = style::make_label(title, "fieldLabel", box);
    col->addWidget(heading);
    for (const auto& t : texts) {
        auto* line = style::make_label(QStringLiteral("\u2022 ") + qs(t), "muted", box);
        line->setWordWrap(true);
        col->addWidget(line);
    }
    // Keeps the lines at the top when a neighbouring column is taller.
    col->addStretch(1);
    return box;
}

} // namespace

QWidget* make_curated_rule_card(const migration::MoveRule& rule, const QString& url,
                                const OpenLink& open, QWidget* parent) {
    auto* card = style::make_card(parent);
    card->setProperty("ruleType", qs(rule.azure_type));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 16, 20, 14);
    col->setSpacing(8);
    auto* title = new QHBoxLayout;
    title->addWidget(style::make_label(qs(rule.display_name), "heading", card));
    title->addWidget(new Badge("Curated", BadgeLook::Info, card));
    title->addStretch(1);
    col->addLayout(title);
    col->addWidget(mono(rule.azure_type, card));
    auto* support = new QHBoxLayout;
    add_support(support, rule, card);
    support->addStretch(1);
    col->addLayout(support);
    // One non-empty list is enough to bring in all three columns, at equal width. A rule with only
    // a limitation still gets the other two headings, so columns keep their places from card to
    // card.
    if (!rule.prerequisites.empty() || !rule.limitations.empty() ||
        !rule.dependency_notes.empty()) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(20);
        columns->addWidget(text_column("Prerequisites", rule.prerequisites, card), 1);
        columns->addWidget(text_column("Limitations", rule.limitations, card), 1);
        columns->addWidget(text_column("Dependency notes", rule.dependency_notes, card), 1);
        col->addLayout(columns);
    }
    auto* footer = new QHBoxLayout;
    footer->addWidget(learn_link(url, open, card));
    footer->addStretch(1);
    // Text that parses as an ISO date is shown in the short form of the user's locale. Anything
    // else, such as "pending", gives an invalid date and is printed as it stands.
    const QDate reviewed = QDate::fromString(qs(rule.last_reviewed), Qt::ISODate);
    footer->addWidget(style::make_label(
        "Reviewed " + (reviewed.isValid() ? QLocale().toString(reviewed, QLocale::ShortFormat)
                                          : qs(rule.last_reviewed)),
        "small", card));
    col->addLayout(footer);
    return card;
}

} // namespace vantrel::ui
