// vantrel-cli export, run as a user would: each format needs what it exports and says so,
// the files land where --out says, and the exports are recorded.
#include "core/ingest/xlsx_reader.h"
#include "core/store/store.h"
#include "fixtures/cli.h"
#include "fixtures/file_bytes.h"
#include "fixtures/pdf_text.h"
#include "host/db/database.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace vantrel::testing {
namespace {

const std::string kProject = "seed-contoso-001";
// The whole of standard error, with its newline, since the test compares for equality. The hint at
// the end repeats the project id, so it must agree with kProject.
constexpr const char* kNoDocs = "No documentation found. Generate documentation first. Run: "
                                "vantrel-cli docs generate seed-contoso-001\n";

TEST(CliExport, EachFormatSaysWhatItNeedsThenWritesTheFile) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    const auto out = [&](const char* name) { return (cli.dir / name).string(); };

    // The table is walked twice: first every format has to refuse, then, once documentation and an
    // assessment exist, every format has to succeed. Its order is also the order expected in the
    // export history.
    const struct {
        const char* format;
        const char* file;
        const char* missing;
    } needs[] = {
        {"pdf", "r.pdf", kNoDocs},
        {"simple-pdf", "s.pdf", kNoDocs},
        {"markdown", "d.md", kNoDocs},
        {"csv", "m.csv", "No migration assessment found. Run an assessment first.\n"},
    };
    for (const auto& n : needs) {
        const auto r = cli.run({"export", kProject, "--format", n.format, "--out", out(n.file)});
        EXPECT_EQ(r.exit_code, 1) << n.format;
        EXPECT_EQ(r.err, n.missing) << n.format;
        // A refusal must not leave an empty or partial file behind.
        EXPECT_FALSE(std::filesystem::exists(out(n.file)));
    }
    EXPECT_EQ(cli.run({"export", kProject, "--format", "docx", "--out", out("x.docx")}).err,
              "Unknown format: docx (pdf, simple-pdf, markdown, csv, xlsx or migration-pdf)\n");
    EXPECT_EQ(cli.run({"export", "nope", "--format", "pdf", "--out", out("x.pdf")}).err,
              "Project not found: nope\n");

    {
        // The braces close this connection before the next command opens the database in its own
        // process.
        auto db = host::db::open_database(cli.db);
        // Stores a section directly, so the test needs no AI provider. This meets the need of the
        // first three formats, and the assessment below that of csv.
        store::Store(*db).save_documentation(kProject, "Contoso Handover", std::nullopt,
                                             {{"overview", "Overview", "Hello **there**.", 1}});
    }
    ASSERT_EQ(cli.run({"assess", kProject}).exit_code, 0);
    for (const auto& n : needs) {
        // The same options go to all four formats. Those that have no use for --appendix or
        // --compact must still accept them, without a warning.
        const auto r = cli.run({"--json", "export", kProject, "--format", n.format, "--out",
                                out(n.file), "--appendix", "--compact"});
        ASSERT_EQ(r.exit_code, 0) << n.format << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["format"], n.format);
        EXPECT_EQ(j["path"], out(n.file));
        // The reported size is compared with the file on disk, not just checked for being above
        // zero.
        EXPECT_EQ(j["bytes"], file_bytes(out(n.file)).size());
        EXPECT_TRUE(j["warnings"].empty());
    }
    // rfind with position 0 can match only at the start, so a result of 0 means that the file
    // begins with this text.
    EXPECT_EQ(file_bytes(out("d.md")).rfind("# Contoso Handover\n", 0), 0u);
    EXPECT_EQ(file_bytes(out("m.csv")).rfind("Resource Name,Resource Type,Classification", 0), 0u);
    EXPECT_EQ(file_bytes(out("r.pdf")).rfind("%PDF-", 0), 0u);

    SQLite::Database db(cli.db);
    SQLite::Statement st(db, "SELECT format FROM export_history ORDER BY rowid");
    std::vector<std::string> formats;
    while (st.executeStep())
        formats.push_back(st.getColumn(0).getString());
    // Four rows: the refused attempts are not recorded, and simple-pdf is recorded as pdf, which
    // is why that name comes twice.
    EXPECT_EQ(formats, (std::vector<std::string>{"pdf", "pdf", "markdown", "csv"}));

    // A refused extension names the one the format writes.
    const auto refused =
        cli.run({"export", kProject, "--format", "markdown", "--out", out("notes.txt")});
    EXPECT_EQ(refused.err,
              "--out " + out("notes.txt") +
                  " does not match --format markdown: use a file name ending in .md\n");
}

