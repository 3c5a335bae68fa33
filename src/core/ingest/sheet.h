// Worksheets as the spreadsheet readers deliver them, and their conversion to rows keyed by
// the header row, shared by the .xlsx and .xls readers.
#pragma once

#include "core/ingest/rows.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vantrel::ingest {

struct SheetCell {
    std::uint32_t column = 0; // 0-based
    CellKind kind = CellKind::Text;
    std::string_view text; // in the workbook's `texts`; never empty: blank cells are left out
};

struct SheetRow {
    std::uint32_t index = 0; // 0-based
    std::vector<SheetCell> cells;
};

using Sheet = std::vector<SheetRow>;

// Every sheet of a workbook in workbook order. Cell texts live in `texts`, a shared string
// once however many cells show it.
struct Workbook {
    std::vector<Sheet> sheets;
    TextArena texts;
};

// Limits against hostile workbooks.
inline constexpr std::size_t kMaxSheetCells = 2'000'000;
inline constexpr std::uint32_t kMaxColumns = 16384;
inline constexpr std::uint32_t kMaxRows = 1048576;

// What the cells of a workbook may add up to: a fixed allowance plus a multiple of the
// file's size. Each cell counts its text, even when shared, and kCellCost for itself,
// because every later step holds one copy per cell.
inline constexpr std::size_t kSheetBaseBudget = 8u * 1024 * 1024;
inline constexpr std::size_t kSheetBudgetPerByte = 8;
inline constexpr std::size_t kCellCost = 32;

// The rows of the first sheet that yields at least one. The first non-empty row is the
// header; every later row with cells becomes a row keyed by the header names
// (unique_header_names: an empty header cell is "__EMPTY", a repeated one gets "_1", "_2",
// ...). Header names are made for every column between the leftmost and rightmost used
// column, so the generated names follow the column order. The cells keep pointing into
// the workbook's texts, which move into the result.
RowSet rowset_from_workbook(Workbook book);

// The same for one sheet whose cells point into `texts`; when it yields rows, `texts`
// moves into the result, otherwise it is left as it was for the next sheet.
RowSet rowset_from_sheet(Sheet sheet, TextArena& texts);

// Counts cells and the bytes they produce across a workbook, and throws the too-large
// error past kMaxSheetCells cells or past the budget for a file of `file_bytes`.
class CellBudget {
public:
    explicit CellBudget(std::size_t file_bytes);
    void take(std::size_t text_bytes);
    std::size_t limit() const { return limit_; }

private:
    std::size_t cells_ = 0, bytes_ = 0, limit_;
};

// The common text of spreadsheet read failures: "Excel file could not be read: <reason>.".
[[noreturn]] void throw_workbook_error(std::string_view reason);

// Reads an .xls workbook (provided by the host, which owns file access).
using XlsReader = std::function<Workbook(std::string_view bytes)>;

} // namespace vantrel::ingest
