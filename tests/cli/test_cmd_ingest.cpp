// vantrel-cli import / resources list, run as a user runs them, against a fresh database.
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

struct CliRun {
    int status = -1;
    std::string out, err;
};

class CliImport : public ::testing::Test {
protected:
    CliRun cli(const std::string& arguments) {
        const auto err_file = dir_ / "stderr.txt";
        const std::string command = std::string("'") + VANTREL_CLI + "' --db '" +
                                    (dir_ / "vantrel.db").string() + "' " + arguments + " 2>'" +
                                    err_file.string() + "'";
        CliRun run;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
            run.out.append(buffer.data(), n);
        run.status = WEXITSTATUS(pclose(pipe));
        FILE* err = fopen(err_file.c_str(), "r");
        while (std::size_t n = fread(buffer.data(), 1, buffer.size(), err))
            run.err.append(buffer.data(), n);
        fclose(err);
        return run;
    }

    std::string fixture(const std::string& name) {
        return "'" + std::string(VANTREL_INGEST_FIXTURES) + "/" + name + "'";
    }

    std::string create_project() {
        const auto run = cli("--json projects create --name Contoso");
        return nlohmann::json::parse(run.out)["id"].get<std::string>();
    }

    vantrel::testing::TempDir dir_;
};

TEST_F(CliImport, ImportsPrintsNoticesAndListsResources) {
    const std::string project = create_project();
    const CliRun imported = cli("import " + project + " " + fixture("inventory_utf8.csv"));
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "1 duplicate skipped (same Azure resource ID).\n"
                            "Parsed 5 resources from inventory_utf8.csv\n");

    const CliRun listed = cli("resources list " + project);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("vm-web-01"), std::string::npos);
    EXPECT_NE(listed.out.find("Virtual Machine"), std::string::npos);
    EXPECT_NE(listed.out.find("Key Vault"), std::string::npos);

    const CliRun json = cli("resources list " + project + " --json");
    const auto rows = nlohmann::json::parse(json.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]["name"], "kv-contoso"); // by name
    EXPECT_EQ(rows[0]["type"], "key-vault");
}

TEST_F(CliImport, FailuresPrintTheirTextAndKeepTheData) {
    const std::string project = create_project();
    ASSERT_EQ(cli("import " + project + " " + fixture("portal_export.csv")).status, 0);

    const CliRun bad = cli("import " + project + " " + fixture("inventory_utf16le_nobom.csv"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "This file uses an unsupported text encoding. Re-save it as UTF-8 (or "
                       "UTF-16 with BOM) and try again. Existing project data was not "
                       "modified.\n");
    const CliRun wrong = cli("import " + project + " " + fixture("make_fixtures.py"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "\"make_fixtures.py\" is not a supported file type. Upload a CSV, "
                         "JSON, or Excel (.xlsx/.xls) file.\n");
    const CliRun missing = cli("import not-a-project " + fixture("portal_export.csv"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Project not found\n");

    const auto rows = nlohmann::json::parse(cli("resources list " + project + " --json").out);
    EXPECT_EQ(rows.size(), 12u);
}

} // namespace
