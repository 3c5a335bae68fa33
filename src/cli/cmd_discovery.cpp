// profiles: Azure connection profiles (the client secret is read from standard input and
// kept in the keychain); discover: a live quick or deep scan of a project.
#include "cli/command.h"
#include "core/discovery/scan.h"
#include "core/error.h"
#include "core/settings/connection_profiles.h"
#include "core/settings/secret_vault.h"
#include "core/store/store.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace vantrel::cli {

namespace {

// Bundles the two objects that the profile commands need. The vault must stay declared before the
// profiles: members are built in declaration order, and the profiles are constructed from the
// vault.
struct Profiles {
    settings::SecretVault vault;
    settings::ConnectionProfiles profiles;
    explicit Profiles(Context& c)
        : vault(c.host()), profiles(c.store.database(), c.host(), vault) {}
};

// Turns an unknown id into an error, so that test and delete act on a profile that exists. The
// profile is returned by value.
settings::ConnectionProfile find_profile(settings::ConnectionProfiles& profiles,
                                         const std::string& id) {
    auto p = profiles.get(id);
    if (!p) throw Error("Connection profile not found");
    return *p;
}

int profiles_list(Context& c) {
    Profiles p(c);
    const auto all = p.profiles.list();
    if (c.json) {
        host::Json out = host::Json::array();
        for (const auto& profile : all)
            out.push_back(settings::to_json(profile));
        c.out << out.dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& profile : all)
        rows.push_back({profile.id, profile.name, profile.tenant_id.value_or(""),
                        profile.last_test_result.value_or("untested")});
    print_table(c.out, {"ID", "NAME", "TENANT", "LAST TEST"}, rows, "No connection profiles yet.");
    return 0;
}

int profiles_create(Context& c) {
    const auto name = c.args.option("name"), tenant = c.args.option("tenant"),
               client = c.args.option("client");
    const std::string secret = read_secret_from_stdin("Client secret");
    // An option that was not given and one given as empty text are refused alike, with one message
    // for all four values. Each optional is tested before it is dereferenced.
    if (!name || name->empty() || !tenant || tenant->empty() || !client || client->empty() ||
        secret.empty())
        throw Error("All fields are required");
    Profiles p(c);
    const auto profile = p.profiles.create({*name, *tenant, *client, secret, {}, {}});
    if (c.json)
        c.out << settings::to_json(profile).dump(2) << '\n';
    else
        c.out << profile.id << '\n';
    return 0;
}

// A failed test is a result and not an exception: its message goes to standard error and the exit
// status is 1. With --json the full result is still written to standard output first, so a script
// can read the reason either way.
int profiles_test(Context& c) {
    Profiles p(c);
    const auto profile = find_profile(p.profiles, c.args.word(2, "PROFILE_ID"));
    const host::AzureTestResult result = p.profiles.test(profile);
    if (c.json)
        c.out << host::Json(result).dump(2) << '\n';
    else if (result.success)
        c.out << result.message << '\n';
    if (!result.success) {
        std::cerr << result.message << '\n';
        return 1;
    }
    return 0;
}

int profiles_delete(Context& c) {
    Profiles p(c);
    const auto profile = find_profile(p.profiles, c.args.word(2, "PROFILE_ID"));
    p.profiles.remove(profile.id);
    if (!c.json) c.out << "Profile deleted\n";
    return 0;
}

// Ctrl+C asks the scan to stop; the scan then ends as a stopped scan does.
std::atomic<bool> g_interrupted{false};
// Runs as a signal handler, where very little may be done, so it just sets the flag. Requesting
// the stop could run callbacks and take locks, and is left to the watcher thread in discover.
extern "C" void on_interrupt(int) {
    g_interrupted.store(true);
}

// The inspected figure includes the failed ones, so that it can reach the total: 7 inspected and 1
// failed of 10 reads "inspected 8/10, failed 1". Errors and failures are left out while they are
// zero.
std::string counts_line(const discovery::DiscoveryProgress& p) {
    std::string line = p.phase + "  discovered " + std::to_string(p.discovered) + ", imported " +
                       std::to_string(p.imported);
    if (p.errors > 0) line += ", errors " + std::to_string(p.errors);
    if (p.inspectionPhase && p.totalToInspect > 0)
        line += ", inspected " + std::to_string(p.inspected + p.inspectionFailed) + "/" +
                std::to_string(p.totalToInspect);
    if (p.inspectionFailed > 0) line += ", failed " + std::to_string(p.inspectionFailed);
    return line;
}

int discover(Context& c) {
    discovery::ScanOptions options;
    options.project_id = c.args.word(1, "PROJECT");
    const auto profile = c.args.option("profile");
    if (!profile) throw Error("Missing --profile ID");
    options.profile_id = *profile;
    options.mode = c.args.option("mode").value_or("quick");
    if (options.mode != "quick" && options.mode != "deep")
        throw Error("--mode must be quick or deep");

    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::string last_phase;
    const auto on_progress = [&](const discovery::DiscoveryProgress& p) {
        if (terminal) {
            // Redraws one line in place: the carriage return goes back to its start and the escape
            // sequence clears it, so a shorter line leaves no rest of a longer one.
            std::cerr << "\r\033[K" << counts_line(p) << std::flush;
        } else if (p.phase != last_phase) {
            // When standard error is not a terminal, a phase is written once as it begins, which
            // keeps a log free of repeated counts.
            std::cerr << p.phase << '\n';
        }
        last_phase = p.phase;
    };

    std::stop_source stop;
    // Cleared before the handler is installed, so an earlier interrupt cannot stop this scan and a
    // new one is not lost.
    g_interrupted = false;
    auto previous = std::signal(SIGINT, on_interrupt);
    // Passes the interrupt on to the scan, checking the flag every 50 ms. The jthread asks the
    // watcher to end and joins it when discover is left, by return or by exception. It is declared
    // after the stop source so that it is gone before the source it refers to.
    std::jthread watcher([&stop](std::stop_token done) {
        while (!done.stop_requested()) {
            if (g_interrupted.load()) {
                stop.request_stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    discovery::ScanResult result;
    try {
        result = discovery::run_scan(
            c.store, c.host(), options,
            {stop.get_token(), [&](const TaskProgress& p) {
                 // The detail can hold any type; the pointer form of any_cast gives null for
                 // another one, and that report is skipped.
                 if (const auto* d = std::any_cast<discovery::DiscoveryProgress>(&p.detail))
                     on_progress(*d);
             }});
    } catch (...) {
        // Ends the redrawn line so that the error message starts on a line of its own. The former
        // Ctrl+C handling is put back on this path as well as on the normal one.
        if (terminal) std::cerr << '\n';
        std::signal(SIGINT, previous);
        throw;
    }
    if (terminal) std::cerr << '\n';
    std::signal(SIGINT, previous);
    if (c.json)
        c.out << discovery::to_json(result).dump(2) << '\n';
    else
        c.out << discovery::scan_summary(result) << '\n';
    return 0;
}

} // namespace

void add_discovery_commands(std::vector<Command>& table) {
    table.push_back({"profiles", "list", "profiles list [--json]", profiles_list});
    table.push_back({"profiles", "create",
                     "profiles create --name N --tenant T --client C [--json]   (client secret "
                     "on standard input)",
                     profiles_create});
    table.push_back({"profiles", "test", "profiles test PROFILE_ID [--json]", profiles_test});
    table.push_back({"profiles", "delete", "profiles delete PROFILE_ID", profiles_delete});
    table.push_back(
        {"discover", "", "discover PROJECT --profile ID [--mode quick|deep] [--json]", discover});
}

} // namespace vantrel::cli
