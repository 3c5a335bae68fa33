/*
 * Lays out a header row of icon, text column and actions, with the optional parts hidden until a
 * setter gives them content. The title is an elided label, so a long one shrinks instead of
 * forcing the window wider. Title widgets and action buttons go into two inner rows that the
 * constructor keeps in members.
 */
#include "ui/widgets/page_header.h"

#include "ui/widgets/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Asks for room for the whole title and draws it cut with an ellipsis when given less.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Lowers the minimum width to at most 80, so a title that needs 300 can be squeezed to 80,
    // while one that needs 50 still asks for 50.
    QSize minimumSizeHint() const override {
        QSize s = QLabel::minimumSizeHint();
        s.setWidth(std::min(s.width(), 80));
        return s;
    }

protected:
    // Replaces QLabel's own painting, so the cut happens only in the drawing: text() and the size
    // hint still use the whole title.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(14);
    icon_ = new QLabel(this);
    icon_->setFixedSize(40, 40);
    icon_->setAlignment(Qt::AlignCenter);
    style::set_role(icon_, "headerIcon");
    icon_->hide();
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    eyebrow_ = style::make_label({}, "eyebrow", this);
    eyebrow_->hide();
    texts->addWidget(eyebrow_);
    title_row_ = new QHBoxLayout;
    title_row_->setSpacing(10);
    title_ = new ElidedLabel(this);
    style::set_role(title_, "title");
    // Stops QLabel from treating a title with tags in it as rich text, which would make its size
    // hint differ from the plain text drawn above.
    title_->setTextFormat(Qt::PlainText);
    // The stretch gives the title the free width of the row until add_title_widget() moves that
    // stretch to a spacer.
    title_row_->addWidget(title_, 1);
    texts->addLayout(title_row_);
    description_ = style::make_label({}, "muted", this);
    description_->setWordWrap(true);
    description_->hide();
    texts->addWidget(description_);
    row->addLayout(texts, 1);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    row->addLayout(actions_);
    row->setAlignment(actions_, Qt::AlignTop);
    // Comes last because it writes to title_, which must exist by then.
    set_title(title);
}

// The tooltip and the accessible name carry the full title, since the drawn one may be cut.
void PageHeader::set_title(const QString& title) {
    title_text_ = title;
    title_->setToolTip(title);
    title_->setAccessibleName(title);
    title_->setText(title);
}

void PageHeader::set_eyebrow(const QString& eyebrow) {
    eyebrow_->setText(eyebrow.toUpper());
    eyebrow_->setVisible(!eyebrow.isEmpty());
}

void PageHeader::set_description(const QString& description) {
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

void PageHeader::set_icon(const QIcon& icon) {
    icon_->setPixmap(icon.pixmap(22, 22));
    icon_->setVisible(!icon.isNull());
}

// The first call takes the stretch from the title and appends a spacer, so the widget sits right
// beside the text. Later calls find stretch 0 and insert before that spacer: with title, badge and
// spacer the count is 3, so the next widget goes in at 2, after the badge.
void PageHeader::add_title_widget(QWidget* widget) {
    if (title_row_->stretch(0) != 0) {
        title_row_->setStretch(0, 0);
        title_row_->addStretch(1);
    }
    title_row_->insertWidget(title_row_->count() - 1, widget, 0, Qt::AlignVCenter);
}

QPushButton* PageHeader::add_action(const QString& text, const char* variant) {
    auto* b = style::make_button(text, variant, this);
    actions_->addWidget(b);
    return b;
}

void PageHeader::add_action_widget(QWidget* widget) {
    actions_->addWidget(widget);
}

// Tests isHidden() rather than isVisible(), which is also false while the window itself is not
// shown yet. The text comes back in upper case, as set_eyebrow() stored it.
QString PageHeader::eyebrow() const {
    return eyebrow_->isHidden() ? QString() : eyebrow_->text();
}

QString PageHeader::description() const {
    return description_->isHidden() ? QString() : description_->text();
}

} // namespace vantrel::ui
