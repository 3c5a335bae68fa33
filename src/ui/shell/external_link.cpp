/*
 * Hands a web or mail address to the system and falls back step by step. open_external_link parses
 * and checks the address, tries the opener, then the clipboard, and ends with an error toast. The
 * two system calls come in through LinkOpener, so a caller can replace them.
 */
#include "ui/shell/external_link.h"

#include "ui/shell/app_context.h"
#include "ui/shell/toast_host.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace vantrel::ui {

LinkOpener system_link_opener() {
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
            [](const QString& text) {
                auto* clipboard = QGuiApplication::clipboard();
                if (!clipboard) return false;
                clipboard->setText(text);
                // Reading the text back shows whether the clipboard really took it; a mismatch
                // counts as failure.
                return clipboard->text() == text;
            }};
}

bool is_openable_link(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; its recipient is in the path.
    if (scheme == "mailto") return !url.path().isEmpty();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void open_external_link(const QString& url, ToastHost& toasts, const LinkOpener& opener) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const bool allowed = parsed.isValid() && is_openable_link(parsed);
    if (allowed && opener.open && opener.open(parsed)) return;
    // Other schemes (file:, javascript:, custom handlers) are never handed to the system,
    // nor put on the clipboard as if they were a web address.
    if (allowed && opener.copy && opener.copy(url)) {
        toasts.info("Couldn't open the browser. The link was copied to your clipboard instead.");
        return;
    }
    toasts.error(QStringLiteral("Couldn't open the link. Visit %1 manually.").arg(url));
}

void AppContext::open_external_link(const QString& url) {
    // The ui:: prefix is needed because the member's name hides the free function.
    ui::open_external_link(url, toasts_);
}

} // namespace vantrel::ui
