// invoke: runs one host command with JSON arguments read from standard input, so every
// command can be scripted; settings: reads and writes the `settings` table.
#include "cli/command.h"
#include "core/error.h"
#include "core/settings/known_settings.h"
#include "core/store/store.h"
#include "core/text/strings.h"
#include "host/command_table.h"

#include <iostream>
#include <iterator>
#include <ostream>

namespace vantrel::cli {

namespace {

int invoke(Context& c) {
    if (c.args.positional.size() < 2) {
        const auto names = host::command_names();
        if (c.json) {
            c.out << host::Json(names).dump(2) << '\n';
            return 0;
        }
        c.out << "Host commands (vantrel-cli invoke COMMAND < arguments.json):\n";
        for (const auto& n : names)
            c.out << "  " << n << '\n';
        return 0;
    }
    const std::string& name = c.args.word(1, "COMMAND");
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    host::Json arguments = host::Json::object();
    if (input.find_first_not_of(" \t\r\n") != std::string::npos) {
        try {
            arguments = host::Json::parse(input);
        } catch (const std::exception& e) {
            throw Error("The arguments on standard input are not JSON: " + std::string(e.what()));
        }
    }
    const host::Json result = host::invoke(c.host(), name, arguments);
    // A bare "null" reads as if nothing happened; scripts asking for JSON still get it.
    if (result.is_null() && !c.json)
        c.out << name << ": done\n";
    else
        c.out << result.dump(2) << '\n';
    return 0;
}

// The JSON form stays the object of key and value scripts read; the text form also says
// which values are defaults.
int settings_list(Context& c) {
    const auto all = settings::effective_settings(c.store.get_settings());
    if (c.json) {
        host::Json out = host::Json::object();
        for (const auto& s : all)
            out[s.key] = s.value;
        c.out << out.dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& s : all)
        rows.push_back({s.key, text::or_dash(s.value, "-"), s.is_default ? "default" : "set"});
    print_table(c.out, {"KEY", "VALUE", "SOURCE"}, rows);
    return 0;
}

// Prints the effective value, so a key left at its default still answers. With --json the value is
// a quoted, escaped JSON string: dark prints as "dark".
int settings_get(Context& c) {
    const std::string& key = c.args.word(2, "KEY");
    const auto setting = settings::effective_setting(c.store.get_settings(), key);
    if (!setting) throw Error("No setting " + key);
    c.out << (c.json ? host::Json(setting->value).dump() : setting->value) << '\n';
    return 0;
}

int settings_set(Context& c) {
    const std::string& key = c.args.word(2, "KEY");
    const std::string& value = c.args.word(3, "VALUE");
    // The check has to come before the write: it reports a refusal by throwing, which leaves the
    // stored value as it was. Success prints nothing.
    settings::check_setting(key, value, c.store.get_settings());
    c.store.set_setting(key, value);
    return 0;
}

} // namespace

void add_host_commands(std::vector<Command>& table) {
    table.push_back(
        {"invoke", "", "invoke [COMMAND]   (JSON arguments on standard input)", invoke});
    table.push_back({"settings", "list", "settings list [--json]", settings_list});
    table.push_back({"settings", "get", "settings get KEY", settings_get});
    table.push_back({"settings", "set", "settings set KEY VALUE", settings_set});
}

} // namespace vantrel::cli
