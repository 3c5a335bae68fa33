// Legacy .xls workbooks read through FreeXL inside the current process. FreeXL is not safe
// against hostile files, so only the isolated reader program (xls_reader_main.cpp) and the
// fuzz target call this; everything else uses read_xls().
#pragma once

#include "core/ingest/sheet.h"

#include <string_view>
#include <vector>

namespace vantrel::host::ingest {

std::vector<vantrel::ingest::Sheet> read_xls_in_process(std::string_view bytes);

// The reader program's output form: {"sheets":[[[row,[[col,kind,text],...]],...],...]} or
// {"error":"<reason>"}.
std::string sheets_to_json(const std::vector<vantrel::ingest::Sheet>& sheets);
std::vector<vantrel::ingest::Sheet> sheets_from_json(std::string_view json);

} // namespace vantrel::host::ingest
