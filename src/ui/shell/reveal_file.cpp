/*
 * Asks the desktop's file manager over D-Bus to show a file and opens the containing folder when
 * the bus is absent or the call fails; done runs before reveal_file() returns when the file or the
 * bus is missing, and from the watcher's finished signal otherwise.
 */
#include "ui/shell/reveal_file.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace vantrel::ui {

namespace {

bool open_folder(const QFileInfo& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

} // namespace

void reveal_file(const QString& path, QObject* owner, std::function<void(bool)> done) {
    const QFileInfo file(path);
    if (!file.exists()) {
        done(false);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(open_folder(file));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // owner is both parent and receiver: if it is destroyed before the reply, the watcher goes too
    // and done is not called. A reply that takes over 5000 ms counts as an error and leads to the
    // folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, file, done = std::move(done)] {
                         const bool shown = !watcher->isError() || open_folder(file);
                         watcher->deleteLater();
                         done(shown);
                     });
}

} // namespace vantrel::ui
