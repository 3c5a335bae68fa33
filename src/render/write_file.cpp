#include "render/write_file.h"

#include "core/error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vantrel::render {

void write_file_atomically(const QString& path, const QByteArray& bytes) {
    auto fail = [&](const QString& reason) {
        throw Error(QStringLiteral("Failed to write %1: %2").arg(path, reason).toStdString());
    };
    // Only a new path or a regular file is replaced; a link or a directory is refused.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile())) fail("not a regular file");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) fail(file.errorString());
}

} // namespace vantrel::render
