/*
 * Turns the command table into text: the general, group and single-command help, the messages for
 * unknown commands and options, and the bash or zsh completion script. The usage strings in the
 * table are the source for options: options_in scans them, and its result feeds both the set of
 * accepted options and the completion script. One-line descriptions come from a separate map,
 * looked up by the name that name_of builds from group and action. The program keeps no state here
 * beyond that constant map, so the functions can be called in any order.
 */
#include "cli/help.h"

#include "cli/suggest.h"
#include "core/ai/report_templates.h"
#include "core/error.h"
#include "core/migration/classification.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>

namespace vantrel::cli {

namespace {

constexpr const char* kProgram = "vantrel-cli";

// One line per command, for the commands help lists. Commands without one show their usage
// alone.
const std::map<std::string, std::string>& summaries() {
    // Built on the first call and kept until the program ends, which is why summary_of can hand
    // out pointers into it. A key must equal what name_of returns, "projects list" or just
    // "usage". When a command is renamed in the table but not here, nothing fails: its description
    // just vanishes from the help.
    static const std::map<std::string, std::string> kSummaries = {
        {"projects list", "List the projects."},
        {"projects show", "Show one project's details."},
        {"projects create", "Create a project (TYPE: inherited, documentation, onboarding or "
                            "assessment)."},
        {"projects delete", "Delete a project and everything in it."},
        {"projects reset", "Remove a project's resources, relationships and findings."},
        {"projects duplicate", "Copy a project."},
        {"demo load", "Load the demo project \"Contoso Azure Migration\" (27 resources)."},
        {"import", "Import an inventory file (CSV, JSON, XLSX or XLS) into a project, "
                   "replacing its resources."},
        {"resources list", "List a project's resources."},
        {"analyze", "Map relationships between a project's resources and generate findings."},
        {"relationships list", "List a project's mapped relationships, or one resource's with "
                               "--resource NAME, worded from its side."},
        {"findings list", "List a project's findings."},
        {"assess", "Assess which resources can move to another subscription or resource group."},
        {"move-rules", "Search the move-support catalogue."},
        {"topology build", "Build a project's topology diagram."},
        {"topology design", "Design a tiered draft of a project's diagram with the AI architect "
                            "and save it as the active draft; prints its warnings."},
        {"topology export", "Export a project's topology diagram to a file."},
        {"migration-report generate", "Ask the AI for a migration analysis of a project's latest "
                                      "assessment and keep it with that assessment."},
        {"migration-report show", "Show the AI migration analysis of a project's latest "
                                  "assessment."},
        {"export", "Export a project's documentation (PDF, simple PDF or Markdown), migration "
                   "assessment (CSV), migration analysis (migration-pdf) or inventory workbook "
                   "(XLSX) to a file."},
        {"exports list", "List every file exported from any project, newest first; QUERY "
                         "searches file, project and client names."},
        {"summary generate", "Generate an AI environment summary of a project."},
        {"summary show", "Show a project's stored summary."},
        {"ask", "Ask the AI analyst a question about a project; the tool calls behind the "
                "answer are listed on standard error."},
        {"profiles list", "List the Azure connection profiles."},
        {"profiles create", "Create an Azure connection profile (service principal)."},
        {"profiles test", "Test a connection profile's credentials."},
        {"profiles delete", "Delete a connection profile and its secret."},
        {"discover", "Discover a project's resources live from Azure."},
        {"usage", "Show AI token usage by month, or one month in detail."},
        {"settings list", "List every setting with its value; defaults are marked."},
        {"settings get", "Print one setting's value (its default when unset)."},
        {"settings set", "Change a setting. API keys live in the keychain, not here."},
        {"update check", "Ask the update host whether a newer release exists."},
        {"update install", "Download, verify and install the newer release in place."},
        {"invoke", "Run one host command with JSON arguments; without COMMAND, list them."},
        {"docs generate", "Generate a project's documentation with AI, section by section, "
                          "replacing the stored documentation."},
        {"docs show", "Print a project's stored documentation as Markdown."},
        {"templates list", "List the looks of the professional PDF (for export --template)."},
        {"secrets list", "List the secrets the keychain may hold and whether each is set; "
                         "never their values."},
        {"secrets set", "Store a secret in the keychain; the value is read from standard "
                        "input, never from the command line."},
        {"secrets delete", "Remove a secret from the keychain."},
    };
    return kSummaries;
}

// What a command's one line cannot say: the meaning of its results or the values it takes.
std::string details_of(const std::string& name) {
    // The labels come from the classification table and only the explanations are written here, so
    // a label changed there shows up in the help by itself.
    if (name == "assess") {
        // The explanations follow the six classifications in the order the results list them.
        constexpr const char* kMeaning[] = {
            "moves as it is.",
            "moves once the rule's prerequisites are met.",
            "moves in some configurations only; read the rule's limitations.",
            "cannot move; it blocks the move.",
            "cannot move; recreate it in the target and move its data.",
            "no rule covers its type; check it by hand (vantrel-cli move-rules TYPE).",
        };
        // Catches a classification added or removed without its explanation. It compares counts,
        // not order: swapping two entries in kClassifications would still compile and put the
        // wrong text beside both labels.
        static_assert(std::size(kMeaning) == std::size(migration::kClassifications));
        std::string out = "Classifications:\n";
        for (std::size_t i = 0; i < std::size(kMeaning); ++i) {
            const auto label = std::string(migration::kClassifications[i].short_label);
            // Pads the label to a column of 20: a label of 12 characters gets 8 spaces. One of 20
            // or more gets a single space, because the sizes are unsigned and 20 minus a larger
            // size would wrap to a huge count.
            out += "  " + label + std::string(label.size() < 20 ? 20 - label.size() : 1, ' ') +
                   kMeaning[i] + '\n';
        }
        return out + "Subscriptions, resource groups and management groups are containers, not "
                     "resources that move: they are left out and counted.\n";
    }
    if (name == "docs generate") {
        std::string ids;
        // The ids are read from the template list, so a new template appears in this help without
        // an edit here.
        for (const auto& t : ai::report_templates())
            ids += (ids.empty() ? "" : ", ") + std::string(t.id);
        return "Without --template the standard sections are written. Templates: " + ids +
               ".\nThe AI provider, model and key are the settings page's (vantrel-cli secrets "
               "set ai_api_key).\n";
    }
    // An empty string means there is nothing to add; print_command_help then leaves out the
    // paragraph and its blank line.
    return {};
}

// The command's name as a user types it. It is also the key into summaries and the value
// details_of compares with, so its form, one space between group and action, has to match both.
std::string name_of(const Command& c) {
    return c.action.empty() ? c.group : c.group + " " + c.action;
}

// Null when the map has no line for the command. Callers test for that and print the usage alone.
const std::string* summary_of(const Command& c) {
    const auto& all = summaries();
    auto it = all.find(name_of(c));
    return it == all.end() ? nullptr : &it->second;
}

// Groups in first-appearance order.
std::vector<std::string> groups_of(const std::vector<Command>& table) {
    // A plain scan for duplicates keeps the order of registration, which a sorted set would lose.
    // Commands of one group need not stand next to each other in the table.
    std::vector<std::string> out;
    for (const Command& c : table) {
        bool seen = false;
        for (const auto& g : out)
            seen = seen || g == c.group;
        if (!seen) out.push_back(c.group);
    }
    return out;
}

// The "--word" options a usage line names.
std::vector<std::string> options_in(const std::string& usage) {
    // Keeps the leading dashes and lists an option once, in order of first appearance. For
    // "topology build PROJECT [--rebuild] [--json]" the result is "--rebuild", "--json": a name
    // ends at the first character that is not a letter, digit, hyphen or underscore, here the
    // closing bracket.
    std::vector<std::string> out;
    for (std::size_t at = usage.find("--"); at != std::string::npos;
         at = usage.find("--", at + 2)) {
        // The cast to unsigned char below is needed because std::isalnum is undefined for negative
        // values, which a plain char can hold for non-ASCII text.
        std::size_t end = at + 2;
        while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) ||
                                      usage[end] == '-' || usage[end] == '_'))
            ++end;
        // Two dashes with no name after them are not an option.
        if (end == at + 2) continue;
        std::string option = usage.substr(at, end - at);
        bool seen = false;
        for (const auto& o : out)
            seen = seen || o == option;
        if (!seen) out.push_back(std::move(option));
    }
    return out;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Offered by the completion script for any command. accepted_options holds the same four names
