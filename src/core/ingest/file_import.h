// Inventory files: the file kind, the picker's one-file / size / type rules with their
// texts, and parsing a whole file into resources.
#pragma once

#include "core/ingest/mapping.h"
#include "core/ingest/sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::ingest {

// "csv", "json", "excel" (.xlsx, .xls) or "unknown", from the lower-cased extension.
std::string file_kind(std::string_view file_name);

struct OfferedFile {
    std::string name;
    std::int64_t size = 0;
};

struct PickerOutcome {
    std::vector<std::string> rejections; // error texts, in order
    std::optional<OfferedFile> accepted;
};

// "\"<file name>\" exceeds the <max_mb> MB size limit."
std::string too_large_text(std::string_view file_name, int max_mb);

// The picker's rules: one file at a time, .csv/.json/.xlsx/.xls, at most `max_mb` MB (the
// "import_max_mb" setting).
PickerOutcome check_offered_files(const std::vector<OfferedFile>& files, int max_mb);

// Parses, maps and removes duplicates. Throws vantrel::Error with the failure's own text
// (no suffix). `read_xls` reads legacy .xls workbooks.
ParseResult parse_inventory_file(std::string_view file_name, std::string_view bytes,
                                 const XlsReader& read_xls);

} // namespace vantrel::ingest
