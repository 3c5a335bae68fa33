// The command line of vantrel-cli: the table of commands, the database it opens and the
// host it hands them.
#include "cli/command.h"
#include "core/build_config.h"
#include "core/error.h"
#include "core/store/store.h"
#include "host/db/database.h"
#include "host/native_host.h"
#include "host/secrets/keychain_secret_store.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>

namespace vantrel::cli {

void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(header.size());
    for (size_t c = 0; c < header.size(); ++c)
        widths[c] = header[c].size();
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c + 1 == cells.size())
                out << cells[c];
            else
                out << std::left << std::setw(static_cast<int>(widths[c] + 2)) << cells[c];
        }
        out << '\n';
    };
    line(header);
    for (const auto& row : rows)
        line(row);
}

namespace {

const std::set<std::string> kValueOptions = {
    "db",       "name",  "client",         "type",   "notes",  "mode", "month",  "provider",
    "scenario", "scope", "classification", "source", "format", "out",  "tenant", "profile"};

void print_usage(std::ostream& out, const std::vector<Command>& table) {
    out << "Usage: vantrel-cli [--db PATH] [--json] COMMAND ...\n\nCommands:\n";
    for (const Command& c : table)
        out << "  " << c.usage << '\n';
    out << "\nWithout --db the desktop program's database is used.\n";
}

} // namespace

int run(int argc, char** argv, const std::function<host::Host&()>& host_override) {
    std::vector<Command> table;
    add_project_commands(table);
    add_usage_commands(table);
    add_analysis_commands(table);
    add_host_commands(table);
    add_ingest_commands(table);
    add_discovery_commands(table);
    add_migration_commands(table);
    add_topology_commands(table);

    add_summary_commands(table);
    add_update_commands(table);
    try {
        const Args args = parse_args(argc, argv, kValueOptions);
        if (args.flag("help") || args.positional.empty()) {
            print_usage(args.positional.empty() && !args.flag("help") ? std::cerr : std::cout,
                        table);
            return args.flag("help") ? 0 : 1;
        }
        const std::string& group = args.positional[0];
        const std::string action = args.positional.size() > 1 ? args.positional[1] : "";
        const Command* found = nullptr;
        for (const Command& c : table) {
            if (c.group != group) continue;
            if (c.action.empty() || c.action == action) {
                found = &c;
                break;
            }
        }
        if (!found) {
            std::cerr << "Unknown command: " << group << (action.empty() ? "" : " " + action)
                      << "\nRun vantrel-cli --help for the list of commands.\n";
            return 1;
        }
        const auto path = args.option("db") ? std::filesystem::path(*args.option("db"))
                                            : host::db::default_database_path();
        auto db = host::db::open_database(path);
        store::Store store(*db);
        store.purge_plaintext_api_key();
        std::unique_ptr<host::secrets::KeychainSecretStore> keychain;
        std::unique_ptr<host::NativeHost> native;
        const auto native_host = [&]() -> host::Host& {
            if (!native) {
                keychain =
                    std::make_unique<host::secrets::KeychainSecretStore>(build::kAppIdentifier);
                native =
                    std::make_unique<host::NativeHost>(*keychain, host::options_for_database(path));
            }
            return *native;
        };
        Context context{store, args, args.flag("json"), std::cout,
                        host_override ? host_override : std::function<host::Host&()>(native_host)};
        return found->run(context);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}

} // namespace vantrel::cli
