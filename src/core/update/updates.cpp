/*
 * Runs the update check and the installation through the host, adding stop checks, a timeout and
 * progress texts. startup_check goes on to check_for_update only when its conditions hold;
 * install_update turns the host's download events into reports.
 */
#include "core/update/updates.h"

#include "core/settings/update_check.h"
#include "core/update/download_progress.h"

namespace vantrel::update {

std::optional<host::UpdateInfo> check_for_update(host::Host& host, const TaskControl& control) {
    control.throw_if_stopped();
    auto found = host.check_for_update(kCheckTimeout);
    // The host's check cannot be interrupted; a Stop meanwhile drops its answer.
    control.throw_if_stopped();
    return found;
}

std::optional<host::UpdateInfo> startup_check(host::Host& host,
                                              const std::map<std::string, std::string>& settings,
                                              const TaskControl& control) {
    if (!host.updates_configured() || !settings::update_check_on_start(settings))
        return std::nullopt;
    return check_for_update(host, control);
}

std::string downloading_text(const std::string& version, const std::string& progress) {
    return "Downloading version " + version + ": " + progress;
}

std::string installing_text(const std::string& version) {
    return "Verifying and installing version " + version + "...";
}

void install_update(host::Host& host, const host::UpdateInfo& update, const TaskControl& control) {
    control.throw_if_stopped(kInstallStopped);
    DownloadProgress progress;
    // Captures locals by reference, so the host may call it only while download_and_install_update
    // is running.
    const auto on_event = [&](const host::DownloadEvent& e) {
        // Applied before reporting, so the text and the byte count already include this chunk.
        progress.apply(e);
        control.report(downloading_text(update.version, progress.text()), progress.downloaded,
                       progress.total.value_or(0));
        // The last download figure is reported first; the installing text then follows it.
        if (e.kind == host::DownloadEvent::Kind::Finished)
            control.report(installing_text(update.version));
    };
    try {
        host.download_and_install_update(update, on_event, control.stop);
    } catch (const Stopped&) {
        // Replaces whatever text the inner Stopped carried, so a stop reads the same before and
        // during the download.
        throw Stopped(kInstallStopped);
    }
}

} // namespace vantrel::update
