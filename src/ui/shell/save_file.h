// How a screen saves an export file: the native save dialog for the path, then the host's
// registered write (the path vetted, the file replaced whole). Every export of the screens
// goes through these two.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace vantrel::host {
class Host;
}

namespace vantrel::ui {

// The chosen path, or nullopt when the user cancelled. `filter` like "PNG Image (*.png)".
std::optional<QString> choose_save_path(QWidget* parent, const QString& default_name,
                                        const QString& filter);

// Registers the path with the host and writes the bytes under its token; throws
// vantrel::Error with the host's text. Run it on a worker thread.
void save_file(host::Host& host, const QString& path, const QByteArray& bytes);

} // namespace vantrel::ui
