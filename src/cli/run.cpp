// The command line of vantrel-cli: the table of commands, the database it opens and the
// host it hands them.
#include "cli/command.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "core/build_config.h"
#include "core/error.h"
#include "core/store/busy.h"
#include "core/store/store.h"
#include "host/commands/export/leftovers.h"
#include "host/db/database.h"
#include "host/native_host.h"
#include "host/secrets/keychain_secret_store.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

namespace vantrel::cli {

namespace {

const std::set<std::string> kValueOptions = {
    "db",       "name",     "client",   "type",           "notes",  "mode",   "month",
    "provider", "scenario", "scope",    "classification", "source", "format", "out",
    "tenant",   "profile",  "template", "resource",       "accent"};

// help, completion, --help and --version: answered from the table alone, without opening
// the database. Returns the exit code, or nullopt when the line is a command to run.
std::optional<int> answer_about_itself(const Args& args, const std::vector<Command>& table) {
    const bool help = args.flag("help");
    if (args.flag("version")) {
        std::cout << "vantrel-cli " << build::kVersion << '\n';
        return 0;
    }
    const auto& words = args.positional;
    if (words.empty()) {
        print_global_help(help ? std::cout : std::cerr, table);
        return help ? 0 : 1;
    }
    if (words[0] == "help" || (words[0] == "completion" && help)) {
        if (words.size() < 2 || words[0] == "completion" || words[1] == "help" ||
            words[1] == "completion") {
            print_global_help(std::cout, table);
            return 0;
        }
        const std::string action = words.size() > 2 ? words[2] : "";
        if (const Command* c = find_command(table, words[1], action);
            c && (c->action.empty() || !action.empty())) {
            print_command_help(std::cout, *c);
            return 0;
        }
        if (print_group_help(std::cout, table, words[1])) return 0;
        throw Error(unknown_command_message(table, words[1], action), ErrorCode::InvalidInput);
    }
    if (words[0] == "completion") {
        std::cout << completion_script(words.size() > 1 ? words[1] : "", table, kValueOptions);
        return 0;
    }
    const std::string action = words.size() > 1 ? words[1] : "";
    const Command* found = find_command(table, words[0], action);
    if (help) {
        if (found && (found->action.empty() || !action.empty()))
            print_command_help(std::cout, *found);
        else if (!print_group_help(std::cout, table, words[0]))
            print_global_help(std::cout, table);
        return 0;
    }
    if (found) return std::nullopt;
    bool known_group = false;
    for (const Command& c : table)
        known_group = known_group || c.group == words[0];
    if (!known_group || !action.empty()) {
        std::cerr << unknown_command_message(table, words[0], action) << '\n';
        return 1;
    }
    // A known group without its subcommand: show what the group offers.
    print_group_help(std::cerr, table, words[0]);
    return 1;
}

// A misspelt option would otherwise be taken for a flag the command never reads, and the
// command would run as if it had not been given.
void refuse_unknown_options(const Args& args, const Command& command) {
    const auto accepted = accepted_options(command);
    const auto check = [&](const std::string& name) {
        if (std::find(accepted.begin(), accepted.end(), name) == accepted.end())
            throw Error(unknown_option_message(command, name), ErrorCode::InvalidInput);
    };
    for (const auto& [name, value] : args.options)
        check(name);
    for (const auto& name : args.flags)
        check(name);
}

// Only the desktop program's own location is made when missing: a mistyped --db must not
// leave folders and an empty database behind.
std::filesystem::path database_path(const Args& args) {
    const auto given = args.option("db");
    if (!given) return host::db::default_database_path();
    if (given->empty()) throw Error("--db needs a database file");
    const std::filesystem::path path = std::filesystem::absolute(*given);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Error("--db " + *given + " is a folder; name a database file in it");
    if (!std::filesystem::is_directory(path.parent_path(), ec))
        throw Error("The folder for --db " + *given +
                    " does not exist: " + path.parent_path().string() + " (create it first)");
    return path;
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
    add_export_commands(table);

    add_summary_commands(table);
    add_update_commands(table);
    add_docs_commands(table);
    add_ask_commands(table);
    add_secrets_commands(table);
    host::exports::prepare_for_exports();
    Args args;
    const Command* found = nullptr;
    try {
        args = parse_args(argc, argv, kValueOptions);
        if (const auto answered = answer_about_itself(args, table)) return *answered;
        found = find_command(table, args.positional[0],
                             args.positional.size() > 1 ? args.positional[1] : "");
        refuse_unknown_options(args, *found);
        const auto path = database_path(args);
        auto db = host::db::open_database(path);
        store::Store store(*db);
        store.purge_plaintext_api_key();
        store.close_interrupted_sessions();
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
        // Any write still caught by another writer past the busy timeout reads in words.
        std::cerr << (store::is_busy(e) ? std::string(store::kDatabaseBusy)
                                        : explained(error_code_of(e), e.what(), args, found))
                  << '\n';
        return 1;
    }
}

} // namespace vantrel::cli
