// .xlsx workbooks (a zip package of XML parts) read from memory with libzip and pugixml.
// Decompressed parts and the number of cells are capped against hostile files.
#pragma once

#include "core/ingest/rows.h"
#include "core/ingest/sheet.h"

#include <string_view>

namespace vantrel::ingest {

inline constexpr std::size_t kMaxXlsxPartBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxXlsxTotalBytes = 256u * 1024 * 1024;

// The rows of the first sheet, in workbook order, that yields at least one row. Throws
// vantrel::Error ("Excel file could not be read: ...") for a damaged or oversized file.
RowSet read_xlsx(std::string_view bytes);

// The two XML parts every workbook's cells come from, read on their own (for the fuzz
// target that bypasses the package layer).
std::vector<std::string> read_shared_strings_xml(std::string xml, CellBudget& budget);
Sheet read_sheet_xml(std::string xml, const std::vector<std::string>& shared, CellBudget& budget);

} // namespace vantrel::ingest
