// vantrel-cli topology build and topology export, run as a user would on a database of
// their own.
#include "fixtures/cli.h"
#include "fixtures/file_bytes.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantrel::testing {
namespace {

// Builds, rebuilds and exports topology diagrams through the command line, then checks exit codes,
// exact messages, written files and the draft row in the database. Each test starts with its own
// Cli, loads the demo or imports a CSV, and only then builds or exports. The database is also read
// directly, so that what a command reports can be compared with what it stored. A build keeps an
// existing draft unless told to rebuild, and an export uses the saved draft if there is one.
class CliTopology : public ::testing::Test {
protected:
    Cli cli_;
    // A reference into cli_, so it must be declared after it: members are initialised in
    // declaration order.
    TempDir& dir = cli_.dir;
    const std::string project = "seed-contoso-001";

    ProcessResult cli(const std::string& words) { return cli_.run_words(words); }

    // Reads the first draft row, or gives an empty string when the table has none; tests use the
    // empty string to mean that nothing was saved. The query does not filter by project, so a test
    // that uses it should keep drafts for one project only.
    std::string stored_document() {
        SQLite::Database db(cli_.db);
        SQLite::Statement st(db, "SELECT topology_data FROM topology_drafts");
        return st.executeStep() ? st.getColumn(0).getString() : std::string();
    }
};

TEST_F(CliTopology, BuildSavesOnceAndRebuildReplaces) {
    ASSERT_EQ(cli("demo load").exit_code, 0);
    ASSERT_EQ(cli("analyze " + project).exit_code, 0);
    const auto first = cli("--json topology build " + project);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const auto built = nlohmann::json::parse(first.out);
    EXPECT_EQ(built["built"], true);
    // The 22 resources in their three groups: the two subscription and three resource group
    // rows are the boxes, not nodes of their own, so there is no "Ungrouped" box either.
    EXPECT_EQ(built["nodes"], 22 + 3);
    EXPECT_EQ(built["edges"], 20); // the 45 relationships but the 25 "contains"
    EXPECT_EQ(built["warnings"][0],
              "No Azure Firewall found, so the network perimeter may not be represented");
    const std::string saved = stored_document();
    ASSERT_FALSE(saved.empty());

    // With a draft already saved, a plain build reports built as false and leaves the stored text
    // unchanged to the byte. Only --rebuild, below, makes it anew.
    const auto again = nlohmann::json::parse(cli("--json topology build " + project).out);
    EXPECT_EQ(again["built"], false);
    EXPECT_EQ(stored_document(), saved);
    const auto rebuilt = cli("topology build " + project + " --rebuild");
    EXPECT_EQ(rebuilt.exit_code, 0);
    EXPECT_NE(rebuilt.out.find("Built and saved the topology draft: 25 nodes, 20 edges."),
              std::string::npos)
        << rebuilt.out;

    const auto missing = cli("topology build no-such-project");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Project not found: no-such-project\n");
}

TEST_F(CliTopology, ExportsEveryFormatAndJsonEqualsTheStoredDocument) {
    ASSERT_EQ(cli("demo load").exit_code, 0);
    ASSERT_EQ(cli("topology build " + project).exit_code, 0);
    struct Case {
        const char* format;
        std::string starts_with;
    } cases[] = {
        {"png", "\x89PNG"}, {"pdf", "%PDF"}, {"svg", "<?xml"}, {"json", "{"}, {"drawio", "<?xml"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("out.") + c.format;
        const auto r = cli("topology export " + project + " --format " + c.format + " --out " +
                           (dir / name).string());
        ASSERT_EQ(r.exit_code, 0) << c.format << r.err;
        // Searching backwards from position 0 can match only at the start, so 0 means the file
        // begins with the format's signature and npos means it does not.
        EXPECT_EQ(file_bytes(dir / name).rfind(c.starts_with, 0), 0u) << c.format;
    }
    // Both sides are parsed first, so whitespace and key order do not count as differences.
    EXPECT_EQ(nlohmann::json::parse(file_bytes(dir / "out.json")),
              nlohmann::json::parse(stored_document()));
    EXPECT_NE(file_bytes(dir / "out.drawio").find("<mxfile"), std::string::npos);
    // Each export is in the history with its format, as the other exports are.
    const auto listed = cli("exports list --json");
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    std::vector<std::string> formats;
    for (const auto& e : nlohmann::json::parse(listed.out))
        formats.push_back(e["format"].get<std::string>());
    // Sorted so that the check does not depend on the order in which the history lists its
    // entries.
    std::sort(formats.begin(), formats.end());
    EXPECT_EQ(formats, (std::vector<std::string>{"drawio", "json", "pdf", "png", "svg"}));
}

TEST_F(CliTopology, ExportRefusesBadFormatsAndMissingOptions) {
    ASSERT_EQ(cli("demo load").exit_code, 0);
    struct Case {
        std::string words, error;
    } cases[] = {
        {"topology export " + project + " --format gif --out x.gif",
         "Unknown format: gif (png, pdf, svg, json or drawio)\n"},
        {"topology export " + project + " --out x.png",
         "Missing --format (png, pdf, svg, json or drawio)\n"},
        {"topology export " + project + " --format png", "Missing --out FILE\n"},
        {"topology export nope --format png --out x.png", "Project not found: nope\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.words);
        EXPECT_EQ(r.exit_code, 1) << c.words;
        EXPECT_EQ(r.err, c.error) << c.words;
    }
    // The file goes through the host's vetted write like every other export: the same
    // refusals and texts, and a refused target is left as it was.
    std::ofstream(dir / "kept.svg") << "kept";
    // The link points at a real file with known content. An export that followed it would
    // overwrite kept.svg, which the byte check further down would show.
    std::filesystem::create_symlink(dir / "kept.svg", dir / "link.svg");
    std::filesystem::create_directory(dir / "folder.png");
    // Ends in a slash so that each case can append just its file name.
    const std::string out = " --out " + dir.path().string() + "/";
    const Case refused[] = {
        {"topology export " + project + " --format svg" + out + "link.svg",
         "Symlink export targets are not allowed\n"},
        {"topology export " + project + " --format png" + out + "diagram.txt",
         "--out " + dir.path().string() +
             "/diagram.txt does not match --format png: use a file "
             "name ending in .png\n"},
        {"topology export " + project + " --format png" + out + "folder.png",
         "Export target must be a regular file\n"},
        {"topology export " + project + " --format drawio" + out + "missing/d.drawio",
         "Export directory must exist: No such file or directory\n"},
    };
    for (const auto& c : refused) {
        const auto r = cli(c.words);
        EXPECT_EQ(r.exit_code, 1) << c.words;
        EXPECT_EQ(r.err, c.error) << c.words;
    }
    EXPECT_EQ(file_bytes(dir / "kept.svg"), "kept");
    // The name is checked against the format before anything is written, so no file appears under
    // the mismatched name.
    EXPECT_FALSE(std::filesystem::exists(dir / "diagram.txt"));
    // Without a saved draft the export draws the first draft and stores nothing.
    const auto r =
        cli("topology export " + project + " --format json --out " + (dir / "a.json").string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The same 22 resources and 3 group boxes as a saved build has.
    EXPECT_EQ(nlohmann::json::parse(file_bytes(dir / "a.json"))["nodes"].size(), 25u);
    EXPECT_TRUE(stored_document().empty());
}

// One note per resource group would flood the terminal on a large estate: the first twenty
// are shown and the rest counted, while --json keeps every one.
TEST_F(CliTopology, ManyNotesAreCountedBeyondTheFirstTwenty) {
    std::ofstream csv(dir / "groups.csv");
    csv << "name,type,resource group,subscription\n";
    // Each row gets a resource group of its own, so 25 rows give 25 notes: 20 are printed and 25 -
    // 20 = 5 are counted.
    for (int g = 0; g < 25; ++g)
        csv << "vm-" << g << ",Microsoft.Compute/virtualMachines,rg-" << g << ",sub-a\n";
    // Closed here so that buffered rows are on disk before the import reads the file.
    csv.close();
    const auto created = cli("--json projects create --name Groups");
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const std::string id = nlohmann::json::parse(created.out)["id"];
    ASSERT_EQ(cli("import " + id + " " + (dir / "groups.csv").string()).exit_code, 0);

    const auto text = cli("topology build " + id);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    std::size_t notes = 0;
    std::istringstream lines(text.out);
    // The comparison adds 1 for a match and 0 otherwise. The longer prefix leaves out the closing
    // "Note: 5 more notes" line, which would otherwise make the count 21.
    for (std::string line; std::getline(lines, line);)
        notes += line.rfind("Note: Resource group ", 0) == 0;
    EXPECT_EQ(notes, 20u);
    EXPECT_NE(
        text.out.find("Note: 5 more notes (topology build " + id + " --json lists them all)."),
        std::string::npos)
        << text.out;
    // The text build above has already saved the draft, so this second build reports the stored
    // one, and its full list of notes must have been stored with it.
    const auto all = nlohmann::json::parse(cli("--json topology build " + id).out);
    EXPECT_EQ(all["assumptions"].size(), 25u);
}

} // namespace
} // namespace vantrel::testing