TEST(CliExport, WorkbookNeedsResources) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    const auto created = cli.run({"--json", "projects", "create", "--name", "Empty"});
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const std::string empty = nlohmann::json::parse(created.out)["id"];
    const std::string path = (cli.dir / "inventory.xlsx").string();

    // The project exists but holds no resources, which is a different refusal from that of an
    // unknown project.
    const auto refused = cli.run({"export", empty, "--format", "xlsx", "--out", path});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "No resources to export. Upload data or run an Azure discovery first.\n");
    EXPECT_FALSE(std::filesystem::exists(path));

    const auto r = cli.run({"--json", "export", kProject, "--format", "xlsx", "--out", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], "xlsx");
    EXPECT_EQ(j["path"], path);
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(j["bytes"], bytes.size());
    auto db = host::db::open_database(cli.db);
    store::Store store(*db);
    // Reads the workbook back with the program's own reader and expects one row for each stored
    // resource.
    EXPECT_EQ(ingest::read_xlsx(bytes).rows.size(), store.list_resources(kProject).size());
    EXPECT_EQ(store.export_history().front().format, "xlsx");
}

// "out/link/../x.csv" with "link" leading elsewhere names a file beside the link's target,
// not "out/x.csv": the path reaches the registry as written and its ".." check refuses it.
TEST(CliExport, OutIsVettedAsWrittenNotFoldedThroughALink) {
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    ASSERT_EQ(cli.run({"assess", kProject}).exit_code, 0);
    std::filesystem::create_directories(cli.dir / "out");
    std::filesystem::create_directories(cli.dir / "elsewhere/deep");
    // The link points two levels down, so the parent of its target, elsewhere, is a different
    // folder from out. Without that, both readings of ".." would name the same file.
    std::filesystem::create_directory_symlink(cli.dir / "elsewhere/deep", cli.dir / "out/link");

    // Joining paths with / does not fold "..", so the command receives the text as written here.
    const auto refused = cli.run(
        {"export", kProject, "--format", "csv", "--out", (cli.dir / "out/link/../x.csv").string()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "Export path must not contain . or .. parts\n");
    // Looks in both places where the file could have landed: out/x.csv if ".." is folded as text,
    // elsewhere/x.csv if the link is followed first.
    EXPECT_FALSE(std::filesystem::exists(cli.dir / "out/x.csv"));
    EXPECT_FALSE(std::filesystem::exists(cli.dir / "elsewhere/x.csv"));

    // A "." part changes nothing the kernel resolves, so it is no reason to refuse.
    const auto through = cli.run({"--json", "export", kProject, "--format", "csv", "--out",
                                  (cli.dir / "out/./link/x.csv").string()});
    ASSERT_EQ(through.exit_code, 0) << through.err;
    // The reported path has lost its "." part but still goes through the link, while the file
    // itself lies in the link's target.
    EXPECT_EQ(nlohmann::json::parse(through.out)["path"], (cli.dir / "out/link/x.csv").string());
    EXPECT_TRUE(std::filesystem::exists(cli.dir / "elsewhere/deep/x.csv"));
}

// Each run of the command line sweeps the workbook scratch folders a killed run left.
TEST(CliExport, StartSweepsAbandonedWorkbookScratchFolders) {
    Cli cli;
    const auto temp = cli.dir / "tmp";
    for (const char* name : {"vantrel-xlsx-old001", "vantrel-xlsx-new001"})
        std::filesystem::create_directories(temp / name);
    // Only the first folder is made to look two hours old. The age is set after the folder is
    // created, since creating it stamps it with the current time.
    std::filesystem::last_write_time(temp / "vantrel-xlsx-old001",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
    // Starts the program directly and not through cli.run, in order to set TMPDIR for it. Listing
    // projects exports nothing, so the sweep belongs to the start of the program.
    const auto r = run_process(VANTREL_CLI_PATH, {"--db", cli.db, "projects", "list"},
                               {{"TMPDIR", temp.string()}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "vantrel-xlsx-old001"));
    // The folder just created stays, so the age decides and not the name alone.
    EXPECT_TRUE(std::filesystem::exists(temp / "vantrel-xlsx-new001"));
}

TEST(CliTemplates, ListsTheLooksInPickerOrderAndExportsInOne) {
    Cli cli;
    const auto listed = cli.run({"--json", "templates", "list"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    const auto j = nlohmann::ordered_json::parse(listed.out);
    ASSERT_EQ(j.size(), 14u);
    std::vector<std::string> groups;
    for (const auto& t : j) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : t.items())
            keys.push_back(k);
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"id", "name", "group", "description", "swatches"}));
        ASSERT_EQ(t["swatches"].size(), 3u);
        for (const auto& sw : t["swatches"]) {
            // A colour is "#" and six lowercase hex digits, such as #aa3300. The search starts at
            // position 1 to skip the "#".
            const auto colour = sw.get<std::string>();
            EXPECT_TRUE(colour.size() == 7 && colour[0] == '#' &&
                        colour.find_first_not_of("0123456789abcdef", 1) == std::string::npos)
                << colour;
        }
        // Adds a group only when it differs from the one before. Templates of a group that were
        // not listed together would make its name appear twice and fail the comparison below.
        if (groups.empty() || groups.back() != t["group"]) groups.push_back(t["group"]);
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Modern", "Classic", "Technical", "Expressive"}))
        << "each group once, in the picker's order";
    EXPECT_EQ(j[0]["id"], "modern-technical");
    EXPECT_NE(cli.run({"templates", "list"}).out.find("Formal Audit"), std::string::npos);

    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    {
        // A PDF export needs documentation. With it in place, the refusals below can only come
        // from the template and the accent.
        auto db = host::db::open_database(cli.db);
        store::Store(*db).save_documentation(kProject, "Contoso Handover", std::nullopt,
                                             {{"overview", "Overview", "Hello there.", 1}});
    }
    const std::string path = (cli.dir / "r.pdf").string();
    const auto unknown =
        cli.run({"export", kProject, "--format", "pdf", "--template", "neon", "--out", path});
    EXPECT_EQ(unknown.exit_code, 1);
    // Only the start of the list is compared here, and one further id is looked for below, so the
    // rest of the list may change.
    EXPECT_EQ(unknown.err.rfind("Unknown template: neon (valid: modern-technical, ", 0), 0)
        << unknown.err;
    EXPECT_NE(unknown.err.find("kpi-dashboard"), std::string::npos);
    const auto bad_accent = cli.run({"export", kProject, "--format", "pdf", "--template",
                                     "ledger-green", "--accent", "green", "--out", path});
    EXPECT_EQ(bad_accent.err, "Invalid accent colour: green (expected #RRGGBB)\n");
    // Covers both refused runs, which were given the same path, and so has to come before the
    // export that succeeds.
    EXPECT_FALSE(std::filesystem::exists(path));

    const auto ok = cli.run({"export", kProject, "--format", "pdf", "--template", "formal-audit",
                             "--accent", "#aa3300", "--no-cover", "--out", path});
    ASSERT_EQ(ok.exit_code, 0) << ok.err;
    const PdfFile pdf(file_bytes(path));
    // The embedded font shows that the chosen template was really used, which a good exit code
    // alone would not.
    EXPECT_NE(pdf.fonts().find("SourceSerif4"), std::string::npos) << pdf.fonts();
    EXPECT_EQ(pdf.text(1).find("DOCUMENT CONTROL"), std::string::npos) << "--no-cover holds";
}

} // namespace
} // namespace vantrel::testing
