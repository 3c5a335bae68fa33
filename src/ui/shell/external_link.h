// Opens an outside address in the system's browser or mail program, falling back to the
// clipboard. Only http, https and mailto addresses are ever opened.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace vantrel::ui {

class ToastHost;

struct LinkOpener {
    std::function<bool(const QUrl&)> open;    // the system's URL opener
    std::function<bool(const QString&)> copy; // the clipboard; false when it failed
};

// The system's opener (QDesktopServices) and clipboard.
LinkOpener system_link_opener();

bool is_openable_link(const QUrl& url);

// Any other scheme ends with the error toast naming the address.
void open_external_link(const QString& url, ToastHost& toasts,
                        const LinkOpener& opener = system_link_opener());

} // namespace vantrel::ui
