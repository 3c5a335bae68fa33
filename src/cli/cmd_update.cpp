// update check: asks the update host whether a newer release exists, as the settings
// page's manual check does; update install: installs it, as the offer toast's "Install".
#include "cli/command.h"
#include "core/host/host.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel::cli {

namespace {

constexpr std::chrono::milliseconds kCheckTimeout{10'000};

int update_check(Context& c) {
    host::Host& h = c.host();
    const auto update = h.check_for_update(kCheckTimeout);
    const std::string current = h.app_version();
    if (c.json) {
        host::Json out = update ? host::Json(*update) : host::Json{{"currentVersion", current}};
        out["available"] = update.has_value();
        if (update) out["selfInstall"] = update->self_install;
        c.out << out.dump(2) << '\n';
        return 0;
    }
    if (!update) {
        c.out << "You are on the latest version"
              << (current.empty() ? std::string(".") : " (" + current + ").") << '\n';
        return 0;
    }
    c.out << "Vantrel " << update->version << " is available. You are on "
          << update->current_version << ".\n";
    if (!update->self_install)
        c.out << "Update Vantrel through your system's package manager.\n";
    else
        c.out << "Install it from the settings page of the desktop program.\n";
    return 0;
}

// Installs the newer release in place of the bundle this program runs from; the desktop
// program picks it up at its next start. Progress goes to standard error.
int update_install(Context& c) {
    host::Host& h = c.host();
    const auto update = h.check_for_update(kCheckTimeout);
    if (!update) {
        c.out << "You are on the latest version (" << h.app_version() << ").\n";
        return 0;
    }
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    h.download_and_install_update(*update,
                                  [&](const host::DownloadEvent& e) {
                                      if (e.kind == host::DownloadEvent::Kind::Started)
                                          total = e.content_length;
                                      if (e.kind == host::DownloadEvent::Kind::Progress)
                                          received += e.chunk_length;
                                  },
                                  {});
    std::cerr << "Downloaded " << received << (total ? " of " + std::to_string(*total) : "")
              << " bytes.\n";
    c.out << "Version " << update->version << " is installed. Restart Vantrel to use it.\n";
    return 0;
}

} // namespace

void add_update_commands(std::vector<Command>& table) {
    table.push_back({"update", "check", "update check [--json]", update_check});
    table.push_back({"update", "install", "update install", update_install});
}

} // namespace vantrel::cli
