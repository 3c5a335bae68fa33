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
void add_secrets_commands(std::vector<Command>& table);

// A secret from standard input, never from the command line or the environment, where other
// programs and the shell history could read it. At a terminal it shows `prompt` on standard
// error and reads one line without echo; else it reads everything. Line ends are dropped.
std::string read_secret_from_stdin(const std::string& prompt);

// The --out FILE of an export as an absolute path: the host takes only those, and on the
// command line a relative one means here. Throws "Missing --out FILE", and refuses a file
// name whose extension is not `extension` ("md"), which --format `format` writes.
std::string export_out_path(const Args& args, const std::string& format,
                            const std::string& extension);

// Runs one command line as vantrel-cli does and returns its exit code; `host`, when set,
// stands in for the program's own host (keychain, network, the user's files).
int run(int argc, char** argv, const std::function<host::Host&()>& host = {});

// Prints rows as aligned columns under a header line.
void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows);
// The same within `width` characters a line: the `droppable` columns (indexes, in the
// order they may go) are left out while the table is too wide, then the widest cells give up
// their middle to "…". Returns the headers of the columns left out.
std::vector<std::string> print_table_within(std::ostream& out, std::vector<std::string> header,
                                            std::vector<std::vector<std::string>> rows,
                                            size_t width, const std::vector<size_t>& droppable);
// Text broken between words into lines of at most `width` characters (a longer word stays
// whole), without a final line end.
std::string wrapped(const std::string& text, size_t width);
// The width of the terminal standard output shows in; else $COLUMNS, else 100.
size_t output_width();
// The same as print_table, but a list without rows prints `empty` ("No projects yet.") instead of a
// bare header, which reads like a failure.
void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows, const std::string& empty);

} // namespace vantrel::cli
