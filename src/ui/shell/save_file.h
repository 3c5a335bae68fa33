// How a screen saves an export file: the native save dialog for the path, then the whole
// file written at once (a temporary file beside it, renamed over it). Every diagram export
// goes through these two, so a vetted export path registry can take their place later.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace vantrel::ui {

// The chosen path, or nullopt when the user cancelled. `filter` like "PNG Image (*.png)".
std::optional<QString> choose_save_path(QWidget* parent, const QString& default_name,
                                        const QString& filter);

// Writes the bytes atomically; throws vantrel::Error with the failure's text. Safe on a
// worker thread.
void save_file(const QString& path, const QByteArray& bytes);

} // namespace vantrel::ui
