// The inventory workbook, read back with the importer's own .xlsx reader: sheets, header
// rows, tags as columns, hostile names kept as text, frozen headers and filters.
#include "core/error.h"
#include "core/ingest/sheet.h"
#include "core/ingest/xlsx_reader.h"
#include "core/report/inventory_workbook.h"
#include "fixtures/export_project.h"
#include "fixtures/file_bytes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_db.h"
#include "fixtures/xlsx_package.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::report;
using vantrel::testing::file_bytes;
using vantrel::testing::xlsx_part;

namespace {

using Grid = std::vector<std::vector<std::string>>;

// Every cell of sheet `n` (1-based) as text, by row and column.
Grid sheet_grid(const std::string& xlsx, int n) {
    // The reader is handed this arena for the cell texts, and it ends with the function. The cells
    // are therefore copied into strings of their own below before the grid is returned.
    ingest::TextArena texts;
    ingest::CellBudget budget(xlsx.size());
    // Written in constant memory, the texts sit inline and the package has no shared strings.
    const std::string strings = xlsx_part(xlsx, "xl/sharedStrings.xml");
    EXPECT_EQ(strings, "");
    // Stays empty because the package has no shared strings; the reader still takes the list as an
    // argument.
    const std::vector<std::string_view> shared;
    const auto sheet = ingest::read_sheet_xml(
        xlsx_part(xlsx, ("xl/worksheets/sheet" + std::to_string(n) + ".xml").c_str()), shared,
        texts, budget);
    Grid grid;
    for (const auto& row : sheet) {
        // Makes the grid index equal to the zero-based sheet row, so row 0 is the header. A row
        // the sheet leaves out becomes an empty one: indexes 0 and 2 give three grid rows. This
        // relies on rows arriving in ascending order, since a lower index would cut off rows
        // already filled.
        grid.resize(row.index + 1);
        for (const auto& cell : row.cells) {
            auto& r = grid[row.index];
            // Only cells that exist in the sheet are listed, so gaps are filled with empty strings
            // and a row may end up shorter than the header.
            if (r.size() <= cell.column) r.resize(cell.column + 1);
            r[cell.column] = std::string(cell.text);
        }
    }
    return grid;
}

// Looks a cell up by its header text, so the checks do not depend on column positions. A row that
// ends before the column gives an empty string, while an unknown header gives a visible message; a
// check for "" therefore cannot pass just because the column is gone. The grid must have a header
// row and the asked row.
std::string column(const Grid& grid, std::size_t row, const std::string& header) {
    for (std::size_t c = 0; c < grid[0].size(); ++c)
        if (grid[0][c] == header) return c < grid[row].size() ? grid[row][c] : std::string();
    return "(no column " + header + ")";
}

class InventoryWorkbookTest : public vantrel::testing::ExportProject {
protected:
    // Returns the new id, which relationships and findings need to point at the resource.
    std::string add(const std::string& name, const std::string& type, store::OptText tags) {
        store::NewResource r;
        r.project_id = project_;
        r.name = name;
        r.type = type;
        r.resource_group = "rg-core";
        r.location = "westeurope";
        r.tags = std::move(tags);
        return db_.store().add_resource(r).id;
    }

    // Gives the refusal message, or "(saved)" when the export went through, so both outcomes are
    // compared as text.
    std::string export_error(const std::string& path) {
        try {
            export_inventory_xlsx(db_.store(), host_, project_, path, {});
        } catch (const Error& e) {
            return e.what();
        }
        return "(saved)";
    }
};

TEST_F(InventoryWorkbookTest, WritesResourcesRelationshipsAndFindingsAsText) {
    const std::string hostile = "=cmd|' /C calc'!A0";
    // Tags are stored in two forms, a JSON object here and a "key: value; key: value" list on the
    // next resource. Both must end up in the same kind of columns. The owner value starts with a
    // plus sign so that tag cells are tested as text too.
    const auto vm = add(hostile, "virtual_machine", R"({"env":"prod","owner":"+ops"})");
    const auto vnet = add("vnet-hub", "virtual_network", "env: dev; cost-centre: 42");
    add("@sum", "Microsoft.Storage/storageAccounts", std::nullopt);
    db_.store().add_relationship({project_, vm, vnet, "connected_to"});
    store::NewFinding f;
    f.project_id = project_;
    f.finding_type = "security";
    f.severity = "high";
    f.title = "-2+3";
    // The finding stores ids; the sheet is expected to show the names of these resources instead.
    f.resource_ids = std::vector<std::string>{vm, vnet};
    db_.store().add_finding(f);

    const std::string path = (out_ / "inventory.xlsx").string();
    const auto outcome = export_inventory_xlsx(db_.store(), host_, project_, path, {});
    const std::string xlsx = file_bytes(path);
    EXPECT_EQ(outcome.bytes, xlsx.size());
    EXPECT_EQ(db_.store().export_history().front().format, "xlsx");
    EXPECT_EQ(db_.store().get_project(project_).status, "exported");

    const std::string workbook = xlsx_part(xlsx, "xl/workbook.xml");
    const auto at = [&](const char* s) { return workbook.find(s); };
    // Presence is asserted before the order is compared. A missing name gives npos, the largest
    // possible value, and a "less than" check could then pass for a sheet that does not exist.
    ASSERT_NE(at("name=\"Resources\""), std::string::npos);
    ASSERT_NE(at("name=\"Relationships\""), std::string::npos);
    ASSERT_NE(at("name=\"Findings\""), std::string::npos);
    EXPECT_LT(at("name=\"Resources\""), at("name=\"Relationships\""));
    EXPECT_LT(at("name=\"Relationships\""), at("name=\"Findings\""));

    // The importer reads the first sheet as the inventory it is.
    const auto rows = ingest::read_xlsx(xlsx);
    // The importer takes the header row as column names, so only the three resources count as
    // rows.
    ASSERT_EQ(rows.rows.size(), 3u);
    // A row lists the columns it has a value in; "@sum" has one in each of the first three.
    const auto sum = std::find_if(rows.rows.begin(), rows.rows.end(),
                                  [](const auto& row) { return row.cells[0].text == "@sum"; });
    ASSERT_NE(sum, rows.rows.end());
    // A row holds an index into the shared column lists instead of its own names.
    const auto& header = rows.column_lists[sum->columns];
    EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
              (std::vector<std::string>{"Name", "Type", "Azure Type"}));
    std::vector<std::string> names;
    for (const auto& row : rows.rows) {
        // The kind shows that the names starting with "=" and "@" were stored as text cells and
        // not as formulas.
        EXPECT_EQ(row.cells[0].kind, ingest::CellKind::Text);
        names.emplace_back(row.cells[0].text);
    }
    // Sorted by byte value so the check does not depend on row order: "=" comes before "@", and
    // "@" before the letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"=cmd|' /C calc'!A0", "@sum", "vnet-hub"}));

