/*
 * Empties layouts by recursion and deferred widget deletion, and feeds a layout's height for the
 * current width back as the page's minimum.
 */
#include "ui/widgets/layouts.h"

#include <QLayout>
#include <QWidget>

namespace vantrel::ui {

void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // A nested layout is itself the item, so its contents must go before the delete below.
        if (QLayout* inner = item->layout()) clear_layout(inner);
        delete item;
    }
}

void fit_height_to_width(QWidget* page) {
    if (!page->layout()) return;
    const int needed = page->layout()->totalHeightForWidth(page->width());
    if (needed > 0 && needed != page->minimumHeight()) page->setMinimumHeight(needed);
}

} // namespace vantrel::ui
