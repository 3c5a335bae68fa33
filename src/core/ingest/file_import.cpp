/*
 * Picks a reader for an inventory file and turns its rows into resources. The name's extension
 * chooses between CSV, JSON and Excel; for Excel the leading bytes then choose the workbook
 * reader. parse_inventory_file maps a complete row set in one go, while stream_inventory_file
 * hands each resource to a sink as it is mapped and returns the counts and the warning. When
 * streaming, CSV is also read row by row, but JSON and workbooks are read whole first.
 * check_offered_files judges a pick by number, name and size alone.
 */
#include "core/ingest/file_import.h"
#include "core/text/strings.h"

#include "core/error.h"
#include "core/ingest/csv_reader.h"
#include "core/ingest/json_rows.h"
#include "core/ingest/text.h"
#include "core/ingest/xlsx_reader.h"
#include "core/settings/import_limit.h"

#include <algorithm>

namespace vantrel::ingest {

namespace {

// Takes what follows the last dot, in lower case: "a.b.CSV" gives "csv". A name with no dot, or
// ending in one, gives an empty string, which file_kind reports as "unknown".
std::string extension(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return text::ascii_lower(file_name.substr(dot + 1));
}

// A prefix passed as a plain literal ends at its first zero byte, so a signature containing one
// would need an explicit length.
bool starts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

RowSet read_workbook(std::string_view bytes, const XlsReader& read_xls) {
    // The content decides, not the extension: workbooks saved as .xls are often .xlsx
    // packages and the other way round.
    if (starts_with(bytes, "PK\x03\x04")) return read_xlsx(bytes);
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // read_xls may be empty; it is needed for this format alone, so .xlsx content is read
        // without it.
        if (!read_xls) throw_workbook_error(".xls workbooks cannot be read here");
        return rowset_from_workbook(read_xls(bytes));
    }
    // Nothing is returned after this call, so throw_workbook_error must never return.
    throw_workbook_error("the file is not an Excel workbook");
}

void stream_rowset(const RowSet& set, ResourceSink& sink, StreamSummary& summary) {
    RowMapper mapper(set.rows.size());
    // The row count is an upper bound, since the mapper may yield no resource for a row.
    sink.expect(set.rows.size());
    for (const Row& row : set.rows) {
        // row.columns selects the row's own column list, because rows of one set need not share
        // the same columns.
        if (auto r = mapper.map(row, set.column_lists[row.columns])) {
            sink.take(std::move(*r));
            ++summary.resources;
        }
    }
    summary.duplicates_skipped = mapper.duplicates_skipped();
    summary.skipped_rows_warning = set.skipped_rows_warning;
}

void stream_csv(std::string_view bytes, ResourceSink& sink, StreamSummary& summary) {
    const DecodedText decoded = decode_text_in_place(bytes);
    const std::string_view text = decoded.text;
    // Every record but the header ends a line (or the text), so the lines bound the rows.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    TextArena arena;
    CsvRecords records(text, arena);
    RowMapper mapper(lines);
    sink.expect(lines);
    Row row;
    // One Row is refilled for every record, so memory for cells does not grow with the file. A
    // quote error further down throws here, after earlier resources have already gone to the sink.
    while (records.next(row.cells)) {
        if (auto r = mapper.map(row, records.columns())) {
            sink.take(std::move(*r));
            ++summary.resources;
        }
    }
    summary.duplicates_skipped = mapper.duplicates_skipped();
    // Read after the loop, because the reader's warning covers just the records dropped so far.
    summary.skipped_rows_warning = records.skipped_rows_warning();
}

} // namespace

std::string file_kind(std::string_view file_name) {
    const std::string ext = extension(file_name);
    if (ext == "csv") return "csv";
    if (ext == "json") return "json";
    if (ext == "xlsx" || ext == "xls") return "excel";
    return "unknown";
}

std::string too_large_text(std::string_view file_name, int max_mb) {
    return "\"" + std::string(file_name) + "\" exceeds the " + std::to_string(max_mb) +
           " MB size limit.";
}

PickerOutcome check_offered_files(const std::vector<OfferedFile>& files, int max_mb) {
    PickerOutcome out;
    // Several files are refused together without looking at them; an empty list gives neither an
    // acceptance nor a rejection.
    if (files.size() > 1) {
        out.rejections.push_back("Please upload one file at a time.");
        return out;
    }
    if (files.empty()) return out;
    const OfferedFile& f = files.front();
    if (file_kind(f.name) == "unknown") {
        out.rejections.push_back("\"" + f.name +
                                 "\" is not a supported file type. Upload a CSV, JSON, or "
                                 "Excel (.xlsx/.xls) file.");
    } else if (f.size > settings::megabytes_to_bytes(max_mb)) {
        out.rejections.push_back(too_large_text(f.name, max_mb));
    } else {
        // A file exactly at the limit is accepted, as the test above refuses only larger ones.
        out.accepted = f;
    }
    return out;
}

ParseResult parse_inventory_file(std::string_view file_name, std::string_view bytes,
                                 const XlsReader& read_xls) {
    const std::string kind = file_kind(file_name);
    if (kind == "csv") return map_rows(read_csv(decode_text(bytes)));
    if (kind == "json") return map_rows(read_json_rows(decode_text(bytes)));
    if (kind == "excel") return map_rows(read_workbook(bytes, read_xls));
    throw Error("Unsupported file type: \"" + std::string(file_name) +
                    "\". Upload a CSV, JSON, or Excel (.xlsx/.xls) file.",
                ErrorCode::InvalidInput);
}

StreamSummary stream_inventory_file(std::string_view file_name, std::string_view bytes,
                                    const XlsReader& read_xls, ResourceSink& sink) {
    const std::string kind = file_kind(file_name);
    // Reaches the caller only if the whole file was read; a failure leaves by exception, without
    // counts.
    StreamSummary summary;
    if (kind == "csv")
        stream_csv(bytes, sink, summary);
    else if (kind == "json")
        stream_rowset(read_json_rows(decode_text(bytes)), sink, summary);
    else if (kind == "excel")
        stream_rowset(read_workbook(bytes, read_xls), sink, summary);
    else
        parse_inventory_file(file_name, bytes, read_xls); // throws the unsupported type's text
    return summary;
}

} // namespace vantrel::ingest
