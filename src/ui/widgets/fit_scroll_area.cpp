/*
 * Reports the content's height, capped by maximumHeight(), as both the preferred and the minimum
 * height. An event filter on the viewport and on its child widgets notices when the content
 * changes, and the resize handler notices a new width. Both call updateGeometry(), which makes the
 * parent layout ask for the hints again.
 */
#include "ui/widgets/fit_scroll_area.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace vantrel::ui {

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Maximum makes the height hint an upper limit, so spare room in the parent does not stretch
    // the area.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Shows the card it sits on.
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
}

// With a maximum height of 400, content of 300 gives 300 and content of 900 gives 400, and the
// rest scrolls.
int FitScrollArea::fitted_height() const {
    const QWidget* content = widget();
    if (!content) return 0;
    // Wrapped text is as tall as the width it is given.
    const int width = viewport()->width();
    const int wanted = (content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                                  : content->sizeHint().height()) +
                       2 * frameWidth();
    return std::min(wanted, maximumHeight());
}

QSize FitScrollArea::sizeHint() const {
    return {QScrollArea::sizeHint().width(), fitted_height()};
}

// The minimum equals the fitted height, so a parent layout does not squeeze the area and make
// short content scroll.
QSize FitScrollArea::minimumSizeHint() const {
    return {QScrollArea::minimumSizeHint().width(), fitted_height()};
}

void FitScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only the width can change how text wraps. Reacting to height too would request a new layout
    // after each height the layout itself assigns.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content arrives as the viewport's child; its layout then reports each change.
    if (watched == viewport() && event->type() == QEvent::ChildAdded)
        if (auto* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded ||
        event->type() == QEvent::ChildRemoved)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vantrel::ui
