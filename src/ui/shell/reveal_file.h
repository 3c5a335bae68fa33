// Shows a file in the desktop's file manager: the freedesktop FileManager1 "ShowItems"
// call over the session bus, falling back to opening the file's folder. Never blocks the
// UI thread; `done` learns whether it worked.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vantrel::ui {

using RevealFile =
    std::function<void(const QString& path, QObject* owner, std::function<void(bool shown)> done)>;

// A missing file is a failure: the file manager would open on nothing.
void reveal_file(const QString& path, QObject* owner, std::function<void(bool shown)> done);

} // namespace vantrel::ui
