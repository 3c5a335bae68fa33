// The subcommand table of vantrel-cli. Each area registers its commands in its own file.
#pragma once

#include "cli/args.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vantrel::store {
class Store;
}
namespace vantrel::host {
class Host;
}

namespace vantrel::cli {

struct Context {
    store::Store& store;
    const Args& args;
    bool json;
    std::ostream& out;
    // The program's host (keychain, network, the user's files), made on first use so that
    // commands which need none never touch the keychain.
    std::function<host::Host&()> host;
};

struct Command {
    std::string group;  // "projects"
    std::string action; // "list"; empty when the group is the whole command ("usage")
    std::string usage;  // shown by --help
    std::function<int(Context&)> run;
};

void add_project_commands(std::vector<Command>& table);
void add_usage_commands(std::vector<Command>& table);
void add_analysis_commands(std::vector<Command>& table);
void add_host_commands(std::vector<Command>& table);
void add_ingest_commands(std::vector<Command>& table);
void add_discovery_commands(std::vector<Command>& table);
void add_migration_commands(std::vector<Command>& table);
void add_topology_commands(std::vector<Command>& table);
void add_export_commands(std::vector<Command>& table);

void add_summary_commands(std::vector<Command>& table);
void add_update_commands(std::vector<Command>& table);
void add_docs_commands(std::vector<Command>& table);
void add_ask_commands(std::vector<Command>& table);

// The --out FILE of an export as an absolute path: the host takes only those, and on the
// command line a relative one means here. Throws "Missing --out FILE".
std::string export_out_path(const Args& args);

// Runs one command line as vantrel-cli does and returns its exit code; `host`, when set,
// stands in for the program's own host (keychain, network, the user's files).
int run(int argc, char** argv, const std::function<host::Host&()>& host = {});

// Prints rows as aligned columns under a header line.
void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows);
// The same, but a list without rows prints `empty` ("No projects yet.") instead of a bare
// header, which reads like a failure.
void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows, const std::string& empty);

} // namespace vantrel::cli