    const Grid resources = sheet_grid(xlsx, 1);
    ASSERT_EQ(resources.size(), 4u);
    // Finds a row by resource name, starting after the header. When the name is missing it records
    // a failure and returns the header row, so the lookups that follow stay within the grid.
    const auto row_of = [&](const std::string& name) {
        for (std::size_t r = 1; r < resources.size(); ++r)
            if (resources[r][0] == name) return r;
        ADD_FAILURE() << "no row for " << name;
        return std::size_t{0};
    };
    const auto vm_row = row_of(hostile), vnet_row = row_of("vnet-hub"), sum_row = row_of("@sum");
    EXPECT_EQ(column(resources, vm_row, "Tag: env"), "prod");
    EXPECT_EQ(column(resources, vm_row, "Tag: owner"), "+ops");
    // The combined column uses one form for all tags, whichever way they were stored: this
    // resource had JSON.
    EXPECT_EQ(column(resources, vm_row, "Tags"), "env: prod; owner: +ops");
    EXPECT_EQ(column(resources, vm_row, "Location"), "westeurope");
    EXPECT_EQ(column(resources, vnet_row, "Tag: env"), "dev");
    EXPECT_EQ(column(resources, vnet_row, "Tag: cost-centre"), "42");
    EXPECT_EQ(column(resources, sum_row, "Tag: env"), "");
    // The full type is stored with capitals and comes out in lower case.
    EXPECT_EQ(column(resources, sum_row, "Azure Type"), "microsoft.storage/storageaccounts");
    EXPECT_EQ(column(resources, vm_row, "Azure Type"), ""); // a short key is no Azure type

    const Grid relationships = sheet_grid(xlsx, 2);
    ASSERT_EQ(relationships.size(), 2u);
    EXPECT_EQ(column(relationships, 1, "Source"), hostile);
    EXPECT_EQ(column(relationships, 1, "Target"), "vnet-hub");
    EXPECT_EQ(column(relationships, 1, "Relationship"), "connected_to");
    // The relationship was added without a confidence, so this is the default.
    EXPECT_EQ(column(relationships, 1, "Confidence"), "1");

    const Grid findings = sheet_grid(xlsx, 3);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(column(findings, 1, "Title"), "-2+3");
    EXPECT_EQ(column(findings, 1, "Severity"), "high");
    EXPECT_EQ(column(findings, 1, "Resources"), hostile + "; vnet-hub");

    // Every sheet: no formula anywhere, the header frozen, a filter over the used range and
    // set column widths.
    const struct {
        // The ranges follow from the data above. Resources have nine fixed columns and three tags
        // (env, owner, cost-centre), twelve in all, which ends at L; the header and three
        // resources make four rows. Relationships have nine columns and findings six, each with
        // one row below the header.
        int sheet;
        const char* filter;
    } sheets[] = {{1, "<autoFilter ref=\"A1:L4\""},
                  {2, "<autoFilter ref=\"A1:I2\""},
                  {3, "<autoFilter ref=\"A1:F2\""}};
    for (const auto& s : sheets) {
        const std::string xml =
            xlsx_part(xlsx, ("xl/worksheets/sheet" + std::to_string(s.sheet) + ".xml").c_str());
        EXPECT_EQ(xml.find("<f>"), std::string::npos) << s.sheet;
        EXPECT_NE(xml.find("state=\"frozen\""), std::string::npos) << s.sheet;
        EXPECT_NE(xml.find(s.filter), std::string::npos) << s.sheet;
        EXPECT_NE(xml.find("customWidth=\"1\""), std::string::npos) << s.sheet;
    }
}

