/*
 * Draws a turning arc and sets it beside a text label. A timer advances the angle and requests a
 * repaint, and paintEvent() draws from that angle.
 */
#include "ui/widgets/loading_indicator.h"

#include "ui/widgets/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vantrel::ui {

Spinner::Spinner(QWidget* parent, int size) : QWidget(parent) {
    setFixedSize(size, size);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms each make one turn in 960 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 2-pixel pen, which reaches one pixel to each side of the line, inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    p.setPen(QPen(track, 2));
    p.drawEllipse(r);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the negated start makes the arc
    // turn clockwise.
    p.drawArc(r, -angle_ * 16, 100 * 16);
}

// Ticks only while shown, so a hidden spinner causes no wake-ups.
void Spinner::showEvent(QShowEvent*) {
    timer_.start(80);
}
void Spinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

LoadingIndicator::LoadingIndicator(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 16, 4, 16);
    row->setSpacing(10);
    row->addWidget(new Spinner(this));
    label_ = style::make_label(label, "muted", this);
    row->addWidget(label_);
    row->addStretch(1);
}

QString LoadingIndicator::label() const {
    return label_->text();
}

} // namespace vantrel::ui
