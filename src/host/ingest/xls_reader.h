// Legacy .xls workbooks through FreeXL. FreeXL reads only from a path, so the bytes go to a
// private temporary file first; that file access is why this reader lives in the host.
#pragma once

#include "core/ingest/sheet.h"

#include <string_view>
#include <vector>

namespace vantrel::host::ingest {

// The workbook's worksheets in workbook order. Throws vantrel::Error ("Excel file could
// not be read: ...") for damaged, protected or oversized workbooks.
std::vector<vantrel::ingest::Sheet> read_xls(std::string_view bytes);

} // namespace vantrel::host::ingest
