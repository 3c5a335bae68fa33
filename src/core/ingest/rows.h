// The common form of rows read from any file kind: cells under a column list shared by
// every row with the same columns, so column finding runs once per distinct list.
#pragma once

#include "core/ingest/text_arena.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel::ingest {

enum class CellKind : std::uint8_t { Null, Text, Number, Bool, Json };

// `text` is the value itself for Text, and the JSON form for the other kinds
// ("12.5", "true", "null", a compact object or array). It points into the RowSet that
// holds the cell.
struct Cell {
    CellKind kind = CellKind::Null;
    std::string_view text;
};

struct Row {
    std::uint32_t columns = 0; // index into RowSet::column_lists
    std::vector<Cell> cells;   // one per column of that list, in its order
};

// Move-only: the cells point into `source` and `arena`, which a move carries along.
struct RowSet {
    RowSet() = default;
    RowSet(RowSet&&) = default;
    RowSet& operator=(RowSet&&) = default;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    std::vector<std::vector<std::string>> column_lists;
    std::vector<Row> rows;
    // CSV only: "<n> row(s) skipped: <reports>".
    std::optional<std::string> skipped_rows_warning;
    std::unique_ptr<const std::string> source; // decoded file text the cells may point into
    TextArena arena;
};

// Interns column lists so that rows with the same columns share one entry.
class ColumnInterner {
public:
    explicit ColumnInterner(RowSet& set) : set_(set) {}
    std::uint32_t intern(std::vector<std::string> columns);

private:
    RowSet& set_;
    std::unordered_map<std::string, std::uint32_t> index_;
};

// Header names for a sheet or CSV header row. The fixed rule, the same for every file
// kind: an empty name becomes "__EMPTY"; a name already taken gets "_1", "_2", ... (the
// first suffix not yet taken), so "Name", "Name", "" gives "Name", "Name_1", "__EMPTY"
// and no column's values are lost to a clash.
std::vector<std::string> unique_header_names(const std::vector<std::string>& raw);

} // namespace vantrel::ingest
