// secrets list|set|delete: the AI key and the connection profiles' client secrets in the
// keychain, without going through invoke. Values are only ever read, from standard input.
#include "cli/command.h"
#include "core/error.h"
#include "core/settings/connection_profiles.h"
#include "core/settings/secret_vault.h"
#include "core/store/store.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <iterator>
#include <ostream>

namespace vantrel::cli {

namespace {

struct Known {
    std::string name;
    std::string holds; // what the secret is for, as a user names it
};

// The secrets the program reads: the AI provider's key and each profile's client secret.
std::vector<Known> known_secrets(Context& c, settings::SecretVault& vault) {
    std::vector<Known> out = {{settings::kApiKeySecret, "AI provider API key"}};
    settings::ConnectionProfiles profiles(c.store.database(), c.host(), vault);
    for (const auto& p : profiles.list())
        out.push_back({settings::profile_secret_key(p.id), "client secret of profile " + p.name});
    return out;
}

Known known(const std::vector<Known>& all, const std::string& name) {
    for (const auto& k : all)
        if (k.name == name) return k;
    std::string names;
    for (const auto& k : all)
        names += (names.empty() ? "" : ", ") + k.name;
    throw Error("Unknown secret " + name + " (secrets: " + names + ")");
}

int list(Context& c) {
    settings::SecretVault vault(c.host());
    const auto all = known_secrets(c, vault);
    host::Json json = host::Json::array();
    std::vector<std::vector<std::string>> rows;
    for (const auto& k : all) {
        const auto value = vault.get(k.name);
        const bool set = value && !value->empty();
        json.push_back({{"name", k.name}, {"for", k.holds}, {"set", set}});
        rows.push_back({k.name, set ? "yes" : "no", k.holds});
    }
    if (c.json)
        c.out << json.dump(2) << '\n';
    else
        print_table(c.out, {"NAME", "SET", "FOR"}, rows);
    return 0;
}

int set(Context& c) {
    const std::string& name = c.args.word(2, "NAME");
    // A value on the command line lands in the shell history and the process list; it is
    // refused without being repeated.
    if (c.args.positional.size() > 3)
        throw Error("secrets set takes the value on standard input, not as an argument");
    settings::SecretVault vault(c.host());
    const Known k = known(known_secrets(c, vault), name);
    const std::string value = read_secret_from_stdin("Value for " + k.name);
    if (value.empty()) throw Error("No value on standard input for " + k.name);
    vault.set(k.name, value);
    if (!c.json) c.out << "Stored " << k.name << " (" << k.holds << ") in the keychain\n";
    return 0;
}

int remove(Context& c) {
    const std::string& name = c.args.word(2, "NAME");
    settings::SecretVault vault(c.host());
    const Known k = known(known_secrets(c, vault), name);
    vault.remove(k.name);
    if (!c.json) c.out << "Deleted " << k.name << " from the keychain\n";
    return 0;
}

} // namespace

std::string read_secret_from_stdin(const std::string& prompt) {
    std::string secret;
    if (::isatty(STDIN_FILENO)) {
        // Typed at a terminal: one line, not echoed.
        std::cerr << prompt << ": " << std::flush;
        termios before{};
        const bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
        if (quiet) {
            termios hidden = before;
            hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
        }
        std::getline(std::cin, secret);
        if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
        std::cerr << '\n';
    } else {
        secret.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
        secret.pop_back();
    return secret;
}

void add_secrets_commands(std::vector<Command>& table) {
    table.push_back({"secrets", "list", "secrets list [--json]", list});
    table.push_back({"secrets", "set", "secrets set NAME   (the value on standard input)", set});
    table.push_back({"secrets", "delete", "secrets delete NAME", remove});
}

} // namespace vantrel::cli
