/*
 * Builds a centred column of icon, title, description and an optional row of buttons between two
 * stretches. The constructor lays out the fixed parts, while the button row is created by the
 * first call that needs it and slotted in above the bottom stretch. The setters can be called
 * again later to change what is shown.
 */
#include "ui/widgets/empty_state.h"

#include "ui/widgets/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

EmptyState::EmptyState(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setProperty("empty", "plain");
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(32, 40, 32, 40);
    col->setSpacing(8);
    col->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->hide();
    col->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = style::make_label(title, "heading", this);
    title_->setAlignment(Qt::AlignCenter);
    col->addWidget(title_, 0, Qt::AlignHCenter);
    description_ = style::make_label(description, "muted", this);
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    set_description(description);
    col->addWidget(description_, 0, Qt::AlignHCenter);
    // Must stay the last item: actions_row() finds its insertion point by counting back from it.
    col->addStretch(1);
}

void EmptyState::set_icon(const QIcon& icon) {
    icon_->setPixmap(icon.pixmap(40, 40));
    icon_->setVisible(!icon.isNull());
}

void EmptyState::set_framed(bool framed) {
    setProperty("empty", framed ? "framed" : "plain");
    style::repolish(this);
}

QHBoxLayout* EmptyState::actions_row() {
    // On first use the column holds five items, so before_stretch is 4: the gap goes in at 4, the
    // row at 5, and the stretch moves to 6.
    if (!actions_) {
        actions_ = new QHBoxLayout;
        actions_->setSpacing(8);
        auto* col = static_cast<QVBoxLayout*>(layout());
        const int before_stretch = col->count() - 1;
        col->insertSpacing(before_stretch, 8);
        col->insertLayout(before_stretch + 1, actions_);
        col->setAlignment(actions_, Qt::AlignHCenter);
    }
    return actions_;
}

QPushButton* EmptyState::set_action(const QString& text, const char* variant) {
    if (!action_) {
        action_ = style::make_button(text, variant, this);
        // Index 0 keeps the main action first even when add_action() ran earlier.
        actions_row()->insertWidget(0, action_);
    } else {
        // A later call reuses the button, so connections made to it earlier stay in place.
        action_->setText(text);
        style::set_variant(action_, variant);
    }
    return action_;
}

QPushButton* EmptyState::add_action(const QString& text, const char* variant) {
    auto* button = style::make_button(text, variant, this);
    actions_row()->addWidget(button);
    return button;
}

void EmptyState::set_title(const QString& title) {
    title_->setText(title);
}

void EmptyState::set_description(const QString& description) {
    // Wrapped text gets an explicit size: layouts size a centred label by its one-line hint.
    constexpr int kWidth = 440;
    description_->setText(description);
    // Applies the style sheet font first; otherwise the height would be measured with the wrong
    // metrics.
    description_->ensurePolished();
    const QRect needed = description_->fontMetrics().boundingRect(
        QRect(0, 0, kWidth, 100000), Qt::TextWordWrap | Qt::AlignHCenter, description);
    // The height follows the wrapped text, so each change of text has to come through here.
    description_->setFixedSize(kWidth, needed.height() + 4);
    description_->setVisible(!description.isEmpty());
}

QString EmptyState::title() const {
    return title_->text();
}
QString EmptyState::description() const {
    return description_->text();
}

} // namespace vantrel::ui
