// What vantrel-cli tells a user finding their way: help at every level, the version,
// settings with their defaults, refused values, empty lists and the completion script.
#include "core/build_config.h"
#include "fixtures/cli.h"
#include "host/command_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace vantrel::testing;
using nlohmann::json;

namespace {

// Runs vantrel-cli through the Cli fixture and compares its exit codes, standard output and
// standard error with literal text. Each test makes its own Cli, and the runs inside one test
// share stored state, so a setting or project made by one run is seen by the next. Order therefore
// matters, above all in the settings test, where the stored provider decides which model names
// pass. The completion test goes a step further and feeds the generated script to bash.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliHelp, EveryWayOfAskingAnswersOnStdout) {
    Cli cli;
    // The last column checks that help stays narrow: asking about projects must not bring up
    // settings, and help for a single action must not spill into its neighbours.
    const struct {
        std::vector<std::string> args;
        const char* starts; // stdout begins with this
        const char* holds;  // and holds this
        const char* lacks;  // but not this ("" for no check)
    } cases[] = {
        {{"-h"}, "Usage: vantrel-cli [--db PATH]", "projects list", ""},
        {{"--help"}, "Usage: vantrel-cli [--db PATH]", "completion bash|zsh", ""},
        {{"help"}, "Usage: vantrel-cli [--db PATH]", "settings set KEY VALUE", ""},
        {{"projects", "--help"},
         "Usage:\n  vantrel-cli projects list",
         "projects duplicate",
         "settings"},
        {{"help", "projects"}, "Usage:\n  vantrel-cli projects list", "projects create", "usage"},
        {{"import", "--help"},
         "Usage: vantrel-cli import PROJECT_ID FILE",
         "replacing",
         "projects list"},
        {{"import", "-h"}, "Usage: vantrel-cli import PROJECT_ID FILE", "--json", "projects"},
        {{"help", "settings", "get"},
         "Usage: vantrel-cli settings get KEY",
         "default",
         "settings set"},
        {{"settings", "set", "--help"},
         "Usage: vantrel-cli settings set KEY VALUE",
         "keychain",
         "settings list"},
    };
    for (const auto& c : cases) {
        const auto r = cli.run(c.args);
        // Every row has at least one argument, so args[0] is valid; the second word is added only
        // when there is one.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // rfind with position 0 can match only at the start, so 0 means "begins with" and anything
        // else comes back as npos.
        EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
        EXPECT_TRUE(has(r.out, c.holds)) << r.out;
        if (*c.lacks) {
            EXPECT_FALSE(has(r.out, c.lacks)) << r.out;
        }
        EXPECT_EQ(r.err, "");
    }
    const auto version = cli.run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("vantrel-cli ") + vantrel::build::kVersion + "\n");
}

