// update check: asks the update host whether a newer release exists, as the settings
// page's manual check does; update install: installs it, as the offer toast's "Install".
#include "cli/command.h"
#include "core/host/host.h"
#include "core/update/updates.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel::cli {

namespace {

// A build without an update host still answers a script asking for JSON with an object
// that says so; the failure and its text stay as for any other.
std::optional<host::UpdateInfo> checked(Context& c, host::Host& h) {
    try {
        return update::check_for_update(h, {});
    } catch (const std::exception& e) {
        if (c.json && std::string(e.what()) == host::kUpdatesNotConfigured)
            c.out << host::Json{{"currentVersion", h.app_version()},
                                {"available", false},
                                {"configured", false},
                                {"reason", e.what()}}
                         .dump(2)
                  << '\n';
        throw;
    }
}

int update_check(Context& c) {
    host::Host& h = c.host();
    const auto update = checked(c, h);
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
// program picks it up at its next start. Progress goes to standard error, a line at most
// every half second (and the last one always), so a log of it stays short.
int update_install(Context& c) {
    host::Host& h = c.host();
    const auto offered = update::check_for_update(h, {});
    if (!offered) {
        c.out << "You are on the latest version (" << h.app_version() << ").\n";
        return 0;
    }
    const std::string installing = update::installing_text(offered->version);
    std::string shown, latest;
    auto last = std::chrono::steady_clock::time_point{};
    TaskControl control;
    control.progress = [&](const TaskProgress& p) {
        if (p.phase != installing) {
            latest = p.phase;
            const auto now = std::chrono::steady_clock::now();
            if (latest == shown || now - last < std::chrono::milliseconds(500)) return;
            shown = latest;
            last = now;
            std::cerr << shown << std::endl;
            return;
        }
        // The download's last figure is shown whatever the half second says.
        if (latest != shown) std::cerr << latest << std::endl;
        shown = latest;
        std::cerr << installing << std::endl;
    };
    update::install_update(h, *offered, control);
    c.out << "Version " << offered->version << " is installed. Restart Vantrel to use it.\n";
    return 0;
}

} // namespace

void add_update_commands(std::vector<Command>& table) {
    table.push_back({"update", "check", "update check [--json]", update_check});
    table.push_back({"update", "install", "update install", update_install});
}

} // namespace vantrel::cli
