// .xlsx workbooks (a zip package of XML parts) read from memory with libzip and pugixml.
// Decompressed parts and the number of cells are capped against hostile files.
#pragma once

#include "core/ingest/rows.h"

#include <string_view>

namespace vantrel::ingest {

inline constexpr std::size_t kMaxXlsxPartBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxXlsxTotalBytes = 256u * 1024 * 1024;

// The rows of the first sheet, in workbook order, that yields at least one row. Throws
// vantrel::Error ("Excel file could not be read: ...") for a damaged or oversized file.
RowSet read_xlsx(std::string_view bytes);

} // namespace vantrel::ingest
