// The report preview: a dialog that shows PDF bytes in Qt's PDF viewer. Its own library,
// so only it builds against Qt PDF.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace vantrel::ui {

// A dialog titled `title` over `parent` holding the document; the caller shows it. Its
// "Save" button calls `save` (the caller's export, which asks where and writes the file);
// without one there is no Save button.
QDialog* make_pdf_preview(QWidget* parent, const QString& title, const QByteArray& bytes,
                          std::function<void()> save = {});

} // namespace vantrel::ui
