/*
 * Turns the cells read from a workbook into the common row form, and limits how much cell data a
 * workbook may expand to. Each sheet is put in order, its first non-empty row becomes the header,
 * and the later non-empty rows become data. The first sheet that yields data rows supplies the
 * result, together with the arena its cell texts point into.
 */
#include "core/ingest/sheet.h"

#include "core/error.h"

#include <algorithm>
#include <string>

namespace vantrel::ingest {

namespace {

// Sorts the rows and their cells; a column written twice keeps its last value.
void tidy(Sheet& sheet) {
    std::stable_sort(sheet.begin(), sheet.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.index < b.index; });
    for (SheetRow& row : sheet) {
        std::stable_sort(
            row.cells.begin(), row.cells.end(),
            [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
        // Running unique backwards keeps the cell written last. For A=1, B=2, B=3 it sees B=3,
        // B=2, A=1 and keeps B=3 and A=1, which end up at the back of the vector; the leftover
        // front is then erased.
        auto last = std::unique(
            row.cells.rbegin(), row.cells.rend(),
            [](const SheetCell& a, const SheetCell& b) { return a.column == b.column; });
        row.cells.erase(row.cells.begin(), last.base());
    }
}

// The rows of one sheet; each sheet row is released once converted, so the sheet and the
// result are not both held in full.
void add_rows(Sheet& sheet, RowSet& set) {
    tidy(sheet);
    std::uint32_t min_col = kMaxColumns, max_col = 0;
    for (const SheetRow& row : sheet) {
        for (const SheetCell& c : row.cells) {
            min_col = std::min(min_col, c.column);
            max_col = std::max(max_col, c.column);
        }
    }
    auto header_row = std::find_if(sheet.begin(), sheet.end(),
                                   [](const SheetRow& r) { return !r.cells.empty(); });
    if (header_row == sheet.end()) return;

    // The width spans all rows, not just the header, so a column used only by data rows still gets
    // a name. With columns 2 to 5 there are four names, and column 2 is at position 0.
    std::vector<std::string> raw(max_col - min_col + 1);
    for (const SheetCell& c : header_row->cells)
        raw[c.column - min_col] = std::string(c.text);
    const std::vector<std::string> names = unique_header_names(raw);

    ColumnInterner interner(set);
    for (auto it = header_row + 1; it != sheet.end(); ++it) {
        if (it->cells.empty()) continue;
        // Lists just the columns this row has cells in, so rows with different gaps get different
        // column lists.
        std::vector<std::string> columns;
        columns.reserve(it->cells.size());
        Row row;
        row.cells.reserve(it->cells.size());
        for (const SheetCell& c : it->cells) {
            columns.push_back(names[c.column - min_col]);
            row.cells.push_back(Cell{c.kind, c.text});
        }
        row.columns = interner.intern(std::move(columns));
        set.rows.push_back(std::move(row));
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<SheetCell>().swap(it->cells);
    }
}

} // namespace

RowSet rowset_from_sheet(Sheet sheet, TextArena& texts) {
    RowSet set;
    add_rows(sheet, set);
    // The arena is taken only along with rows that point into it; otherwise it stays with the
    // caller for the next sheet.
    if (!set.rows.empty()) set.arena = std::move(texts);
    return set;
}

RowSet rowset_from_workbook(Workbook book) {
    for (Sheet& sheet : book.sheets) {
        RowSet set = rowset_from_sheet(std::move(sheet), book.texts);
        if (!set.rows.empty()) return set;
    }
    return RowSet{};
}

CellBudget::CellBudget(std::size_t file_bytes)
    : limit_(kSheetBaseBudget + kSheetBudgetPerByte * file_bytes) {}

// Each cell is charged a fixed cost besides its text, so even empty cells use up the budget.
// Reaching a limit exactly is allowed; going past it throws.
void CellBudget::take(std::size_t text_bytes) {
    if (++cells_ > kMaxSheetCells)
        throw_workbook_error("the workbook has more than " + std::to_string(kMaxSheetCells) +
                             " cells");
    bytes_ += text_bytes + kCellCost;
    if (bytes_ > limit_)
        throw_workbook_error("the workbook expands to more than " + std::to_string(limit_ >> 20) +
                             " MB of cell data");
}

// Adds the closing full stop itself, so `reason` should come without one.
void throw_workbook_error(std::string_view reason) {
    throw Error("Excel file could not be read: " + std::string(reason) + ".",
                ErrorCode::InvalidInput);
}

} // namespace vantrel::ingest