// without dashes and print_options describes them, so a new global option has to be added in all
// three places.
constexpr const char* kGlobalOptions = "--db --json --help --version";

void print_options(std::ostream& out) {
    out << "\nOptions:\n"
        << "  --db PATH     use this database file instead of the desktop program's\n"
        << "  --json        print results as JSON\n"
        << "  -h, --help    show help (also: " << kProgram << " help COMMAND)\n"
        << "  --version     print the version\n";
}

} // namespace

// The first match in table order wins. An entry without an action matches whatever second word was
// typed, since that word is its argument: "export PROJECT" finds the "export" entry. Such an entry
// would therefore hide any later one of the same group. The result points into the table, so it is
// valid only while the table is unchanged, and it is null when nothing matches.
const Command* find_command(const std::vector<Command>& table, const std::string& group,
                            const std::string& action) {
    for (const Command& c : table) {
        if (c.group != group) continue;
        if (c.action.empty() || c.action == action) return &c;
    }
    return nullptr;
}

void print_global_help(std::ostream& out, const std::vector<Command>& table) {
    out << "Usage: " << kProgram << " [--db PATH] [--json] COMMAND ...\n\nCommands:\n";
    for (const Command& c : table) {
        out << "  " << c.usage << '\n';
        if (const std::string* s = summary_of(c)) out << "      " << *s << '\n';
    }
    // These two are not entries of the table, so the loop above does not print them and they are
    // written out by hand.
    out << "  help [COMMAND]\n      Show help for everything or for one command.\n"
        << "  completion bash|zsh\n      Print a shell completion script.\n";
    print_options(out);
    out << "\nWithout --db the desktop program's database is used.\n"
        << "Start with: " << kProgram << " demo load, then " << kProgram << " projects list and "
        << kProgram << " analyze PROJECT.\n";
}

