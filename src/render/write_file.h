// Writes an export file whole or not at all: a temporary file beside the target, renamed
// over it once complete. Every diagram export of the screen and the CLI saves through here.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::render {

// Throws vantrel::Error "Failed to write {path}: {reason}" when the file cannot be written.
void write_file_atomically(const QString& path, const QByteArray& bytes);

} // namespace vantrel::render
