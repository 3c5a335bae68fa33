// update check: asks the update host whether a newer release exists, as the settings
// page's manual check does.
#include "cli/command.h"
#include "core/host/host.h"

#include <ostream>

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

} // namespace

void add_update_commands(std::vector<Command>& table) {
    table.push_back({"update", "check", "update check [--json]", update_check});
}

} // namespace vantrel::cli