// Returns false, having printed nothing, when the table has no such group, so the caller can still
// report the word as unknown.
bool print_group_help(std::ostream& out, const std::vector<Command>& table,
                      const std::string& group) {
    bool any = false;
    for (const Command& c : table) {
        if (c.group != group) continue;
        // The heading waits for the first match, which is what keeps the output empty for an
        // unknown group.
        if (!any) out << "Usage:\n";
        any = true;
        out << "  " << kProgram << ' ' << c.usage << '\n';
        if (const std::string* s = summary_of(c)) out << "      " << *s << '\n';
    }
    if (any) print_options(out);
    return any;
}

void print_command_help(std::ostream& out, const Command& command) {
    out << "Usage: " << kProgram << ' ' << command.usage << '\n';
    if (const std::string* s = summary_of(command)) out << '\n' << *s << '\n';
    // details_of ends its text with a line end, so none is added here.
    if (const std::string d = details_of(name_of(command)); !d.empty()) out << '\n' << d;
    print_options(out);
}

// Names come back without their dashes, the form unknown_option_message expects for the option it
// is given.
std::vector<std::string> accepted_options(const Command& command) {
    std::vector<std::string> out;
    for (const auto& o : options_in(command.usage))
        out.push_back(o.substr(2));
    // Many usage lines already name --json; the search keeps it from being listed twice.
    for (const char* global : {"db", "json", "help", "version"})
        if (std::find(out.begin(), out.end(), global) == out.end()) out.emplace_back(global);
    return out;
}

// The option is passed without its dashes, like the names it is compared with; they are put back
// for printing. An empty result from closest_word means no suggestion.
std::string unknown_option_message(const Command& command, const std::string& option) {
    std::string text = "Unknown option --" + option + " for " + name_of(command) + ".";
    if (const std::string near = closest_word(option, accepted_options(command)); !near.empty())
        text += " Did you mean --" + near + "?";
    return text + "\nUsage: " + kProgram + ' ' + command.usage;
}

std::string unknown_command_message(const std::vector<Command>& table, const std::string& group,
                                    const std::string& action) {
    std::string text = "Unknown command: " + group + (action.empty() ? "" : " " + action);
    std::vector<std::string> groups = groups_of(table);
    // Both words are valid at the prompt but missing from the table, so they are added here to
    // make them available as suggestions.
    groups.insert(groups.end(), {"help", "completion"});
    const bool known_group = std::find(groups.begin(), groups.end(), group) != groups.end();
    std::string near;
    if (known_group) {
        // The group is right, so only its own actions are compared, and the suggestion repeats the
        // group: "projects" plus the closest action. A group whose entries have no action leaves
        // the list empty.
        std::vector<std::string> actions;
        for (const Command& c : table)
            if (c.group == group && !c.action.empty()) actions.push_back(c.action);
        if (const std::string a = closest_word(action, actions); !a.empty()) near = group + " " + a;
    } else if (const std::string g = closest_word(group, groups); !g.empty()) {
        // Starts with the group alone and adds the action only if it exists there. find_command
        // accepts any word for a command without an action, hence the second test: when the
        // corrected group is "usage", the word typed after it is an argument and stays out of the
        // suggestion.
        near = g;
        // "projets list": the whole command, when the group's word was the only typo.
        if (!action.empty() && find_command(table, g, action) &&
            !find_command(table, g, action)->action.empty())
            near += " " + action;
    }
    if (!near.empty()) text += "\nDid you mean: " + std::string(kProgram) + " " + near + "?";
    return text + "\nRun " + kProgram + " --help for the list of commands.";
}

