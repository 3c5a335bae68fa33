// What vantrel-cli refuses, run as a user types it: misspelt commands and options, a --db
// in a folder that is not there, export file names that do not fit their format.
#include "fixtures/cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kRunHelp = "Run vantrel-cli --help for the list of commands.\n";

struct Case {
    std::vector<std::string> args;
    std::string err;
};

void expect_refused(Cli& cli, const Case& c) {
    const auto r = cli.run(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << "a refused line runs nothing";
}

TEST(CliRefusals, UnknownOptionsAreRefusedWithTheUsageAndTheClosestOption) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    const Case cases[] = {
        {{"projects", "list", "--jsn"},
         "Unknown option --jsn for projects list. Did you mean --json?\n"
         "Usage: vantrel-cli projects list [--json]\n"},
        {{"--jsno", "projects", "list"},
         "Unknown option --jsno for projects list. Did you mean --json?\n"
         "Usage: vantrel-cli projects list [--json]\n"},
        // Another command's option is no typo of this one's.
        {{"projects", "list", "--format", "csv"},
         "Unknown option --format for projects list.\nUsage: vantrel-cli projects list [--json]\n"},
        {{"projects", "duplicate", "seed-contoso-001", "--nmae=Copy"},
         "Unknown option --nmae for projects duplicate. Did you mean --name?\n"
         "Usage: vantrel-cli projects duplicate ID --name NAME "
         "[--mode full|structure_only|template_only] [--json]\n"},
        {{"assess", "seed-contoso-001", "--scenraio", "different_subscription"},
         "Unknown option --scenraio for assess. Did you mean --scenario?\n"
         "Usage: vantrel-cli assess PROJECT [--scenario "
         "different_subscription|same_sub_different_rg] [--scope RG] [--json]\n"},
        {{"export", "seed-contoso-001", "--format", "csv", "--out", "x.csv", "--no-covers"},
         "Unknown option --no-covers for export. Did you mean --no-cover?\n"
         "Usage: vantrel-cli export PROJECT --format "
         "pdf|simple-pdf|markdown|csv|xlsx|migration-pdf --out FILE "
         "[--no-cover] [--no-findings] [--appendix] [--compact] [--template ID] "
         "[--accent #RRGGBB]\n"},
    };
    for (const Case& c : cases)
        expect_refused(cli, c);
    // Nothing ran: the project was not copied.
    EXPECT_EQ(nlohmann::json::parse(cli.run({"projects", "list", "--json"}).out).size(), 1u);
    // The options a command does take, and the global ones, still pass.
    EXPECT_EQ(cli.run({"projects", "list", "--json", "--db", cli.db}).exit_code, 0);
}

TEST(CliRefusals, MistypedCommandsSuggestTheClosestCommand) {
    Cli cli;
    const Case cases[] = {
        {{"projets", "list"},
         "Unknown command: projets list\nDid you mean: vantrel-cli projects list?\n" +
             std::string(kRunHelp)},
        {{"projects", "lsit"},
         "Unknown command: projects lsit\nDid you mean: vantrel-cli projects list?\n" +
             std::string(kRunHelp)},
        {{"analyse", "p-1"},
         "Unknown command: analyse p-1\nDid you mean: vantrel-cli analyze?\n" +
             std::string(kRunHelp)},
        {{"analyse"},
         "Unknown command: analyse\nDid you mean: vantrel-cli analyze?\n" + std::string(kRunHelp)},
        {{"help", "projets"},
         "Unknown command: projets\nDid you mean: vantrel-cli projects?\n" + std::string(kRunHelp)},
        // Too far from anything to guess.
        {{"projects", "fly"}, "Unknown command: projects fly\n" + std::string(kRunHelp)},
        {{"zzzz"}, "Unknown command: zzzz\n" + std::string(kRunHelp)},
    };
    for (const Case& c : cases)
        expect_refused(cli, c);
}

