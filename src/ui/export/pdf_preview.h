// The report preview: a dialog that shows PDF bytes in Qt's PDF viewer. Its own library,
// so only it builds against Qt PDF.
#pragma once

#include <QByteArray>
#include <QString>

class QDialog;
class QWidget;

namespace vantrel::ui {

// A dialog titled `title` over `parent` holding the document; the caller shows it.
QDialog* make_pdf_preview(QWidget* parent, const QString& title, const QByteArray& bytes);

} // namespace vantrel::ui