TEST(CliHelp, IncompleteAndUnknownCommandsSayWhatExists) {
    Cli cli;
    // A group without an action is incomplete rather than unknown: it still fails with 1, but
    // standard error lists the group's actions instead of the "Unknown command" text.
    const auto group = cli.run({"projects"});
    EXPECT_EQ(group.exit_code, 1);
    EXPECT_FALSE(has(group.err, "Unknown command")) << group.err;
    EXPECT_TRUE(has(group.err, "vantrel-cli projects list")) << group.err;
    EXPECT_TRUE(has(group.err, "vantrel-cli projects reset")) << group.err;

    const auto unknown = cli.run({"frob"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "Unknown command: frob\nRun vantrel-cli --help for the list of "
                           "commands.\n");
    EXPECT_EQ(cli.run({"help", "frob"}).exit_code, 1);

    // No arguments at all counts as a mistake, so the usage text goes to standard error with code
    // 1, while --help prints it on standard output with code 0.
    const auto bare = cli.run({});
    EXPECT_EQ(bare.exit_code, 1);
    EXPECT_EQ(bare.err.rfind("Usage: vantrel-cli", 0), 0u);
}

TEST(CliSettings, ListAndGetShowDefaultsAndModelsMustFitTheProvider) {
    Cli cli;
    const auto fresh = cli.run({"settings", "list"});
    ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
    for (const char* key :
         {"ai_provider", "ai_model", "ai_openai_base", "azure_cloud", "discovery_concurrency",
          "import_max_mb", "move_support_docs_url", "ai_concurrency"})
        EXPECT_TRUE(has(fresh.out, key)) << key << "\n" << fresh.out;
    // The spaces are part of the check. Values start at column 23: import_max_mb has 13 characters
    // and 10 spaces, and ai_provider further down has 11 and 12. A key longer than the present
    // ones could shift the column and break both texts.
    EXPECT_TRUE(has(fresh.out, "import_max_mb          10")) << fresh.out;
    EXPECT_FALSE(has(fresh.out, " set\n")) << fresh.out; // nothing stored yet
    EXPECT_EQ(cli.run({"settings", "get", "import_max_mb"}).out, "10\n");
    EXPECT_EQ(cli.run({"settings", "get", "ai_concurrency"}).out, "3\n");
    EXPECT_EQ(cli.run({"settings", "get", "ai_provider"}).out, "openai\n");
    EXPECT_EQ(cli.run({"settings", "get", "nope"}).exit_code, 1);

    // The rows run in order against the same stored settings, so each verdict depends on those
    // above it. The gpt model is refused because anthropic was stored one row earlier, and the
    // llama name passes because the provider has since become openai-compatible. Even there a
    // blank name is refused.
    const struct {
        std::vector<std::string> set;
        int exit_code;
    } steps[] = {
        {{"ai_provider", "anthropic"}, 0},
        {{"ai_model", "gpt-5.6-terra"}, 1}, // an OpenAI model under Anthropic
        {{"ai_model", "claude-opus-4-8"}, 0},
        {{"ai_provider", "openai-compatible"}, 0},
        {{"ai_model", "llama-3.1-8b"}, 0}, // a free name for a self-chosen endpoint
        {{"ai_model", " "}, 1},
    };
    for (const auto& s : steps) {
        const auto r = cli.run({"settings", "set", s.set[0], s.set[1]});
        EXPECT_EQ(r.exit_code, s.exit_code) << s.set[0] << " " << s.set[1] << ": " << r.err;
    }
    // Changing the provider does not touch the stored model, and the refused set below does not
    // overwrite it either. That is why the JSON list at the end still shows llama-3.1-8b under
    // anthropic.
    cli.run({"settings", "set", "ai_provider", "anthropic"});
    const auto refused = cli.run({"settings", "set", "ai_model", "gpt-5.6-terra"});
    EXPECT_EQ(refused.err, "ai_model gpt-5.6-terra is not one of the anthropic models: "
                           "claude-fable-5, claude-opus-4-8, claude-sonnet-5, "
                           "claude-haiku-4-5-20251001\n");

    const auto listed = cli.run({"settings", "list"});
    EXPECT_TRUE(has(listed.out, "ai_provider            anthropic")) << listed.out;
    // The JSON form gives stored and default values alike as strings, so import_max_mb is compared
    // with "10" and not with the number 10.
    const auto j = json::parse(cli.run({"settings", "list", "--json"}).out);
    EXPECT_EQ(j["ai_provider"], "anthropic");
    EXPECT_EQ(j["ai_model"], "llama-3.1-8b"); // stored, though the page would replace it
    EXPECT_EQ(j["import_max_mb"], "10");
}

TEST(CliLists, EmptyListsAndMonthsSaySo) {
    Cli cli;
    const auto projects = cli.run({"projects", "list"});
    EXPECT_EQ(projects.out.rfind("No projects yet.", 0), 0u) << projects.out;
    EXPECT_EQ(cli.run({"projects", "list", "--json"}).out, "[]\n");
    // The findings and resources lists need a project that exists; a newly created one has
    // neither, which brings out the empty texts.
    const std::string id =
        json::parse(cli.run({"projects", "create", "--name", "P", "--json"}).out)["id"];
    EXPECT_EQ(cli.run({"findings", "list", id}).out.rfind("No findings yet.", 0), 0u);
    EXPECT_EQ(cli.run({"resources", "list", id}).out.rfind("No resources yet.", 0), 0u);
    EXPECT_EQ(cli.run({"usage"}).out, "No token usage recorded yet.\n");

    // Months outside 01 to 12 and wrong shapes are both refused. "26-01-1" has seven characters,
    // as "2026-01" does, so checking the length alone would let it through.
    for (const char* month : {"2026-13", "2026-00", "2026-1", "26-01-1"})
        EXPECT_EQ(cli.run({"usage", "--month", month}).exit_code, 1) << month;
    // Twelve is the highest month accepted, and the empty text names the month asked for instead
    // of the general wording.
    const auto december = cli.run({"usage", "--month", "2026-12"});
    EXPECT_EQ(december.exit_code, 0) << december.err;
    EXPECT_EQ(december.out, "No token usage recorded in 2026-12.\n");
}

TEST(CliInvoke, WithoutACommandListsThem) {
    Cli cli;
    const auto listed = cli.run({"invoke"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    // The expected names come from the command table linked into this test, so a newly added
    // command is covered without editing a list here. The check for an empty table keeps the loop
    // from passing without comparing anything.
    const auto names = vantrel::host::command_names();
    ASSERT_FALSE(names.empty());
    // The leading spaces and the line break tie the match to the end of a line, so a name that
    // merely begins a longer one is not taken as listed.
    for (const auto& n : names)
        EXPECT_TRUE(has(listed.out, "  " + n + "\n")) << n;
    // JSON arrays compare element by element, so this also fixes the order of the names.
    EXPECT_EQ(json::parse(cli.run({"invoke", "--json"}).out), json(names));
}

// The script is run by bash itself: what it offers after a few typed words.
TEST(CliCompletion, BashScriptCompletesGroupsActionsAndOptions) {
    Cli cli;
    const auto script = cli.run({"completion", "bash"});
    ASSERT_EQ(script.exit_code, 0) << script.err;
    const std::string path = (cli.dir / "complete.bash").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before bash sources it.
    std::ofstream(path) << script.out;
    // Builds the state bash would set up on a Tab press: the words become COMP_WORDS and
    // COMP_CWORD points at the last one. "vantrel-cli pro" gives two words and index 1. The
    // function fills COMPREPLY, which echo joins with spaces. The words are pasted in as shell
    // text, so '' makes an empty last word.
    const auto offered = [&](const std::string& words) {
        const std::string line = "source '" + path + "'; COMP_WORDS=(" + words +
                                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vantrel_cli; "
                                 "echo \"${COMPREPLY[*]}\"";
        const auto r = run_process("/bin/bash", {"-c", line});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    };
    const std::string groups = offered("vantrel-cli pro");
    EXPECT_TRUE(has(groups, "projects") && has(groups, "profiles")) << groups;
    EXPECT_FALSE(has(groups, "settings")) << groups;
    // An empty last word filters nothing out, so every action is offered, in the script's own
    // order.
    EXPECT_EQ(offered("vantrel-cli projects ''"), "list show create delete reset duplicate\n");
    // The option and its value come before the group, and the script must step over both to see
    // that settings is the group being completed.
    EXPECT_EQ(offered("vantrel-cli --db x.db settings g"), "get\n");
    EXPECT_EQ(offered("vantrel-cli projects duplicate ID --m"), "--mode\n");
    EXPECT_EQ(offered("vantrel-cli usage --mo"), "--month\n");
    EXPECT_EQ(offered("vantrel-cli completion ''"), "bash zsh\n");

    // The zsh script is checked by its text only; unlike the bash one it is not run.
    const auto zsh = cli.run({"completion", "zsh"});
    EXPECT_EQ(zsh.exit_code, 0);
    EXPECT_TRUE(has(zsh.out, "bashcompinit"));
    EXPECT_TRUE(has(zsh.out, "complete -o default -F _vantrel_cli vantrel-cli"));
    EXPECT_EQ(cli.run({"completion", "fish"}).exit_code, 1);
}

} // namespace
