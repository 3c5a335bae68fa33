// vantrel-cli import / resources list, run as a user runs them, against a fresh database.
#include "fixtures/cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

using namespace vantrel::testing;
using nlohmann::json;

namespace {

// Imports inventory files through the command line and checks the notices, the stored rows and the
// error texts. A test first creates a project, whose id every later command needs, then imports
// fixture files or one it writes itself, and lists or assesses the result. A successful import
// replaces the rows of an earlier one, while a failed import must leave them as they were. The
// size limit is a setting in the same database, so a change to it applies from the next command.
struct ImportCli : Cli {
    // The id is taken from the JSON form of the command. If creation fails and prints nothing, the
    // parse throws and the test ends here instead of going on with an empty id.
    std::string create_project() {
        const auto created = run({"--json", "projects", "create", "--name", "Contoso"});
        return json::parse(created.out)["id"].get<std::string>();
    }
};

// The macro expands to a string literal, so it is made a std::string before the + can join it to
// the name.
std::string fixture(const std::string& name) {
    return std::string(VANTREL_INGEST_FIXTURES) + "/" + name;
}

TEST(CliImport, ImportsPrintsNoticesAndListsResources) {
    ImportCli cli;
    const std::string project = cli.create_project();
    const auto imported = cli.run({"import", project, fixture("inventory_utf8.csv")});
    EXPECT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(imported.out, "1 duplicate skipped (same Azure resource ID).\n"
                            "Parsed 5 resources from inventory_utf8.csv\n");

    const auto xls = cli.run({"import", project, fixture("inventory_libreoffice.xls")});
    EXPECT_EQ(xls.exit_code, 0) << xls.err;
    // The first import said nothing of replacing; this one replaces the five rows it made.
    EXPECT_NE(xls.out.find("Replaced 5 resources\nParsed 5 resources from "
                           "inventory_libreoffice.xls\n"),
              std::string::npos)
        << xls.out;
    // With --json the notices go to stderr, so standard output stays one JSON document.
    const auto again = cli.run({"import", project, fixture("inventory_utf8.csv"), "--json"});
    // The xls import left five rows, so importing the CSV again replaces five.
    EXPECT_EQ(json::parse(again.out)["replaced"], 5);
    EXPECT_EQ(again.err, "1 duplicate skipped (same Azure resource ID).\n");

    const auto listed = cli.run({"resources", "list", project});
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_NE(listed.out.find("vm-web-01"), std::string::npos);
    EXPECT_NE(listed.out.find("Virtual Machine"), std::string::npos);
    EXPECT_NE(listed.out.find("Key Vault"), std::string::npos);

    const auto rows = json::parse(cli.run({"resources", "list", project, "--json"}).out);
    // Five rows after three imports: each replaced the last, and none added to it.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]["name"], "kv-contoso"); // by name
    EXPECT_EQ(rows[0]["type"], "key-vault");
}

// The portal writes "App Service plan" where the short type says only "app-service": the
// assessment judges the plan by the plan's rule, not by an app's.
TEST(CliImport, APortalExportIsAssessedAsTheTypesItNames) {
    ImportCli cli;
    const std::string project = cli.create_project();
    ASSERT_EQ(cli.run({"import", project, fixture("portal_export.csv")}).exit_code, 0);
    const auto assessed = cli.run({"assess", project, "--json"});
    ASSERT_EQ(assessed.exit_code, 0) << assessed.err;
    std::map<std::string, std::string> azure;
    // Kept in a named variable because the loop refers to a part of it. Looping over
    // json::parse(...)["resources"] directly would, before C++23, leave a reference into a
    // destroyed temporary.
    const json result = json::parse(assessed.out);
    for (const auto& r : result["resources"])
        azure[r["resourceName"].get<std::string>()] = r["azureType"].get<std::string>();
    // A name missing from the map gives an empty string here, so a lost resource fails the
    // comparison.
    EXPECT_EQ(azure["plan-app"], "microsoft.web/serverfarms");
    EXPECT_EQ(azure["log-app"], "microsoft.operationalinsights/workspaces");
    EXPECT_EQ(azure["vm-app-01_OsDisk_1"], "microsoft.compute/disks");
    EXPECT_EQ(azure["lb-app"], "microsoft.network/loadbalancers");
}

TEST(CliImport, FailuresPrintTheirTextAndKeepTheData) {
    ImportCli cli;
    const std::string project = cli.create_project();
    // This import supplies the rows that the failures below must not touch.
    const auto portal = cli.run({"import", project, fixture("portal_export.csv")});
    ASSERT_EQ(portal.exit_code, 0) << portal.err;

    const auto skipped = cli.run({"import", project, fixture("inventory_utf16le_nobom.csv")});
    EXPECT_EQ(skipped.exit_code, 1);
    EXPECT_EQ(skipped.err, "This file uses an unsupported text encoding. Re-save it as UTF-8 "
                           "(or UTF-16 with BOM) and try again. Existing project data was not "
                           "modified.\n");
    const auto wrong = cli.run({"import", project, fixture("make_fixtures.py")});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.err, "\"make_fixtures.py\" is not a supported file type. Upload a CSV, "
                         "JSON, or Excel (.xlsx/.xls) file.\n");
    // The file itself is one that imports well, so the unknown project is the only cause of the
    // failure.
    const auto missing = cli.run({"import", "not-a-project", fixture("portal_export.csv")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Project not found: not-a-project\n");
    // A folder (here the fixtures' own) is named for what it is, not as a missing file.
    const auto folder = cli.run({"import", project, std::string(VANTREL_INGEST_FIXTURES)});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_EQ(folder.err, "\"ingest\" is a folder, not a file.\n");

    const auto rows = json::parse(cli.run({"resources", "list", project, "--json"}).out);
    // The count from the portal import, unchanged after four failed commands.
    EXPECT_EQ(rows.size(), 12u);
}

TEST(CliImport, SizeLimitIsTheConfiguredFigure) {
    ImportCli cli;
    const std::string project = cli.create_project();
    // Just over 10 MB: a few rows with a long notes column.
    const std::string path = (cli.dir / "estate.csv").string();
    {
        // Binary mode keeps each newline at one byte on every platform, so the file is as large as
        // the string. The enclosing block closes the stream before the import reads it.
        std::ofstream out(path, std::ios::binary);
        std::string text = "Name,Type,Notes\n";
        // Each row is a little over 8,000 bytes, so the loop makes about 1,300 rows and stops at
        // the first that passes 10,485,760 bytes. The file thus lies above 10 MB but well below 11
        // MB, which the accepted import below relies on.
        for (int i = 0; text.size() <= 10 * 1024 * 1024; ++i)
            text += "vm-" + std::to_string(i) + ",Virtual machine," + std::string(8000, 'n') + "\n";
        out << text;
    }
    const auto refused = cli.run({"import", project, path});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "\"estate.csv\" exceeds the 10 MB size limit.\n");

    // The values just outside the range of 1 to 1024, and one that is not a number.
    for (const char* bad : {"0", "1025", "ten"}) {
        const auto set = cli.run({"settings", "set", "import_max_mb", bad});
        EXPECT_EQ(set.exit_code, 1) << bad;
        EXPECT_EQ(set.err, "import_max_mb must be a whole number of MB from 1 to 1024\n");
    }
    ASSERT_EQ(cli.run({"settings", "set", "import_max_mb", "11"}).exit_code, 0);
    EXPECT_EQ(cli.run({"settings", "get", "import_max_mb"}).out, "11\n");
    // The very file refused above is accepted once the limit is 11, so its size was the only
    // obstacle.
    const auto imported = cli.run({"import", project, path});
    EXPECT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(imported.out.rfind("Parsed ", 0), 0u) << imported.out;

    ASSERT_EQ(cli.run({"settings", "set", "import_max_mb", "2"}).exit_code, 0);
    // The limit can also go down again, and the message gives the configured figure, not a fixed
    // 10.
    EXPECT_EQ(cli.run({"import", project, path}).err,
              "\"estate.csv\" exceeds the 2 MB size limit.\n");
}

} // namespace
