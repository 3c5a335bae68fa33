// CSV reading: the first record is the header, empty lines are skipped, the delimiter is
// detected from the text, values stay text. A quote error fails the whole file; a record
// with the wrong number of fields is dropped and reported in the skipped-rows warning.
#pragma once

#include "core/ingest/rows.h"

#include <string_view>

namespace vantrel::ingest {

// Comma, tab, pipe or semicolon: the one that splits the first records into the most
// consistent number of fields (at least two on average); comma when none does.
char detect_delimiter(std::string_view text);

// `text` is decoded UTF-8; the row set keeps it. Throws vantrel::Error with the
// user-facing quote failure text.
RowSet read_csv(std::string text);

} // namespace vantrel::ingest
