// CSV reading: the first record is the header, empty lines are skipped, the delimiter is
// detected from the text, values stay text. A quote error fails the whole file; a record
// with the wrong number of fields is dropped and reported in the skipped-rows warning.
#pragma once

#include "core/ingest/rows.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::ingest {

// Comma, tab, pipe or semicolon: the one that splits the first records into the most
// consistent number of fields (at least two on average); comma when none does.
char detect_delimiter(std::string_view text);

// The records of a CSV text one at a time, so each row can be handed on before the next is
// read. `text` and `arena` (where unescaped quoted fields go) must outlive the reader and
// every cell it yields.
class CsvRecords {
public:
    CsvRecords(std::string_view text, TextArena& arena);
    ~CsvRecords();
    CsvRecords(const CsvRecords&) = delete;
    CsvRecords& operator=(const CsvRecords&) = delete;

    // The next data record with as many fields as the header; false at the end. The header
    // is read by the first call. Throws vantrel::Error with the quote failure text.
    bool next(std::vector<Cell>& fields);
    bool has_header() const;
    const std::vector<std::string>& columns() const; // the header's unique names
    // "<n> row(s) skipped: <reports>" for the records dropped so far.
    std::optional<std::string> skipped_rows_warning() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// `text` is decoded UTF-8; the row set keeps it. Throws vantrel::Error with the
// user-facing quote failure text.
RowSet read_csv(std::string text);

} // namespace vantrel::ingest
