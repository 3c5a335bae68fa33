// vantrel-cli: the headless front door over the same core as the desktop program.
#include "cli/command.h"
#include "core/error.h"
#include "core/store/store.h"
#include "host/db/database.h"

#include <QCoreApplication>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace vantrel::cli {

void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(header.size());
    for (size_t c = 0; c < header.size(); ++c) widths[c] = header[c].size();
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c + 1 == cells.size()) out << cells[c];
            else out << std::left << std::setw(static_cast<int>(widths[c] + 2)) << cells[c];
        }
        out << '\n';
    };
    line(header);
    for (const auto& row : rows) line(row);
}

namespace {

const std::set<std::string> kValueOptions = {"db",    "name",  "client",   "type",   "notes",
                                             "mode",  "month", "provider", "tenant", "profile"};

void print_usage(std::ostream& out, const std::vector<Command>& table) {
    out << "Usage: vantrel-cli [--db PATH] [--json] COMMAND ...\n\nCommands:\n";
    for (const Command& c : table) out << "  " << c.usage << '\n';
    out << "\nWithout --db the desktop program's database is used.\n";
}

} // namespace

int main(int argc, char** argv) {
    // The keychain layer delivers its answers through the Qt event loop.
    QCoreApplication app(argc, argv);
    std::vector<Command> table;
    add_project_commands(table);
    add_usage_commands(table);
    add_analysis_commands(table);
    add_host_commands(table);
    add_ingest_commands(table);
    add_discovery_commands(table);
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
        Context context{store, args, args.flag("json"), std::cout};
        return found->run(context);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}

} // namespace vantrel::cli

int main(int argc, char** argv) { return vantrel::cli::main(argc, argv); }
