/*
 * Runs fixture files through import_file into a test database and compares the stored resources,
 * then checks the xls reader and the text format its answers travel in. The import tests create a
 * project first, because import_file takes its id, and read the result back with list_resources.
 * The reader tests leave the store out: they give workbook bytes to read_xls and handwritten
 * answers to read_workbook, and expect damage to surface as an Error with a fixed prefix.
 */
#include "core/error.h"
#include "core/ingest/pipeline.h"
#include "core/store/store.h"
#include "fixtures/ingest_files.h"
#include "fixtures/test_db.h"
#include "host/ingest/xls_reader.h"
#include "host/ingest/xls_workbook.h"

#include <gtest/gtest.h>

#include <sstream>

#include <map>

using namespace vantrel;
using namespace vantrel::ingest;

namespace {

// Every committed fixture through the whole pipeline, as the CLI and the screen run it.
TEST(FixtureImports, EveryWriterAndEncodingGivesTheSameInventory) {
    // duplicate_notice says whether the import should emit exactly one notice or none; the
    // notice's kind and text are not compared.
    struct Case {
        const char* file;
        std::int64_t imported;
        const char* source_type;
        bool duplicate_notice;
    };
    const std::vector<Case> cases = {
        {"inventory_utf8.csv", 5, "csv", true},
        {"inventory_utf8_bom.csv", 5, "csv", true},
        {"inventory_utf16le_bom.csv", 5, "csv", true},
        {"inventory_utf16be_bom.csv", 5, "csv", true},
        {"inventory_semicolon.csv", 5, "csv", true},
        {"inventory_tab.csv", 5, "csv", true},
        {"inventory_crlf.csv", 5, "csv", true},
        {"inventory_libreoffice.xlsx", 5, "excel", true},
        {"inventory_libreoffice.xls", 5, "excel", true},
        {"inventory_openpyxl.xlsx", 5, "excel", false},
        {"inventory_xlwt.xls", 5, "excel", false},
    };
    // Keyed by resource name. The lookup below uses at(), which throws for a name not listed here,
    // so an unexpected resource fails the test.
    const std::map<std::string, std::string> expected_types = {{"vm-web-01", "virtual-machine"},
                                                               {"vnet-hub", "vnet"},
                                                               {"stcontosodata", "storage-account"},
                                                               {"kv-contoso", "key-vault"},
                                                               {"sql-contoso", "database"}};
    for (const auto& c : cases) {
        // Constructed inside the loop, so each fixture is imported into its own TestDb and project
        // and its counts cannot include an earlier file's rows.
        vantrel::testing::TestDb db;
        store::NewProject p;
        p.name = c.file;
        p.project_type = "inherited";
        const auto project = db.store().create_project(p).id;
        std::vector<std::string> notices;
        const auto bytes = vantrel::testing::read_ingest_fixture(c.file);
        // read_xls is passed for every file, whatever its format, and the callback collects the
        // notice texts while the import runs.
        const auto report =
            import_file(db.store(), project, c.file, bytes, host::ingest::read_xls,
                        [&](NoticeKind, const std::string& t) { notices.push_back(t); });
        EXPECT_EQ(report.imported, c.imported) << c.file;
        EXPECT_EQ(report.data_source.source_type, c.source_type);
        // The recorded size is that of the raw bytes, so the UTF-16 files must not report the
        // length of their converted text.
        EXPECT_EQ(report.data_source.file_size, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(notices.size(), c.duplicate_notice ? 1u : 0u) << c.file;
        for (const auto& r : db.store().list_resources(project)) {
            EXPECT_EQ(r.type, expected_types.at(r.name)) << c.file << " " << r.name;
            // Wrapped in std::string because == between two const char* would compare addresses,
            // not text.
            if (r.name == "stcontosodata" && std::string(c.source_type) == "csv") {
                // The literal is split after \x9F because a hex escape takes in every hex digit
                // that follows, and the next letter, e, is one. The expected bytes are UTF-8, so
                // the UTF-16 fixtures prove their conversion here.
                EXPECT_EQ(r.properties, "{\"Notes\":\"Gr\xC3\xBC\xC3\x9F"
                                        "e, na\xC3\xAFve caf\xC3\xA9\"}")
                    << c.file;
            }
            // The openpyxl and xlwt fixtures are exempt from the tag and notes comparison; the
            // other nine files must agree on both.
            if (r.name == "vnet-hub" && !std::string(c.file).starts_with("inventory_openpyxl") &&
                !std::string(c.file).starts_with("inventory_xlwt")) {
                EXPECT_EQ(r.tags, R"({"env":"prod","cost-center":"4711"})") << c.file;
                // In a raw string \n is two characters, so this expects the cell's line break to
                // be stored as a JSON escape.
                EXPECT_EQ(r.properties, R"({"Notes":"hub\nspoke topology"})") << c.file;
            }
        }
    }
}

TEST(FixtureImports, PortalExportAndResourceGraphJson) {
    vantrel::testing::TestDb db;
    store::NewProject p;
    p.name = "Portal";
    p.project_type = "inherited";
    const auto project = db.store().create_project(p).id;

    // The empty last argument stands where read_xls was passed above; CSV and JSON imports work
    // without a workbook reader.
    import_file(db.store(), project, "portal_export.csv",
                vantrel::testing::read_ingest_fixture("portal_export.csv"), {});
    std::map<std::string, std::string> types;
    for (const auto& r : db.store().list_resources(project)) {
        types[r.name] = r.type;
        EXPECT_EQ(r.subscription, "Contoso Prod");
        EXPECT_TRUE(r.resource_group);
    }
    // Comparing the whole map catches missing and unexpected names alike, which checking single
    // entries would not.
    EXPECT_EQ(types, (std::map<std::string, std::string>{{"appi-app", "application-insights"},
                                                         {"kv-app", "key-vault"},
                                                         {"lb-app", "load-balancer"},
                                                         {"log-app", "log-analytics"},
                                                         {"pip-app", "public-ip"},
                                                         {"plan-app", "app-service"},
                                                         {"stappdata", "storage-account"},
                                                         {"vm-app-01", "virtual-machine"},
                                                         {"vm-app-01-nic", "network-interface"},
                                                         {"vm-app-01-nsg", "nsg"},
                                                         {"vm-app-01_OsDisk_1", "disk"},
                                                         {"vnet-app", "vnet"}}));

    // This goes into the same project as the CSV, so the import must replace the twelve earlier
    // resources: three remain, not fifteen.
    const auto report =
        import_file(db.store(), project, "resource_graph.json",
                    vantrel::testing::read_ingest_fixture("resource_graph.json"), {});
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.data_source.source_type, "json");
    std::map<std::string, store::Resource> by_name;
    for (auto& r : db.store().list_resources(project))
        by_name[r.name] = r;
    ASSERT_EQ(by_name.size(), 3u); // the portal rows are gone
    EXPECT_EQ(by_name["app-contoso"].type, "app-service");
    EXPECT_EQ(by_name["app-contoso"].tags, R"({"env":"prod","tier":"2"})");
    EXPECT_EQ(by_name["app-contoso"].subscription, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(by_name["aks-contoso"].type, "kubernetes-cluster");
    EXPECT_EQ(by_name["aks-contoso"].sku, "Base");
    EXPECT_EQ(by_name["aks-contoso"].tags, std::nullopt);
    // This type has no short name like the two above, so the provider type itself is stored.
    EXPECT_EQ(by_name["thing"].type, "microsoft.foo/barbaz");
    EXPECT_EQ(by_name["thing"].properties, R"({"properties":{"provisioningState":"Succeeded"}})");
}

TEST(FixtureImports, XlsReaderRefusesDamagedWorkbooksWithoutHarm) {
    std::string truncated = vantrel::testing::read_ingest_fixture("inventory_xlwt.xls");
    // Cutting to a third leaves a genuine beginning, so the reader starts on valid data and then
    // runs out of it.
    truncated.resize(truncated.size() / 3);
    // The last one makes FreeXL read far past a buffer; the reader program may die of it,
    // this process must not.
    const std::vector<std::string> damaged = {
        truncated, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
        vantrel::testing::read_ingest_fixture("freexl_stack_overread.xls")};
    for (const std::string& bytes : damaged) {
        try {
            host::ingest::read_xls(bytes);
            // ADD_FAILURE records the failure and carries on, so the remaining workbooks are still
            // tried; FAIL would leave the test.
            ADD_FAILURE() << "accepted a damaged workbook";
        } catch (const Error& e) {
            // With start position 0, rfind can match only at the beginning, which makes this a
            // prefix test. The reason after the colon may differ from file to file.
            EXPECT_EQ(std::string(e.what()).rfind("Excel file could not be read: ", 0), 0u)
                << e.what();
        }
    }
}

TEST(FixtureImports, XlsSheetsCrossTheProcessBoundaryIntact) {
    const auto bytes = vantrel::testing::read_ingest_fixture("inventory_xlwt.xls");
    // The same bytes are parsed once in this process and once through the reader program, so a
    // difference must come from the trip between them.
    const auto direct = host::ingest::read_xls_in_process(bytes);
    const auto isolated = host::ingest::read_xls(bytes);
    // Serialising both books allows one text comparison, which covers everything write_workbook
    // puts out.
    const auto wire = [](const ingest::Workbook& book) {
        std::ostringstream out;
        host::ingest::write_workbook(out, book);
        return out.str();
    };
    EXPECT_EQ(wire(isolated), wire(direct));
    ASSERT_EQ(isolated.sheets.size(), 1u);
    // One more than the five resources imported from this file above, because the raw sheet still
    // includes its header row.
    EXPECT_EQ(isolated.sheets[0].size(), 6u);
}

// The answer of the reader program is outside input too: framing that lies about lengths
// or kinds is refused or left out, never read past.
TEST(FixtureImports, DamagedReaderAnswersAreRefused) {
    // S opens a sheet, R a numbered row, and C a cell with its column, kind and byte length; the
    // text follows on the next line. "C 3 2 2" is thus column 3, kind 2, two bytes: 42.
    const std::string ok = "S\nR 0\nC 0 1 4\nName\nC 3 2 2\n42\nC 4 3 4\ntrue\n";
    const auto book = host::ingest::read_workbook(ok, 1000);
    ASSERT_EQ(book.sheets.size(), 1u);
    ASSERT_EQ(book.sheets[0][0].cells.size(), 2u); // the Bool kind is not the reader's
    // Cells are packed: the one from column 3 sits at index 1, because the skipped columns add no
    // entries.
    EXPECT_EQ(book.sheets[0][0].cells[1].text, "42");
    // In order: a length one byte too long, a length far past the end, a row before any sheet, a
    // cell before any row, a negative row number, an unknown tag, and cell text with no line break
    // after it.
    for (const std::string wire :
         {"S\nR 0\nC 0 1 5\nName\n", "S\nR 0\nC 0 1 99999999999\nx\n", "R 0\n", "S\nC 0 1 1\nx\n",
          "S\nR -1\n", "S\nX\n", "S\nR 0\nC 0 1 4\nNameX"}) {
        try {
            host::ingest::read_workbook(wire, 1000);
            ADD_FAILURE() << wire;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Excel file could not be read: the workbook is damaged.")
                << wire;
        }
    }
    try {
        // A line starting with E carries the reader's own reason, which is placed after the usual
        // prefix and closed with a full stop.
        host::ingest::read_workbook("E the workbook is password protected\n", 1000);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Excel file could not be read: the workbook is password protected.");
    }
}

} // namespace
