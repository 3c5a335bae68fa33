/*
 * Builds a dialog that shows PDF bytes as one scrolling run of pages fitted to the width; buffer,
 * document and view are children of the dialog.
 */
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
    // The bytes live as long as the dialog; closing it releases both.
    auto* buffer = new QBuffer(dialog);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto* document = new QPdfDocument(dialog);
    // The document reads from the buffer as a device, so the buffer has to be filled and open
    // before this call.
    document->load(buffer);
    auto* view = new QPdfView(dialog);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    col->addWidget(view);
    return dialog;
}

} // namespace vantrel::ui
