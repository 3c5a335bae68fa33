#include "core/analysis/text.h"

#include "core/ingest/text.h"

#include <algorithm>

namespace vantrel::analysis {

namespace {

// Length as a count of UTF-16 code units, so that a segment of accented letters is as
// long as it reads, not as many bytes as it takes. Bytes that are not UTF-8 count as the
// replacement characters a decoder reads them as, one for each broken sequence.
std::size_t text_length(std::string_view s) {
    const bool ascii = std::all_of(s.begin(), s.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return s.size();
    std::size_t n = 0;
    for (unsigned char c : ingest::valid_utf8(s)) {
        if ((c & 0xC0) == 0x80) continue;
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

} // namespace

bool is_significant_segment(std::string_view part) {
    return text_length(part) > 2 && part != "the" && part != "and" && part != "for";
}

} // namespace vantrel::analysis
