// Legacy .xls workbooks, read by the separate vantrel-xls-reader program: FreeXL is not
// robust against hostile files, so a damaged workbook can at worst end that program, never
// the application. The program finds its input in a private temporary file (FreeXL reads
// only from paths); this file access is why the reader lives in the host.
#pragma once

#include "core/ingest/sheet.h"

#include <string_view>

namespace vantrel::host::ingest {

// The workbook's worksheets in workbook order. Throws vantrel::Error ("Excel file could
// not be read: ...") for damaged, protected, oversized or unreadable workbooks.
vantrel::ingest::Workbook read_xls(std::string_view bytes);

} // namespace vantrel::host::ingest
