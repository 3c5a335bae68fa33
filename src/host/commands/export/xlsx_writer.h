// Workbooks written as .xlsx with libxlsxwriter. The library only writes to files, so the
// workbook goes to a private temporary folder and comes back as bytes for the registered
// export write; the folder is removed whatever happens.
#pragma once

#include "core/host/models.h"

#include <string>

namespace vantrel::host::exports {

// Excel's limit on the characters of a cell; longer texts are cut at a character boundary.
inline constexpr std::size_t kMaxXlsxCellBytes = 32767;

// Throws vantrel::Error ("Excel workbook could not be written: ...").
std::string write_xlsx(const XlsxWorkbook& book);

} // namespace vantrel::host::exports
