/*
 * Drives workbook bytes through the whole import path, from the reader up to parsed inventory
 * resources, and checks which files are accepted at all. The reader yields a row set in which a
 * row points to a shared list of column names and holds its cells in the same order. Fixture files
 * cover packages made by other programs, while hand-built sheets exercise the header rule
 * directly. The size limits are tested at their exact borders, and error texts are compared word
 * for word.
 */
#include "core/error.h"
#include "core/ingest/file_import.h"
#include "core/ingest/sheet.h"
#include "core/ingest/xlsx_reader.h"
#include "fixtures/ingest_files.h"

#include <gtest/gtest.h>

using namespace vantrel::ingest;
using vantrel::testing::read_ingest_fixture;

namespace {

// Turns a thrown error into its text so that it can be compared in one line. A read that succeeds
// gives "no failure", which then shows up as a mismatch.
std::string failure(const std::string& bytes) {
    try {
        read_xlsx(bytes);
    } catch (const vantrel::Error& e) {
        return e.what();
    }
    return "no failure";
}

TEST(XlsxReader, ReadsTheFirstSheetWithRowsFromOpenpyxl) {
    // Sheet one holds only a title; the header rule names the blank and repeated headers.
    const RowSet set = read_xlsx(read_ingest_fixture("inventory_openpyxl.xlsx"));
    ASSERT_EQ(set.rows.size(), 5u);
    // The row stores an index into column_lists, and cells run parallel to that list, so cells[7]
    // below is "Cores" and cells[8] is "Managed".
    EXPECT_EQ(
        set.column_lists[set.rows[0].columns],
        (std::vector<std::string>{"Name", "Type", "Resource Group", "Location", "Subscription",
                                  "SKU", "Resource ID", "Cores", "Managed", "__EMPTY", "Name_1"}));
    const auto& cells = set.rows[0].cells;
    EXPECT_EQ(cells[0].text, "vm-web-01");
    EXPECT_EQ(cells[7].kind, CellKind::Number);
    EXPECT_EQ(cells[7].text, "4");
    EXPECT_EQ(cells[8].kind, CellKind::Bool);
    EXPECT_EQ(cells[8].text, "true");
}

TEST(XlsxReader, SharedStringsFromLibreOfficeMatchTheCsvTwin) {
    const auto xlsx =
        parse_inventory_file("a.xlsx", read_ingest_fixture("inventory_libreoffice.xlsx"), {});
    const auto csv = parse_inventory_file("a.csv", read_ingest_fixture("inventory_utf8.csv"), {});
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(xlsx.resources.size(), csv.resources.size());
    EXPECT_EQ(xlsx.duplicates_skipped, 1u);
    for (std::size_t i = 0; i < csv.resources.size(); ++i) {
        const auto& a = xlsx.resources[i];
        const auto& b = csv.resources[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.sku, b.sku);
        EXPECT_EQ(a.tags, b.tags);
        EXPECT_EQ(properties_json(a), properties_json(b))
            << a.name; // blank cells left out, empty text too
    }
}

TEST(XlsxReader, InlineStringsPrefixedNamespacesAndCellsWithoutReferences) {
    const RowSet set = read_xlsx(read_ingest_fixture("inline_strings.xlsx"));
    ASSERT_EQ(set.rows.size(), 2u);
    EXPECT_EQ(set.column_lists[set.rows[0].columns],
              (std::vector<std::string>{"Name", "Type", "Ok"}));
    EXPECT_EQ(set.rows[0].cells[1].text, "VM");
    EXPECT_EQ(set.rows[0].cells[2].kind, CellKind::Bool);
    // Row 4 has B and D only: the row's own columns, the error value kept as text.
    EXPECT_EQ(set.column_lists[set.rows[1].columns], (std::vector<std::string>{"Name", "Ok"}));
    EXPECT_EQ(set.rows[1].cells[0].text, "#N/A");
    EXPECT_EQ(set.rows[1].cells[1].text, "1500");
}

TEST(XlsxReader, HostileAndDamagedPackagesFailWithAText) {
    // 80 MB of long inline strings in a 200 KB file: stopped once the cells pass the budget.
    EXPECT_EQ(failure(read_ingest_fixture("decompression_bomb.xlsx")),
              "Excel file could not be read: the workbook expands to more than 9 MB of cell "
              "data.");
    // Begins with the zip signature but holds no archive, so the signature alone must not be
    // enough.
    EXPECT_EQ(failure("PK\x03\x04 not really a zip"),
              "Excel file could not be read: the file is not a valid .xlsx workbook.");
    EXPECT_EQ(failure(""), "Excel file could not be read: the file is not a valid .xlsx workbook.");
}

TEST(SheetRows, CellBudgetCountsCellsAndTheirBytes) {
    CellBudget cells(16u << 20); // bytes to spare: the count of cells is what stops it
    // Exactly kMaxSheetCells cells are accepted, even empty ones; the next one throws.
    for (std::size_t i = 0; i < kMaxSheetCells; ++i)
        cells.take(0);
    EXPECT_THROW(cells.take(0), vantrel::Error);

    // 8 MB plus eight times the file: every cell counts its text and kCellCost.
    CellBudget bytes(1000);
    EXPECT_EQ(bytes.limit(), kSheetBaseBudget + 8000);
    // Costs its text plus one kCellCost, which leaves exactly one kCellCost. The empty cell after
    // it lands on the limit and still passes; the one-byte cell then goes over.
    bytes.take(bytes.limit() - 2 * kCellCost);
    bytes.take(0);
    try {
        bytes.take(1);
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_STREQ(e.what(),
                     "Excel file could not be read: the workbook expands to more than 8 MB of "
                     "cell data.");
    }
}

TEST(SheetRows, HeaderRuleAndTheFirstSheetWithRows) {
    Workbook book;
    const auto t = [&](const char* s) { return book.texts.store(s); };
    book.sheets.resize(2);
    // A sheet with a single row has a header and no data, so the second sheet is the one used.
    book.sheets[0].push_back({0, {{0, CellKind::Text, t("title only")}}});
    Sheet& sheet = book.sheets[1];
    // Rows and cells are given out of order on purpose. Row 3 is the header, with columns counted
    // from 0, so 1 is B. Row 4 comes out before row 5, and of its two cells in column 3 the later
    // one, "second", wins.
    sheet.push_back({3, {{2, CellKind::Text, t("x")}, {1, CellKind::Text, t("Name")}}});
    sheet.push_back({5, {{1, CellKind::Text, t("a")}, {4, CellKind::Number, t("1")}}});
    sheet.push_back({4, {{3, CellKind::Text, t("first")}, {3, CellKind::Text, t("second")}}});
    const RowSet set = rowset_from_workbook(std::move(book));
    ASSERT_EQ(set.rows.size(), 2u);
    // Columns B..E: "Name", "x", generated names for D and E in column order.
    EXPECT_EQ(set.column_lists[set.rows[0].columns], (std::vector<std::string>{"__EMPTY"}));
    EXPECT_EQ(set.rows[0].cells[0].text, "second");
    EXPECT_EQ(set.column_lists[set.rows[1].columns],
              (std::vector<std::string>{"Name", "__EMPTY_1"}));
    EXPECT_EQ(set.rows[1].cells[0].text, "a");
}

TEST(FileKinds, PickerRulesAndUnknownKinds) {
    EXPECT_EQ(file_kind("a.CSV"), "csv");
    EXPECT_EQ(file_kind("a.tar.json"), "json");
    EXPECT_EQ(file_kind("a.xls"), "excel");
    EXPECT_EQ(file_kind("a.XLSX"), "excel");
    // Without a dot there is no extension, even if the whole name reads like one.
    EXPECT_EQ(file_kind("csv"), "unknown");
    EXPECT_EQ(file_kind("a.txt"), "unknown");

    const std::int64_t mb = 1024 * 1024;
    EXPECT_EQ(check_offered_files({{"a.csv", 1}, {"b.csv", 1}}, 10).rejections,
              std::vector<std::string>{"Please upload one file at a time."});
    EXPECT_EQ(check_offered_files({{"big.csv", 10 * mb + 1}}, 10).rejections,
              std::vector<std::string>{"\"big.csv\" exceeds the 10 MB size limit."});
    // The limit is inclusive: exactly 10 MB passes, while one byte more was rejected above.
    EXPECT_TRUE(check_offered_files({{"edge.csv", 10 * mb}}, 10).accepted);
    EXPECT_TRUE(check_offered_files({{"big.csv", 10 * mb + 1}}, 11).accepted);
    EXPECT_EQ(check_offered_files({{"huge.json", 40 * mb}}, 35).rejections,
              std::vector<std::string>{"\"huge.json\" exceeds the 35 MB size limit."});
    EXPECT_EQ(check_offered_files({{"notes.txt", 1}}, 10).rejections,
              std::vector<std::string>{"\"notes.txt\" is not a supported file type. Upload a "
                                       "CSV, JSON, or Excel (.xlsx/.xls) file."});
    try {
        parse_inventory_file("notes.txt", "a,b", {});
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_STREQ(e.what(), "Unsupported file type: \"notes.txt\". Upload a CSV, JSON, or "
                               "Excel (.xlsx/.xls) file.");
    }
    // The name selects the Excel reader, and the content then fails in it; there is no fallback to
    // another format.
    EXPECT_THROW(parse_inventory_file("a.xlsx", "plain text", {}), vantrel::Error);
}

} // namespace
