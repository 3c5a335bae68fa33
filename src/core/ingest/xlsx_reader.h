// .xlsx workbooks (a zip package of XML parts) read from memory with libzip; the cell parts
// are streamed through expat, so a part is never held whole. Decompressed parts, the cells
// and the bytes of text they produce are capped against hostile files.
#pragma once

#include "core/ingest/rows.h"
#include "core/ingest/sheet.h"

#include <string_view>

namespace vantrel::ingest {

inline constexpr std::size_t kMaxXlsxPartBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxXlsxTotalBytes = 256u * 1024 * 1024;
// The package's small parts (relationships, the workbook list) are read whole.
inline constexpr std::size_t kMaxXlsxIndexPartBytes = 1u * 1024 * 1024;
// A streamed part may still be buffered whole by the XML parser when it is one long token,
// so a part may expand to no more than a fixed allowance plus a multiple of the file's
// size (well above what real workbooks compress to), and never past kMaxXlsxPartBytes.
inline constexpr std::size_t kXlsxPartBaseBytes = 8u * 1024 * 1024;
inline constexpr std::size_t kXlsxPartBytesPerByte = 64;

// The rows of the first sheet, in workbook order, that yields at least one row. Throws
// vantrel::Error ("Excel file could not be read: ...") for a damaged or oversized file.
RowSet read_xlsx(std::string_view bytes);

// The two XML parts every workbook's cells come from, read on their own (for the fuzz
// target that bypasses the package layer). Texts are stored in `texts`.
std::vector<std::string_view> read_shared_strings_xml(std::string_view xml, TextArena& texts,
                                                      CellBudget& budget);
Sheet read_sheet_xml(std::string_view xml, const std::vector<std::string_view>& shared,
                     TextArena& texts, CellBudget& budget);

} // namespace vantrel::ingest
