/*
 * Turns the save dialog's answer into an optional path and passes a chosen path with its bytes on
 * to the host's export write.
 */
#include "ui/shell/save_file.h"

#include "core/host/save_export.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace vantrel::ui {

std::optional<QString> choose_save_path(QWidget* parent, const QString& default_name,
                                        const QString& filter) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be empty on some systems; the dialog then starts in the home
    // directory.
    if (start.isEmpty()) start = QDir::homePath();
    const QString path =
        QFileDialog::getSaveFileName(parent, QString(), QDir(start).filePath(default_name), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void save_file(host::Host& host, const QString& path, const QByteArray& bytes) {
    // The size is passed explicitly, so zero bytes inside the data do not cut it short.
    host::save_export(host, path.toStdString(),
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace vantrel::ui
