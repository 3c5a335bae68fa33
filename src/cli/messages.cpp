/*
 * Turns a failure's text into what the command line prints. `explained` tries its cases in order
 * and the first match wins: an unreachable keychain, then the cases that need the failed command
 * and its project word. A text that fits no case comes back unchanged. Two cases recognise a
 * failure by the wording of its text alone, so rewording it at its source also switches off the
 * added help.
 */
#include "cli/messages.h"

#include "core/ai/report_templates.h"
#include "core/report/documentation_export.h"

#include <array>
#include <string_view>

namespace vantrel::cli {

namespace {

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The project word of every command that takes one: the first word after the command's own.
std::string project_word(const Args& args, const Command& command) {
    // The command's own words come first in `positional`: the group, and the action if it has one.
    // With an action, the words {group, action, "acme"} give index 2 and "acme"; with only the
    // first two the result is empty.
    const std::size_t at = command.action.empty() ? 1 : 2;
    return at < args.positional.size() ? args.positional[at] : std::string();
}

// The keychain layer's failures when no Secret Service answers on the session bus: no bus
// at all (a machine without a desktop), or a bus without the service.
bool keychain_unreachable(const std::string& text) {
    constexpr std::array<std::string_view, 4> kKeychainFailures = {
        "Failed to access secure storage", "Failed to read secret securely",
        "Failed to store secret securely", "Failed to delete secret securely"};
    bool keychain = false;
    for (auto prefix : kKeychainFailures)
        keychain = keychain || starts_with(text, prefix);
    // The prefix only shows that a keychain operation failed. The text must also mention the bus,
    // so that other keychain failures keep their own words. The search is case-sensitive and takes
    // both spellings.
    return keychain && (contains(text, "D-Bus") || contains(text, "DBus") ||
                        contains(text, "org.freedesktop") || contains(text, "autolaunch"));
}

} // namespace

std::string keychain_unavailable(const std::string& cause) {
    return "The desktop keychain is needed for API keys and client secrets, and none can be "
           "reached (" +
           cause +
           ").\nOn a machine without a desktop, run vantrel-cli inside a D-Bus session with an "
           "unlocked GNOME keyring, for example:\n"
           "  dbus-run-session -- sh -c 'gnome-keyring-daemon --unlock --components=secrets "
           ">/dev/null && vantrel-cli secrets list'\n"
           "(gnome-keyring-daemon reads the keyring's password on standard input; see the "
           "README).";
}

std::string explained(ErrorCode code, const std::string& text, const Args& args,
                      const Command* command) {
    // Comes before the null check, so the keychain advice is given even when no command was found.
    if (keychain_unreachable(text)) return keychain_unavailable(text);
    if (!command) return text;
    const std::string project = project_word(args, *command);
    if (code == ErrorCode::ProjectNotFound && !project.empty()) return text + ": " + project;
    if (starts_with(text, "Unknown report template ")) {
        std::string ids;
        // The separator goes before each id but the first: "a", then "a, b".
        for (const auto& t : ai::report_templates())
            ids += (ids.empty() ? "" : ", ") + std::string(t.id);
        return text + " (templates: " + ids + ")";
    }
    // Here the whole text must match, not just its start. Without a project word the suggested
    // command shows PROJECT in its place.
    if (text == report::kNoDocumentation)
        return text + " Run: vantrel-cli docs generate " + (project.empty() ? "PROJECT" : project);
    return text;
}

} // namespace vantrel::cli
