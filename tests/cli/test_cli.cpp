// vantrel-cli as a script would use it: exit codes, stdout, stderr, JSON.
#include "fixtures/cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel::testing;
using nlohmann::json;

// Runs through one Cli share a database, which is why the second load finds the first one's
// project.
TEST(Cli, DemoLoadThenListShowsTheDemoProject) {
    Cli cli;
    auto load = cli.run({"demo", "load"});
    EXPECT_EQ(load.exit_code, 0) << load.err;
    EXPECT_EQ(load.out, "Loaded 27 demo resources\n");

    // A second load is no failure: the demo is there to use, and it is not loaded twice.
    auto again = cli.run({"demo", "load"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out,
              "The demo project is already loaded: Contoso Azure Migration (seed-contoso-001)\n");

    auto list = cli.run({"projects", "list", "--json"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    auto j = json::parse(list.out);
    // Stops here on a wrong count, since the checks below index the first element.
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["name"], "Contoso Azure Migration");
    EXPECT_EQ(j[0]["resource_count"], 27);
    EXPECT_EQ(j[0]["datasource_count"], 1);
    EXPECT_EQ(j[0]["status"], "ingesting");

    auto text = cli.run({"projects", "list"});
    EXPECT_NE(text.out.find("Contoso Azure Migration  ingesting  27"), std::string::npos)
        << text.out;
}

// Follows one project through its life, carrying the id from the create output into each later
// command.
TEST(Cli, CreateShowDuplicateResetDelete) {
    Cli cli;
    // The padded name and the empty client show the clean-up on create: "  Acme  " is stored as
    // "Acme", and "" is stored as null rather than as an empty text.
    auto created = cli.run({"projects", "create", "--name", "  Acme  ", "--client", "", "--type",
                            "assessment", "--json"});
    ASSERT_EQ(created.exit_code, 0) << created.err;
    auto p = json::parse(created.out);
    EXPECT_EQ(p["name"], "Acme");
    EXPECT_TRUE(p["client_name"].is_null());
    EXPECT_EQ(p["status"], "created");
    const std::string id = p["id"];

    auto shown = cli.run({"projects", "show", id, "--json"});
    EXPECT_EQ(json::parse(shown.out)["has_documentation"], false);

    auto dup = cli.run(
        {"projects", "duplicate", id, "--name", "Acme 2", "--mode", "template_only", "--json"});
    ASSERT_EQ(dup.exit_code, 0) << dup.err;
    EXPECT_EQ(json::parse(dup.out)["resourcesCopied"], 0);

    EXPECT_EQ(cli.run({"projects", "reset", id}).exit_code, 0);
    auto deleted = cli.run({"projects", "delete", id});
    EXPECT_EQ(deleted.out, "Project deleted\n");
    // The copy has to outlive its source: after "Acme" is deleted, "Acme 2" is the one project
    // left.
    auto list = json::parse(cli.run({"projects", "list", "--json"}).out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "Acme 2");
}

// Compares the whole of stderr, final newline included, and wants stdout empty so that a script
// reading it never takes an error for data.
TEST(Cli, ErrorsGoToStderrWithExitOne) {
    Cli cli;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // An empty --name and an absent one give the same message. Project "x" does not exist, yet the
    // complaint is about the name, so the name is checked before the project is looked up.
    // "2026-1" is refused because the month needs two digits.
    const Case cases[] = {
        {{"projects", "show", "missing"}, "Project not found: missing\n"},
        {{"projects", "create", "--name", "  "}, "Project name is required (--name)\n"},
        {{"projects", "duplicate", "x", "--name", ""},
         "A name for the new project is required (--name NAME)\n"},
        {{"projects", "duplicate", "x"}, "A name for the new project is required (--name NAME)\n"},
        {{"usage", "--month", "2026-1"}, "--month takes a month as YYYY-MM\n"},
        {{"projects", "fly"},
         "Unknown command: projects fly\nRun vantrel-cli --help for the list of commands.\n"},
    };
    for (const Case& c : cases) {
        auto r = cli.run(c.args);
        // The second word labels a failure, so every case needs at least two arguments.
        EXPECT_EQ(r.exit_code, 1) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Usage works on a database without projects: the month is echoed back and the per-project list is
// present but empty.
TEST(Cli, UsageForAMonthAsJson) {
    Cli cli;
    auto r = cli.run({"usage", "--month", "2026-01", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto j = json::parse(r.out);
    EXPECT_EQ(j["month"], "2026-01");
    EXPECT_TRUE(j["by_operation"].is_array());
    EXPECT_TRUE(j["by_project"].empty());
}
