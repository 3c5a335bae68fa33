#include "ui/export/pdf_preview.h"

#include "ui/widgets/style.h"

#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::ui {

QDialog* make_pdf_preview(QWidget* parent, const QString& title, const QByteArray& bytes,
                          std::function<void()> save) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    // Sized to the screen it opens on, never beyond its available area: a 900-pixel-high
    // screen must still show the toolbar and the page.
    QSize size(900, 1000);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog->resize(size);
    auto* col = new QVBoxLayout(dialog);
    auto* bar = new QHBoxLayout;
    col->addLayout(bar);
    // The view first: children go in the order they were made, and the view waits for its
    // page-rendering thread when it goes, so no page is still being drawn from a document
    // that is already gone when the dialog is closed quickly.
    auto* view = new QPdfView(dialog);
    // The bytes live as long as the dialog; closing it releases both.
    auto* buffer = new QBuffer(dialog);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto* document = new QPdfDocument(dialog);
    document->load(buffer);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    col->addWidget(view, 1);

    auto* page = new QLabel(dialog);
    auto* previous = style::make_button(QStringLiteral("\u2039"), "secondary", dialog);
    previous->setToolTip(QObject::tr("Previous page"));
    auto* next = style::make_button(QStringLiteral("\u203a"), "secondary", dialog);
    next->setToolTip(QObject::tr("Next page"));
    auto show_page = [view, page, document, previous, next] {
        const int at = view->pageNavigator()->currentPage(), count = document->pageCount();
        page->setText(QObject::tr("Page %1 of %2").arg(at + 1).arg(count));
        previous->setEnabled(at > 0);
        next->setEnabled(at + 1 < count);
    };
    auto go = [view, document](int step) {
        auto* navigator = view->pageNavigator();
        const int to =
            std::clamp(navigator->currentPage() + step, 0, std::max(0, document->pageCount() - 1));
        navigator->jump(to, {}, navigator->currentZoom());
    };
    QObject::connect(previous, &QPushButton::clicked, view, [go] { go(-1); });
    QObject::connect(next, &QPushButton::clicked, view, [go] { go(1); });
    // Bound to the view: it goes first, and the document still signals as it closes.
    QObject::connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, view,
                     show_page);
    QObject::connect(document, &QPdfDocument::pageCountChanged, view, show_page);
    show_page();
    auto zoom = [view](double factor) {
        view->setZoomMode(QPdfView::ZoomMode::Custom);
        view->setZoomFactor(std::clamp(view->zoomFactor() * factor, 0.25, 4.0));
    };
    auto* out = style::make_button(QStringLiteral("−"), "secondary", dialog);
    out->setToolTip(QObject::tr("Zoom out"));
    QObject::connect(out, &QPushButton::clicked, view, [zoom] { zoom(1 / 1.25); });
    auto* in = style::make_button(QStringLiteral("+"), "secondary", dialog);
    in->setToolTip(QObject::tr("Zoom in"));
    QObject::connect(in, &QPushButton::clicked, view, [zoom] { zoom(1.25); });
    auto* fit = style::make_button(QObject::tr("Fit width"), "secondary", dialog);
    QObject::connect(fit, &QPushButton::clicked, view,
                     [view] { view->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    auto* whole = style::make_button(QObject::tr("Fit page"), "secondary", dialog);
    QObject::connect(whole, &QPushButton::clicked, view,
                     [view] { view->setZoomMode(QPdfView::ZoomMode::FitInView); });
    bar->addWidget(previous);
    bar->addWidget(page);
    bar->addWidget(next);
    bar->addStretch(1);
    for (auto* b : {out, in, fit, whole})
        bar->addWidget(b);
    if (save) {
        bar->addSpacing(12);
        auto* button = style::make_button(QObject::tr("Save"), "primary", dialog);
        QObject::connect(button, &QPushButton::clicked, dialog, std::move(save));
        bar->addWidget(button);
    }
    return dialog;
}

} // namespace vantrel::ui