// One script serves both shells: it is written for bash, and zsh runs it through bashcompinit.
// value_options holds, without dashes, the options that are followed by a separate value; it needs
// at least one name, because the names form a case pattern in the script.
std::string completion_script(const std::string& shell, const std::vector<Command>& table,
                              const std::set<std::string>& value_options) {
    if (shell != "bash" && shell != "zsh") throw Error("completion takes bash or zsh");
    std::vector<std::string> groups = groups_of(table);
    groups.push_back("help");
    groups.push_back("completion");
    std::vector<std::string> values;
    for (const auto& o : value_options)
        values.push_back("--" + o);

    std::ostringstream s;
    s << "# " << shell << " completion for " << kProgram << ", generated by `" << kProgram
      << " completion " << shell << "`.\n";
    if (shell == "zsh")
        s << "# Load it with: source <(" << kProgram << " completion zsh)\n"
          << "autoload -U +X compinit && compinit\n"
          << "autoload -U +X bashcompinit && bashcompinit\n";
    else
        s << "# Load it with: source <(" << kProgram << " completion bash)\n";
    // The script first walks the words before the cursor to find the group and action. With "--db
    // my.db projects li", --db sets skip, my.db is passed over, and projects becomes the group;
    // "li" is the word being typed, so it is not read and the action stays empty.
    s << "_vantrel_cli() {\n"
      << "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      << "    local group=\"\" action=\"\" skip=0 i w\n"
      << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "        w=\"${COMP_WORDS[i]}\"\n"
      << "        if ((skip)); then skip=0; continue; fi\n"
      << "        case \"$w\" in\n"
      << "            " <<
        [&] {
            // This branch has to precede the one for -*, because the first matching pattern wins.
            // Otherwise skip would never be set and an option's value would be taken for the
            // group.
            std::string alternatives;
            for (const auto& v : values)
                alternatives += (alternatives.empty() ? "" : "|") + v;
            return alternatives;
        }()
      << ") skip=1; continue ;;\n"
      << "            -*) continue ;;\n"
      << "        esac\n"
      << "        if [[ -z $group ]]; then group=$w; elif [[ -z $action ]]; then action=$w; fi\n"
      << "    done\n"
      << "    case \"$prev\" in\n"
      << "        --db|--out) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
      << "    esac\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "        local options=\"" << kGlobalOptions << "\"\n"
      << "        case \"$group $action\" in\n";
    // Adds a case branch per command that extends the global options with its own. $options is
    // text for the shell to expand later, not something filled in here.
    for (const Command& c : table) {
        const auto options = options_in(c.usage);
        if (options.empty()) continue;
        // Without an action, the second word is an argument that could be anything, so the star
        // stands outside the quotes and the pattern matches "usage " followed by any text.
        // Commands with an action are matched exactly.
        if (c.action.empty())
            s << "            \"" << c.group << " \"*) options=\"$options " << joined(options)
              << "\" ;;\n";
        else
            s << "            \"" << c.group << ' ' << c.action << "\") options=\"$options "
              << joined(options) << "\" ;;\n";
    }
    // Words are completed by position: first a group, then an action. After help, the groups come
    // from the table alone, without help and completion themselves. Once an action is present the
    // function returns with no candidates.
    s << "        esac\n"
      << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n"
      << "    if [[ -z $group ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"" << joined(groups) << "\" -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n"
      << "    if [[ -n $action ]]; then return; fi\n"
      << "    case \"$group\" in\n"
      << "        help) COMPREPLY=($(compgen -W \"" << joined(groups_of(table))
      << "\" -- \"$cur\")) ;;\n"
      << "        completion) COMPREPLY=($(compgen -W \"bash zsh\" -- \"$cur\")) ;;\n";
    for (const std::string& g : groups_of(table)) {
        std::vector<std::string> actions;
        for (const Command& c : table)
            if (c.group == g && !c.action.empty()) actions.push_back(c.action);
        // A group without actions gets no branch, so its first argument is left to the shell's
        // default.
        if (!actions.empty())
            s << "        " << g << ") COMPREPLY=($(compgen -W \"" << joined(actions)
              << "\" -- \"$cur\")) ;;\n";
    }
    // With "-o default" the shell falls back to its own file name completion when the function
    // offers nothing, which helps for arguments such as the file to import.
    s << "    esac\n"
      << "}\n"
      << "complete -o default -F _vantrel_cli " << kProgram << '\n';
    return s.str();
}

} // namespace vantrel::cli
