// Legacy .xls workbooks read through FreeXL inside the current process. FreeXL is not safe
// against hostile files, so only the isolated reader program (xls_reader_main.cpp) and the
// fuzz target call this; everything else uses read_xls().
#pragma once

#include "core/ingest/sheet.h"

#include <iosfwd>
#include <string_view>

namespace vantrel::host::ingest {

// Cells are counted against the budget for a file of this size, so a shared string that
// many cells show cannot multiply past it.
vantrel::ingest::Workbook read_xls_in_process(std::string_view bytes);

// The reader program's output form, parsed without building anything larger than the
// cells themselves. Lines: "S" starts a sheet, "R <row>" a row, "C <column> <kind>
// <length>" is followed by that many bytes of text and a line break; a failed read is the
// one line "E <reason>".
void write_workbook(std::ostream& out, const vantrel::ingest::Workbook& book);
void write_workbook_error(std::ostream& out, std::string_view reason);
// Throws the workbook error for an "E" answer or a damaged one; cells are counted against
// the budget of the original file's size.
vantrel::ingest::Workbook read_workbook(std::string_view wire, std::size_t file_bytes);

} // namespace vantrel::host::ingest