// "Azure Type" holds the type the row's resource id names, or a full type stored as the
// type, and stays empty rather than repeat the short key the "Type" label stands for.
TEST_F(InventoryWorkbookTest, AzureTypeIsTheOneTheRowNames) {
    // For a nested id the type parts are joined and the names between them dropped:
    // servers/s1/databases/d1 gives servers/databases after the provider. The result is in lower
    // case, as serverFarms shows. An id that is not a full resource path, such as "vm-1", counts
    // as no id.
    const struct {
        const char* name;
        const char* type;
        store::OptText id;
        const char* azure;
    } cases[] = {
        {"a-db", "database",
         "/subscriptions/s/resourceGroups/g/providers/Microsoft.Sql/servers/s1/databases/d1",
         "microsoft.sql/servers/databases"},
        {"b-plan", "app-service",
         "/subscriptions/s/resourceGroups/g/providers/Microsoft.Web/serverFarms/plan1",
         "microsoft.web/serverfarms"},
        {"c-kv", "Microsoft.KeyVault/vaults", std::nullopt, "microsoft.keyvault/vaults"},
        {"d-odd-id", "virtual-machine", "vm-1", ""},
        {"e-manual", "storage-account", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        store::NewResource r;
        r.project_id = project_;
        r.name = c.name;
        r.type = c.type;
        r.azure_resource_id = c.id;
        db_.store().add_resource(r);
    }
    // Checks the workbook model directly, before a file is built from it. Here the header is kept
    // apart from the rows, so row 0 is the first resource.
    const auto book = inventory_workbook(db_.store(), project_);
    const auto& sheet = book.sheets[0];
    ASSERT_EQ(sheet.header[2], "Azure Type");
    // Asserted because the loop uses one index for both lists. The names start with a to e, so the
    // order of adding and the order by name are the same.
    ASSERT_EQ(sheet.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(sheet.rows[i][0], cases[i].name);
        EXPECT_EQ(sheet.rows[i][2], std::string(cases[i].azure));
    }
}

TEST_F(InventoryWorkbookTest, RefusesAnEmptyInventoryAndBadPaths) {
    const std::string path = (out_ / "inventory.xlsx").string();
    EXPECT_EQ(export_error(path), kNoResourcesToExport);
    // The refusal comes before anything is written, so no empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    add("vm-1", "virtual_machine", std::nullopt);
    EXPECT_EQ(export_error((out_ / "inventory.txt").string()),
              "Export file extension is not allowed");
    // Covers both refusals so far, the empty inventory and the wrong extension.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 0);
    EXPECT_NE(db_.store().get_project(project_).status, "exported");
    // Relationships and findings may be empty: their sheets still carry the header.
    EXPECT_EQ(export_error(path), "(saved)");
    const std::string xlsx = file_bytes(path);
    EXPECT_EQ(sheet_grid(xlsx, 2),
              (Grid{{"Source", "Source Type", "Relationship", "Target", "Target Type", "Direction",
                     "Evidence", "Confidence", "Details"}}));
    // One row, the header, since the project has no findings.
    EXPECT_EQ(sheet_grid(xlsx, 3).size(), 1u);
}

TEST_F(InventoryWorkbookTest, CutsLongCellsAndCapsTagColumns) {
    std::string tags = "{";
    // Builds a JSON object with five more keys than there may be tag columns. The comma goes in
    // front of each key but the first, giving {"k0":"v","k1":"v" and so on.
    for (std::size_t i = 0; i < kMaxTagColumns + 5; ++i)
        tags += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    tags += "}";
    add(std::string(40000, 'x') + "é", "virtual_machine", tags);
    const auto book = inventory_workbook(db_.store(), project_);
    // Nine fixed columns plus the cap; the five keys beyond it get no column of their own.
    EXPECT_EQ(book.sheets[0].header.size(), 9 + kMaxTagColumns);

    const std::string xlsx = host_.build_xlsx(book);
    const Grid grid = sheet_grid(xlsx, 1);
    // 32767 characters is the most an Excel cell can hold. The name has 40001, so the cut falls
    // inside the run of x and the last letter is gone.
    EXPECT_EQ(grid[1][0], std::string(32767, 'x'));
    // Tags past the cap are not lost, because the combined cell still lists them. With a cap of
    // 200 the keys run from k0 to k204.
    EXPECT_NE(column(grid, 1, "Tags").find("k204: v"), std::string::npos);

    // Control characters and broken UTF-8 in stored names still make a readable workbook.
    add(std::string("ctl\x01\x1f\xff-end"), "virtual_network", std::nullopt);
    const auto rows =
        ingest::read_xlsx(host_.build_xlsx(inventory_workbook(db_.store(), project_)));
    EXPECT_EQ(rows.rows.size(), 2u);
}

} // namespace
