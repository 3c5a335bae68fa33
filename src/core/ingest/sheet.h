// Worksheets as the spreadsheet readers deliver them, and their conversion to rows keyed by
// the header row, shared by the .xlsx and .xls readers.
#pragma once

#include "core/ingest/rows.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vantrel::ingest {

// A cell as a reader produced it, owning its text.
struct OwnedCell {
    CellKind kind = CellKind::Null;
    std::string text;
};

struct SheetCell {
    std::uint32_t column = 0; // 0-based
    OwnedCell value;          // never Null: blank cells are left out
};

struct SheetRow {
    std::uint32_t index = 0; // 0-based
    std::vector<SheetCell> cells;
};

using Sheet = std::vector<SheetRow>;

// Limits against hostile workbooks.
inline constexpr std::size_t kMaxSheetCells = 2'000'000;
inline constexpr std::uint32_t kMaxColumns = 16384;
inline constexpr std::uint32_t kMaxRows = 1048576;

// The first non-empty row is the header; every later row with cells becomes a row keyed by
// the header names (unique_header_names: an empty header cell is "__EMPTY", a repeated one
// gets "_1", "_2", ...). Header names are made for every column between the leftmost and
// rightmost used column, so the generated names follow the column order.
RowSet rowset_from_sheet(Sheet sheet);

// Counts cells across a workbook and throws the too-large error past kMaxSheetCells.
class CellBudget {
public:
    void take(std::size_t n = 1);

private:
    std::size_t used_ = 0;
};

// The common text of spreadsheet read failures: "Excel file could not be read: <reason>.".
[[noreturn]] void throw_workbook_error(std::string_view reason);

// Reads an .xls workbook's sheets in workbook order (provided by the host, which owns
// file access).
using XlsReader = std::function<std::vector<Sheet>(std::string_view bytes)>;

} // namespace vantrel::ingest
