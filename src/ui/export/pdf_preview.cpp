#include "ui/export/pdf_preview.h"

#include <QBuffer>
#include <QDialog>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace vantrel::ui {

QDialog* make_pdf_preview(QWidget* parent, const QString& title, const QByteArray& bytes) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->resize(900, 1000);
    auto* col = new QVBoxLayout(dialog);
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
    col->addWidget(view);
    return dialog;
}

} // namespace vantrel::ui