TEST(CliRefusals, ADatabaseIsCreatedOnlyInAFolderThatExists) {
    Cli cli;
    const auto missing = cli.dir / "typo" / "deeper";
    const auto r =
        run_process(VANTREL_CLI_PATH, {"--db", (missing / "v.db").string(), "projects", "list"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "The folder for --db " + (missing / "v.db").string() +
                         " does not exist: " + missing.string() + " (create it first)\n");
    EXPECT_FALSE(std::filesystem::exists(cli.dir / "typo")) << "no folder is made";

    const auto folder =
        run_process(VANTREL_CLI_PATH, {"--db", cli.dir.path().string(), "projects", "list"});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_EQ(folder.err,
              "--db " + cli.dir.path().string() + " is a folder; name a database file in it\n");

    // In a folder that exists, a new database is made as before.
    const auto made = cli.run({"projects", "list", "--json"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.out, "[]\n");
    EXPECT_TRUE(std::filesystem::exists(cli.db));
}

TEST(CliRefusals, AnExportFileMustBeNamedForItsFormat) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    ASSERT_EQ(cli.run({"assess", "seed-contoso-001"}).exit_code, 0);
    const auto at = [&](const char* name) { return (cli.dir / name).string(); };
    const struct {
        const char* command;
        const char* format;
        const char* file;
        const char* extension;
    } cases[] = {
        {"export", "markdown", "x.markdown", "md"},
        {"export", "csv", "x.txt", "csv"},
        {"export", "pdf", "x.md", "pdf"},
        {"export", "simple-pdf", "x", "pdf"},
        {"export", "xlsx", "x.xls", "xlsx"},
        {"topology export", "png", "t.svg", "png"},
        {"topology export", "drawio", "t.xml", "drawio"},
        {"topology export", "json", "t.pdf", "json"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {c.command};
        if (std::string(c.command) == "topology export") args = {"topology", "export"};
        args.insert(args.end(), {"seed-contoso-001", "--format", c.format, "--out", at(c.file)});
        expect_refused(cli, {args, "--out " + at(c.file) + " does not match --format " + c.format +
                                       ": use a file name ending in ." + c.extension + "\n"});
        EXPECT_FALSE(std::filesystem::exists(at(c.file))) << c.file;
    }
    // The extension is matched regardless of case, as the host's own check does.
    const auto upper =
        cli.run({"export", "seed-contoso-001", "--format", "csv", "--out", at("Assessment.CSV")});
    EXPECT_EQ(upper.exit_code, 0) << upper.err;
    const auto diagram = cli.run(
        {"topology", "export", "seed-contoso-001", "--format", "svg", "--out", at("t.svg")});
    EXPECT_EQ(diagram.exit_code, 0) << diagram.err;
}

TEST(CliRefusals, HelpExplainsWhatCommandsTakeAndMean) {
    Cli cli;
    const auto global = cli.run({"--help"});
    ASSERT_EQ(global.exit_code, 0);
    // Every command line in the overview is followed by its one-line description.
    std::istringstream lines(global.out.substr(0, global.out.find("\nOptions:")));
    std::string line, previous;
    while (std::getline(lines, line)) {
        if (previous.rfind("  ", 0) == 0 && previous.rfind("      ", 0) != 0) {
            EXPECT_EQ(line.rfind("      ", 0), 0u) << "no description for: " << previous;
        }
        previous = line;
    }

    const auto docs = cli.run({"help", "docs"});
    EXPECT_THAT(docs.out, HasSubstr("Generate a project's documentation"));
    EXPECT_THAT(docs.out, HasSubstr("Print a project's stored documentation"));
    const auto generate = cli.run({"help", "docs", "generate"});
    EXPECT_THAT(generate.out, HasSubstr("template-migration"));

    const auto assess = cli.run({"help", "assess"});
    for (const char* meaning :
         {"Supported           moves as it is.", "With Prerequisites  moves once",
          "Conditional         moves in some", "Not Supported       cannot move; it blocks",
          "Recreate            cannot move; recreate", "Review Needed       no rule covers"})
        EXPECT_THAT(assess.out, HasSubstr(meaning));
}

// Characters, not bytes: the shortened cells hold a multi-byte ellipsis.
std::size_t widest_line(const std::string& text) {
    std::size_t widest = 0, width = 0;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            widest = std::max(widest, width);
            width = 0;
        } else if ((ch & 0xC0) != 0x80) {
            ++width;
        }
    }
    return std::max(widest, width);
}

TEST(CliRefusals, MoveRulesFitTheTerminalWidth) {
    Cli cli;
    for (const int columns : {60, 80, 120}) {
        const auto r = run_process(VANTREL_CLI_PATH, {"--db", cli.db, "move-rules"},
                                   {{"COLUMNS", std::to_string(columns)}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_LE(widest_line(r.out), static_cast<std::size_t>(columns)) << columns;
        if (columns >= 80) {
            EXPECT_THAT(r.out, HasSubstr("microsoft.compute/disks")) << "short types stay whole";
        }
        EXPECT_THAT(r.out, HasSubstr("NAME and SOURCE left out to fit the terminal"));
        EXPECT_THAT(r.out, HasSubstr("736 of 736 rules"));
    }
    // Wide enough, every column is there and nothing is shortened.
    const auto wide =
        run_process(VANTREL_CLI_PATH, {"--db", cli.db, "move-rules", "disk"}, {{"COLUMNS", "400"}});
    EXPECT_THAT(wide.out, HasSubstr("NAME"));
    EXPECT_THAT(wide.out, HasSubstr("SOURCE"));
    EXPECT_THAT(wide.out, ::testing::Not(HasSubstr("\u2026")));
    EXPECT_THAT(wide.out, ::testing::Not(HasSubstr("left out")));
}

TEST(CliRefusals, MessagesNameWhatToDoNext) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    const Case cases[] = {
        {{"resources", "list", "p-404"}, "Project not found: p-404\n"},
        {{"export", "p-404", "--format", "csv", "--out", (cli.dir / "m.csv").string()},
         "Project not found: p-404\n"},
        {{"export", "seed-contoso-001", "--format", "markdown", "--out",
          (cli.dir / "d.md").string()},
         "No documentation found. Generate documentation first. Run: vantrel-cli docs generate "
         "seed-contoso-001\n"},
    };
    for (const Case& c : cases)
        expect_refused(cli, c);
}

// Without a session bus the keychain cannot be reached; the text says what is needed.
TEST(CliRefusals, AHeadlessKeychainSaysHowToRunOne) {
    Cli cli;
    const auto r = run_process(VANTREL_CLI_PATH, {"--db", cli.db, "secrets", "list"},
                               {{"DBUS_SESSION_BUS_ADDRESS", "\x01"}, {"DISPLAY", "\x01"}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("The desktop keychain is needed for API keys and client secrets", 0), 0u)
        << r.err;
    EXPECT_THAT(r.err, HasSubstr("dbus-run-session"));
    EXPECT_THAT(r.err, HasSubstr("gnome-keyring-daemon --unlock"));
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace vantrel::testing
