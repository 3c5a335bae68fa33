/*
 * Draws labelled horizontal bars by hand with QPainter. set_bars stores the data and fixes the
 * widget's height from the number of bars. paintEvent then walks the same vector from top to
 * bottom, so both must use the same row height.
 */
#include "ui/resources/distribution_bars.h"

#include "ui/resources/type_colours.h"

#include <QPainter>

namespace vantrel::ui {

namespace {
constexpr int kRow = 26;
constexpr int kLabelWidth = 190;
} // namespace

DistributionBars::DistributionBars(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DistributionBars::set_bars(std::vector<ingest::TypeBar> bars) {
    bars_ = std::move(bars);
    // Three bars need 3 * 26 + 4 = 82 px; the 4 makes room for the 2 px offset at which paintEvent
    // starts. sizeHint has to give the same height.
    setFixedHeight(static_cast<int>(bars_.size()) * kRow + 4);
    update();
}

QSize DistributionBars::sizeHint() const {
    return {480, static_cast<int>(bars_.size()) * kRow + 4};
}

void DistributionBars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int area = std::max(40, width() - kLabelWidth - 8);
    int y = 2;
    for (const auto& bar : bars_) {
        const QRect label(0, y, kLabelWidth - 8, kRow - 6);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(label, Qt::AlignVCenter | Qt::AlignRight,
                   fontMetrics().elidedText(QString::fromStdString(bar.label), Qt::ElideRight,
                                            label.width()));
        // At a widget width of 480 the area is 282, so a fraction of 0.5 gives a bar 141 px long.
        const QRectF rect(kLabelWidth, y, area * bar.fraction, kRow - 6);
        p.setPen(Qt::NoPen);
        const QColor fill = type_colour(bar.colour);
        p.setBrush(fill);
        p.drawRoundedRect(rect, 4, 4);
        p.setPen(text_colour_on(fill));
        p.drawText(rect.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(bar.count));
        y += kRow;
    }
}

} // namespace vantrel::ui
