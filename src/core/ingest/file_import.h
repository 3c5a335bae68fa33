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

inline constexpr std::int64_t kMaxFileBytes = 10LL * 1024 * 1024;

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

// The picker's rules: one file at a time, .csv/.json/.xlsx/.xls, at most 10 MB.
PickerOutcome check_offered_files(const std::vector<OfferedFile>& files);

// Parses, maps and removes duplicates. Throws vantrel::Error with the failure's own text
// (no suffix). `read_xls` reads legacy .xls workbooks.
ParseResult parse_inventory_file(std::string_view file_name, std::string_view bytes,
                                 const XlsReader& read_xls);

} // namespace vantrel::ingest
