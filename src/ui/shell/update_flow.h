// Self-update as the user sees it: the quiet check once per run after the window shows,
// the offer toast, the install toast with download progress, the installed toast with
// "Restart now", and the settings page's manual check. The host does the work on a
// worker thread; this object only turns its answers into toasts.
#pragma once

#include "core/host/models.h"
#include "ui/shell/app_context.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel::ui {

// "3.4 MB" without a total, "3.4 MB of 12.5 MB" with one (1 MB = 1,000,000 bytes).
QString download_progress_text(std::uint64_t downloaded, std::optional<std::uint64_t> total);

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    // The program's one flow, made on first use and owned by the context.
    static UpdateFlow& of(AppContext& context);

    // Runs at most once per run; failures only reach standard error.
    void startup_check();
    // The settings page's check; `done` runs on the UI thread when it has finished.
    void manual_check(std::function<void()> done = {});
    void install(const host::UpdateInfo& update);

private:
    explicit UpdateFlow(AppContext& context);
    void offer(const host::UpdateInfo& update, const QString& id);

    AppContext& context_;
    bool startup_checked_ = false;
};

} // namespace vantrel::ui
