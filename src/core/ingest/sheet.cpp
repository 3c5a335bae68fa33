#include "core/ingest/sheet.h"

#include "core/error.h"

#include <algorithm>
#include <string>

namespace vantrel::ingest {

RowSet rowset_from_sheet(Sheet sheet) {
    RowSet set;
    std::stable_sort(sheet.begin(), sheet.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.index < b.index; });
    std::uint32_t min_col = kMaxColumns, max_col = 0;
    for (SheetRow& row : sheet) {
        std::stable_sort(
            row.cells.begin(), row.cells.end(),
            [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
        // A column written twice keeps its last value.
        auto last = std::unique(
            row.cells.rbegin(), row.cells.rend(),
            [](const SheetCell& a, const SheetCell& b) { return a.column == b.column; });
        row.cells.erase(row.cells.begin(), last.base());
        for (const SheetCell& c : row.cells) {
            min_col = std::min(min_col, c.column);
            max_col = std::max(max_col, c.column);
        }
    }
    auto header_row = std::find_if(sheet.begin(), sheet.end(),
                                   [](const SheetRow& r) { return !r.cells.empty(); });
    if (header_row == sheet.end()) return set;

    std::vector<std::string> raw(max_col - min_col + 1);
    for (const SheetCell& c : header_row->cells)
        raw[c.column - min_col] = c.value.text;
    const std::vector<std::string> names = unique_header_names(raw);

    ColumnInterner interner(set);
    for (auto it = header_row + 1; it != sheet.end(); ++it) {
        if (it->cells.empty()) continue;
        std::vector<std::string> columns;
        columns.reserve(it->cells.size());
        Row row;
        row.cells.reserve(it->cells.size());
        for (SheetCell& c : it->cells) {
            columns.push_back(names[c.column - min_col]);
            row.cells.push_back(Cell{c.value.kind, set.arena.store(c.value.text)});
        }
        row.columns = interner.intern(std::move(columns));
        set.rows.push_back(std::move(row));
    }
    return set;
}

void CellBudget::take(std::size_t n) {
    used_ += n;
    if (used_ > kMaxSheetCells)
        throw_workbook_error("the workbook has more than " + std::to_string(kMaxSheetCells) +
                             " cells");
}

void throw_workbook_error(std::string_view reason) {
    throw Error("Excel file could not be read: " + std::string(reason) + ".");
}

} // namespace vantrel::ingest
