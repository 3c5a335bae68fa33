#include "ui/shell/save_file.h"

#include "render/write_file.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace vantrel::ui {

std::optional<QString> choose_save_path(QWidget* parent, const QString& default_name,
                                        const QString& filter) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty()) start = QDir::homePath();
    const QString path =
        QFileDialog::getSaveFileName(parent, QString(), QDir(start).filePath(default_name), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void save_file(const QString& path, const QByteArray& bytes) {
    render::write_file_atomically(path, bytes);
}

} // namespace vantrel::ui
