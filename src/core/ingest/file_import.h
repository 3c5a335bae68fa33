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

// Where stream_inventory_file hands what it reads.
class ResourceSink {
public:
    virtual ~ResourceSink() = default;
    // Once, before the first resource: at most this many resources follow.
    virtual void expect(std::size_t at_most) = 0;
    // A resource in file order; the row it points into is valid only during the call.
    virtual void take(ParsedResource&& resource) = 0;
};

struct StreamSummary {
    std::size_t resources = 0, duplicates_skipped = 0;
    std::optional<std::string> skipped_rows_warning;
};

// The same resources as parse_inventory_file, with the same errors, handed to `sink` as they
// are mapped: a CSV file is never held as a whole list of rows, only as its text.
StreamSummary stream_inventory_file(std::string_view file_name, std::string_view bytes,
                                    const XlsReader& read_xls, ResourceSink& sink);

} // namespace vantrel::ingest
